// Sequenced file names, the in-use test of a file, and the program code the flags log takes from
// the executable's name. Other processes are this test run again in a helper mode: one holds a
// lock on a file until its input closes, one prints the program code under another file name.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/rtl/SysUtils.h"
#include "support/UGnLibre.h"

namespace {

// Helper mode: takes the lock of the given kind and holds it until standard input ends.
int HoldLock(const char *kind, const char *path) {
    // Open for both reading and writing, since a record write lock needs a writable descriptor and
    // a read lock a readable one.
    const int fd = open(path, O_RDWR);
    if (fd < 0)
        return 2;
    // The zeroed start and length, counted from SEEK_SET, cover the whole file however far it
    // grows. The zeroed l_pid is also what F_OFD_SETLK demands.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // Stays -1 for an unknown kind, which then ends in exit code 3 like a refused lock.
    int taken = -1;
    if (qstrcmp(kind, "flock") == 0) {
        taken = flock(fd, LOCK_EX);
    } else if (qstrcmp(kind, "record") == 0) {
        taken = fcntl(fd, F_SETLK, &lock);
    } else if (qstrcmp(kind, "record-part") == 0) {
        // Locks bytes 10 to 14 only. Touch writes a single byte, so the range lies past the end of
        // the file, which record locks allow.
        lock.l_start = 10;
        lock.l_len = 5;
        taken = fcntl(fd, F_SETLK, &lock);
    } else if (qstrcmp(kind, "record-read") == 0) {
        // A shared lock lets others read-lock the file but still conflicts with a write lock.
        lock.l_type = F_RDLCK;
        taken = fcntl(fd, F_SETLK, &lock);
    } else if (qstrcmp(kind, "ofd") == 0) {
        taken = fcntl(fd, F_OFD_SETLK, &lock);
    }
    if (taken != 0)
        return 3;
    // Tells the parent that the lock is in place. Without the flush the line would stay in the
    // buffer of the piped output while the loop below waits, and the parent would time out.
    std::puts("locked");
    std::fflush(stdout);
    // The lock ends with the process, so returning is all the release it needs.
    while (std::getchar() != EOF) {
    }
    return 0;
}

// Helper mode: the program code that a flags log started under this executable's name takes.
int PrintProgramCode(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    TDtmGnLibre lib;
    // ZORBIX_HOME is inherited from the test that started this process, so flags.txt lands in that
    // test's temporary folder.
    lib.InicBanderas(QDir(qEnvironmentVariable("ZORBIX_HOME")).filePath("flags.txt"), nullptr, "ana", 0);
    lib.CerrarBanderas(0, 0);
    // No line break is added, because the parent compares the whole output with the expected code.
    std::fputs(lib.gStCodProg.toUtf8().constData(), stdout);
    return 0;
}

void Touch(const QString &path, QFile::Permissions permissions = {}) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("x");
    file.close();
    // Permissions come last: a file already read-only could not be opened for writing above. An
    // empty set leaves the default ones.
    if (permissions)
        QVERIFY(file.setPermissions(permissions));
}

// Without a write bit for anyone, a file counts as in use; the name tests rely on this to block a
// name without needing a lock.
const QFile::Permissions ReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;

}   // namespace

class TestArchivos : public QObject {
    Q_OBJECT
    QTemporaryDir FHome;
    std::unique_ptr<TDtmGnLibre> FLib;
    QTemporaryDir *FDir = nullptr;

    QString Path(const QString &name) const { return FDir->filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(FHome.isValid());
        qputenv("ZORBIX_HOME", FHome.path().toUtf8());
    }
    void init() {
        FLib = std::make_unique<TDtmGnLibre>();
        // A new folder for each data row, so numbered files left by one row cannot change which
        // name is free in the next.
        FDir = new QTemporaryDir;
        QVERIFY(FDir->isValid());
    }
    void cleanup() {
        delete FDir;
        FDir = nullptr;
        FLib.reset();
    }

