// libFuzzer target: the .xlsx reader on arbitrary bytes, which libzip reads from a file.
#include "FuzzWorkbook.h"
#include "platform/sheet/XlsxReader.h"
#include <QCoreApplication>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = QStringLiteral("/dev/shm/fuzz_sheet_%1.xlsx").arg(QCoreApplication::applicationPid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    try {
        TXlsxReader reader(path);
        ReadAllTables(reader);
    } catch (const Exception &) {
    }
    return 0;
}
