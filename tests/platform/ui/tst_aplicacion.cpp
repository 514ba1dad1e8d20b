// The application object the module's objects belong to: ownership by name, failures handed to its
// handler, message boxes and modal dialogs answered through its hooks.
#include <QDialog>
#include <QtTest>
#include <stdexcept>
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

// Drives the single Application() object through its public calls and watches what reaches its
// handler and hooks. That object outlives each test, so whatever a test installs or hands over
// must be undone in cleanup, which Qt Test runs after every test function and data row. The hooks
// take the place of real boxes and dialogs, which lets the tests run without a user.
class TestAplicacion : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void protegerEntregaElFallo_data();
    void protegerEntregaElFallo();
    void protegerSinFallo();
    void manejadorPorOmisionMuestraMensaje();
    void mensajeYDialogoPorGanchos();
    void objetosPropiosPorNombre();
    void liberarTodoDelUltimoAlPrimero();
};

void TestAplicacion::cleanup()
{
    Application().FreeAll();
    // The handlers capture locals of the test by reference, so they must not stay installed for
    // the next one. An empty handler also brings back the default that
    // manejadorPorOmisionMuestraMensaje relies on.
    Application().setExceptionHandler({});
    Application().setMessageBoxHook({});
    Application().setModalHook({});
}

void TestAplicacion::protegerEntregaElFallo_data()
{
    QTest::addColumn<int>("clase");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("general exception") << 0 << "No se puede leer el archivo.";
    QTest::newRow("standard exception") << 1 << "bad thing";
    // A thrown value of no exception type carries no text, so a fixed message is expected.
    QTest::newRow("anything else") << 2 << "Error desconocido.";
}

void TestAplicacion::protegerEntregaElFallo()
{
    QFETCH(int, clase);
    QFETCH(QString, mensaje);
    QStringList recibidos;
    Application().setExceptionHandler([&](const QString &m) { recibidos << m; });
    const bool ok = Application().Protect([&] {
        if (clase == 0)
            throw EConvertError(mensaje);
        if (clase == 1)
            throw std::runtime_error("bad thing");
        // Reached for clase 2: an int, which handlers for exception classes do not catch.
        throw 7;
    });
    QVERIFY(!ok);
    // Comparing the whole list also proves that the failure was reported exactly once.
    QCOMPARE(recibidos, QStringList{mensaje});
}

void TestAplicacion::protegerSinFallo()
{
    bool llamado = false;
    QVERIFY(Application().Protect([&] { llamado = true; }));
    QVERIFY(llamado);
}

void TestAplicacion::manejadorPorOmisionMuestraMensaje()
{
    QString texto;
    // Starts at a value that the expected flags cannot equal, so a hook that is never called fails
    // the test.
    int banderas = -1;
    Application().setMessageBoxHook([&](const QString &t, const QString &, int f) {
        texto = t;
        banderas = f;
        return int(mrOk);
    });
    // No exception handler is installed here, so the message has to travel through the message box
    // and its hook.
    Application().Protect([] { throw Exception("Debe agregar las observaciones."); });
    QCOMPARE(texto, QString("Debe agregar las observaciones."));
    QCOMPARE(banderas, MB_OK | MB_ICONERROR);
}

void TestAplicacion::mensajeYDialogoPorGanchos()
{
    Application().setMessageBoxHook([](const QString &, const QString &caption, int flags) {
        // Answers mrNo only when both caption and flags arrive unchanged; anything else gives
        // mrCancel and fails the comparison.
        return caption == "Pregunta" && flags == (MB_YESNO | MB_ICONQUESTION) ? int(mrNo) : int(mrCancel);
    });
    QCOMPARE(Application().MessageBox("¿Seguir?", "Pregunta", MB_YESNO | MB_ICONQUESTION), int(mrNo));
    QDialog dialogo;
    QDialog *visto = nullptr;
    Application().setModalHook([&](QDialog *d) {
        visto = d;
        return int(mrOk);
    });
    QCOMPARE(Application().ExecModal(&dialogo), int(mrOk));
    QCOMPARE(visto, &dialogo);
}

void TestAplicacion::objetosPropiosPorNombre()
{
    auto *modulo = new QObject;
    modulo->setObjectName("DtmUno");
    Application().Own(modulo);
    QCOMPARE(Application().FindOwned("DtmUno"), modulo);
    QCOMPARE(Application().Find<QObject>("DtmOtro"), nullptr);

    QObject ajeno;
    Application().Free(&ajeno);   // not owned: left alone
    Application().Free(nullptr);

    QPointer<QObject> vigilado(modulo);
    // QPointer turns null when its object is destroyed, so the check below shows that Free deletes
    // at once and not later from the event loop.
    Application().Free(modulo);
    QVERIFY(!vigilado);
    QCOMPARE(Application().FindOwned("DtmUno"), nullptr);

    auto *borradoFuera = new QObject;
    borradoFuera->setObjectName("DtmDos");
    Application().Own(borradoFuera);
    // The application must notice an owned object being deleted elsewhere. A stale entry would
    // make the lookup below, and FreeAll in cleanup, touch freed memory.
    delete borradoFuera;
    QCOMPARE(Application().FindOwned("DtmDos"), nullptr);
}

void TestAplicacion::liberarTodoDelUltimoAlPrimero()
{
    QStringList orden;
    for (const QString &name : QStringList{"Primero", "Segundo", "Tercero"}) {
        auto *object = new QObject;
        object->setObjectName(name);
        // The name is captured by value, so each callback reports its own object; destroyed is
        // emitted during deletion, which makes orden the true order.
        connect(object, &QObject::destroyed, this, [&orden, name] { orden << name; });
        Application().Own(object);
    }
    Application().FreeAll();
    // Freeing in reverse lets an object still reach those owned before it while it is being
    // destroyed.
    QCOMPARE(orden, QStringList({"Tercero", "Segundo", "Primero"}));
}

// A QDialog is built above, so this needs the main that creates a widget application, not the
// guiless one.
QTEST_MAIN(TestAplicacion)
#include "tst_aplicacion.moc"