    void numberedName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("readOnly");
        // False passes over every existing file; true hands out an existing one as long as it is
        // not in use.
        QTest::addColumn<bool>("useExisting");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first free") << "report.txt" << QStringList() << QStringList() << false << "report_001.txt";
        QTest::newRow("past the existing")
            << "report.txt" << QStringList{"report_001.txt", "report_002.txt"} << QStringList() << false
            << "report_003.txt";
        // The lowest free number wins, not the highest plus one: with 001 and 003 present the
        // answer is 002.
        QTest::newRow("gap is used") << "report.txt" << QStringList{"report_001.txt", "report_003.txt"}
                                     << QStringList() << false << "report_002.txt";
        QTest::newRow("existing reused when not in use")
            << "report.txt" << QStringList{"report_001.txt"} << QStringList() << true << "report_001.txt";
        QTest::newRow("existing in use skipped")
            << "report.txt" << QStringList() << QStringList{"report_001.txt"} << true << "report_002.txt";
        QTest::newRow("no extension keeps the whole stem") << "data" << QStringList() << QStringList() << false
                                                           << "data_001";
        // The number goes before the last dot: a.gz.b.gz splits into a.gz.b and .gz, giving
        // a.gz.b_001.gz.
        QTest::newRow("last dot splits") << "a.gz.b.gz" << QStringList() << QStringList() << false << "a.gz.b_001.gz";
        // The dot is looked for in the file name alone; a search of the whole path would split
        // x.d/data inside the folder name.
        QTest::newRow("dot in the folder only") << "x.d/data" << QStringList() << QStringList() << false
                                                << "x.d/data_001";
        QTest::newRow("unnumbered file itself does not count")
            << "report.txt" << QStringList{"report.txt"} << QStringList() << false << "report_001.txt";
    }
    void numberedName() {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, readOnly);
        QFETCH(bool, useExisting);
        QFETCH(QString, expected);
        // Needed by the row whose name lies in x.d; the other rows ignore the folder.
        QVERIFY(QDir(FDir->path()).mkpath("x.d"));
        for (const QString &file : existing)
            Touch(Path(file));
        for (const QString &file : readOnly)
            Touch(Path(file), ReadOnly);
        QCOMPARE(FLib->GenerarSecuenciaArchivo(Path(name), useExisting), Path(expected));
    }

    void nameWithoutFolderStaysInTheWorkingFolder() {
        QCOMPARE(FLib->GenerarSecuenciaArchivo("no-such-report.txt", false), QString("no-such-report_001.txt"));
    }

    void fourDigitsFromThousandOn() {
        // The number is padded to at least three digits, not cut to three, so after data_999 comes
        // data_1000.
        for (int k = 1; k <= 999; ++k)
            Touch(Path(QString::asprintf("data_%03d.txt", k)));
        QCOMPARE(FLib->GenerarSecuenciaArchivo(Path("data.txt"), false), Path("data_1000.txt"));
    }

    void everyNumberedNameTakenFails() {
        // 32767 is the last number tried, so every name up to it must exist for the call to fail.
        // Each file closes at the end of its pass, which keeps the number of open descriptors at
        // one.
        for (int k = 1; k <= 32767; ++k) {
            QFile file(Path(QString::asprintf("full_%03d", k)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        try {
            FLib->GenerarSecuenciaArchivo(Path("full"), false);
            QFAIL("a name was handed out");
        } catch (const EInOutError &e) {
            // The message must name both the requested path and the last name tried.
            QVERIFY2(e.Message().contains(Path("full")) && e.Message().contains("full_32767"), qPrintable(e.Message()));
        }
    }

    void randomNameWithEmptyExtensionEndsWithADot() {
        QString chosen;
        // This overload hands the name back through its last argument. An empty extension still
        // leaves its dot, as in err042. with nothing after it.
        FLib->GenerarSecuenciaArchivo(Path("err"), "", chosen);
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(Path("err")) + R"(0\d\d\.$)").match(chosen).hasMatch(),
                 qPrintable(chosen));
    }

    void randomName_data() {
        QTest::addColumn<int>("readOnly");    // err000.txt to err(readOnly - 1).txt, read-only
        QTest::addColumn<int>("writable");    // the next ones, existing and free to write
        QTest::addColumn<QString>("expected");   // empty: any of the names
        // The choice is random, so the row blocks err000 to err098 and leaves err099 as the only
        // possible result.
        QTest::newRow("only name left missing") << 99 << 0 << "err099.txt";
        QTest::newRow("only name left writable") << 99 << 1 << "err099.txt";
        QTest::newRow("every name exists, all writable") << 0 << 100 << QString();
    }
    void randomName() {
        QFETCH(int, readOnly);
        QFETCH(int, writable);
        QFETCH(QString, expected);
        // The read-only files take the lowest numbers: with 99 and 1, err000 to err098 are
        // read-only and err099 is writable.
        for (int r = 0; r < readOnly + writable; ++r)
            Touch(Path(QString::asprintf("err%03d.txt", r)), r < readOnly ? ReadOnly : QFile::Permissions());
        QString chosen;
        FLib->GenerarSecuenciaArchivo(Path("err"), "txt", chosen);
        if (!expected.isEmpty())
            QCOMPARE(chosen, Path(expected));
        QVERIFY2(QRegularExpression(R"(/err0\d\d\.txt$)").match(chosen).hasMatch(), qPrintable(chosen));
    }

    void randomNamesAllInUseFail() {
        for (int r = 0; r < 100; ++r)
            Touch(Path(QString::asprintf("err%03d.txt", r)), ReadOnly);
        // A marker value: it shows that a failing call leaves the caller's variable untouched.
        QString chosen = "kept";
        try {
            FLib->GenerarSecuenciaArchivo(Path("err"), "txt", chosen);
            QFAIL("a name was handed out");
        } catch (const EInOutError &e) {
            QVERIFY2(e.Message().contains(Path("err")), qPrintable(e.Message()));
        }
        QCOMPARE(chosen, QString("kept"));
    }

    void inUse_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("inUse");
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("plain closed file") << "plain" << false;
        QTest::newRow("read-only") << "read-only" << true;
        QTest::newRow("folder") << "folder" << true;
        // The link itself exists although its target does not, so it counts as in use, unlike a
        // missing file.
        QTest::newRow("dangling link") << "dangling" << true;
        QTest::newRow("held open by this process") << "open here" << true;
    }
    void inUse() {
        QFETCH(QString, kind);
        QFETCH(bool, inUse);
        const QString path = Path("subject.txt");
        // Declared outside the branches so that the file opened in the last one is still open when
        // the check runs.
        QFile held(path);
        if (kind == "plain")
            Touch(path);
        else if (kind == "read-only")
            Touch(path, ReadOnly);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "dangling")
            QVERIFY(QFile::link(Path("nowhere"), path));
        else if (kind == "open here")
            QVERIFY(held.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        QCOMPARE(FLib->ArchivoenUso(path), inUse);
    }

    void lockedByAnotherProcess_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("flock") << "flock";
        QTest::newRow("record lock") << "record";
        QTest::newRow("record lock of a part") << "record-part";
        QTest::newRow("shared record lock") << "record-read";
        QTest::newRow("open-description lock") << "ofd";
    }
    void lockedByAnotherProcess() {
        QFETCH(QString, kind);
        const QString path = Path("locked.txt");
        Touch(path);
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {"--hold-lock", kind, path});
        // Waiting for the holder's line makes sure the lock exists before the check. If the helper
        // ends with code 2 or 3 instead, no line comes and the test fails here.
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
        QVERIFY(FLib->ArchivoenUso(path));
        QVERIFY(FLib->ArchivoenUso(path));   // asking again finds the lock still held
        // Ends the helper's input, so it leaves its loop and exits. Only after waitForFinished is
        // the lock certain to be gone, which the last check depends on.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.exitCode(), 0);
        QVERIFY(!FLib->ArchivoenUso(path));
    }

    void flagsProgramCodeFromExecutableName_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("code");
        QTest::newRow("upper case") << "NMPROC.EXE" << "NMPROC";
        QTest::newRow("mixed case") << "NmProc.Exe" << "NmProc";
        // Each .EXE is removed in any case, so A.EXE.exe loses both and leaves A; the remaining
        // letters keep their case.
        QTest::newRow("every occurrence") << "A.EXE.exe" << "A";
        QTest::newRow("no extension") << "nmproc" << "nmproc";
    }
    void flagsProgramCodeFromExecutableName() {
        QFETCH(QString, executable);
        QFETCH(QString, code);
        const QString copy = Path(executable);
        // A copy under another name gives the child a different executable name, and QFile::copy
        // carries over the permissions it needs to run.
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess child;
        child.start(copy, {"--program-code"});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), code);
    }
};

int main(int argc, char **argv) {
    // The helper modes must be recognised before QTest reads the arguments, since it would reject
    // these options. Four arguments are the program, the option, the kind and the path.
    if (argc == 4 && qstrcmp(argv[1], "--hold-lock") == 0)
        return HoldLock(argv[2], argv[3]);
    if (argc == 2 && qstrcmp(argv[1], "--program-code") == 0)
        return PrintProgramCode(argc, argv);
    QCoreApplication app(argc, argv);
    TestArchivos test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_archivos.moc"
