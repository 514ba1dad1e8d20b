// The BIFF records one kind at a time, each written here byte by byte: the workbook globals'
// records into sheets, date formats, shared strings and defined names, and the cell records into
// values, in BIFF8 and in BIFF5; records cut short or out of bounds are refused.
#include <QTest>
#include <algorithm>
#include <cstring>
#include "platform/sheet/BiffRecords.h"
#include "platform/sheet/CellValues.h"

namespace {

// Little-endian bytes, as the records lay them out.
class TBytes {
public:
    // Keeps the low eight bits of the value. Like the other writers it returns the object itself,
    // so that a record can be written as one chain.
    TBytes &Byte(int value)
    {
        FData.append(char(value));
        return *this;
    }
    // Low byte first: 0x0600 becomes 00 06.
    TBytes &Word(int value) { return Byte(value & 0xFF).Byte((value >> 8) & 0xFF); }
    TBytes &Long(quint32 value) { return Word(int(value & 0xFFFF)).Word(int(value >> 16)); }
    TBytes &Double(double value)
    {
        // Copying the bits gives the IEEE 754 pattern without breaking the aliasing rules; the low
        // half is then written first.
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        return Long(quint32(bits)).Long(quint32(bits >> 32));
    }
    TBytes &Raw(const QByteArray &bytes)
    {
        FData.append(bytes);
        return *this;
    }
    TBytes &Zeros(int count) { return Raw(QByteArray(count, '\0')); }
    // Characters of one byte each (a BIFF8 compressed string, BIFF5 text).
    TBytes &Narrow(const QString &text)
    {
        for (QChar c : text)
            Byte(c.unicode());
        return *this;
    }
    TBytes &Wide(const QString &text)
    {
        for (QChar c : text)
            Word(c.unicode());
        return *this;
    }
    // XLUnicodeString: character count, option byte, characters one byte each when they fit.
    TBytes &String(const QString &text, bool count16 = true)
    {
        // Some records count characters in one byte, such as the sheet names of BOUNDSHEET; those
        // callers pass false.
        count16 ? Word(int(text.size())) : Byte(int(text.size()));
        // A single character above 0xFF makes the whole string wide: "Año €" has U+20AC, so all
        // five characters take two bytes, while "Gráfico" stays narrow.
        const bool wide = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
        return wide ? Byte(1).Wide(text) : Byte(0).Narrow(text);
    }
    // Lets a finished chain be passed wherever a QByteArray is expected, as in the calls to
    // Record.
    operator QByteArray() const { return FData; }

private:
    QByteArray FData;
};

// A record is its type, the length of its data and the data, so the header takes four bytes.
// Nothing is split here: a test that needs a CONTINUE record writes it itself.
QByteArray Record(quint16 type, const QByteArray &data)
{
    return TBytes().Word(type).Word(int(data.size())).Raw(data);
}

constexpr quint16 kBiff8 = 0x0600;
constexpr quint16 kBiff5 = 0x0500;
constexpr quint16 rtShrFmla = 0x04BC;
constexpr quint16 rtDimensions = 0x0200;

// BOF, the records, EOF.
QByteArray Globals(const QList<QByteArray> &records, quint16 version = kBiff8)
{
    QByteArray stream = Record(rtBof, TBytes().Word(version).Word(0x0005).Zeros(12));
    for (const QByteArray &r : records)
        stream += r;
    return stream + Record(rtEof, {});
}

// Type 0 is a worksheet and 2 a chart. The name comes already encoded, with its length, because
// BIFF5 and BIFF8 store it differently.
QByteArray BoundSheet(quint32 offset, int type, const QByteArray &name)
{
    return Record(rtBoundSheet, TBytes().Long(offset).Byte(0).Byte(type).Raw(name));
}

QByteArray Format(int id, const QString &code) { return Record(rtFormat, TBytes().Word(id).String(code)); }

// A cell format of that number format; the rest of the record does not matter here.
QByteArray Xf(int format) { return Record(rtXf, TBytes().Word(0).Word(format).Zeros(16)); }

// Writes the same number as total and as unique count. The strings are raw bytes, so that a test
// can cut them short or carry them on in a CONTINUE record.
QByteArray Sst(int unique, const QByteArray &strings)
{
    return Record(rtSst, TBytes().Long(quint32(unique)).Long(quint32(unique)).Raw(strings));
}

// The marker 0x0401 stands where another workbook's path would be and says that the sheets are
// this workbook's own.
QByteArray SelfSupBook(int sheets) { return Record(rtSupBook, TBytes().Word(sheets).Word(0x0401)); }
QByteArray OtherSupBook() { return Record(rtSupBook, TBytes().Word(1).String("otro.xls").String("Hoja")); }

// One entry of EXTERNSHEET: the position of a SUPBOOK and the first and last sheet in it. The xti
// argument of Area3d and Ref3d is a position in this list.
struct TXtiBytes { int SupBook, First, Last; };
QByteArray ExternSheet(const QList<TXtiBytes> &xtis)
{
    TBytes data;
    data.Word(int(xtis.size()));
    for (const TXtiBytes &x : xtis)
        data.Word(x.SupBook).Word(x.First).Word(x.Last);
    return Record(rtExternSheet, data);
}

// A 3-D area (token 0x3B, or another class of it) and a 3-D reference.
QByteArray Area3d(int xti, int top, int bottom, int left, int right, int token = 0x3B)
{
    // Both rows come before both columns. The result is 11 bytes long, one for the token and five
    // words, a length that definedNames_data relies on.
    return TBytes().Byte(token).Word(xti).Word(top).Word(bottom).Word(left).Word(right);
}
QByteArray Ref3d(int xti, int row, int column) { return TBytes().Byte(0x3A).Word(xti).Word(row).Word(column); }

// NAME: flags, shortcut, name length, formula length, sheet (1-based, 0 for the workbook), then
// the name (option byte, characters) and its formula.
QByteArray Name(const QString &name, const QByteArray &formula, int sheet = 0, int flags = 0)
{
    return Record(rtName, TBytes()
                              .Word(flags)
                              .Byte(0)
                              .Byte(int(name.size()))
                              .Word(int(formula.size()))
                              .Word(0)
                              .Word(sheet)
                              .Zeros(4)
                              .Byte(0)
                              .Narrow(name)
                              .Raw(formula));
}

// The cell header: row, column, cell format.
TBytes Cell(int row, int column, int xf = 0)
{
    // Returned by value, so a caller can go on chaining the fields that follow the header.
    TBytes b;
    b.Word(row).Word(column).Word(xf);
    return b;
}

// The number sits above two flag bits: bit 1 marks an integer and bit 0 a value to be divided by
// 100. So 12345 in hundredths is 12345 * 4 + 3 = 49383 and reads back as 123.45. The shift keeps
// the sign of small negative numbers such as -5.
quint32 RkInteger(int value, bool hundredths = false) { return (quint32(value) << 2) | 2 | (hundredths ? 1 : 0); }
quint32 RkDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Keeps the upper half of the double, whose two lowest bits then serve as the flags. It is
    // exact just for values whose lower 34 bits are zero: 2.5 is 0x4004000000000000 and becomes
    // 0x40040000, with neither flag set.
    return quint32(bits >> 32);
}

