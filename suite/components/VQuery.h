/*
 * Extends the platform's connection and query with settings exposed as Qt properties, so code can
 * reach them by name through the meta-object system. The accessors only store and return values;
 * no setter here reaches the database.
 */
#pragma once
// The suite's SQL connection and query classes over the platform's.
#include "platform/db/ADSql.h"

class VDatabase : public TADConnection {
    Q_OBJECT
    Q_PROPERTY(bool VTransac READ VTransac WRITE setVTransac)
    Q_PROPERTY(int VIsolationLevel READ VIsolationLevel WRITE setVIsolationLevel)
public:
    explicit VDatabase(QObject *owner = nullptr);
    bool VTransac() const { return FVTransac; }
    // Records the flag only; calling this neither starts nor ends a transaction.
    void setVTransac(bool value) { FVTransac = value; }
    int VIsolationLevel() const { return FVIsolationLevel; }
    void setVIsolationLevel(int value) { FVIsolationLevel = value; }
private:
    bool FVTransac = false;
    int FVIsolationLevel = 0;
};

class VQuery : public TADQuery {
    Q_OBJECT
    Q_PROPERTY(int Company READ Company WRITE setCompany)
    Q_PROPERTY(bool DebugMode READ DebugMode WRITE setDebugMode)
    Q_PROPERTY(bool VLogSQL READ VLogSQL WRITE setVLogSQL)
public:
    explicit VQuery(QObject *owner = nullptr);
    int Company() const { return FCompany; }
    // Stores the code without binding it to any parameter of the statement.
    void setCompany(int company) { FCompany = company; }
    bool DebugMode() const { return FDebugMode; }
    void setDebugMode(bool value) { FDebugMode = value; }
    bool VLogSQL() const { return FVLogSQL; }
    void setVLogSQL(bool value) { FVLogSQL = value; }
private:
    int FCompany = 0;
    bool FDebugMode = false;
    bool FVLogSQL = false;
};
