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
    void embebeYTermina();
    void moduloInexistente();

private:
    QProcess *Lanzar(const QStringList &arguments);
    QTemporaryDir FHome;
    QString FBuild;
};

void TestLauncher::initTestCase()
{
    QVERIFY(FHome.isValid());
    FBuild = qEnvironmentVariable("ZORBIX_BUILD");
    QVERIFY(QFile::exists(FBuild + "/launcher"));
}

QProcess *TestLauncher::Lanzar(const QStringList &arguments)
{
    auto *process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZORBIX_HOME", FHome.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process->setProcessEnvironment(env);
    process->start(FBuild + "/launcher", arguments);
    return process;
}

void TestLauncher::embebeYTermina()
{
    const QString shot = FHome.filePath("ventana.png");
    QProcess *launcher = Lanzar({"--quit-after-ms", "0", "--screenshot", shot});
    QVERIFY(launcher->waitForFinished(120000));
    const QByteArray errors = launcher->readAllStandardError();
    QCOMPARE(launcher->exitStatus(), QProcess::NormalExit);
    QVERIFY2(launcher->exitCode() == 0, errors.constData());
    QImage image(shot);
    QVERIFY(!image.isNull());
    // The module's own window height, as the launcher sized itself to it.
    QCOMPARE(image.height(), 406);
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
