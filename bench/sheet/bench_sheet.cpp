// Reading 100,000-row by 12-column workbooks (.xlsx and .xls) through the spreadsheet provider,
// every cell as text and as number, against openpyxl read-only, xlrd, SheetJS and exceljs in the
// same run, each reader timed as a whole process (start-up included) and by its own clock; then
// 1,048,575 rows by 12 columns with shared and with inline strings. Prints cells per second, the
// ratios against the goals, and the peak memory against 4 x file size + 64 MB.
//
// bench_sheet [--repeat N] [--peers-at-1m]: N runs of each reader at 100,000 rows, alternating,
// medians shown (default 3). The npm peers are installed into the build folder when npm is there.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <xlsxwriter.h>
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sheet/ADODB.h"
#include "platform/sheet/ConnectionString.h"

extern char **environ;

namespace {

constexpr int kSmallRows = 100000;
constexpr int kLargeRows = 1048575;    // and the header row: the whole sheet
constexpr int kColumns = 12;
constexpr double kGoalOverOpenpyxl = 10.0;
constexpr double kGoalOverSheetJs = 3.0;
constexpr double kGoalCellsPerSecond = 1.5e6;

QString Here() { return QStringLiteral(BENCH_SOURCE_DIR); }
QString NpmFolder() { return QStringLiteral(BENCH_BINARY_DIR "/npm"); }

// The same cells as peers.py writes: numbers in the first half of the columns, numeric text after.
// Inline strings are what libxlsxwriter writes in its constant-memory mode.
bool MakeXlsx(const QString &path, int rows, bool inlineStrings)
{
    lxw_workbook_options options = {};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new_opt(file.constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Datos1");
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), QByteArray("C" + QByteArray::number(c + 1)).constData(), nullptr);
    char text[32];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (c < kColumns / 2) {
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), r * 0.25 + c, nullptr);
            } else {
                std::snprintf(text, sizeof text, "%d.%02d", r + c, r % 100);
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), text, nullptr);
            }
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

bool MakeXls(const QString &path)
{
    const QStringList arguments = { Here() + "/peers.py", "make-xls", path, QString::number(kSmallRows) };
    return QProcess::execute("/usr/bin/python3", arguments) == 0;
}

// The process image's high-water mark; unlike the resource usage, it starts afresh at exec.
long long PeakMemoryKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// In a process of its own, so that the peak memory is the read's alone; prints its own seconds.
int ReadWorkbook(const QString &path)
{
    FormatSettings().DecimalSeparator = '.';
    QElapsedTimer timer;
    timer.start();
    TADOConnection connection;
    connection.setConnectionString(AdoConnectionString(path));
    QStringList tables;
    connection.GetTableNames(tables);
    TADOQuery query;
    query.setConnection(&connection);
    qint64 cells = 0;
    double total = 0;
    for (const QString &table : tables) {
        query.Close();
        query.setSQL({ "SELECT * FROM [" + table + "]" });
        query.Open();
        const QList<TField *> fields = query.Fields();
        for (query.First(); !query.Eof(); query.Next()) {
            for (TField *f : fields) {
                total += f->AsString().size() + f->AsFloat();
                ++cells;
            }
        }
        query.Close();
    }
    std::printf("%.6f %lld %lld %.0f\n", timer.nsecsElapsed() / 1e9, static_cast<long long>(cells), PeakMemoryKb(),
                total);
    return 0;
}

struct TRun {
    bool Ok = false;
    double Wall = 0;        // the whole process
    double Inner = 0;       // by the reader's own clock, start-up left out
    qint64 Cells = 0;       // ours only
    double PeakMb = 0;
};

