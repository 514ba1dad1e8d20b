#pragma once
// Record numbers (the RMT_* keys) of a company's table, handed out from the running-number table
// GN_CORMT: one above the larger of the number stored there and the table's own highest for the
// company. A GN_CORMT row whose number is NULL is updated like any other, never inserted again.
//
// Two callers never receive the same number: the draw runs in a transaction that holds a write
// lock from its first read on. SQLite takes the database's write lock at BEGIN IMMEDIATE;
// PostgreSQL locks the GN_CORMT row (FOR UPDATE, which a read-only transaction cannot take) until
// the commit. A first draw inserts the GN_CORMT row; when another caller inserted it first, the
// insert waits for that caller's commit and the draw reads again under the row's lock.
#include <QString>

class TADQuery;
class TSqlBackend;

struct TRunningNumberKey {
    int Company = 0;
    QString Table;    // the numbered table, with a COD_EMPR column
    QString Column;   // and an integer number column
};

// Both names go into the statement text: anything but a plain identifier is refused with
// EDatabaseError before a statement is sent.
void CheckRunningNumberKey(const TRunningNumberKey &key);

// In a write transaction of its own on the query's connection; every statement runs on the query
// (closed, given its text and parameters, then opened or executed).
int DrawRunningNumber(TADQuery &query, const TRunningNumberKey &key);

// Inside the write transaction that the caller holds on backend (StartWriteTransaction), so that
// the number and the row that carries it commit together.
int NextRunningNumber(TSqlBackend &backend, const TRunningNumberKey &key);
