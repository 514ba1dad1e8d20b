/*
 * Exercises ini reading, length-prefixed wide strings, line-by-line text output and the lookup of
 * installed files against real files on disk. Most tests share one temporary folder, and a helper
 * writes raw bytes into it so that each test decides encoding and line ends itself. The setup step
 * has to come first, because it writes the ini file that the ini rows open. The installation tests
 * work through the ZORBIX_HOME environment variable, which is state of the whole process.
 */
#include <QtTest>
#include <QTemporaryDir>
#include <cstring>
#include "platform/rtl/Bstr.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Installation.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextFiles.h"

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void iniRead_data();
    void iniRead();
    void iniMissingFile();
    void iniLatin1();
    void bstrLayout();
    void bstrConversions();
    void textFileLines();
    void textFileRewriteStartsAnew();
    void textFileNotOpen_data();
    void textFileNotOpen();
    void textFileUncreatable();
    void installationRoot();
    void installationFile_data();
    void installationFile();
private:
    // Creates or overwrites a file directly under FDir and returns its full path. It makes no
    // subfolders, and a file that can't be opened ends the whole run through qFatal.
    QString Write(const QString &name, const QByteArray &bytes);
    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir FDir;
    QString FIni;
};

QString TestFiles::Write(const QString &name, const QByteArray &bytes)
{
    const QString path = FDir.filePath(name);
    // Opened without the Text flag, so "\r\n" and Latin-1 bytes reach the disk unchanged. The
    // destructor closes and flushes the file on return, so a caller can read the path at once.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

void TestFiles::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which could not work without the
    // folder.
    QVERIFY(FDir.isValid());
    // The text packs the awkward cases together: a comment, blanks around a value, an indented
    // key, a hexadecimal number, a key given twice and a last section with bare "\n" ends. Driver
    // appears as QPSQL and again as SEGUNDO; the first row of iniRead expects QPSQL, so the first
    // entry must win.
    FIni = Write("Textos.ini",
                 "; comment\r\n"
                 "[Conexion]\r\n"
                 "Driver =  QPSQL  \r\n"
                 "  HOST=localhost\r\n"
                 "Puerto=5432\r\n"
                 "Mascara=0x1F\r\n"
                 "Texto=no es numero\r\n"
                 "Vacio=\r\n"
                 "Driver=SEGUNDO\r\n"
                 "[ Otra ]\n"
                 "Clave=a=b\n");
}

void TestFiles::iniRead_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trimmed value") << "Conexion" << "Driver" << "QPSQL";
    QTest::newRow("section and key in other case") << "CONEXION" << "host" << "localhost";
    QTest::newRow("empty value is not the default") << "conexion" << "Vacio" << "";
    QTest::newRow("missing key") << "Conexion" << "Nada" << "<def>";
    QTest::newRow("missing section") << "Ninguna" << "Driver" << "<def>";
    // The file has "[ Otra ]" and "Clave=a=b": the blanks inside the brackets don't count, and the
    // value begins after the first equals sign, so the second one stays in it.
    QTest::newRow("blanks around section name") << "otra" << "clave" << "a=b";
}

void TestFiles::iniRead()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const TIniFile ini(FIni);
    QCOMPARE(ini.ReadString(section, key, "<def>"), expected);
    // These checks don't depend on the row and are repeated for each one. Integers also accept the
    // 0x prefix, so 0x1F gives 1*16 + 15 = 31, while text that is no number gives the caller's
    // default.
    QCOMPARE(ini.ReadInteger("conexion", "puerto", -1), 5432);
    QCOMPARE(ini.ReadInteger("conexion", "mascara", -1), 31);
    QCOMPARE(ini.ReadInteger("conexion", "texto", -1), -1);
    QVERIFY(ini.SectionExists("OTRA"));
    QVERIFY(!ini.SectionExists("Ninguna"));
}

