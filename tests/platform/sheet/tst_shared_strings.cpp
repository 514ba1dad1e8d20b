// Shared strings reach the cells that name them: a cell written twice keeps its last value; rows
// must come in order, and a row outside the sheet is refused whatever its cells hold. The forms
// of XML that writers use (entities, CDATA, comments, prefixes, either quote) read alike.
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>
#include "platform/rtl/SysUtils.h"
#include "platform/sheet/XlsxReader.h"

namespace {

// Each test builds a small .xlsx from string constants, writes it into a temporary directory with
// libzip and reads it back through TXlsxReader. The package parts below stay fixed while a test
// supplies the sheet XML and, in one case, its own shared strings. WriteWorkbook must close the
// archive before a reader opens it, and it returns the path so that both steps fit in one
// expression. Tests of good input compare the rows that ReadRows collects; tests of bad input
// expect UsedRange to throw.
const char *const kContentTypes =
    R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
const char *const kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const char *const kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
    R"(<sheet name="Hoja1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char *const kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(</Relationships>)";
// Strings 0 "uno", 1 "" and 2 "tres".
const char *const kSharedStrings =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">)"
    R"(<si><t>uno</t></si><si><t></t></si><si><t>tres</t></si></sst>)";

// The second argument is an index into the shared strings, not text: t="s" makes the value 2 stand
// for "tres". Nothing is escaped, so callers pass plain references.
QString Cell(const char *reference, const char *shared) { return QString(R"(<c r="%1" t="s"><v>%2</v></c>)").arg(reference, shared); }
// Without a t attribute the value is read as a number, which the tests expect back as a double.
QString Number(const char *reference, double value) { return QString(R"(<c r="%1"><v>%2</v></c>)").arg(reference).arg(value); }

// The rows are inserted as raw XML with no check or escaping, which lets the malformed tests break
// the markup inside an otherwise sound worksheet.
QByteArray Sheet(const QString &rows)
{
    return (R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
            + rows + "</sheetData></worksheet>").toUtf8();
}

void AddPart(zip_t *archive, const char *name, const QByteArray &data)
{
    // libzip reads the buffer when the archive is closed, not when the part is added, and by then
    // the temporary QByteArray made from a constant is gone. So the part gets a copy of its own.
    // It must come from malloc, because the final argument 1 hands the buffer to libzip, which
    // releases it with free.
    char *copy = static_cast<char *>(malloc(size_t(data.size())));
    memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t *source = zip_source_buffer(archive, copy, zip_uint64_t(data.size()), 1);
    if (!source || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0)
        qFatal("cannot add %s", name);
}

QString WriteWorkbook(const QString &path, const QByteArray &sheet, const QByteArray &strings = kSharedStrings)
{
    int error = 0;
    // The rows of a data-driven test write to the same path, so ZIP_TRUNCATE drops what the
    // previous row left there.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        qFatal("cannot create %s", qPrintable(path));
    AddPart(archive, "[Content_Types].xml", kContentTypes);
    AddPart(archive, "_rels/.rels", kRootRels);
    AddPart(archive, "xl/workbook.xml", kWorkbook);
    AddPart(archive, "xl/_rels/workbook.xml.rels", kWorkbookRels);
    AddPart(archive, "xl/sharedStrings.xml", strings);
    AddPart(archive, "xl/worksheets/sheet1.xml", sheet);
    // The parts are written out here, so a failure to read a source or write the file shows up at
    // this call rather than in AddPart.
    if (zip_close(archive) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The rows of the first sheet as the cursor gives them, each as wide as its last value.
QList<QVariantList> ReadRows(TXlsxReader &reader)
{
    // The range itself is not used. Reading it first sends good sheets through the same call that
    // the malformed and misplaced tests expect to throw.
    reader.UsedRange(0);
    const std::unique_ptr<TSheetCursor> cursor = reader.OpenSheet(0);
    QList<QVariantList> rows;
    int row = 0;
    TSheetCells cells;
    while (cursor->NextRow(row, cells)) {
        // The row number counts from 0 and a cursor may skip rows, so gaps are filled with empty
        // lists. If the first row delivered were 2, lists 0, 1 and 2 would be added before its
        // cells are stored.
        while (rows.size() <= row)
            rows.append(QVariantList());
        for (const TSheetCell &cell : cells) {
            // Columns left out by the cursor become invalid variants: a lone value in column 1
            // gives { none, value }. Nothing is added after the last cell, so trailing blanks do
            // not show in the result.
            while (rows[row].size() <= cell.Column)
                rows[row].append(QVariant());
            // Storing by column means that a later value for the same cell replaces the earlier
            // one, should the cursor deliver both.
            rows[row][cell.Column] = cell.Value;
        }
    }
    return rows;
}

} // namespace

class TestSharedStrings : public QObject {
    Q_OBJECT
private:
    // Shared by the test functions, which use different file names in it. The directory and its
    // files are removed when the test object is destroyed.
    QTemporaryDir Dir;

private slots:
    void cellsTakeTheirStrings_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QList<QVariantList>>("expected");
        const QVariant none;
        // B1 names the empty string and comes back as no value at all, not as "". D1 names index
        // 7, beyond the three strings, and gives no cell either, so the row ends at column C.
        QTest::newRow("in order") << Sheet("<row r=\"1\">" + Cell("A1", "2") + Cell("B1", "1") + Cell("C1", "0")
                                           + Cell("D1", "7") + "</row>")
                                  << QList<QVariantList>{ { "tres", none, "uno" } };
        QTest::newRow("a number after a string") << Sheet("<row r=\"1\">" + Cell("A1", "0") + Number("A1", 5) + "</row>")
                                                 << QList<QVariantList>{ { 5.0 } };
        QTest::newRow("a string after a number") << Sheet("<row r=\"1\">" + Number("B1", 5) + Cell("B1", "2") + "</row>")
                                                 << QList<QVariantList>{ { none, "tres" } };
        // The empty string counts as no value, so it does not clear what the cell already held: A1
        // stays "uno". Were "" delivered as a cell, ReadRows would store it over the first string.
        QTest::newRow("an empty string after a string")
            << Sheet("<row r=\"1\">" + Cell("A1", "0") + Cell("A1", "1") + "</row>") << QList<QVariantList>{ { "uno" } };
    }
    void cellsTakeTheirStrings()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QList<QVariantList>, expected);
        TXlsxReader reader(WriteWorkbook(Dir.filePath("shared.xlsx"), sheet));
        QCOMPARE(ReadRows(reader), expected);
    }

    void xmlForms_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QVariantList>("expected");
        // Covers named, decimal and hexadecimal references in one text: &#233; is é and &#x20AC;
        // is €.
        QTest::newRow("entities in text") << Sheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>A&amp;B &lt;&#233;&#x20AC;&gt;</t></is></c></row>)")
                                          << QVariantList{ u"A&B <\u00e9\u20ac>"_qs };
        // &#49; is the digit 1, so the reference reads B1 and the value lands in column 1 behind
        // one blank. The attribute also stands in single quotes.
        QTest::newRow("entity in an attribute")
            << Sheet(R"(<row r="1"><c r='B&#49;' t="str"><v>x</v></c></row>)") << QVariantList{ QVariant(), "x" };
        // The <c> inside the comment must not open a cell, and the markup characters inside CDATA
        // must arrive as plain text.
        QTest::newRow("cdata and comments")
            << Sheet(R"(<row r="1"><!-- a <c> that is not --><c r="A1" t="str"><v><![CDATA[<&>]]></v></c></row>)")
            << QVariantList{ "<&>" };
        // Written out whole because Sheet produces elements without a prefix. Here x is bound to
        // the main namespace, and the reader has to match the names behind it.
        QTest::newRow("prefixed elements")
            << QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                          R"(<x:sheetData><x:row r="1"><x:c r="A1"><x:v>4</x:v></x:c></x:row></x:sheetData></x:worksheet>)")
            << QVariantList{ 4.0 };
        // Index 3 exists only in this test, where xmlForms adds a fourth string.
        QTest::newRow("shared string with an entity")
            << Sheet("<row r=\"1\">" + Cell("A1", "3") + "</row>") << QVariantList{ "Pérez & Cía" };
    }
    void xmlForms()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QVariantList, expected);
        // The new string goes in before the closing tag and so gets index 3. The count attributes
        // still say 3, so the test passes only if the reader does not limit its strings to that
        // count.
        const QByteArray strings = QByteArray(kSharedStrings).replace("</sst>", "<si><t>P&#233;rez &amp; C&#xED;a</t></si></sst>");
        TXlsxReader reader(WriteWorkbook(Dir.filePath("forms.xlsx"), sheet, strings));
        QCOMPARE(ReadRows(reader), QList<QVariantList>{ expected });
    }

    void malformedXml_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        // XML predefines just five entities, and nbsp, known from HTML, is not one of them.
        QTest::newRow("unknown entity") << Sheet(R"(<row r="1"><c r="A1" t="str"><v>&nbsp;</v></c></row>)");
        QTest::newRow("entity never ended") << Sheet(R"(<row r="1"><c r="A1" t="str"><v>&amp</v></c></row>)");
        QTest::newRow("mismatched end tag") << Sheet(R"(<row r="1"><c r="A1"><v>1</c></v></row>)");
        // Built without Sheet, which would add the closing tags whose absence is being tested.
        QTest::newRow("unclosed element") << QByteArray(R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row>)");
        QTest::newRow("document type") << QByteArray(R"(<!DOCTYPE worksheet><worksheet/>)");
        // The bytes are single-byte text, so the declared encoding contradicts the content.
        QTest::newRow("utf-16 declared") << QByteArray(R"(<?xml version="1.0" encoding="UTF-16"?><worksheet/>)");
        QTest::newRow("text after the root") << QByteArray(R"(<worksheet/>x)");
        QTest::newRow("attribute without quotes") << Sheet(R"(<row r=1><c r="A1"><v>1</v></c></row>)");
        // XML 1.0 excludes this character even when it is written as a numeric reference.
        QTest::newRow("character that XML cannot carry") << Sheet(R"(<row r="1"><c r="A1" t="str"><v>&#1;</v></c></row>)");
    }
    void malformedXml()
    {
        QFETCH(QByteArray, sheet);
        TXlsxReader reader(WriteWorkbook(Dir.filePath("malformed.xlsx"), sheet));
        // The constructor stands outside the check, so it has to accept the package; the fault in
        // the sheet must surface once UsedRange reads it.
        QVERIFY_THROWS_EXCEPTION(Exception, reader.UsedRange(0));
    }

    // Rows are read as they come, so they must come in order; a place outside the sheet is a fault
    // even when nothing stands there.
    void misplacedCellsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("fault");
        QTest::newRow("rows backwards") << Sheet("<row r=\"2\">" + Cell("A2", "2") + "</row><row r=\"1\">" + Cell("B1", "0")
                                                 + "</row>")
                                        << "rows out of order";
        // The cell has no reference and its string is empty, so it would yield no value. The row
        // number alone, above the limit of 1048576, has to cause the refusal.
        QTest::newRow("an empty string outside the sheet")
            << Sheet("<row r=\"1\">" + Cell("A1", "0") + "</row><row r=\"2000000\"><c t=\"s\"><v>1</v></c></row>")
            << "row 2000000 outside the sheet";
        // XFD is the last column, so XFE is the first one outside the sheet.
        QTest::newRow("a string outside the sheet") << Sheet("<row r=\"1\">" + Cell("XFE1", "0") + "</row>")
                                                    << "bad cell reference";
    }
    void misplacedCellsAreRefused()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, fault);
        TXlsxReader reader(WriteWorkbook(Dir.filePath("misplaced.xlsx"), sheet));
        try {
            reader.UsedRange(0);
            // Reached when nothing was thrown; QFAIL records the failure and leaves the function.
            QFAIL("no exception");
        } catch (const Exception &e) {
            // Compares part of the message, so the reader may add context around the fault. The
            // full text is printed when the check fails.
            QVERIFY2(e.Message().contains(fault), qPrintable(e.Message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestSharedStrings)
#include "tst_shared_strings.moc"
