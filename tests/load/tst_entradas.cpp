// The module's exported entries, reached as a launcher reaches them: the built module file opened
// with dlopen, every entry looked up by name. The module runs on the embedded database of a
// temporary installation whose settings file gives two of the server identities.
#include <dlfcn.h>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include "load/CNmQorva.h"
#include "platform/db/DB.h"
#include "platform/ui/Forms.h"
#include "suite/framework/Ugnproce.h"

namespace {

// Drives the module's open, resize, close and identity calls and checks what they leave behind: a
// window id, a set of named objects owned by Application, global strings and reported messages.
// initTestCase prepares the environment and fills E with the entry pointers; the tests then call
// through E, mostly by way of Abrir. Messages reach FErrores through the exception handler, so a
// test can count them. cleanup closes the module after every test and checks that none of its
// named objects remain, so a test may end with the window still open.
const QString GuidNetDelArchivo = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

// decltype does not evaluate its operand, so these types follow the declared signatures without
// the test having to link to the entries. The pointers stay null until dlsym fills them.
struct TEntradas {
    decltype(&ZBrLoadDll) Load = nullptr;
    decltype(&ZBrLoadDllW) LoadW = nullptr;
    decltype(&ZBrUnLoadDll) UnLoad = nullptr;
    decltype(&CambiarTamano) Tamano = nullptr;
    decltype(&CambiarTamanoW) TamanoW = nullptr;
    decltype(&CambiarAltura) Altura = nullptr;
    decltype(&getServerGuidNet) GuidNet = nullptr;
    decltype(&getServerNameNet) NameNet = nullptr;
    decltype(&getServerPublicT) PublicT = nullptr;
    decltype(&getServerGuidNetW) GuidNetW = nullptr;
    decltype(&getServerNameNetW) NameNetW = nullptr;
    decltype(&getServerPublicTW) PublicTW = nullptr;
};

// Points into the buffer of the QString itself. A temporary argument lives to the end of the full
// expression, which covers a call such as E.LoadW(0, W("DCOM"), ...), but a stored pointer to a
// temporary would dangle.
const char16_t *W(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

QString ModuleFile()
{
    return QDir(qEnvironmentVariable("ZORBIX_BUILD")).filePath("CNmQorva.yfrt");
}

// The names under which Application owns what an open makes: a full open must yield every one, a
// finished close none.
const QStringList ObjetosDelModulo = {"DtmGnLibre", "DtmNmQorva", "FrmNmQorva", "Captura"};

}   // namespace

// QtTest runs the private slots in the order declared, with init and cleanup around each test and
// each data row.
class TestEntradas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void exportaDoceEntradas();
    void identidadesW();
    void identidadesComCadenas();
    void sinAbrirNadaPasa();
    void abrirYCerrar();
    void abrirConCadenasCom();
    void cambiarTamano();
    void cambiarTamanoWNoNumerico_data();
    void cambiarTamanoWNoNumerico();
    void abrirDosVeces();
    void parametrosDemasiadoLargos();
    void cerrarDuranteElCargue();
    void abrirMientrasElCierreEspera();
    void abrirAntesDeLiberarLoCerrado();
    void aperturaFallida();

private:
    // The defaults carry one plain parameter plus one in quotes, and a version and date joined by
    // a semicolon; abrirYCerrar checks how both are taken apart.
    int32_t Abrir(const QString &parametros = "uno \"AND X = 1\"", const QString &versionFecha = "5.1;15/03/2024");
    QWidget *Forma() const { return Application().Find<QWidget>("FrmNmQorva"); }
    void VerificarSinObjetos() const;

    QTemporaryDir FHome;
    void *FModulo = nullptr;
    TEntradas E;
    QStringList FErrores;
};