// A formula's cached result that is no number: kind, value, then 0xFFFF; then options, chain and
// an empty expression.
QByteArray Formula(const TBytes &cell, int kind, int value)
{
    // The result fills the eight bytes a double would take, and 0xFFFF in its last word tells the
    // two apart. The kinds used below are 0 for text held in a later STRING record, 1 for a
    // Boolean, 2 for an error and 3 for empty text. The cell is copied because the writers change
    // their object.
    return Record(rtFormula, TBytes(cell).Byte(kind).Byte(0).Byte(value).Zeros(3).Word(0xFFFF).Zeros(8));
}
QByteArray NumberFormula(const TBytes &cell, double value)
{
    return Record(rtFormula, TBytes(cell).Double(value).Zeros(8));
}

// Puts a name into one line of text, so that one comparison covers all these fields and a failure
// shows them together. The range reads top:left-bottom:right, so a name without a range ends in
// 0:0--1:-1, with bottom and right at -1.
QString Describe(const TDefinedName &n)
{
    return QString("%1 local %2 target %3 %4:%5-%6:%7%8%9")
        .arg(n.Name)
        .arg(n.LocalSheet)
        .arg(n.TargetSheet)
        .arg(n.Range.Top)
        .arg(n.Range.Left)
        .arg(n.Range.Bottom)
        .arg(n.Range.Right)
        .arg(QString(n.Hidden ? " hidden" : ""), QString(n.BuiltIn ? " built-in" : ""));
}

