#pragma once
// The client data set: rows fetched from a provider of the remote server, or held in memory.
#include <QPointer>
#include "platform/db/DB.h"
#include "platform/db/RemoteServer.h"

class TClientDataSet : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(QString CommandText READ CommandText WRITE setCommandText)
    Q_PROPERTY(QString ProviderName READ ProviderName WRITE setProviderName)
public:
    explicit TClientDataSet(QObject *owner = nullptr);

    QString CommandText() const { return FCommandText; }
    // Makes the text's :NAME parameters available at once.
    void setCommandText(const QString &text);
    QString ProviderName() const { return FProviderName; }
    void setProviderName(const QString &name) { FProviderName = name; }
    TCustomRemoteServer *RemoteServer() const { return FRemoteServer; }
    void setRemoteServer(TCustomRemoteServer *server) { FRemoteServer = server; }
    TParams &Params() { return FParams; }
    const TParams &Params() const { return FParams; }

    // In-memory data sets (no provider): field definitions, then CreateDataSet opens it empty.
    void AddFieldDef(const QString &name, TFieldType type, int size = 0, bool required = false);
    void CreateDataSet();
    void EmptyDataSet();
    // Replaces the rows with those of an XML data packet (DATAPACKET/METADATA/FIELDS, ROWDATA/ROW).
    // Raises EDatabaseError when the text is not such a packet.
    void setXMLData(const QString &xml);

protected:
    void InternalOpen() override;
    void InternalPost(QVector<QVariant> &row, bool inserting) override;
    void InternalDelete(const QVector<QVariant> &row) override;

private:
    IAppServer *Server() const;   // raises when there is no remote server
    const QVector<TFieldDesc> &FieldDescs() const;
    QString FCommandText;
    QString FProviderName;
    QPointer<TCustomRemoteServer> FRemoteServer;
    TParams FParams;
    QVector<TFieldDesc> FFieldDefs;
    TDataPacket FMemoryPacket;    // rows an XML data packet handed to the next opening
    mutable QVector<TFieldDesc> FFieldDescs;
    mutable int FFieldDescsGeneration = -1;
};