void TestEntradas::initTestCase()
{
    QVERIFY(FHome.isValid());
    // The home variable and the settings file are in place before dlopen, so the module finds them
    // whenever it first looks.
    qputenv("ZORBIX_HOME", FHome.path().toUtf8());
    QVERIFY(QDir(FHome.path()).mkpath("Version"));
    QFile ini(FHome.filePath("Version/ZNmQorva.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // A GUID in lower case is still a GUID; a token that is not one keeps the default.
    ini.write("[Servidor]\nServerGUIDNet=" + GuidNetDelArchivo.toLower().toUtf8() + "\nPublicKeyToken=xyz\n");
    ini.close();
    Application().setTag(1);
    // Collecting messages instead of showing them lets tests compare text and count. Tests that
    // install their own handler put this one back.
    Application().setExceptionHandler([this](const QString &message) { FErrores << message; });

    // RTLD_NOW resolves the module's function references here, so a missing one fails the load
    // with a dlerror text and not a later call. RTLD_LOCAL keeps its symbols out of the global
    // scope.
    FModulo = dlopen(QFile::encodeName(ModuleFile()).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(FModulo, dlerror());
    auto find = [this](auto &entry, const char *name) {
        // entry is a reference, so decltype gives a reference type; stripping it leaves the
        // function pointer type that the void pointer from dlsym is cast to.
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(FModulo, name));
        return entry != nullptr;
    };
    QVERIFY(find(E.Load, "ZBrLoadDll") && find(E.LoadW, "ZBrLoadDllW") && find(E.UnLoad, "ZBrUnLoadDll"));
    QVERIFY(find(E.Tamano, "CambiarTamano") && find(E.TamanoW, "CambiarTamanoW") && find(E.Altura, "CambiarAltura"));
    QVERIFY(find(E.GuidNet, "getServerGuidNet") && find(E.NameNet, "getServerNameNet") && find(E.PublicT, "getServerPublicT"));
    QVERIFY(find(E.GuidNetW, "getServerGuidNetW") && find(E.NameNetW, "getServerNameNetW")
            && find(E.PublicTW, "getServerPublicTW"));
}

void TestEntradas::cleanupTestCase()
{
    // QtTest runs this even when initTestCase failed halfway, when the entry or the module handle
    // may still be null.
    if (E.UnLoad)
        E.UnLoad();
    if (FModulo)
        QCOMPARE(dlclose(FModulo), 0);
}

void TestEntradas::init()
{
    FErrores.clear();
}

void TestEntradas::cleanup()
{
    // Closing without asking whether anything is open relies on a close with nothing open doing
    // nothing, which sinAbrirNadaPasa checks.
    E.UnLoad();
    VerificarSinObjetos();
}

int32_t TestEntradas::Abrir(const QString &parametros, const QString &versionFecha)
{
    return E.LoadW(0, W("DCOM"), W(""), W("localhost"), W("USUARIO_LARGO"), W("clave"), W("1"), W(parametros),
                   W(versionFecha));
}

void TestEntradas::VerificarSinObjetos() const
{
    // QVERIFY2 returns only from this helper: a leftover object marks the test as failed, but the
    // caller carries on.
    for (const QString &name : ObjetosDelModulo)
        QVERIFY2(!Application().FindOwned(name), qPrintable(name));
}

void TestEntradas::exportaDoceEntradas()
{
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", ModuleFile()});
    QVERIFY(nm.waitForFinished());
    QCOMPARE(nm.exitCode(), 0);
    QStringList names;
    // The symbol name is the last blank-separated field: "0000000000001139 T CambiarAltura" gives
    // "CambiarAltura". An extra exported symbol breaks the comparison just as a missing one does.
    for (const QString &line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        names << line.section(' ', -1);
    names.sort();
    // The sort goes by character code, so the capitalised names come before those that start with
    // "get".
    QCOMPARE(names, QStringList({"CambiarAltura", "CambiarTamano", "CambiarTamanoW", "ZBrLoadDll", "ZBrLoadDllW",
                                 "ZBrUnLoadDll", "getServerGuidNet", "getServerGuidNetW", "getServerNameNet",
                                 "getServerNameNetW", "getServerPublicT", "getServerPublicTW"}));
}

void TestEntradas::identidadesW()
{
    const char16_t *variable = nullptr;
    // The pointer comes back both as the result and through the argument, and a second call gives
    // the same address, so the caller receives storage that outlives the call.
    const char16_t *primero = E.GuidNetW(&variable);
    QCOMPARE(variable, primero);
    QCOMPARE(E.GuidNetW(&variable), primero);
    // The settings file holds the GUID in lower case, yet the entry hands it out in capitals.
    QCOMPARE(QString::fromUtf16(primero), GuidNetDelArchivo);
    QCOMPARE(QString::fromUtf16(E.NameNetW(&variable)), QString("ZNmQorvaBD.ZNmQorva"));
    QCOMPARE(E.NameNetW(&variable), variable);
    const QString token = QString::fromUtf16(E.PublicTW(&variable));
    // Only the form is checked, 16 lower-case hex digits, because the file's "xyz" is no token and
    // the default applies.
    QVERIFY(QRegularExpression("^[0-9a-f]{16}$").match(token).hasMatch());
    // A null argument is allowed: the result alone still delivers the token.
    QCOMPARE(E.PublicTW(nullptr), variable);
}

void TestEntradas::identidadesComCadenas()
{
    // Starts from a filled BSTR, so the calls must replace an existing value; the null one further
    // down covers a variable that never held a string.
    BSTR variable = SysAllocString(u"la cadena anterior del llamador");
    E.GuidNet(&variable);
    QCOMPARE(BstrToQString(variable), GuidNetDelArchivo);
    // 36 characters of GUID plus the two braces.
    QCOMPARE(SysStringLen(variable), uint32_t(38));
    E.NameNet(&variable);
    QCOMPARE(BstrToQString(variable), QString("ZNmQorvaBD.ZNmQorva"));
    E.PublicT(&variable);
    QCOMPARE(BstrToQString(variable), QString::fromUtf16(E.PublicTW(nullptr)));
    SysFreeString(variable);

    BSTR vacia = nullptr;
    E.PublicT(&vacia);
    QCOMPARE(SysStringLen(vacia), uint32_t(16));
    SysFreeString(vacia);
    QVERIFY(FErrores.isEmpty());
}

void TestEntradas::sinAbrirNadaPasa()
{
    E.Tamano(300, 200);
    // With no window open even the non-numeric "xx" raises no message, whereas with a window open
    // it is reported as an error.
    E.TamanoW(u"300", u"xx");
    E.Altura(100);
    E.UnLoad();
    QVERIFY(FErrores.isEmpty());
    VerificarSinObjetos();
}

void TestEntradas::abrirYCerrar()
{
    const int32_t ventana = Abrir();
    QVERIFY2(FErrores.isEmpty(), qPrintable(FErrores.join('\n')));
    QVERIFY(ventana != 0);
    QWidget *forma = Forma();
    QVERIFY(forma);
    // The entry returns the window id as a signed 32-bit number. Going through uint32_t first
    // keeps an id above 0x7FFFFFFF from being sign-extended when it widens to WId.
    QCOMPARE(QWidget::find(WId(uint32_t(ventana))), forma);
    QCOMPARE(int32_t(uint32_t(forma->winId())), ventana);
    for (const QString &name : ObjetosDelModulo)
        QVERIFY2(Application().FindOwned(name), qPrintable(name));

    QCOMPARE(gStParUsu, QString("USUARIO_LARGO"));
    // The user code keeps the first 8 characters: "USUARIO_LARGO" becomes "USUARIO_", while
    // gStParUsu holds the full name.
    QCOMPARE(gStCodiUsua, QString("USUARIO_"));
    QCOMPARE(gStParPas, QString("clave"));
    // From uno "AND X = 1" the plain word goes to the parameter list and the quoted part, without
    // its quotes, to gStParHpv.
    QCOMPARE(*gSlParams, QStringList{"uno"});
    QCOMPARE(gStParHpv, QString("AND X = 1"));
    QCOMPARE(gStVersionCliente, QString("5.1"));
    QCOMPARE(gStFechaCliente, QString("15/03/2024"));
    QCOMPARE(gStServerGUIDNet, GuidNetDelArchivo);
    QCOMPARE(gStServerName, QString("ZNmQorva.ZNmQorvaDmr"));
    QCOMPARE(gStNombProg, QString("ZNmQorva"));
    QVERIFY(gInSessionID > 0);
    // The base form's company data set, open on the company of the application's tag.
    auto *empresa = forma->findChild<TDataSet *>("QryGnEmpre");
    QVERIFY(empresa && empresa->Active());
    QCOMPARE(empresa->RecordCount(), 1);
    QVERIFY(!empresa->FieldByName("NOM_EMPR")->AsString().isEmpty());

    // QPointer turns null when the widget is destroyed. It is checked right after UnLoad with no
    // event loop in between, so a close with no run under way frees the window before it returns.
    QPointer<QWidget> vigilada(forma);
    E.UnLoad();
    QVERIFY(!vigilada);
    QVERIFY(!QWidget::find(WId(uint32_t(ventana))));
    VerificarSinObjetos();
    // A second close, and a resize after it, must pass silently.
    E.UnLoad();
    E.Tamano(300, 200);
    QVERIFY(FErrores.isEmpty());
}

void TestEntradas::abrirConCadenasCom()
{
    QList<BSTR> args;
    for (const char16_t *text : {u"DCOM", u"", u"localhost", u"ADMIN", u"clave", u"1", u"", u"2.0"})
        args << SysAllocString(text);
    const int32_t ventana = E.Load(0, args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
    // The arguments are freed before the globals are checked, so the values compared below are the
    // module's own copies.
    for (BSTR arg : args)
        SysFreeString(arg);
    QVERIFY2(FErrores.isEmpty(), qPrintable(FErrores.join('\n')));
    QCOMPARE(QWidget::find(WId(uint32_t(ventana))), Forma());
    QCOMPARE(gStParUsu, QString("ADMIN"));
    QCOMPARE(gStVersionCliente, QString("2.0"));
    // "2.0" has no semicolon, so the whole text is the version and the date stays empty.
    QCOMPARE(gStFechaCliente, QString());
}

void TestEntradas::cambiarTamano()
{
    QVERIFY(Abrir() != 0);
    E.Tamano(700, 500);
    QCOMPARE(Forma()->size(), QSize(700, 500));
    // A leading plus sign counts as a number.
    E.TamanoW(u"640", u"+420");
    QCOMPARE(Forma()->size(), QSize(640, 420));
    // Changes the height alone; the width of 640 from the previous call stays.
    E.Altura(380);
    QCOMPARE(Forma()->size(), QSize(640, 380));
    QVERIFY(FErrores.isEmpty());
}

void TestEntradas::cambiarTamanoWNoNumerico_data()
{
    QTest::addColumn<QString>("ancho");
    QTest::addColumn<QString>("alto");
    QTest::newRow("letters in the height") << "700" << "50x";
    QTest::newRow("decimal width") << "700.5" << "500";
    QTest::newRow("empty width") << "" << "500";
    QTest::newRow("hexadecimal width") << "$2BC" << "500";
    QTest::newRow("blank around the height") << "700" << " 500 ";
}

void TestEntradas::cambiarTamanoWNoNumerico()
{
    QFETCH(QString, ancho);
    QFETCH(QString, alto);
    QVERIFY(Abrir() != 0);
    // The starting size differs from the valid number in every row, so a call that applied its
    // good half before failing on the other, say a width of 700, would show.
    E.Tamano(600, 400);
    E.TamanoW(W(ancho), W(alto));
    QCOMPARE(FErrores.size(), 1);
    QCOMPARE(Forma()->size(), QSize(600, 400));
}

// A second open without a close hands back the window it made and makes nothing new: one close
// then leaves none of the objects behind.
void TestEntradas::abrirDosVeces()
{
    const int32_t primera = Abrir();
    QPointer<QObject> libreria = Application().FindOwned("DtmGnLibre");
    // The arguments differ from the first call on purpose: the version must stay "5.1", which
    // shows that the second open does not read them into the globals.
    QCOMPARE(Abrir("otro", "9.9"), primera);
    QCOMPARE(Application().FindOwned("DtmGnLibre"), libreria.data());
    QCOMPARE(gStVersionCliente, QString("5.1"));
    QVERIFY(FErrores.isEmpty());
}

void TestEntradas::parametrosDemasiadoLargos()
{
    // A marker value: the refusal at one character over the limit must come before the globals are
    // written. A text of exactly the limit still opens.
    gStParSrv = "antes";
    QCOMPARE(Abrir(QString(MaxLongitudParametros + 1, 'a')), 0);
    QCOMPARE(FErrores.size(), 1);
    QCOMPARE(gStParSrv, QString("antes"));
    VerificarSinObjetos();
    QVERIFY(Abrir(QString(MaxLongitudParametros, 'a')) != 0);
}

// A close that arrives while Accept runs (here from the message of its failure, which Accept shows
// before it returns) leaves the objects to it and frees them once it has returned.
void TestEntradas::cerrarDuranteElCargue()
{
    QVERIFY(Abrir() != 0);
    QPointer<QWidget> forma = Forma();
    QStringList vivosDuranteElCierre;
    // click() below is synchronous, so this handler runs inside Accept, and its UnLoad arrives
    // while the form's own code is still on the stack.
    Application().setExceptionHandler([&](const QString &message) {
        FErrores << message;
        E.UnLoad();
        for (const QString &name : ObjetosDelModulo)
            if (Application().FindOwned(name))
                vivosDuranteElCierre << name;
    });
    forma->findChild<QPushButton *>("BitBtnAcepta")->click();
    // The other handler refers to locals of this method and must be gone before they are.
    Application().setExceptionHandler([this](const QString &message) { FErrores << message; });
    QCOMPARE(FErrores, QStringList{"Debe seleccionar un Concepto Nómina de Descuento válido."});
    QCOMPARE(vivosDuranteElCierre, ObjetosDelModulo);
    // The freeing is deferred, so the check keeps the event loop turning until the form is gone.
    QTRY_VERIFY(!forma);
    VerificarSinObjetos();
}

// An open while the run that keeps the close waiting is still on its way is refused: the window it
// would hand back is about to go. Once the run has returned the close ends and a new open works.
void TestEntradas::abrirMientrasElCierreEspera()
{
    QVERIFY(Abrir() != 0);
    QPointer<QWidget> forma = Forma();
    int32_t ventanaDurante = -1;
    Application().setExceptionHandler([&](const QString &message) {
        FErrores << message;
        // The refused open reports through this same handler. The first message finds -1, closes,
        // sets 0 and opens; the message of that open finds 0 and returns, which ends the recursion
        // with two messages collected.
        if (ventanaDurante != -1)
            return;
        E.UnLoad();
        ventanaDurante = 0;
        ventanaDurante = Abrir();
    });
    forma->findChild<QPushButton *>("BitBtnAcepta")->click();
    Application().setExceptionHandler([this](const QString &message) { FErrores << message; });
    QCOMPARE(ventanaDurante, 0);
    QCOMPARE(FErrores.size(), 2);
    QCOMPARE(FErrores[1], QString("No se puede abrir el módulo mientras se cierra: espere a que termine el "
                                  "cargue en curso y ábralo de nuevo."));
    QTRY_VERIFY(!forma);
    VerificarSinObjetos();

    const int32_t nueva = Abrir();
    QVERIFY(nueva != 0);
    QCOMPARE(QWidget::find(WId(uint32_t(nueva))), Forma());
    for (const QString &name : ObjetosDelModulo)
        QVERIFY2(Application().FindOwned(name), qPrintable(name));
}

// The run has returned but the deferred close has not run yet: the open ends that close first and
// then makes the objects anew, which the deferred close leaves alone.
void TestEntradas::abrirAntesDeLiberarLoCerrado()
{
    QVERIFY(Abrir() != 0);
    QPointer<QWidget> vieja = Forma();
    Application().setExceptionHandler([&](const QString &message) {
        FErrores << message;
        E.UnLoad();
    });
    vieja->findChild<QPushButton *>("BitBtnAcepta")->click();
    Application().setExceptionHandler([this](const QString &message) { FErrores << message; });
    // The event loop has not turned since the click, so the old form must still be alive;
    // otherwise the case meant here would not arise.
    QVERIFY(vieja);

    const int32_t ventana = Abrir();
    // Still the one message from Accept: this open was not refused, unlike one made while the run
    // is on its way.
    QCOMPARE(FErrores, QStringList{"Debe seleccionar un Concepto Nómina de Descuento válido."});
    QVERIFY(!vieja);
    QVERIFY(ventana != 0);
    QPointer<QWidget> nueva = Forma();
    QVERIFY(nueva);
    QCOMPARE(QWidget::find(WId(uint32_t(ventana))), nueva.data());
    // Gives the pending deferred close time to run; it must find nothing of its own left and spare
    // the new form.
    QTest::qWait(100);
    QVERIFY(nueva);
    for (const QString &name : ObjetosDelModulo)
        QVERIFY2(Application().FindOwned(name), qPrintable(name));
    // A resize through the entry shows that the module still holds the new window.
    E.TamanoW(u"640", u"420");
    QCOMPARE(nueva->size(), QSize(640, 420));
}

// An open that fails while the objects are made ends with the failure; what it made is freed by the
// close, or by the next open, which then makes one set.
void TestEntradas::aperturaFallida()
{
    QFile conexiones(FHome.filePath("Version/Conexiones.ini"));
    QVERIFY(conexiones.open(QIODevice::WriteOnly));
    conexiones.write("[MALO]\nDriver=Ninguno\n");
    conexiones.close();
    auto abrirMalo = [this] {
        return E.LoadW(0, W("DCOM"), W("MALO"), W("localhost"), W("ADMIN"), W("clave"), W("1"), W(""), W(""));
    };
    QCOMPARE(abrirMalo(), 0);
    QCOMPARE(FErrores.size(), 1);
    QVERIFY(!Forma());
    // The failure comes after both data modules exist and before the form does, so there is a
    // partial set to clean up.
    QVERIFY(Application().FindOwned("DtmGnLibre") && Application().FindOwned("DtmNmQorva"));
    E.UnLoad();
    VerificarSinObjetos();

    QCOMPARE(abrirMalo(), 0);
    // Opens straight after a failure with no close in between, so the leftovers are cleared by the
    // open itself.
    QVERIFY(Abrir() != 0);
    QVERIFY(conexiones.remove());
}

// Creates the QApplication that the module's widgets need before the tests run.
QTEST_MAIN(TestEntradas)
#include "tst_entradas.moc"