// What the cell records are read with: cell format 1 shows a date, and two shared strings.
TWorkbookGlobals CellGlobals(bool biff8)
{
    // Built by hand rather than read from a stream, so the cell tests do not depend on
    // ReadWorkbookGlobals.
    TWorkbookGlobals g;
    g.Text.Biff8 = biff8;
    g.Text.CodePage = biff8 ? kCodePageUtf16 : kCodePageWindowsLatin;
    // The position in this list is the cell format's number: 0 is plain and 1 is a date.
    g.Formats.DateXf = { false, true };
    g.SharedStrings = TStringPool(1 << 20);
    // LABELSST records refer to these by position: 0 is uno and 1 is dos.
    g.SharedStrings.Add(QStringLiteral("uno"));
    g.SharedStrings.Add(QStringLiteral("dos"));
    return g;
}

} // namespace

// Qt Test runs a slot once for each row that its _data companion adds. The rows hold streams made
// with the builders above; the tests pass them to ReadWorkbookGlobals or ReadCellRecord and
// compare the result, or, in the refused tests, require an exception.
class TestBiffRecords : public QObject {
    Q_OBJECT
private slots:
    void sheets_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<quint32>>("offsets");
        // The chart is left out of both lists, so names and offsets stay in step: the second sheet
        // is the one at 3000, not at 2000.
        QTest::newRow("worksheets, a chart between")
            << Globals({ BoundSheet(1000, 0, TBytes().String("Hoja1", false)),
                         BoundSheet(2000, 2, TBytes().String("Gráfico", false)),
                         BoundSheet(3000, 0, TBytes().String(u"Año €"_qs, false)) })
            << QStringList{ "Hoja1", u"Año €"_qs } << QList<quint32>{ 1000, 3000 };
        // The literal is split after \xF1 because the following "a" would otherwise be read as
        // another hexadecimal digit. No code page record is present, so byte 0x80 has to come out
        // as the euro sign.
        QTest::newRow("BIFF5 in Windows-1252")
            << Globals({ BoundSheet(500, 0, TBytes().Byte(7).Raw("Se\xF1" "al \x80")) }, kBiff5)
            << QStringList{ u"Señal €"_qs } << QList<quint32>{ 500 };
        // Code page 28591 is ISO 8859-1, where byte 0x80 stays U+0080; decoding it as Windows-1252
        // would give the euro sign.
        QTest::newRow("BIFF5 in another code page")
            << Globals({ Record(rtCodePage, TBytes().Word(28591)), BoundSheet(500, 0, TBytes().Byte(1).Raw("\x80")) },
                       kBiff5)
            << QStringList{ QString(QChar(0x80)) } << QList<quint32>{ 500 };
        // Compressed BIFF8 characters are the low bytes of UTF-16, so 0x80 is U+0080 although the
        // code page record names 1252.
        QTest::newRow("BIFF8 text whatever its code page says")
            << Globals({ Record(rtCodePage, TBytes().Word(1252)), BoundSheet(500, 0, TBytes().Byte(1).Byte(0).Raw("\x80")) })
            << QStringList{ QString(QChar(0x80)) } << QList<quint32>{ 500 };
        // The length says 10 but three bytes are there: the name ends with its record and is not
        // refused.
        QTest::newRow("BIFF5 name longer than its record")
            << Globals({ BoundSheet(500, 0, TBytes().Byte(10).Raw("abc")) }, kBiff5) << QStringList{ "abc" }
            << QList<quint32>{ 500 };
        QTest::newRow("records it does not know are passed over")
            << Globals({ Record(0x0042 + 0x100, TBytes().Zeros(3)), BoundSheet(9, 0, TBytes().String("A", false)) })
            << QStringList{ "A" } << QList<quint32>{ 9 };
    }
    void sheets()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, names);
        QFETCH(QList<quint32>, offsets);
        // The second argument is the budget for shared strings, far above what these rows need;
        // refusedGlobals passes a small one.
        const TWorkbookGlobals g = ReadWorkbookGlobals(stream, 1 << 20);
        QStringList actual;
        for (const TSheetInfo &sheet : g.Sheets)
            actual << sheet.Name;
        QCOMPARE(actual, names);
        QCOMPARE(g.SheetOffsets, offsets);
    }

    void dateFormats_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<bool>>("dateXf");
        QTest::addColumn<bool>("date1904");
        // The results follow the order of the XF records: format 0 is no date, 14 is a built-in
        // date that needs no FORMAT record, 164 is a date by its code and 165 is a plain number.
        QTest::newRow("own and built-in formats")
            << Globals({ Format(164, "dd/mm/yyyy"), Format(165, "0.00"), Xf(0), Xf(14), Xf(164), Xf(165) })
            << QList<bool>{ false, true, true, false } << false;
        QTest::newRow("days from 1904") << Globals({ Record(rtDateMode, TBytes().Word(1)), Xf(14) })
                                        << QList<bool>{ true } << true;
        QTest::newRow("days from 1900") << Globals({ Record(rtDateMode, TBytes().Word(0)) }) << QList<bool>{} << false;
        // In BIFF5 the code follows its one-byte length directly, with no option byte between
        // them.
        QTest::newRow("BIFF5 format, its length in a byte")
            << Globals({ Record(rtFormat, TBytes().Word(164).Byte(4).Raw("yyyy")), Xf(164) }, kBiff5)
            << QList<bool>{ true } << false;
        // The short record adds no entry, so the list holds just the result for format 14.
        QTest::newRow("a cell format cut short is no cell format")
            << Globals({ Record(rtXf, TBytes().Word(0)), Xf(14) }) << QList<bool>{ true } << false;
    }
    void dateFormats()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QList<bool>, dateXf);
        QFETCH(bool, date1904);
        const TWorkbookGlobals g = ReadWorkbookGlobals(stream, 1 << 20);
        QCOMPARE(g.Formats.DateXf, dateXf);
        QCOMPARE(g.Formats.Date1904, date1904);
    }

    // The SST and its CONTINUE records: a string split there goes on with an option byte of its own.
    void sharedStrings_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("strings");
        QTest::newRow("narrow and wide") << Globals({ Sst(2, TBytes().String("uno").String(u"Año €"_qs)) })
                                         << QStringList{ "uno", u"Año €"_qs };
        // The count of 6 covers both pieces: three narrow characters, then a new option byte and
        // three wide ones. The string after them starts with its own count and option byte as
        // usual.
        QTest::newRow("split, the rest wide")
            << Globals({ Sst(2, TBytes().Word(6).Byte(0).Narrow("abc")),
                         Record(rtContinue, TBytes().Byte(1).Wide(u"dé€"_qs).String("fin")) })
            << QStringList{ u"abcdé€"_qs, "fin" };
        // When the cut falls between two strings, the CONTINUE record starts directly with the
        // next string's count and has no extra option byte.
        QTest::newRow("split between strings") << Globals({ Sst(2, TBytes().String("uno")),
                                                            Record(rtContinue, TBytes().String("dos")) })
                                               << QStringList{ "uno", "dos" };
        // Option byte 0x0C announces formatting runs (8) and phonetic data (4). Their sizes, one
        // run and three bytes, come before the characters and the data itself after them: 4 + 3 =
        // 7 bytes to skip, or the next string would be read from the wrong place.
        QTest::newRow("formatting runs and phonetic text passed over")
            << Globals({ Sst(2, TBytes().Word(3).Byte(0x0C).Word(1).Long(3).Narrow("uno").Zeros(4).Raw("abc")
                                    .String("dos")) })
            << QStringList{ "uno", "dos" };
        // The count says five, but the data ends cleanly after one string, so the list is just
        // shorter. A string cut in the middle is refused instead, as refusedGlobals checks.
        QTest::newRow("fewer strings than it counts") << Globals({ Sst(5, TBytes().String("uno")) })
                                                      << QStringList{ "uno" };
    }
    void sharedStrings()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, strings);
        const TWorkbookGlobals g = ReadWorkbookGlobals(stream, 1 << 20);
        QStringList actual;
        for (qsizetype i = 0; i < g.SharedStrings.Count(); ++i)
            actual << g.SharedStrings.Text(i);
        QCOMPARE(actual, strings);
    }

    // Sheets Hoja1, a chart and Hoja2 (positions 0, 1 and 2); this workbook's own sheets are the
    // second SUPBOOK, so an XTI of the first names another workbook.
    void definedNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("expected");
        // The first argument of Area3d picks an entry of the list in definedNames: 0 is Hoja1, 1
        // is Hoja2, 2 spans all three sheets and 3 belongs to the other workbook. Targets count
        // worksheets alone, so Hoja2, at position 2 in the file, is target 1.
        QTest::newRow("an area of one sheet") << Name("Rango", Area3d(0, 1, 3, 0, 2)) << "Rango local -1 target 0 1:0-3:2";
        QTest::newRow("an area of another token class")
            << Name("Valor", Area3d(1, 5, 9, 1, 1, 0x5B)) << "Valor local -1 target 1 5:1-9:1";
        // The top two bits of the column word mark relative references; without them 0xC001 is
        // column 1.
        QTest::newRow("one cell, its relative marks off")
            << Name("Celda", Ref3d(1, 4, 0xC001)) << "Celda local -1 target 1 4:1-4:1";
        // Rows 9 to 2 and columns 5 to 1 are put in order, which gives 2:1-9:5.
        QTest::newRow("rows and columns given backwards")
            << Name("Atras", Area3d(0, 9, 2, 5, 1)) << "Atras local -1 target 0 2:1-9:5";
        // The one-character name with code 6 becomes Print_Area because flag 0x20 marks it
        // built-in; 0x01 hides it. Scope 3 counts from 1 and includes the chart, so it is Hoja2,
        // worksheet 1.
        QTest::newRow("built-in, hidden and of one sheet")
            << Name(QString(QChar(6)), Area3d(1, 0, 1, 0, 1), 3, 0x21)
            << "Print_Area local 1 target 1 0:0-1:1 hidden built-in";
        // The scope is the chart, which is no worksheet, so the local sheet is -1; the target is
        // still found.
        QTest::newRow("of the chart") << Name("Grafico", Area3d(0, 0, 0, 0, 0), 2) << "Grafico local -1 target 0 0:0-0:0";
        // Without a single target sheet the name is kept, but with target -1 and an empty range.
        // The rows below expect the same for formulas that cannot be resolved.
        QTest::newRow("over several sheets") << Name("Tres", Area3d(2, 0, 1, 0, 1)) << "Tres local -1 target -1 0:0--1:-1";
        QTest::newRow("of another workbook") << Name("Fuera", Area3d(3, 0, 1, 0, 1)) << "Fuera local -1 target -1 0:0--1:-1";
        QTest::newRow("an XTI past the list") << Name("Nada", Area3d(9, 0, 1, 0, 1)) << "Nada local -1 target -1 0:0--1:-1";
        // The extra byte makes the formula longer than one area, and the first area must not be
        // taken for the whole.
        QTest::newRow("more than one area")
            << Name("Dos", Area3d(0, 0, 1, 0, 1) + "\x10") << "Dos local -1 target -1 0:0--1:-1";
        // The formula's length says 11, a full area, but four bytes follow; the name itself is
        // still read.
        QTest::newRow("a formula longer than its record")
            << Record(rtName, TBytes().Word(0).Byte(0).Byte(4).Word(11).Zeros(8).Byte(0).Narrow("Solo").Raw(Area3d(0, 0, 1, 0, 1).left(4)))
            << "Solo local -1 target -1 0:0--1:-1";
    }
    void definedNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, expected);
        // The other workbook's SUPBOOK comes first, so this workbook is number 1 in the XTIs, and
        // a reader that took 0 for its own sheets would fail here.
        const QByteArray stream = Globals({ BoundSheet(100, 0, TBytes().String("Hoja1", false)),
                                            BoundSheet(200, 2, TBytes().String("Grafico", false)),
                                            BoundSheet(300, 0, TBytes().String("Hoja2", false)), OtherSupBook(),
                                            SelfSupBook(3),
                                            ExternSheet({ { 1, 0, 0 }, { 1, 2, 2 }, { 1, 0, 2 }, { 0, 0, 0 } }), name });
        const TWorkbookGlobals g = ReadWorkbookGlobals(stream, 1 << 20);
        // Names that cannot be resolved have to be listed too. The check comes first because it
        // ends the test on failure, before first() could meet an empty list.
        QCOMPARE(g.Names.size(), 1);
        QCOMPARE(Describe(g.Names.first()), expected);
    }

    // The same kind of name that resolves in BIFF8, here in a BIFF5 stream, has to leave the list
    // empty.
    void biff5NamesAreNotRead()
    {
        const QByteArray stream = Globals({ BoundSheet(100, 0, TBytes().Byte(1).Raw("A")), SelfSupBook(1),
                                            Name("Rango", Area3d(0, 0, 1, 0, 1)) },
                                          kBiff5);
        QVERIFY(ReadWorkbookGlobals(stream, 1 << 20).Names.isEmpty());
    }

    void refusedGlobals_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no BOF") << Record(rtEof, {});
        QTest::newRow("BOF cut short") << Record(rtBof, TBytes().Word(kBiff8)) + Record(rtEof, {});
        QTest::newRow("BIFF4") << Globals({}, 0x0400);
        QTest::newRow("encrypted") << Globals({ Record(rtFilePass, TBytes().Zeros(6)) });
        // EOF is a bare header of four bytes, so chopping four leaves the BOF record alone.
        QTest::newRow("no EOF") << Globals({}).chopped(4);
        // The header promises 20 bytes and five follow.
        QTest::newRow("record longer than the stream") << Globals({}).chopped(4) + TBytes().Word(rtXf).Word(20).Zeros(5);
        QTest::newRow("BOUNDSHEET cut short") << Globals({ Record(rtBoundSheet, TBytes().Long(100).Word(0)) });
        QTest::newRow("shared string cut short") << Globals({ Sst(1, TBytes().Word(5).Byte(0).Narrow("ab")) });
        // One string of 600 characters against the budget of 512 that refusedGlobals passes.
        QTest::newRow("shared strings past their budget")
            << Globals({ Sst(1, TBytes().String(QString(600, 'x'))) });
    }
    void refusedGlobals()
    {
        QFETCH(QByteArray, stream);
        QVERIFY_THROWS_EXCEPTION(Exception, ReadWorkbookGlobals(stream, 512));
    }

    // Each cell record, then what follows it where that counts; cells as column and value in turn.
    void cellRecords_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("biff8");
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariantList>("cells");
        // Day 45366 counted from 1900 is 15 March 2024. Rows whose cell uses format 1 expect this
        // value instead of the number.
        const QVariant date = DateCell(45366, false);
        QTest::newRow("NUMBER") << Record(rtNumber, Cell(3, 2).Double(1.5)) << true << 3 << QVariantList{ 2, 1.5 };
        QTest::newRow("NUMBER in a date format") << Record(rtNumber, Cell(3, 2, 1).Double(45366)) << true << 3
                                                 << QVariantList{ 2, date };
        // A cell cannot hold infinity as a number, so its text is expected.
        QTest::newRow("NUMBER that is no number") << Record(rtNumber, Cell(0, 0).Double(qInf())) << true << 0
                                                  << QVariantList{ 0, FloatToStr(qInf()) };
        // Row -1 with no cells means that the record was passed over; records that must stop the
        // reading are in refusedCells_data.
        QTest::newRow("NUMBER cut short") << Record(rtNumber, Cell(3, 2).Long(0)) << true << -1 << QVariantList{};
        // RK values are expected as doubles even when stored as integers, and the type is compared
        // as well.
        QTest::newRow("RK integer") << Record(rtRk, Cell(1, 0).Long(RkInteger(1234))) << true << 1 << QVariantList{ 0, 1234.0 };
        QTest::newRow("RK hundredths") << Record(rtRk, Cell(1, 0).Long(RkInteger(12345, true))) << true << 1
                                       << QVariantList{ 0, 123.45 };
        QTest::newRow("RK negative") << Record(rtRk, Cell(1, 0).Long(RkInteger(-5))) << true << 1 << QVariantList{ 0, -5.0 };
        QTest::newRow("RK double") << Record(rtRk, Cell(1, 0).Long(RkDouble(2.5))) << true << 1 << QVariantList{ 0, 2.5 };
        QTest::newRow("RK in a date format") << Record(rtRk, Cell(1, 0, 1).Long(RkInteger(45366))) << true << 1
                                             << QVariantList{ 0, date };
        // Cell writes row 2, first column 3 and the first cell's format 0. Each word after an RK
        // value is then the format of the next cell, 1 and 0, except the last, 5, which is the
        // last column.
        QTest::newRow("MULRK, each cell its format")
            << Record(rtMulRk, Cell(2, 3).Long(RkInteger(1)).Word(1).Long(RkInteger(45366)).Word(0).Long(RkDouble(2.5)).Word(5))
            << true << 2 << QVariantList{ 3, 1.0, 4, date, 5, 2.5 };
        QTest::newRow("LABELSST") << Record(rtLabelSst, Cell(4, 1).Long(1)) << true << 4 << QVariantList{ 1, "dos" };
        // Position 7 is past the two shared strings, so no cell comes out.
        QTest::newRow("LABELSST of no string") << Record(rtLabelSst, Cell(4, 1).Long(7)) << true << -1 << QVariantList{};
        QTest::newRow("LABEL narrow") << Record(rtLabel, Cell(0, 5).String("Ana")) << true << 0 << QVariantList{ 5, "Ana" };
        QTest::newRow("LABEL wide") << Record(rtLabel, Cell(0, 5).String(u"Año €"_qs)) << true << 0
                                    << QVariantList{ 5, u"Año €"_qs };
        // Six characters are counted: three narrow ones here and three wide ones after the
        // CONTINUE record's own option byte.
        QTest::newRow("LABEL on into CONTINUE")
            << Record(rtLabel, Cell(0, 0).Word(6).Byte(0).Narrow("abc")) + Record(rtContinue, TBytes().Byte(1).Wide("def"))
            << true << 0 << QVariantList{ 0, "abcdef" };
        QTest::newRow("LABEL empty") << Record(rtLabel, Cell(0, 0).String("")) << true << -1 << QVariantList{};
        QTest::newRow("LABEL in BIFF5, Windows-1252") << Record(rtLabel, Cell(0, 1).Word(7).Raw("Se\xF1" "al \x80")) << false
                                                       << 0 << QVariantList{ 1, u"Señal €"_qs };
        // One byte stands where the two-byte length belongs; the record is passed over.
        QTest::newRow("LABEL in BIFF5 cut short") << Record(rtLabel, Cell(0, 1).Byte(7)) << false << -1 << QVariantList{};
        // The run count and the single run after the text must not end up in it.
        QTest::newRow("RSTRING, its runs passed over")
            << Record(rtRString, Cell(6, 2).String("Rico").Word(1).Word(0).Word(1)) << true << 6 << QVariantList{ 2, "Rico" };
        // The first byte is the value and the second says whether it is a Boolean (0) or an error
        // code (1).
        QTest::newRow("BOOLERR true") << Record(rtBoolErr, Cell(1, 1).Byte(1).Byte(0)) << true << 1 << QVariantList{ 1, true };
        QTest::newRow("BOOLERR false") << Record(rtBoolErr, Cell(1, 1).Byte(0).Byte(0)) << true << 1 << QVariantList{ 1, false };
        QTest::newRow("BOOLERR error") << Record(rtBoolErr, Cell(1, 1).Byte(0x07).Byte(1)) << true << 1
                                       << QVariantList{ 1, "#DIV/0!" };
        // A code without a known name still gives a cell, so the error stays visible as text.
        QTest::newRow("BOOLERR unknown error") << Record(rtBoolErr, Cell(1, 1).Byte(0x99).Byte(1)) << true << 1
                                               << QVariantList{ 1, "#ERROR!" };
        QTest::newRow("BOOLERR cut short") << Record(rtBoolErr, Cell(1, 1).Byte(1)) << true << -1 << QVariantList{};
        QTest::newRow("FORMULA number") << NumberFormula(Cell(7, 0), 42) << true << 7 << QVariantList{ 0, 42.0 };
        QTest::newRow("FORMULA date") << NumberFormula(Cell(7, 0, 1), 45366) << true << 7 << QVariantList{ 0, date };
        QTest::newRow("FORMULA Boolean") << Formula(Cell(7, 0), 1, 1) << true << 7 << QVariantList{ 0, true };
        QTest::newRow("FORMULA error") << Formula(Cell(7, 0), 2, 0x2A) << true << 7 << QVariantList{ 0, "#N/A" };
        // The text is not in the FORMULA record but in a STRING record after it, and a shared
        // formula may stand between them.
        QTest::newRow("FORMULA text, its STRING after a shared formula")
            << Formula(Cell(7, 3), 0, 0) + Record(rtShrFmla, TBytes().Zeros(10)) + Record(rtString, TBytes().String(u"Olé"_qs))
            << true << 7 << QVariantList{ 3, u"Olé"_qs };
        QTest::newRow("FORMULA text, its STRING on into CONTINUE")
            << Formula(Cell(7, 3), 0, 0) + Record(rtString, TBytes().Word(4).Byte(0).Narrow("ab"))
                   + Record(rtContinue, TBytes().Byte(0).Narrow("cd"))
            << true << 7 << QVariantList{ 3, "abcd" };
        QTest::newRow("FORMULA text in BIFF5") << Formula(Cell(7, 3), 0, 0) + Record(rtString, TBytes().Word(2).Raw("\x80!"))
                                               << false << 7 << QVariantList{ 3, u"€!"_qs };
        // Another cell record comes first, so the later STRING no longer belongs to the formula
        // and must not be taken for its text.
        QTest::newRow("FORMULA text whose STRING never comes")
            << Formula(Cell(7, 3), 0, 0) + Record(rtNumber, Cell(7, 4).Double(1)) + Record(rtString, TBytes().String("x"))
            << true << -1 << QVariantList{};
        QTest::newRow("FORMULA empty text") << Formula(Cell(7, 3), 3, 0) << true << -1 << QVariantList{};
        QTest::newRow("FORMULA cut short") << Record(rtFormula, Cell(7, 3).Long(0)) << true << -1 << QVariantList{};
        QTest::newRow("not a cell record") << Record(rtDimensions, Cell(0, 0).Zeros(8)) << true << -1 << QVariantList{};
        // Four bytes hold the row and column, but the cell format is missing.
        QTest::newRow("a cell record without its place") << Record(rtNumber, TBytes().Word(0).Word(0)) << true << -1
                                                         << QVariantList{};
    }
    void cellRecords()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, biff8);
        QFETCH(int, row);
        QFETCH(QVariantList, cells);
        TSheetCells actual;
        // The 0 is where the record starts in the stream. The whole stream is passed because a
        // cell may need the CONTINUE or STRING records that follow.
        QCOMPARE(ReadCellRecord(stream, 0, CellGlobals(biff8), actual), row);
        QVariantList flat;
        for (const TSheetCell &cell : std::as_const(actual))
            flat << cell.Column << cell.Value;
        // Checked before the loop, which indexes both lists by the same position.
        QCOMPARE(flat.size(), cells.size());
        for (qsizetype i = 0; i < flat.size(); ++i) {
            // QVariant compares numbers across types, so 1 and 1.0 would pass as equal; the types
            // are compared first.
            QCOMPARE(flat[i].metaType(), cells[i].metaType());
            QCOMPARE(flat[i], cells[i]);
        }
    }

    void refusedCells_data()
    {
        QTest::addColumn<QByteArray>("stream");
        // Columns count from 0, so this is the first one outside the sheet.
        QTest::newRow("a column outside the sheet") << Record(rtNumber, Cell(0, kMaxSheetColumns).Double(1));
        // The first value still fits in the last column and the second does not, so the limit has
        // to hold inside the record too.
        QTest::newRow("MULRK past the last column")
            << Record(rtMulRk, Cell(0, kMaxSheetColumns - 1).Long(RkInteger(1)).Word(0).Long(RkInteger(2)).Word(kMaxSheetColumns));
        QTest::newRow("text too long") << Record(rtLabel, Cell(0, 0).String(QString(kMaxCellChars + 1, 'x')));
        // Ten characters are promised, three are there and no CONTINUE record follows. BIFF8 text
        // cut like this is refused, unlike the short records that cellRecords passes over.
        QTest::newRow("LABEL cut short") << Record(rtLabel, Cell(0, 0).Word(10).Byte(0).Narrow("abc"));
        // The header says 14 bytes, but just the six of the cell header follow.
        QTest::newRow("record longer than the stream") << QByteArray(TBytes().Word(rtNumber).Word(14).Raw(Cell(0, 0)));
    }
    void refusedCells()
    {
        QFETCH(QByteArray, stream);
        TSheetCells cells;
        QVERIFY_THROWS_EXCEPTION(Exception, ReadCellRecord(stream, 0, CellGlobals(true), cells));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestBiffRecords)
#include "tst_biff_records.moc"
