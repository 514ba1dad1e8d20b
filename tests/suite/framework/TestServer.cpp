/*
 * Passes each call on to the session's application server, noting or changing what a test has
 * asked for. Queries are noted before they are passed on, so one that fails is still in the list.
 * The date call is handled ahead of the general path in Invoke.
 */
#include "TestServer.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "suite/appserver/AppSession.h"

TDataPacket TTestServer::AS_GetRecords(const QString &providerName, const QString &commandText, const TParams &params) {
    TConsulta consulta{providerName, commandText, {}};
    for (int i = 0; i < params.Count(); ++i)
        consulta.Params << qMakePair(params[i]->Name(), params[i]->Value());
    Consultas << consulta;
    return SessionAppServer().AS_GetRecords(providerName, commandText, params);
}

void TTestServer::AS_ApplyInsert(const QString &providerName, const QVector<TFieldDesc> &fields, QVector<QVariant> &values) {
    SessionAppServer().AS_ApplyInsert(providerName, fields, values);
    // The record is already inserted by now; only the number handed back is blanked.
    if (SinNumeroPublicado)
        for (int i = 0; i < fields.size(); ++i)
            if (SameText(fields[i].Name, QStringLiteral("RMT_NOVE")))
                values[i] = QVariant();
}

void TTestServer::AS_StartTransaction() { SessionAppServer().AS_StartTransaction(); }

void TTestServer::AS_Commit() { SessionAppServer().AS_Commit(); }

QVariant TTestServer::Invoke(const QString &methodName, QVariantList &args) {
    if (methodName == QLatin1String("BuscarFechaServidor")) {
        ++FechasPedidas;
        // Zero is never counted down, so once reached, every later call fails too.
        if (FechasPermitidas == 0)
            throw EDatabaseError(QStringLiteral("Conexión con el servidor perdida."));
        if (FechasPermitidas > 0)
            --FechasPermitidas;
        if (Reloj > 0) {
            const TDateTime ahora = Reloj;
            // TDateTime counts days, so a second is 1/86400.
            Reloj += 1.0 / 86400;
            return VarFromDateTime(ahora);
        }
    }
    return SessionAppServer().Invoke(methodName, args);
}
