// The launcher as a user starts it, on a temporary installation: it opens the module, embeds the
// module's window, saves a screenshot of it and quits on its own, closing the module first.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestLauncher : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void embebeYTermina_data();
    void embebeYTermina();
    void moduloInexistente();

private:
    QProcess *Lanzar(const QStringList &arguments, const QString &platform = "offscreen");
    QTemporaryDir FHome;
    QString FBuild;
};

void TestLauncher::initTestCase()
{
    QVERIFY(FHome.isValid());
    FBuild = qEnvironmentVariable("ZORBIX_BUILD");
    QVERIFY(QFile::exists(FBuild + "/launcher"));
}

// Offscreen, or on a real X server (Xvfb) where the screenshot is what a person would see.
QProcess *TestLauncher::Lanzar(const QStringList &arguments, const QString &platform)
{
    auto *process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZORBIX_HOME", FHome.path());
    env.insert("QT_QPA_PLATFORM", platform);
    process->setProcessEnvironment(env);
    if (platform == "xcb")
        process->start("xvfb-run", QStringList{"-a", FBuild + "/launcher"} + arguments);
    else
        process->start(FBuild + "/launcher", arguments);
    return process;
}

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
    if (platform == "xcb" && QStandardPaths::findExecutable("xvfb-run").isEmpty())
        QSKIP("xvfb-run is not installed");
    // Kept with the build, so that a person can look at what the launcher showed.
    QDir(FBuild).mkpath("artifacts");
    const QString shot = FBuild + "/artifacts/launcher-" + platform + ".png";
    QFile::remove(shot);
    QProcess *launcher = Lanzar({"--quit-after-ms", "0", "--screenshot", shot}, platform);
    QVERIFY(launcher->waitForFinished(120000));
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
    QCOMPARE(launcher->exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher->exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
