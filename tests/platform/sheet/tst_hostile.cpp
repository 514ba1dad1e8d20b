// Small hostile workbooks, made at test time by make_hostile.py: each is read or refused as its
// name says, in a process of its own whose peak memory stays far below what the file would take
// if it were believed. Number cells that hold no number are kept as their text, never as 0.
#include <QDir>
#include <cmath>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sheet/ADODB.h"
#include "platform/sheet/ConnectionString.h"

namespace {

// Reads generated workbooks under a memory limit of 512 MiB, counted here in KB, and checks how
// odd headers and numbers come out. initTestCase has a Python script fill Dir, so it must succeed
// before the data slots list that folder. hostileFiles reads each file in a forked child, which
// reports read or refused through its exit code and its peak memory through wait4. The other slots
// read within the test process, through the shared Connection and Query that OpenFirstTable points
// at a file.
constexpr long kMaxPeakKb = 512 * 1024;

// Opens the workbook and reads every field of every row of every table; false when refused.
bool ReadEverything(const QString &path)
{
    try {
        TADOConnection connection;
        connection.setConnectionString(AdoConnectionString(path));
        QStringList names;
        connection.GetTableNames(names, true);
        TADOQuery query;
        query.setConnection(&connection);
        for (const QString &name : names) {
            query.Close();
            query.setSQL({ "SELECT * FROM [" + name + "]" });
            query.Open();
            // A refusal may also show up as the text of a cell instead of an exception, so each
            // text is checked for the provider's message.
            for (query.First(); !query.Eof(); query.Next())
                for (TField *f : query.Fields())
                    if (f->AsString().startsWith(QStringLiteral("External table is not in the expected format")))
                        return false;
        }
        return true;
    } catch (const Exception &) {
        return false;
    }
}

// The defaults describe a child that could not be started or waited for, so such a failure never
// passes for a read.
struct TOutcome {
    bool Finished = false;
    bool Read = false;
    long PeakKb = 0;
};

// In a child process, so that its peak memory is the read's alone.
TOutcome ReadInChild(const QString &path)
{
    TOutcome outcome;
    // The child must not return into the test run. _exit ends it without static destructors and
    // without flushing output buffers copied from the parent, which would print their contents
    // twice.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(ReadEverything(path) ? 0 : 1);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child; figures summed over all children would let an
    // earlier, larger one hide the result.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return outcome;
    // False when a signal ended the child, as in a crash. The exit code has a meaning only after a
    // normal exit, so it is read behind this test.
    outcome.Finished = WIFEXITED(status);
    outcome.Read = outcome.Finished && WEXITSTATUS(status) == 0;
    // Linux gives this figure in kilobytes, the unit of kMaxPeakKb.
    outcome.PeakKb = usage.ru_maxrss;
    return outcome;
}

} // namespace

class TestSheetHostile : public QObject {
    Q_OBJECT
private:
    QTemporaryDir Dir;
    TADOConnection Connection;
    TADOQuery Query;

    void OpenFirstTable(const QString &file)
    {
        // The connection string cannot be changed while connected, so the previous file is closed
        // first. GetTableNames then opens the new one.
        Connection.Close();
        Connection.setConnectionString(AdoConnectionString(Dir.filePath(file)));
        QStringList names;
        Connection.GetTableNames(names);
        Query.setConnection(&Connection);
        Query.Close();
        Query.setSQL({ "SELECT * FROM [" + names.first() + "]" });
        Query.Open();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        QProcess python;
        python.start("/usr/bin/python3",
                     { qEnvironmentVariable("ZORBIX_TEST_SOURCE") + "/tests/platform/sheet/fixtures/make_hostile.py", Dir.path() });
        // Allows two minutes; false also when Python could not be started.
        QVERIFY(python.waitForFinished(120000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        // This setting is shared by the whole process. Fixing it makes the number texts
        // independent of the machine's locale, and cleanupTestCase puts it back.
        FormatSettings().DecimalSeparator = '.';
    }
    void cleanupTestCase() { ResetFormatSettings(); }

    void hostileFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("read");
        const QDir dir(Dir.path());
        // The prefix is the expectation: hostile_read_ files must be read, any other hostile_ file
        // must be refused.
        for (const QString &name : dir.entryList({ "hostile_*" }, QDir::Files))
            QTest::newRow(qPrintable(name)) << dir.filePath(name) << name.startsWith("hostile_read_");
    }
    void hostileFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, read);
        const TOutcome outcome = ReadInChild(path);
        // Checked before the outcome, so that a crashed child is not taken for a refusal.
        QVERIFY(outcome.Finished);
        QCOMPARE(outcome.Read, read);
        QVERIFY2(outcome.PeakKb < kMaxPeakKb, qPrintable(QString("peak %1 KB").arg(outcome.PeakKb)));
    }

    // Equal names are numbered without regard to case, as the first one stands.
    void identicalHeaderNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");
        QTest::newRow("xlsx") << "hostile_read_header_16384_names.xlsx" << 16384;
        QTest::newRow("xls") << "hostile_read_header_2000_names.xls" << 2000;
    }
    void identicalHeaderNames()
    {
        QFETCH(QString, file);
        QFETCH(int, count);
        OpenFirstTable(file);
        QCOMPARE(Query.FieldCount(), count);
        QCOMPARE(Query.FieldByNumber(0)->FieldName(), QString("Nombre"));
        QCOMPARE(Query.FieldByNumber(1)->FieldName(), QString("Nombre1"));
        // The first name stays bare and each later one carries its index: of 16384 fields the last
        // is Nombre16383.
        QCOMPARE(Query.FieldByNumber(count - 1)->FieldName(), "Nombre" + QString::number(count - 1));
        QCOMPARE(Query.RecordCount(), 1);
        QCOMPARE(Query.FieldByNumber(0)->AsFloat(), 1.0);
    }

    void numbersAsText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVariantList>("values");
        // Six texts that must stay texts, then a real number that must stay a double.
        QTest::newRow("xlsx") << "numbers_as_text.xlsx"
                              << QVariantList{ "12,5", "1e999", "abc", "0x10", "inf", "nan", 7.0 };
        // An .xls stores such cells as binary doubles, so the values that are no number are NaN
        // and infinity, expected here as FloatToStr writes them.
        QTest::newRow("xls") << "numbers_as_text.xls" << QVariantList{ FloatToStr(qQNaN()), FloatToStr(qInf()) };
    }
    void numbersAsText()
    {
        QFETCH(QString, file);
        QFETCH(QVariantList, values);
        OpenFirstTable(file);
        QCOMPARE(Query.RecordCount(), 1);
        QCOMPARE(Query.FieldCount(), values.size());
        for (int c = 0; c < values.size(); ++c) {
            const QVariant actual = Query.FieldByNumber(c)->Value();
            // The type is compared as well as the value, so a 7 kept as text fails, and so does an
            // "inf" turned into a number.
            QCOMPARE(actual.metaType(), values[c].metaType());
            QCOMPARE(actual, values[c]);
            if (actual.metaType().id() != QMetaType::QString)
                continue;
            bool refused = false;
            double number = 0;
            try {
                number = Query.FieldByNumber(c)->AsFloat();
            } catch (const EConvertError &) {
                refused = true;
            }
            // Asked for a number, a text cell may throw or give an infinity or NaN. A finite
            // result such as 0 would slip into a sum unnoticed.
            QVERIFY2(refused || !std::isfinite(number), qPrintable(actual.toString()));
        }
    }
};

QTEST_GUILESS_MAIN(TestSheetHostile)
#include "tst_hostile.moc"
