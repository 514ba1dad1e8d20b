// The base process form on the embedded demo database of a temporary installation, with a session
// already open, as the open entry leaves it.
#include <QTemporaryDir>
#include <QtTest>
#include "TestServer.h"
#include "platform/ui/Forms.h"
#include "suite/appserver/AppSession.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"
#include "suite/framework/Ugnproce.h"

class TestProcesos : public QObject {
    Q_OBJECT
    QTemporaryDir FHome;

private slots:
    void initTestCase() {
        qputenv("ZORBIX_HOME", FHome.path().toUtf8());
        Application().setTag(1);
        gStCodiUsua = QStringLiteral("CARGUE01");
        gStNombProg = QStringLiteral("ZNmQorva");
        gInSessionID = SessionAppServer().NuevaSesion(1, gStCodiUsua, gStNombProg);
    }
    void cleanupTestCase() { CloseSessionAppServer(); }

    // The base form takes the session number from the server behind its own connection, once.
    void sessionNumberThroughTheConnection() {
        struct TServidorDeSesiones : TTestServer {
            QList<QPair<QString, QVariantList>> Llamadas;
            QVariant Invoke(const QString &methodName, QVariantList &args) override {
                Llamadas << qMakePair(methodName, args);
                return TTestServer::Invoke(methodName, args);
            }
        } servidor;
        const int sesionAbierta = gInSessionID;
        gInSessionID = 0;
        TFrmFormaProcesos base;
        base.DCOMCnction->setAppServer(&servidor);
        base.FormCreate(&base);
        base.FormCreate(&base);
        const int sesionNueva = gInSessionID;
        gInSessionID = sesionAbierta;
        QCOMPARE(servidor.Llamadas.size(), 1);
        QCOMPARE(servidor.Llamadas[0].first, QStringLiteral("NuevaSesion"));
        QCOMPARE(servidor.Llamadas[0].second, (QVariantList{1, gStCodiUsua, QStringLiteral("ZNmQorva")}));
        QCOMPARE(sesionNueva, sesionAbierta + 1);
        QVERIFY(base.QryGnEmpre->Active());
    }
};

QTEST_MAIN(TestProcesos)
#include "tst_procesos.moc"
