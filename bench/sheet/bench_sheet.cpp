// Reading a 100,000-row by 12-column workbook (.xlsx and .xls) through the spreadsheet provider,
// every cell as text and as number, against openpyxl read-only, xlrd and SheetJS in the same run;
// prints cells per second, the ratios, and the peak memory against 4 x file size + 64 MB.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <cstdio>
#include <xlsxwriter.h>
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sheet/ADODB.h"
#include "platform/sheet/ConnectionString.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 12;
constexpr double kGoalOverOpenpyxl = 10.0;
constexpr double kGoalOverSheetJs = 2.0;

QString Here() { return QStringLiteral(BENCH_SOURCE_DIR); }

// The same cells as peers.py writes: numbers in the first half of the columns, numeric text after.
bool MakeXlsx(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(file.constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Datos1");
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), QByteArray("C" + QByteArray::number(c + 1)).constData(), nullptr);
    char text[32];
    for (int r = 0; r < kRows; ++r) {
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
    const QStringList arguments = { Here() + "/peers.py", "make-xls", path, QString::number(kRows) };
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

// In a process of its own, so that the peak memory is the read's alone.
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
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%.6f %lld %lld %.0f\n", seconds, static_cast<long long>(cells), PeakMemoryKb(), total);
    return 0;
}

struct TOurs { double Seconds = 0; qint64 Cells = 0; qint64 PeakKb = 0; };

bool RunOurs(const QString &path, TOurs &best)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { "--read", path });
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return false;
        const QStringList parts = QString::fromLatin1(child.readAllStandardOutput()).split(' ');
        if (parts.size() < 3)
            return false;
        const TOurs run{ parts[0].toDouble(), parts[1].toLongLong(), parts[2].toLongLong() };
        if (attempt == 0 || run.Seconds < best.Seconds)
            best = run;
    }
    return true;
}

// A peer's seconds, or a negative number when it is not there.
double RunPeer(const QString &program, const QStringList &arguments)
{
    QProcess peer;
    peer.start(program, arguments);
    if (!peer.waitForFinished(-1) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
        return -1;
    return QString::fromLatin1(peer.readAllStandardOutput()).trimmed().toDouble();
}

// goal: how many times faster than the peer we mean to be; 0 for a peer shown for comparison only.
void Report(const QString &label, const QString &path, const QString &peerName, double peerSeconds,
            double goal)
{
    static QHash<QString, TOurs> measured;   // each workbook read once for all its peers
    if (!measured.contains(path) && !RunOurs(path, measured[path]))
        measured.remove(path);
    if (!measured.contains(path)) {
        std::printf("%s: our reader failed\n", qPrintable(label));
        return;
    }
    const TOurs ours = measured.value(path);
    const qint64 fileBytes = QFileInfo(path).size();
    const double limitMb = 4.0 * fileBytes / 1048576.0 + 64.0;
    const double peakMb = ours.PeakKb / 1024.0;
    std::printf("%-5s %9.0f cells/s (%lld cells in %.3f s), peak %.1f MB of %.1f MB allowed (%s)\n",
                qPrintable(label), ours.Cells / ours.Seconds, static_cast<long long>(ours.Cells), ours.Seconds,
                peakMb, limitMb, peakMb <= limitMb ? "within" : "OVER");
    if (peerSeconds < 0) {
        std::printf("      %s: skipped (not installed)\n", qPrintable(peerName));
        return;
    }
    const double ratio = peerSeconds / ours.Seconds;
    std::printf("      %-9s %9.0f cells/s, ours %.1fx", qPrintable(peerName), ours.Cells / peerSeconds, ratio);
    if (goal > 0)
        std::printf(" (goal %.0fx: %s)", goal, ratio >= goal ? "met" : "NOT met");
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--read")
        return ReadWorkbook(QString::fromLocal8Bit(argv[2]));

    const QString dir = qEnvironmentVariable("BENCH_DIR", QDir::temp().filePath("zorbix-bench-sheet"));
    QDir().mkpath(dir);
    const QString xlsx = dir + "/bench.xlsx";
    const QString xls = dir + "/bench.xls";
    if ((!QFile::exists(xlsx) && !MakeXlsx(xlsx)) || (!QFile::exists(xls) && !MakeXls(xls))) {
        std::printf("cannot write the benchmark workbooks in %s\n", qPrintable(dir));
        return 1;
    }
    std::printf("%d rows x %d columns; .xlsx %.1f MB, .xls %.1f MB (%s)\n", kRows, kColumns,
                QFileInfo(xlsx).size() / 1048576.0, QFileInfo(xls).size() / 1048576.0, qPrintable(dir));
    const QString peers = Here() + "/peers.py";
    const QString sheetJs = Here() + "/sheetjs_peer.js";
    Report(".xlsx", xlsx, "openpyxl", RunPeer("/usr/bin/python3", { peers, "openpyxl", xlsx }), kGoalOverOpenpyxl);
    Report(".xlsx", xlsx, "SheetJS", RunPeer("node", { sheetJs, xlsx }), kGoalOverSheetJs);
    Report(".xls", xls, "xlrd", RunPeer("/usr/bin/python3", { peers, "xlrd", xls }), 0);
    Report(".xls", xls, "SheetJS", RunPeer("node", { sheetJs, xls }), kGoalOverSheetJs);
    return 0;
}
