// libFuzzer target: the XML scanner and the .xlsx part readers on arbitrary text. The first byte
// picks the part the rest stands for (sheet, shared strings, workbook or styles); the others are
// those of a small valid workbook, all stored uncompressed, so that every input reaches the XML.
#include "FuzzWorkbook.h"
#include "platform/sheet/XlsxReader.h"
#include <QCoreApplication>
#include <QFile>
#include <zip.h>

namespace {

// The order matters: the parts that can be replaced come first, and the two relationship parts
// after them stay intact so that the reader can still find the rest. In the valid sheet B2 holds
// 45000 with style 1, which leads through number format 164 to dd/mm/yyyy, so date conversion is
// reached too.
const char *const kParts[][2] = {
    { "xl/worksheets/sheet1.xml",
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">)"
      R"(<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row><row r="2"><c r="A2"><v>1</v></c>)"
      R"(<c r="B2" s="1"><v>45000</v></c></row></sheetData></worksheet>)" },
    { "xl/sharedStrings.xml",
      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>Id</t></si><si><t>Fecha</t></si></sst>)" },
    { "xl/workbook.xml",
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
      R"(<sheet name="Hoja1" sheetId="1" r:id="rId1"/></sheets><definedNames>)"
      R"(<definedName name="Zona">Hoja1!$A$1:$B$2</definedName></definedNames></workbook>)" },
    { "xl/styles.xml",
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts>)"
      R"(<numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>)" },
    { "_rels/.rels",
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" )"
      R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)" },
    { "xl/_rels/workbook.xml.rels",
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
      R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
      R"(</Relationships>)" },
};
// Counts the leading entries of kParts that an input may replace. A first byte of 6 gives 6 % 4 =
// 2, the workbook part.
constexpr int kFuzzedParts = 4;

bool AddStored(zip_t *archive, const char *name, const char *data, size_t size)
{
    // The last argument 0 leaves the buffer with the caller: libzip reads it when the archive is
    // closed, so the data must live until then.
    zip_source_t *source = zip_source_buffer(archive, data, size, 0);
    const zip_int64_t index = source ? zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
        // The archive owns the source once the file has been added; until then it has to be freed
        // here. Freeing a null source does nothing.
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The selector byte is required; an input of one byte gives an empty part.
    if (size == 0)
        return 0;
    // The process id keeps fuzzers running in parallel from overwriting each other's file.
    static const QByteArray path = QStringLiteral("/dev/shm/fuzz_sheet_parts_%1.xlsx")
                                       .arg(QCoreApplication::applicationPid()).toLocal8Bit();
    const int fuzzed = data[0] % kFuzzedParts;
    int error = 0;
    // Truncating drops the archive left by the previous input.
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return 0;
    bool ok = true;
    for (int p = 0; p < int(std::size(kParts)); ++p) {
        if (p == fuzzed)
            ok = ok && AddStored(archive, kParts[p][0], reinterpret_cast<const char *>(data + 1), size - 1);
        else
            ok = ok && AddStored(archive, kParts[p][0], kParts[p][1], strlen(kParts[p][1]));
    }
    // libzip writes the file on closing. A failed close leaves the archive open, and after a
    // failed add it was never closed, so both cases discard it.
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive);
        return 0;
    }
    try {
        TXlsxReader reader(QString::fromLocal8Bit(path));
        ReadAllTables(reader);
    } catch (const Exception &) {
    }
    return 0;
}
