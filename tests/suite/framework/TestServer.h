#pragma once
// The session's application server with a test's hand on it: it records what the clients send and
// can make the server's date-time call fail, as a lost connection would.
#include <QList>
#include <QString>
#include "platform/db/RemoteServer.h"
#include "platform/rtl/DateTime.h"

class TTestServer : public IAppServer {
public:
    struct TConsulta {
        QString Provider;
        QString CommandText;
        QList<QPair<QString, QVariant>> Params;
    };

    TDataPacket AS_GetRecords(const QString &providerName, const QString &commandText, const TParams &params) override;
    void AS_ApplyInsert(const QString &providerName, const QVector<TFieldDesc> &fields, QVector<QVariant> &values) override;
    void AS_StartTransaction() override;
    void AS_Commit() override;
    QVariant Invoke(const QString &methodName, QVariantList &args) override;

    // Calls of BuscarFechaServidor that still succeed; negative: all of them.
    int FechasPermitidas = -1;
    int FechasPedidas = 0;
    // When set, the server's clock: each call answers it and moves it on by a second.
    TDateTime Reloj = 0;
    QList<TConsulta> Consultas;
    // When set, a posted novelty comes back without the number the server gave it.
    bool SinNumeroPublicado = false;
};
