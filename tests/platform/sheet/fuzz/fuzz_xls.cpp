// libFuzzer target: the compound-file and BIFF readers on arbitrary bytes.
#include "FuzzWorkbook.h"
#include "platform/sheet/XlsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        TXlsReader reader(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        ReadAllTables(reader);
    } catch (const Exception &) {
    }
    return 0;
}
