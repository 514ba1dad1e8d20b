// The text settings file (VersionMSSQL, FechaServidor) with fixtures written at test time.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <typeinfo>
#include "platform/rtl/SysUtils.h"
#include "support/UGnLibre.h"

// Qt Test calls init and cleanup around every data row, so each row has its own home folder and
// its own library object and sees no file left by another row.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void versionMSSQL_data();
    void versionMSSQL();
    void fechaServidor_data();
    void fechaServidor();
    void fechaServidorWithoutPattern_data();
    void fechaServidorWithoutPattern();

private:
    void WriteSettings(const QString &folder, const QString &file, const QByteArray &text);
    std::unique_ptr<QTemporaryDir> FHome;
    std::unique_ptr<TDtmGnLibre> FLib;
};

// The variable is set before the library object is built, so the object already finds the new
// folder at construction. The settings file is written later, inside the test, so the rows need
// the library to read it when a method is called.
void TestSettings::init() {
    FHome = std::make_unique<QTemporaryDir>();
    QVERIFY(FHome->isValid());
    qputenv("ZORBIX_HOME", FHome->path().toUtf8());
    FLib = std::make_unique<TDtmGnLibre>();
}

// The library goes first, while its home folder still exists. Resetting the QTemporaryDir then
// deletes the folder with all its contents.
void TestSettings::cleanup() {
    FLib.reset();
    FHome.reset();
}

void TestSettings::WriteSettings(const QString &folder, const QString &file, const QByteArray &text) {
    // Rows for a missing settings file pass an empty folder name, and nothing is created for them.
    if (folder.isEmpty())
        return;
    QVERIFY(QDir(FHome->path()).mkpath(folder));
    // The file object is local, so it is flushed and closed on return, before the caller asks the
    // library to read the text.
    QFile settings(FHome->filePath(folder + "/" + file));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(text);
}

void TestSettings::versionMSSQL_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("version");
    // 65 is the number expected whenever the file gives no usable version.
    QTest::newRow("no settings file") << "" << "" << QByteArray() << 65;
    QTest::newRow("no key") << "Version" << "Textos.ini" << QByteArray("[VERSION]\nOTRA=1\n") << 65;
    QTest::newRow("not a number") << "Version" << "Textos.ini" << QByteArray("[VERSION]\nMSSQL=abc\n") << 65;
    QTest::newRow("a number") << "Version" << "Textos.ini" << QByteArray("[VERSION]\nMSSQL=2012\n") << 2012;
    // Section and key are found whatever their letter case, and the blanks and the carriage return
    // around 2008 do not spoil the number.
    QTest::newRow("blanks and letter case")
        << "Version" << "Textos.ini" << QByteArray("[version]\r\n  mssql =  2008 \r\n") << 2008;
    // On a file system that tells letter case apart, this row and the next pass only if the lookup
    // of folder and file ignores case.
    QTest::newRow("lower-case file and folder")
        << "version" << "textos.ini" << QByteArray("[VERSION]\nMSSQL=2014\n") << 2014;
    QTest::newRow("upper-case file") << "VERSION" << "TEXTOS.INI" << QByteArray("[VERSION]\nMSSQL=2016\n") << 2016;
    // 70000 does not fit the 16-bit result. Cut to 16 bits it would become 4464, but the row
    // expects the fallback.
    QTest::newRow("too big for a version") << "Version" << "Textos.ini" << QByteArray("[VERSION]\nMSSQL=70000\n") << 65;
}

void TestSettings::versionMSSQL() {
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(int, version);
    WriteSettings(folder, file, text);
    QCOMPARE(FLib->VersionMSSQL(), qint16(version));
}

void TestSettings::fechaServidor_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("day") << "Textos.ini" << "dd" << "05";
    // In these patterns mm is the month and nn the minutes, hence 03 and 30.
    QTest::newRow("full pattern") << "Textos.ini" << "yyyy-mm-dd hh:nn" << "2024-03-05 14:30";
    QTest::newRow("lower-case file") << "textos.ini" << "mm/yyyy" << "03/2024";
}

void TestSettings::fechaServidor() {
    QFETCH(QString, file);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    WriteSettings("Version", file, "[FormatoFechaServidor]\nFormato=" + pattern.toUtf8() + "\n");
    QCOMPARE(FLib->FechaServidor(EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0)), text);
}

void TestSettings::fechaServidorWithoutPattern_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("no settings file") << "" << QByteArray();
    QTest::newRow("no section") << "Version" << QByteArray("[VERSION]\nMSSQL=2012\n");
    QTest::newRow("no key") << "Version" << QByteArray("[FormatoFechaServidor]\nOtro=dd\n");
    QTest::newRow("empty value") << "Version" << QByteArray("[FormatoFechaServidor]\nFormato=\n");
    QTest::newRow("blank value") << "Version" << QByteArray("[FormatoFechaServidor]\nFormato=   \n");
}

void TestSettings::fechaServidorWithoutPattern() {
    QFETCH(QString, folder);
    QFETCH(QByteArray, text);
    WriteSettings(folder, "Textos.ini", text);
    try {
        FLib->FechaServidor(EncodeDate(2024, 3, 5));
        QFAIL("no exception");
    } catch (const Exception &e) {
        // The catch clause also accepts classes derived from Exception, so the exact type is
        // checked separately.
        QVERIFY(typeid(e) == typeid(Exception));
        QCOMPARE(e.Message(), QString("No se ha configurado un formato para fecha de servidor"));
    }
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
