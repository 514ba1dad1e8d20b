// Connection strings of the spreadsheet provider: the texts built for a workbook, their parsing,
// paths that hold the syntax's own characters, and the failures of opening.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "platform/rtl/SysUtils.h"
#include "platform/sheet/ADODB.h"
#include "platform/sheet/ConnectionString.h"

// Checks AdoConnectionString and ParseConnectionString against each other, then hands the built
// texts to TADOConnection. Qt Test runs the private slots in their order here; a slot ending in
// _data fills a table, and the slot of the same name without that ending runs once per row. The
// earlier slots work on text alone and touch no file. The later ones open the committed fixtures,
// or copies of them in Dir where a special name or other permissions are needed. Failures are
// expected to arrive as Exception.
class TestSheetConnection : public QObject {
    Q_OBJECT
private:
    // Shared by the slots and removed with its contents when the test object is destroyed.
    QTemporaryDir Dir;

    // The root comes from the environment; with the variable unset the path starts at /tests and
    // the copies made from it fail.
    static QString Committed(const QString &name)
    {
        return qEnvironmentVariable("ZORBIX_TEST_SOURCE") + "/tests/platform/sheet/fixtures/" + name;
    }

private slots:
    // The comparison is exact, so the blanks count too: one in front, two before Data Source, and
    // one at the end of the Jet text but not of the ACE text.
    void builtText_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("xls") << "/home/ana/Nomina.xls"
                             << " Provider=Microsoft.Jet.OLEDB.4.0;  Data Source=/home/ana/Nomina.xls; Extended "
                                "Properties=Excel 8.0;Persist Security Info=False ";
        // The extension picks the provider without regard to case, while the path keeps its
        // capitals.
        QTest::newRow("XLS in capitals") << "/tmp/A.XLS"
                                         << " Provider=Microsoft.Jet.OLEDB.4.0;  Data Source=/tmp/A.XLS; Extended "
                                            "Properties=Excel 8.0;Persist Security Info=False ";
        QTest::newRow("xlsx") << "/home/ana/Nómina 2024.xlsx"
                              << " Provider=Microsoft.ACE.OLEDB.12.0;  Data Source=/home/ana/Nómina 2024.xlsx; "
                                 "Extended Properties='Excel 12.0 Xml;HDR=Yes'";
        // Unquoted, the value would end at the semicolon and read back as /tmp/a. The row above
        // shows that a blank inside the path needs no quotes.
        QTest::newRow("semicolon quoted") << "/tmp/a;b.xlsx"
                                          << " Provider=Microsoft.ACE.OLEDB.12.0;  Data Source=\"/tmp/a;b.xlsx\"; "
                                             "Extended Properties='Excel 12.0 Xml;HDR=Yes'";
    }
    void builtText()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(AdoConnectionString(path), expected);
    }

    void pathReadBack_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/tmp/datos.xls";
        // Without quoting, the rest of this name would be read as a second Provider value.
        QTest::newRow("semicolon") << "/tmp/a;Provider=x.xls";
        QTest::newRow("equals") << "/tmp/a=b.xlsx";
        QTest::newRow("single quote") << "/tmp/O'Brien.xlsx";
        QTest::newRow("double quote") << "/tmp/say \"hi\".xls";
        // Whichever quote encloses the value, the path holds it as well, so it has to be escaped
        // inside.
        QTest::newRow("both quotes") << "/tmp/'a' \"b\";c.xlsx";
        QTest::newRow("leading quote") << "'quoted'.xls";
        // Blanks around an unquoted value are dropped, so these survive only inside quotes. The
        // path ends in blanks and not in .xls, which is why three values are expected for it
        // below.
        QTest::newRow("blanks at the ends") << "  padded.xls  ";
    }
    void pathReadBack()
    {
        QFETCH(QString, path);
        const QHash<QString, QString> values = ParseConnectionString(AdoConnectionString(path));
        QCOMPARE(values.value("data source"), path);
        // The Jet text has four values, with Persist Security Info as the fourth; the ACE text has
        // three. A path that spilled over into a key of its own would change the count.
        QCOMPARE(values.size(), path.endsWith(".xls") ? 4 : 3);
    }

    void parsedValues()
    {
        const QHash<QString, QString> ace = ParseConnectionString(AdoConnectionString("/x/y.xlsx"));
        QCOMPARE(ace.value("provider"), QString("Microsoft.ACE.OLEDB.12.0"));
        // The semicolon and the equals sign inside the quotes belong to the value, and the quotes
        // themselves are gone.
        QCOMPARE(ace.value("extended properties"), QString("Excel 12.0 Xml;HDR=Yes"));
        const QHash<QString, QString> jet = ParseConnectionString(AdoConnectionString("/x/y.xls"));
        QCOMPARE(jet.value("extended properties"), QString("Excel 8.0"));
        // The built text ends in "False " with a blank, which the parser trims. Keys are looked up
        // in lower case whatever their case in the text.
        QCOMPARE(jet.value("persist security info"), QString("False"));
        // A doubled equals sign in a key stands for one: "A==B=1" splits at the single sign into
        // the key a=b and the value 1.
        QCOMPARE(ParseConnectionString("A==B=1; c = 'it''s' ;").value("a=b"), QString("1"));
        // A doubled quote inside a quoted value stands for one. Blanks around the key and the
        // value are ignored, and a last semicolon adds no empty key.
        QCOMPARE(ParseConnectionString("c = 'it''s' ;").value("c"), QString("it's"));
    }

    void badSyntax_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no equals") << "Provider";
        QTest::newRow("open quote") << "Data Source=\"/tmp/x.xls";
        // After a closing quote nothing but blanks may come before the semicolon or the end.
        QTest::newRow("text after quote") << "Data Source='/tmp/x.xls' more";
        QTest::newRow("empty key") << "=value";
    }
    void badSyntax()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(Exception, ParseConnectionString(text));
    }

    // Real files whose names hold the syntax's characters open as exactly those files.
    void specialFileNames_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("xlsx") << "libreoffice.xlsx" << "a;b=c'd\"e.xlsx";
        // The file name itself reads like two connection values.
        QTest::newRow("xls") << "libreoffice.xls" << "Data Source=x; Provider=y.xls";
    }
    void specialFileNames()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, fileName);
        const QString path = Dir.filePath(fileName);
        // QFile::copy does not overwrite, so a file of that name has to go first.
        QFile::remove(path);
        QVERIFY(QFile::copy(Committed(fixture), path));
        TADOConnection connection;
        connection.setLoginPrompt(false);
        connection.setConnectionString(AdoConnectionString(path));
        QStringList names;
        // There is no Open before this call: asking for the names opens the connection, as the
        // last check confirms.
        connection.GetTableNames(names);
        QCOMPARE(names.first(), QString("'Hoja vacia$'"));
        QVERIFY(connection.Connected());
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("text");
        const QString xls = Committed("libreoffice.xls");
        const QString xlsx = Committed("libreoffice.xlsx");
        QTest::newRow("empty") << QString();
        // The data source is a real workbook, so the provider alone is the reason to refuse.
        QTest::newRow("unknown provider")
            << " Provider=SQLOLEDB;  Data Source=" + xls + "; Extended Properties=Excel 8.0";
        QTest::newRow("missing file") << AdoConnectionString(Dir.filePath("nowhere.xls"));
        QTest::newRow("a folder") << AdoConnectionString(Dir.path() + "/");
        // The path is swapped after building, because AdoConnectionString would pick the matching
        // provider from the extension. The copy is needed since replace works in place.
        QTest::newRow("Jet on an xlsx") << QString(AdoConnectionString(xls)).replace(xls, xlsx);
        QTest::newRow("ACE on an xls") << QString(AdoConnectionString(xlsx)).replace(xlsx, xls);
        // Provider and file fit each other here; what differs from the built text is the format,
        // which lacks "Xml".
        QTest::newRow("binary workbook format")
            << " Provider=Microsoft.ACE.OLEDB.12.0;  Data Source=" + xlsx + "; Extended Properties='Excel 12.0'";
        QTest::newRow("Jet without format") << " Provider=Microsoft.Jet.OLEDB.4.0;  Data Source=" + xls;
    }
    void openFailures()
    {
        QFETCH(QString, text);
        TADOConnection connection;
        connection.setConnectionString(text);
        QVERIFY_THROWS_EXCEPTION(Exception, connection.Open());
        QVERIFY(!connection.Connected());
        QStringList names;
        // GetTableNames opens a closed connection by itself, so it has to fail as Open did and not
        // return an empty list.
        QVERIFY_THROWS_EXCEPTION(Exception, connection.GetTableNames(names));
    }

    void unreadableFile()
    {
        const QString path = Dir.filePath("locked.xls");
        QFile::remove(path);
        QVERIFY(QFile::copy(Committed("libreoffice.xls"), path));
        QFile::setPermissions(path, QFileDevice::Permissions());
        QFile probe(path);
        // Clearing the permissions does not stop a privileged user such as root; the open below
        // would then succeed and the check would fail for no fault of the provider.
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads files whatever their permissions");
        TADOConnection connection;
        connection.setConnectionString(AdoConnectionString(path));
        QVERIFY_THROWS_EXCEPTION(Exception, connection.Open());
    }

    void stringFixedWhileConnected()
    {
        TADOConnection connection;
        connection.setConnectionString(AdoConnectionString(Committed("libreoffice.xls")));
        connection.setConnected(true);
        // The text cannot change under an open workbook; once disconnected, even an empty one is
        // accepted.
        QVERIFY_THROWS_EXCEPTION(Exception, connection.setConnectionString(QString()));
        connection.setConnected(false);
        connection.setConnectionString(QString());
        QCOMPARE(connection.ConnectionString(), QString());
    }
};

QTEST_GUILESS_MAIN(TestSheetConnection)
#include "tst_connection.moc"