void TestFiles::iniMissingFile()
{
    // A file that doesn't exist acts like an empty one: construction must not raise, and each read
    // returns its default.
    const TIniFile ini(FDir.filePath("no-such.ini"));
    QCOMPARE(ini.ReadString("a", "b", "def"), QString("def"));
    QCOMPARE(ini.ReadInteger("a", "b", 7), 7);
    QVERIFY(!ini.SectionExists("a"));
}

void TestFiles::iniLatin1()
{
    // The lone byte F3 followed by "n" is not valid UTF-8, so the reader has to take the file as
    // Latin-1. The same word as C3 B3 below is valid UTF-8 and must give the same text.
    const TIniFile latin1(Write("latin1.ini", "[Textos]\nTitulo=Descripci\xf3n\n"));
    QCOMPARE(latin1.ReadString("textos", "titulo", ""), QString::fromUtf16(u"Descripción"));
    const TIniFile utf8(Write("utf8.ini", "[Textos]\nTitulo=Descripci\xc3\xb3n\n"));
    QCOMPARE(utf8.ReadString("textos", "titulo", ""), QString::fromUtf16(u"Descripción"));
}

void TestFiles::bstrLayout()
{
    BSTR s = SysAllocString(u"abc");
    uint32_t prefix = 0;
    // The four bytes before the first character hold the length in bytes without the terminator: 3
    // characters of 2 bytes give 6. memcpy reads them without breaking alignment or aliasing
    // rules.
    std::memcpy(&prefix, reinterpret_cast<const char *>(s) - 4, 4);
    QCOMPARE(prefix, 6u);
    QCOMPARE(SysStringLen(s), 3u);
    QCOMPARE(int(s[3]), 0);
    SysFreeString(s);

    // Copies just the first 2 of 6 characters and must add its own terminator, since the source
    // has "c" at that place.
    BSTR part = SysAllocStringLen(u"abcdef", 2);
    QCOMPARE(BstrToQString(part), QString("ab"));
    QCOMPARE(int(part[2]), 0);
    SysFreeString(part);

    // Null is a valid BSTR that stands for no text: it has length 0 and may be freed.
    QVERIFY(SysAllocString(nullptr) == nullptr);
    QCOMPARE(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

void TestFiles::bstrConversions()
{
    // The 7 counts five letters, the zero and the x. Without it fromUtf16 would stop at the zero
    // and give 5.
    const QString text = QString::fromUtf16(u"ñandú\0x", 7);   // an embedded zero survives: the length is stored
    BSTR s = QStringToBstr(text);
    QCOMPARE(SysStringLen(s), 7u);
    QCOMPARE(BstrToQString(s), text);
    SysFreeString(s);
    QCOMPARE(BstrToQString(nullptr), QString());
    QCOMPARE(WideToQString(u"ñu"), QString::fromUtf16(u"ñu"));
    QCOMPARE(WideToQString(nullptr), QString());
}

void TestFiles::textFileLines()
{
    TTextFile file;
    file.AssignFile(FDir.filePath("lineas.txt"));
    file.Rewrite();
    QVERIFY(file.IsOpen());
    file.Writeln(QString::fromUtf16(u"Nómina "));
    file.Writeln(QString());
    file.CloseFile();
    QVERIFY(!file.IsOpen());
    // Read back through QFile as raw bytes, after CloseFile, to pin the format: UTF-8 without a
    // byte order mark, "\r\n" on any platform, trailing blanks kept, and an empty string written
    // as a bare line end.
    QFile written(FDir.filePath("lineas.txt"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("N\xc3\xb3mina \r\n\r\n"));
}

void TestFiles::textFileRewriteStartsAnew()
{
    const QString path = Write("anterior.txt", "contenido viejo\r\n");
    TTextFile file;
    file.AssignFile(path);
    file.Rewrite();
    file.Writeln("nuevo");
    file.Rewrite();   // an open file is closed and emptied again
    file.Writeln("otra vez");
    file.CloseFile();
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("otra vez\r\n"));
}

// What each operation does on a file that was never opened, or was closed.
void TestFiles::textFileNotOpen_data()
{
    // The two flags give four cases: a file never opened or one already closed, met by a write or
    // by a close.
    QTest::addColumn<bool>("openedAndClosed");
    QTest::addColumn<bool>("close");
    QTest::newRow("write before open") << false << false;
    QTest::newRow("write after close") << true << false;
    QTest::newRow("close before open") << false << true;
    QTest::newRow("second close") << true << true;
}

void TestFiles::textFileNotOpen()
{
    QFETCH(bool, openedAndClosed);
    QFETCH(bool, close);
    TTextFile file;
    // AssignFile only sets the name, so the file still counts as not open.
    file.AssignFile(FDir.filePath("cerrado.txt"));
    if (openedAndClosed) {
        file.Rewrite();
        file.CloseFile();
    }
    if (close)
        QVERIFY_THROWS_EXCEPTION(EInOutError, file.CloseFile());
    else
        QVERIFY_THROWS_EXCEPTION(EInOutError, file.Writeln("x"));
}

void TestFiles::textFileUncreatable()
{
    TTextFile unnamed;
    QVERIFY_THROWS_EXCEPTION(EInOutError, unnamed.Rewrite());
    TTextFile missingFolder;
    // The folder no/existe was never made and Rewrite is not to create it. After the failure the
    // object must still report itself closed.
    missingFolder.AssignFile(FDir.filePath("no/existe/archivo.txt"));
    QVERIFY_THROWS_EXCEPTION(EInOutError, missingFolder.Rewrite());
    QVERIFY(!missingFolder.IsOpen());
}

void TestFiles::installationRoot()
{
    const QByteArray saved = qgetenv("ZORBIX_HOME");
    qputenv("ZORBIX_HOME", "/srv/zorbix");
    QCOMPARE(ZorbixHome(), QString("/srv/zorbix"));
    // With the variable gone the root falls back to Zorbix in the user's home folder. The two
    // calls expect different answers, so ZorbixHome can't keep its first result.
    qunsetenv("ZORBIX_HOME");
    QCOMPARE(ZorbixHome(), QDir::home().filePath("Zorbix"));
    qputenv("ZORBIX_HOME", saved);
}

void TestFiles::installationFile_data()
{
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exact spelling") << QStringList{"Version/Textos.ini"} << "Version/Textos.ini" << "Version/Textos.ini";
    QTest::newRow("lower case on disk") << QStringList{"version/textos.ini"} << "Version/Textos.ini" << "version/textos.ini";
    QTest::newRow("lower case asked") << QStringList{"Version/Textos.ini"} << "version/textos.ini" << "Version/Textos.ini";
    // Both spellings exist side by side, which needs a file system that tells case apart; a match
    // on case alone must not hide the exact name.
    QTest::newRow("exact spelling wins")
        << QStringList{"Version/TEXTOS.INI", "Version/Textos.ini"} << "Version/Textos.ini" << "Version/Textos.ini";
    // Each path part is matched by itself: the folder is found as VERSION, while the file name,
    // which matches nothing, stays as asked.
    QTest::newRow("missing file kept as written") << QStringList{"VERSION/Otro.ini"} << "Version/Textos.ini"
                                                  << "VERSION/Textos.ini";
    QTest::newRow("nothing on disk") << QStringList{} << "Tolm/nm/wrk/Lineas.bat" << "Tolm/nm/wrk/Lineas.bat";
}

void TestFiles::installationFile()
{
    QFETCH(QStringList, onDisk);
    QFETCH(QString, asked);
    QFETCH(QString, expected);
    // A new root for each row, so files left by one row can't satisfy another.
    QTemporaryDir home;
    for (const QString &file : onDisk) {
        QVERIFY(QDir(home.path()).mkpath(QFileInfo(file).path()));
        QFile f(home.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QByteArray saved = qgetenv("ZORBIX_HOME");
    qputenv("ZORBIX_HOME", home.path().toUtf8());
    // The result is kept and the variable set back before the comparison, because a failing
    // QCOMPARE leaves the function at once.
    const QString found = ZorbixFile(asked);
    qputenv("ZORBIX_HOME", saved);
    QCOMPARE(found, home.filePath(expected));
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
