// The launcher as a user starts it, on a temporary installation: it opens the module, embeds the
// module's window, saves a screenshot of it and quits on its own, closing the module first. Help
// and bad arguments are answered without a display; run.sh --help changes nothing.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the built launcher as a separate process and judges it by exit code, output and the files
// it leaves. initTestCase locates the program through ZORBIX_BUILD, and Lanzar starts it on FHome,
// the installation shared by the tests that open a module or company. The tests of help and bad
// arguments use paths of their own, because they check that nothing is created there. The codes
// expected are 0 for success, 1 for a missing module file and 2 for bad arguments or an unknown
// company.
class TestLauncher : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void embebeYTermina_data();
    void embebeYTermina();
    void moduloInexistente();
    void sinPantalla_data();
    void sinPantalla();
    void empresaInexistente();
    void ayudaDeRunSinEfectos();

private:
    QProcess *Lanzar(const QStringList &arguments, const QString &platform = "offscreen");
    QTemporaryDir FHome;
    QString FBuild;
};

void TestLauncher::initTestCase()
{
    QVERIFY(FHome.isValid());
    FBuild = qEnvironmentVariable("ZORBIX_BUILD");
    // A failure here stops the whole run, so the other tests can rely on the program being there.
    QVERIFY(QFile::exists(FBuild + "/launcher"));
}

// Offscreen, or on a real X server (Xvfb) where the screenshot is what a person would see.
QProcess *TestLauncher::Lanzar(const QStringList &arguments, const QString &platform)
{
    // The test object owns the process, so callers do not delete it. It is returned just after
    // starting; they wait for it themselves.
    auto *process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZORBIX_HOME", FHome.path());
    env.insert("QT_QPA_PLATFORM", platform);
    process->setProcessEnvironment(env);
    // xvfb-run starts a virtual X server around the launcher, and -a makes it pick a free display
    // number.
    if (platform == "xcb")
        process->start("xvfb-run", QStringList{"-a", FBuild + "/launcher"} + arguments);
    else
        process->start(FBuild + "/launcher", arguments);
    return process;
}

// Counts the different pixel values. A blank window gives 1, so a higher count shows that
// something was drawn.
int ColoresDistintos(const QImage &image)
{
    QSet<QRgb> colores;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colores.insert(image.pixel(x, y));
    return colores.size();
}

void TestLauncher::embebeYTermina_data()
{
    QTest::addColumn<QString>("platform");
    QTest::newRow("offscreen") << "offscreen";
    QTest::newRow("X server") << "xcb";
}

void TestLauncher::embebeYTermina()
{
    QFETCH(QString, platform);
    // Only the X server row is skipped; the offscreen row still runs.
    if (platform == "xcb" && QStandardPaths::findExecutable("xvfb-run").isEmpty())
        QSKIP("xvfb-run is not installed");
    // Kept with the build, so that a person can look at what the launcher showed.
    QDir(FBuild).mkpath("artifacts");
    const QString shot = FBuild + "/artifacts/launcher-" + platform + ".png";
    // The folder outlives the run, so an old picture has to go first, or a launcher that saved
    // nothing would pass on it.
    QFile::remove(shot);
    QProcess *launcher = Lanzar({"--quit-after-ms", "0", "--screenshot", shot}, platform);
    QVERIFY(launcher->waitForFinished(120000));
    // Read before the checks so that a wrong exit code is reported with the launcher's own
    // message.
    const QByteArray errors = launcher->readAllStandardError();
    QCOMPARE(launcher->exitStatus(), QProcess::NormalExit);
    QVERIFY2(launcher->exitCode() == 0, errors.constData());
    QImage image(shot);
    QVERIFY(!image.isNull());
    // The module's own window height, as the launcher sized itself to it, with its controls drawn.
    QCOMPARE(image.height(), 406);
    QVERIFY(ColoresDistintos(image) > 16);
}

void TestLauncher::moduloInexistente()
{
    QProcess *launcher = Lanzar({"--module", FHome.filePath("no-existe.yfrt"), "--quit-after-ms", "0"});
    QVERIFY(launcher->waitForFinished(120000));
    // A normal exit is checked apart from the code, so a crash is not taken for the expected
    // failure.
    QCOMPARE(launcher->exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher->exitCode(), 1);
}