// Runs a program with wait4, for its peak resident memory (which counts this process's own until
// the program starts: the workbooks are written in a process of their own); its output goes to a
// file. Our reader gives its own high-water mark.
TRun RunProcess(const QStringList &command)
{
    TRun run;
    QTemporaryFile output;
    if (!output.open())
        return run;
    QList<QByteArray> args;
    for (const QString &a : command)
        args.append(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output.handle(), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.Wall = timer.nsecsElapsed() / 1e9;
    run.PeakMb = usage.ru_maxrss / 1024.0;
    output.seek(0);
    const QStringList parts = QString::fromLatin1(output.readAll()).simplified().split(' ');
    run.Inner = parts.value(0).toDouble();
    run.Cells = parts.value(1).toLongLong();
    if (parts.size() >= 4)
        run.PeakMb = parts[2].toLongLong() / 1024.0;
    run.Ok = run.Inner > 0;
    return run;
}

double Median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

struct TReader {
    TReader(const QString &name, const QStringList &command, double goal = 0)
        : Name(name), Command(command), Goal(goal) {}
    QString Name;
    QStringList Command;
    double Goal = 0;        // how many times faster we mean to be; 0 for comparison only
    QVector<TRun> Runs;
    double Wall() const { QVector<double> v; for (const TRun &r : Runs) v << r.Wall; return Median(v); }
    double Inner() const { QVector<double> v; for (const TRun &r : Runs) v << r.Inner; return Median(v); }
    double PeakMb() const { QVector<double> v; for (const TRun &r : Runs) v << r.PeakMb; return Median(v); }
};

double LimitMb(const QString &path) { return 4.0 * QFileInfo(path).size() / 1048576.0 + 64.0; }

void PrintOurs(const QString &label, const QString &path, const TReader &ours)
{
    const qint64 cells = ours.Runs.first().Cells;
    const double limit = LimitMb(path);
    std::printf("%-26s ours      %10.0f cells/s whole process (%.3f s), %10.0f by its clock (%.3f s); "
                "peak %.1f MB of %.1f MB allowed (%s); goal %.1fM cells/s %s\n",
                qPrintable(label), cells / ours.Wall(), ours.Wall(), cells / ours.Inner(), ours.Inner(),
                ours.PeakMb(), limit, ours.PeakMb() <= limit ? "within" : "OVER", kGoalCellsPerSecond / 1e6,
                cells / ours.Wall() >= kGoalCellsPerSecond ? "met" : "NOT met");
}

void PrintPeer(const TReader &ours, const TReader &peer)
{
    if (peer.Runs.isEmpty() || !peer.Runs.first().Ok) {
        std::printf("%-26s %-9s skipped (not installed or failed)\n", "", qPrintable(peer.Name));
        return;
    }
    const qint64 cells = ours.Runs.first().Cells;
    const double wallRatio = peer.Wall() / ours.Wall();
    const double innerRatio = peer.Inner() / ours.Inner();
    std::printf("%-26s %-9s %10.0f cells/s whole process (%.3f s), %10.0f by its clock; peak %.1f MB; "
                "ours %.1fx whole, %.1fx by clock",
                "", qPrintable(peer.Name), cells / peer.Wall(), peer.Wall(), cells / peer.Inner(), peer.PeakMb(),
                wallRatio, innerRatio);
    if (peer.Goal > 0)
        std::printf(" (goal %.0fx: %s)", peer.Goal, wallRatio >= peer.Goal ? "met" : "NOT met");
    std::printf("\n");
}

// Ours and the peers, alternating, repeat times each.
void Compare(const QString &label, const QString &path, QVector<TReader> readers, int repeat)
{
    for (int round = 0; round < repeat; ++round) {
        for (TReader &reader : readers) {
            if (round > 0 && (reader.Runs.isEmpty() || !reader.Runs.first().Ok))
                continue;
            reader.Runs.append(RunProcess(reader.Command + QStringList{ path }));
        }
    }
    if (!readers.first().Runs.first().Ok) {
        std::printf("%s: our reader failed\n", qPrintable(label));
        return;
    }
    PrintOurs(label, path, readers.first());
    for (qsizetype i = 1; i < readers.size(); ++i)
        PrintPeer(readers.first(), readers[i]);
}

// The npm peers live in the build folder; installed there once when npm is present.
void PrepareNpmPeers()
{
    if (QFile::exists(NpmFolder() + "/node_modules/xlsx") && QFile::exists(NpmFolder() + "/node_modules/exceljs"))
        return;
    if (QProcess::execute("npm", { "--version" }) != 0)
        return;
    QDir().mkpath(NpmFolder());
    QProcess npm;
    npm.setWorkingDirectory(NpmFolder());
    npm.start("npm", { "install", "--no-audit", "--no-fund", "--silent", "xlsx", "exceljs" });
    npm.waitForFinished(-1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--read")
        return ReadWorkbook(QString::fromLocal8Bit(argv[2]));
    if (argc == 5 && QByteArray(argv[1]) == "--make")
        return MakeXlsx(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), QByteArray(argv[4]) == "inline") ? 0 : 1;
    const QStringList arguments = app.arguments();
    const int repeat = qMax(1, arguments.value(arguments.indexOf("--repeat") + 1, "3").toInt());
    const bool peersAtMillion = arguments.contains("--peers-at-1m");

    const QString dir = qEnvironmentVariable("BENCH_DIR", QDir::temp().filePath("zorbix-bench-sheet"));
    QDir().mkpath(dir);
    const QString xlsx = dir + "/bench.xlsx";
    const QString xls = dir + "/bench.xls";
    const QString millionShared = dir + "/bench_1m_shared.xlsx";
    const QString millionInline = dir + "/bench_1m_inline.xlsx";
    const auto make = [&](const QString &path, int rows, const char *strings) {
        return QFile::exists(path)
               || QProcess::execute(app.applicationFilePath(), { "--make", path, QString::number(rows), strings }) == 0;
    };
    if (!make(xlsx, kSmallRows, "shared") || (!QFile::exists(xls) && !MakeXls(xls))
        || !make(millionShared, kLargeRows, "shared") || !make(millionInline, kLargeRows, "inline")) {
        std::printf("cannot write the benchmark workbooks in %s\n", qPrintable(dir));
        return 1;
    }
    PrepareNpmPeers();
    qputenv("NODE_PATH", QFile::encodeName(NpmFolder() + "/node_modules"));

    const QString peers = Here() + "/peers.py";
    const TReader ours{ "ours", { app.applicationFilePath(), "--read" } };
    const TReader openpyxl{ "openpyxl", { "/usr/bin/python3", peers, "openpyxl" }, kGoalOverOpenpyxl };
    const TReader xlrd{ "xlrd", { "/usr/bin/python3", peers, "xlrd" } };
    const TReader sheetJs{ "SheetJS", { "node", Here() + "/sheetjs_peer.js" }, kGoalOverSheetJs };
    const TReader exceljs{ "exceljs", { "node", Here() + "/exceljs_peer.js" } };

    std::printf("%d rows x %d columns; .xlsx %.1f MB, .xls %.1f MB; medians of %d runs (%s)\n", kSmallRows, kColumns,
                QFileInfo(xlsx).size() / 1048576.0, QFileInfo(xls).size() / 1048576.0, repeat, qPrintable(dir));
    Compare(".xlsx 100k shared strings", xlsx, { ours, openpyxl, sheetJs, exceljs }, repeat);
    Compare(".xls 100k", xls, { ours, xlrd, sheetJs }, repeat);

    std::printf("%d rows x %d columns; shared strings %.1f MB, inline strings %.1f MB\n", kLargeRows + 1, kColumns,
                QFileInfo(millionShared).size() / 1048576.0, QFileInfo(millionInline).size() / 1048576.0);
    if (peersAtMillion) {
        Compare(".xlsx 1M shared strings", millionShared, { ours, openpyxl, sheetJs, exceljs }, 1);
        Compare(".xlsx 1M inline strings", millionInline, { ours, openpyxl, exceljs }, 1);
    } else {
        Compare(".xlsx 1M shared strings", millionShared, { ours }, 1);
        Compare(".xlsx 1M inline strings", millionInline, { ours }, 1);
    }
    return 0;
}
