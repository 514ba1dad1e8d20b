// Damaged and hostile workbooks end in the provider's error, never in a crash or an endless loop.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include "SheetFixtures.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sheet/ADODB.h"
#include "platform/sheet/ConnectionString.h"

namespace {

// Feeds broken workbooks to the provider and sorts the results into read or refused. The small
// helpers patch little-endian numbers inside a compound file held in memory; Write then puts the
// bytes into Dir and ReadEverything opens them by path. Files damaged on purpose have to be
// refused, while fuzz findings and randomly changed files may go either way, since there the check
// is that the read comes to an end. Refused means an Exception; a crash or an exception of another
// type fails the run.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    // An unreadable file gives empty bytes, so callers check isEmpty before they patch or change
    // anything.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites four bytes in place without a range check: offset + 4 must not exceed the size.
// data() detaches the array, so patching a copy leaves the fixture it was copied from as it was.
void PutU32(QByteArray &data, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, data.data() + offset);
}

quint32 GetU32(const QByteArray &data, qsizetype offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

// Opens the workbook and reads every table, system ones included; false when the provider refused.
bool ReadEverything(const QString &path)
{
    try {
        TADOConnection connection;
        connection.setConnectionString(AdoConnectionString(path));
        QStringList names;
        connection.GetTableNames(names, true);
        // Declared after the connection, so it is destroyed first, while the connection it points
        // to still exists.
        TADOQuery query;
        query.setConnection(&connection);
        for (const QString &name : names) {
            query.Close();
            query.setSQL({ "SELECT * FROM [" + name + "]" });
            query.Open();
            // Opening a table is not enough: rows are read as the cursor moves, so damage further
            // down shows only when each row is visited and its cells are converted.
            for (query.First(); !query.Eof(); query.Next())
                for (TField *f : query.Fields())
                    f->AsString();
        }
        return true;
    } catch (const Exception &) {
        return false;
    }
}

// The compound-file fields of mini.xls (root entry, then the workbook stream as entry 1).
qsizetype DirectoryOffset(const QByteArray &file) { return (qsizetype(GetU32(file, 0x30)) + 1) * 512; }
// The header fills the first 512 bytes, so sector n starts at (n + 1) * 512; sector 3 is at 2048.
// The cast comes before the addition, so that 0xFFFFFFFF does not wrap round to 0.
qsizetype FatOffset(const QByteArray &file) { return (qsizetype(GetU32(file, 0x4C)) + 1) * 512; }

} // namespace

class TestSheetDamaged : public QObject {
    Q_OBJECT
private:
    QTemporaryDir Dir;