// QT_QPA_PLATFORM=xcb with no display: anything that needed the window system would abort.
void TestLauncher::sinPantalla_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--company <number>" << "";
    // Help wins over the other arguments: the company given before it is not acted on.
    QTest::newRow("short help among others") << QStringList{"--company", "2", "-h"} << 0 << "--quit-after-ms" << "";
    // Bad arguments end with 2, and the message goes to the error stream.
    QTest::newRow("unknown option") << QStringList{"--compania", "2"} << 2 << "" << "Unknown option 'compania'.";
    QTest::newRow("missing value") << QStringList{"--company"} << 2 << "" << "Missing value after '--company'.";
    QTest::newRow("company not a number") << QStringList{"--company", "uno"} << 2 << ""
                                          << "uno: no es un código de empresa";
}

void TestLauncher::sinPantalla()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    QTemporaryDir home;
    // The parent folder exists but this one does not, so finding it at the end would mean the
    // launcher had created it.
    const QString untouched = home.filePath("Zorbix");
    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ZORBIX_HOME", untouched);
    launcher.setProcessEnvironment(env);
    launcher.start(FBuild + "/launcher", arguments);
    QVERIFY(launcher.waitForFinished(60000));
    const QString out = QString::fromUtf8(launcher.readAllStandardOutput());
    const QString err = QString::fromUtf8(launcher.readAllStandardError());
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QVERIFY2(launcher.exitCode() == exitCode, qPrintable(err));
    QVERIFY2(out.contains(output), qPrintable(out));
    // The whole error text is compared, so an additional warning fails the row, while the output
    // only has to contain its expected part.
    QCOMPARE(err.trimmed(), errors);
    QVERIFY(!QFileInfo::exists(untouched));
}

void TestLauncher::empresaInexistente()
{
    QProcess *launcher = Lanzar({"--company", "99", "--quit-after-ms", "0"});
    QVERIFY(launcher->waitForFinished(120000));
    const QString errors = QString::fromUtf8(launcher->readAllStandardError());
    QCOMPARE(launcher->exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher->exitCode(), 2);
    // The message is searched for within the error text, so other lines around it do no harm.
    QVERIFY2(errors.contains("La empresa 99 no existe: el módulo no se abre."), qPrintable(errors));
}

// The tools run.sh would install and build with are stand-ins here that note every call.
void TestLauncher::ayudaDeRunSinEfectos()
{
    QTemporaryDir tools;
    const QString calls = tools.filePath("calls");
    for (const char *tool : {"cmake", "ninja", "dpkg-query", "apt-get", "sudo", "python3"}) {
        QFile stand(tools.filePath(tool));
        QVERIFY(stand.open(QIODevice::WriteOnly));
        // Each call adds a line with the tool's name and arguments and then fails. The file
        // appears only with the first call, so its absence proves that none was made.
        stand.write("#!/bin/sh\necho \"$0 $*\" >> '" + calls.toUtf8() + "'\nexit 1\n");
        stand.close();
        // Without the execute permission the shell would pass over these files and find the real
        // tools.
        QVERIFY(stand.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString untouched = tools.filePath("Zorbix");
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The folder goes in front so that its tools are found first; the rest of PATH stays for the
    // ordinary commands the script needs.
    env.insert("PATH", tools.path() + ":" + env.value("PATH"));
    env.insert("ZORBIX_HOME", untouched);
    env.insert("ZORBIX_BUILD_DIR", FBuild);
    env.remove("DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    run.setProcessEnvironment(env);
    run.start("bash", {qEnvironmentVariable("ZORBIX_TEST_SOURCE") + "/run.sh", "--help"});
    QVERIFY(run.waitForFinished(60000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(out.contains("--company <number>"), qPrintable(out));
    QVERIFY2(!QFileInfo::exists(calls), qPrintable(calls));
    QVERIFY(!QFileInfo::exists(untouched));
}

// The windows belong to the launcher's process; this one only reads images, so it needs no display
// itself.
QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