    // The file is truncated, so a name can be used again for the next row. A failed or short write
    // stops the whole run: it would otherwise pass for damage, and QFAIL cannot be used in a
    // function that returns a value.
    QString Write(const QString &name, const QByteArray &data)
    {
        const QString path = Dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    // When this fails, Qt Test runs none of the other slots, so they can ask for the folder
    // without looking at the error.
    void initTestCase()
    {
        QString error;
        if (GeneratedFixtureDir(&error).isEmpty())
            QFAIL(qPrintable(error));
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QString>("path");
        const QDir generated(GeneratedFixtureDir());
        for (const QString &name : generated.entryList({ "damaged_*" }, QDir::Files))
            QTest::newRow(qPrintable(name)) << generated.filePath(name);
    }
    void damagedFiles()
    {
        QFETCH(QString, path);
        QVERIFY(!ReadEverything(path));
    }

    // Inputs the fuzzers once found harmful (tests/platform/sheet/fuzz/crashers): read or refused, no more.
    void fuzzFindings_data()
    {
        QTest::addColumn<QString>("path");
        const QDir findings(qEnvironmentVariable("ZORBIX_TEST_SOURCE") + "/tests/platform/sheet/fuzz/crashers");
        for (const QString &name : findings.entryList(QDir::Files))
            QTest::newRow(qPrintable(name)) << findings.filePath(name);
        // A lone row with an empty path keeps the table from being empty; the test turns it into a
        // skip.
        if (findings.entryList(QDir::Files).isEmpty())
            QTest::newRow("none kept") << QString();
    }
    void fuzzFindings()
    {
        QFETCH(QString, path);
        if (path.isEmpty())
            QSKIP("the fuzzers have found nothing to keep");
        // The provider is picked by extension, but a finding tells its format by the prefix of its
        // name, so it is copied to a name with the fitting extension.
        const bool openXml = QFileInfo(path).fileName().startsWith("xlsx_");
        const QString copy = Dir.filePath(openXml ? "finding.xlsx" : "finding.xls");
        QFile::remove(copy);
        QVERIFY(QFile::copy(path, copy));
        // The result is dropped because both answers are fine.
        ReadEverything(copy);
    }

    void damagedCompoundFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray mini = ReadBytes(FixturePath("mini.xls"));
        const QByteArray big = ReadBytes(FixturePath("long_strings.xls"));
        QVERIFY(!mini.isEmpty() && !big.isEmpty());
        // The undamaged file has to be readable, or the refusals below would prove nothing.
        QVERIFY(ReadEverything(FixturePath("mini.xls")));

        // The FAT holds four bytes per sector, naming the next one. The directory's first sector
        // is made its own successor: for sector 3, the entry at byte 12 of the FAT becomes 3.
        QByteArray fatLoop = mini;
        const quint32 directory = GetU32(mini, 0x30);
        PutU32(fatLoop, FatOffset(mini) + 4 * directory, directory);
        QTest::newRow("directory chain loops") << fatLoop;

        // The header has room for 109 FAT sectors, so a count of 200 sends the reader on to the
        // DIFAT chain. That chain starts at sector 0, whose last four bytes, at 512 + 508, name
        // sector 0 again.
        QByteArray difatLoop = mini;
        PutU32(difatLoop, 0x2C, 200);
        PutU32(difatLoop, 0x44, 0);
        PutU32(difatLoop, 512 + 508, 0);
        QTest::newRow("DIFAT chain loops") << difatLoop;

        // Entries are 128 bytes long, so this is entry 1. Changing the first letter of its name
        // makes a search by name go on, and its left sibling is now entry 1 itself.
        QByteArray treeLoop = mini;
        const qsizetype entry = DirectoryOffset(mini) + 128;
        treeLoop[entry] = 'X';
        PutU32(treeLoop, entry + 68, 1);
        QTest::newRow("directory tree loops") << treeLoop;

        QByteArray hugeStream = mini;
        PutU32(hugeStream, entry + 120, 0x7FFFFFFF);
        QTest::newRow("stream larger than the file") << hugeStream;

        // Streams shorter than the cutoff are looked up in the mini stream; with the largest
        // cutoff that applies to every stream of ordinary size.
        QByteArray miniCutoff = big;
        PutU32(miniCutoff, 0x38, 0xFFFFFFFF);
        QTest::newRow("every stream in the mini stream") << miniCutoff;

        // The field is a power of two: 9 means 512 bytes, 20 means sectors of 1 MiB.
        QByteArray sectorShift = mini;
        sectorShift[0x1E] = 20;
        QTest::newRow("sector size") << sectorShift;

        QByteArray fatCount = mini;
        PutU32(fatCount, 0x2C, 0xFFFFFFF0);
        QTest::newRow("FAT larger than the file") << fatCount;

        // The cuts leave nothing, the signature alone, one byte less than the header, the header
        // with one sector, half the file, and all but the last 700 bytes.
        for (int length : { 0, 8, 511, 1024, int(big.size() / 2), int(big.size()) - 700 })
            QTest::newRow(qPrintable(QString("cut at %1").arg(length))) << big.left(length);
    }
    void damagedCompoundFiles()
    {
        QFETCH(QByteArray, file);
        QVERIFY(!ReadEverything(Write("damaged.xls", file)));
    }

    // Bytes changed one at a time all over real workbooks: each read either works or is refused.
    void changedBytes_data()
    {
        QTest::addColumn<QString>("fixture");
        for (const char *name : { "mini.xls", "xlwt.xls", "libreoffice.xls", "biff5.xls", "libreoffice.xlsx",
                                  "sheetjs_style.xlsx" })
            QTest::newRow(name) << QString(name);
    }
    void changedBytes()
    {
        QFETCH(QString, fixture);
        const QByteArray original = ReadBytes(FixturePath(fixture));
        QVERIFY(!original.isEmpty());
        // A fixed seed, set anew for each fixture, repeats the same changes in each run, even when
        // one row is run alone.
        QRandomGenerator random(20240315);
        const QString name = "changed." + QFileInfo(fixture).suffix();
        int refused = 0;
        const int rounds = 600;
        for (int i = 0; i < rounds; ++i) {
            QByteArray changed = original;
            // Rounds 0 to 3 make 1, 2, 3 and 4 changes, round 4 makes one again. A place may be
            // drawn twice or get its old value back, so fewer bytes may differ.
            const int changes = 1 + i % 4;
            for (int k = 0; k < changes; ++k)
                changed[random.bounded(int(changed.size()))] = char(random.bounded(256));
            if (!ReadEverything(Write(name, changed)))
                ++refused;
        }
        // The count is reported and not checked.
        qInfo("%s: %d of %d changed files refused", qPrintable(fixture), refused, rounds);
    }
};

QTEST_GUILESS_MAIN(TestSheetDamaged)
#include "tst_damaged.moc"
