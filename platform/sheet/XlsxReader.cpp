#include "platform/sheet/XlsxReader.h"
#include "platform/sheet/CellValues.h"
#include "platform/rtl/SysUtils.h"
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <deque>
#include <zip.h>

namespace {

constexpr qint64 kMaxPartBytes = qint64(512) * 1024 * 1024;
constexpr qint64 kReadChunk = 256 * 1024;

[[noreturn]] void Malformed(const QString &what)
{
    throw Exception(QStringLiteral("External table is not in the expected format (%1).").arg(what));
}

// One part of the package, fed to the XML reader as it is inflated.
class TPartStream {
public:
    TPartStream(zip *archive, const QString &part) : FPart(part)
    {
        const QByteArray name = part.toUtf8();
        const zip_int64_t index = zip_name_locate(archive, name.constData(), ZIP_FL_NOCASE);
        if (index < 0)
            Malformed(QStringLiteral("missing part %1").arg(part));
        FFile = zip_fopen_index(archive, zip_uint64_t(index), 0);
        if (!FFile)
            Malformed(QStringLiteral("unreadable part %1").arg(part));
        FChunk.resize(kReadChunk);
    }
    ~TPartStream() { zip_fclose(FFile); }
    TPartStream(const TPartStream &) = delete;
    TPartStream &operator=(const TPartStream &) = delete;

    // The next token; false at the end of the document.
    bool ReadNext()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = FXml.readNext();
            if (token == QXmlStreamReader::EndDocument)
                return false;
            if (token != QXmlStreamReader::Invalid)
                return true;
            if (FXml.error() != QXmlStreamReader::PrematureEndOfDocumentError || FAtEnd)
                Malformed(FPart + QStringLiteral(": ") + FXml.errorString());
            Feed();
        }
    }
    QXmlStreamReader &Xml() { return FXml; }

private:
    void Feed()
    {
        const zip_int64_t got = zip_fread(FFile, FChunk.data(), zip_uint64_t(FChunk.size()));
        if (got < 0)
            Malformed(QStringLiteral("damaged part %1").arg(FPart));
        FTotal += got;
        if (FTotal > kMaxPartBytes)
            Malformed(QStringLiteral("part %1 too large").arg(FPart));
        if (got == 0)
            FAtEnd = true;
        FXml.addData(QByteArray(FChunk.constData(), qsizetype(got)));
    }

    QString FPart;
    zip_file_t *FFile = nullptr;
    QXmlStreamReader FXml;
    QByteArray FChunk;
    qint64 FTotal = 0;
    bool FAtEnd = false;
};

bool IsElement(QXmlStreamReader &xml, QStringView name)
{
    return xml.isStartElement() && xml.name() == name;
}

bool IsEnd(QXmlStreamReader &xml, QStringView name)
{
    return xml.isEndElement() && xml.name() == name;
}

QStringView Attribute(const QXmlStreamAttributes &attributes, const char *name)
{
    return attributes.value(QLatin1StringView(name));
}

bool AttributeIsTrue(QStringView value)
{
    return value == u"1" || value == u"true";
}

// The r:id attribute, whichever relationships namespace (transitional or strict) the writer used.
QString RelationshipId(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return QString();
}

int HexDigit(QChar c)
{
    if (c >= '0' && c <= '9')
        return c.unicode() - '0';
    const QChar lower = c.toLower();
    if (lower >= 'a' && lower <= 'f')
        return lower.unicode() - 'a' + 10;
    return -1;
}

// Characters that XML cannot carry are written as _xHHHH_.
QString DecodeEscapes(QString text)
{
    if (!text.contains(QStringLiteral("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            int code = 0;
            bool hex = true;
            for (int k = 2; k < 6 && hex; ++k) {
                const int d = HexDigit(text[i + k]);
                hex = d >= 0;
                code = code * 16 + d;
            }
            if (hex) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString FolderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf('/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString ResolveTarget(const QString &sourcePart, const QString &target)
{
    const QString joined = target.startsWith('/') ? target : FolderOf(sourcePart) + target;
    QString clean = QDir::cleanPath(joined);
    while (clean.startsWith('/'))
        clean.remove(0, 1);
    return clean;
}

QString RelationshipsPartOf(const QString &part)
{
    return FolderOf(part) + QStringLiteral("_rels/") + part.mid(FolderOf(part).size()) + QStringLiteral(".rels");
}

bool TypeIs(const QString &relationshipType, QStringView kind)
{
    return relationshipType.endsWith(u'/' + kind.toString());
}

// A <si> or <is> item: its <t> texts, phonetic runs left out.
QString ReadStringItem(TPartStream &stream, QStringView itemElement)
{
    QXmlStreamReader &xml = stream.Xml();
    QString text;
    bool inText = false;
    int phoneticDepth = 0;
    while (stream.ReadNext()) {
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phoneticDepth;
            else if (xml.name() == u"t" && phoneticDepth == 0)
                inText = true;
        } else if (xml.isEndElement()) {
            if (xml.name() == itemElement)
                break;
            if (xml.name() == u"rPh")
                --phoneticDepth;
            else if (xml.name() == u"t")
                inText = false;
        } else if (xml.isCharacters() && inText) {
            if (text.isEmpty())
                text = xml.text().toString();   // most items are one run of text: no spare capacity
            else
                text += xml.text();
        }
    }
    text.squeeze();
    return DecodeEscapes(text);
}

// The cells that name shared strings, until the strings are read: string index, row and column
// packed so that sorting puts the cells in the order of the strings. A cell is let go as soon as
// it has its string, to make room for the strings that follow.
class TSharedStringCells {
public:
    void Add(int index, int row, int column)
    {
        FCells.push_back(quint64(index) << 34 | quint64(row) << 14 | quint64(column));
    }
    void SortByString() { std::sort(FCells.begin(), FCells.end()); }
    // The string's text into each cell that names it, the strings being taken in order.
    void Fill(int index, const QString &text, TSheetRowsBuilder &rows)
    {
        for (; !FCells.empty() && int(FCells.front() >> 34) == index; FCells.pop_front())
            if (!text.isEmpty())
                rows.SetCell(int(FCells.front() >> 14 & 0xFFFFF), int(FCells.front() & 0x3FFF), text);
    }

private:
    std::deque<quint64> FCells;
};

} // namespace

TXlsxReader::TXlsxReader(const QString &path)
{
    if (!QFile::exists(path))
        throw Exception(QStringLiteral("Could not find file '%1'.").arg(path));
    int error = 0;
    FZip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!FZip)
        Malformed(QStringLiteral("not a zip package"));
    try {
        ReadWorkbook(OfficeDocumentPart());
    } catch (...) {
        zip_discard(FZip);
        throw;
    }
}

TXlsxReader::~TXlsxReader()
{
    zip_discard(FZip);
}

QHash<QString, TXlsxReader::TRelationship> TXlsxReader::ReadRelationships(const QString &part)
{
    QHash<QString, TRelationship> relationships;
    TPartStream stream(FZip, RelationshipsPartOf(part));
    QXmlStreamReader &xml = stream.Xml();
    while (stream.ReadNext()) {
        if (!IsElement(xml, u"Relationship"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (Attribute(a, "TargetMode") == u"External")
            continue;
        const QString target = ResolveTarget(part, Attribute(a, "Target").toString());
        relationships.insert(Attribute(a, "Id").toString(), { Attribute(a, "Type").toString(), target });
    }
    return relationships;
}

TXlsxReader::TCellType TXlsxReader::CellTypeOf(QStringView t)
{
    if (t.isEmpty() || t == u"n")
        return TCellType::Number;
    if (t == u"s")
        return TCellType::Shared;
    if (t == u"str")
        return TCellType::Text;
    if (t == u"inlineStr")
        return TCellType::Inline;
    if (t == u"b")
        return TCellType::Boolean;
    if (t == u"d")
        return TCellType::Date;
    return TCellType::Error;
}

QString TXlsxReader::OfficeDocumentPart()
{
    const QHash<QString, TRelationship> root = ReadRelationships(QStringLiteral(""));
    for (const TRelationship &r : root)
        if (TypeIs(r.Type, u"officeDocument"))
            return r.Target;
    Malformed(QStringLiteral("no workbook part"));
}

void TXlsxReader::ReadWorkbook(const QString &part)
{
    const QHash<QString, TRelationship> relationships = ReadRelationships(part);
    QVector<int> sheetOfPosition;   // <sheets> position to our sheet index; -1 for a chart sheet
    QVector<TDefinedName> names;
    QStringList nameTargets;
    {
        TPartStream stream(FZip, part);
        QXmlStreamReader &xml = stream.Xml();
        while (stream.ReadNext()) {
            if (IsElement(xml, u"workbookPr")) {
                FDate1904 = AttributeIsTrue(Attribute(xml.attributes(), "date1904"));
            } else if (IsElement(xml, u"sheet")) {
                const QXmlStreamAttributes a = xml.attributes();
                const TRelationship r = relationships.value(RelationshipId(a));
                if (TypeIs(r.Type, u"worksheet")) {
                    sheetOfPosition.append(FSheets.size());
                    FSheets.append(TSheetInfo{ Attribute(a, "name").toString() });
                    FSheetParts.append(r.Target);
                } else {
                    sheetOfPosition.append(-1);
                }
            } else if (IsElement(xml, u"definedName")) {
                const QXmlStreamAttributes a = xml.attributes();
                TDefinedName name;
                name.Name = Attribute(a, "name").toString();
                name.Hidden = AttributeIsTrue(Attribute(a, "hidden"));
                bool local = false;
                name.LocalSheet = Attribute(a, "localSheetId").toInt(&local);
                if (!local)
                    name.LocalSheet = -1;
                QString text;
                while (stream.ReadNext() && !IsEnd(xml, u"definedName"))
                    if (xml.isCharacters())
                        text += xml.text();
                names.append(name);
                nameTargets.append(text);
            }
        }
    }
    const QString builtInPrefix = QStringLiteral("_xlnm.");
    for (qsizetype i = 0; i < names.size(); ++i) {
        TDefinedName name = names[i];
        name.LocalSheet = sheetOfPosition.value(name.LocalSheet, -1);
        if (name.Name.startsWith(builtInPrefix)) {
            name.BuiltIn = true;
            name.Name.remove(0, builtInPrefix.size());
        }
        QString sheet;
        if (ParseAreaReference(nameTargets[i], sheet, name.Range)) {
            for (int s = 0; s < FSheets.size(); ++s)
                if (FSheets[s].Name.compare(sheet, Qt::CaseInsensitive) == 0)
                    name.TargetSheet = s;
        }
        FNames.append(name);
    }
    for (const TRelationship &r : relationships) {
        if (TypeIs(r.Type, u"styles"))
            ReadStyles(r.Target);
        else if (TypeIs(r.Type, u"sharedStrings"))
            FSharedStringsPart = r.Target;
    }
}

void TXlsxReader::ReadStyles(const QString &part)
{
    QHash<int, QString> formatCodes;
    TPartStream stream(FZip, part);
    QXmlStreamReader &xml = stream.Xml();
    bool inCellXfs = false;
    while (stream.ReadNext()) {
        if (IsElement(xml, u"numFmt")) {
            const QXmlStreamAttributes a = xml.attributes();
            formatCodes.insert(Attribute(a, "numFmtId").toInt(), Attribute(a, "formatCode").toString());
        } else if (IsElement(xml, u"cellXfs")) {
            inCellXfs = true;
        } else if (IsEnd(xml, u"cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && IsElement(xml, u"xf")) {
            const int id = Attribute(xml.attributes(), "numFmtId").toInt();
            FDateStyles.append(IsDateFormat(id, formatCodes.value(id)));
        }
    }
}

void TXlsxReader::ReadSharedStrings(const std::function<void(int index, const QString &text)> &take)
{
    if (FSharedStringsPart.isEmpty())
        return;
    TPartStream stream(FZip, FSharedStringsPart);
    QXmlStreamReader &xml = stream.Xml();
    int count = 0;
    while (stream.ReadNext()) {
        if (!IsElement(xml, u"si"))
            continue;
        if (count >= kMaxTableCells)
            Malformed(QStringLiteral("too many shared strings"));
        take(count++, ReadStringItem(stream, u"si"));
    }
}

QVariant TXlsxReader::CellValue(TCellType type, int style, const QString &value, const QString &inlineText) const
{
    switch (type) {
    case TCellType::Shared:   // handed to the reader's caller by index
        return QVariant();
    case TCellType::Inline:
        return inlineText.isEmpty() ? QVariant() : QVariant(inlineText);
    case TCellType::Text:
        return value.isEmpty() ? QVariant() : QVariant(DecodeEscapes(value));
    case TCellType::Boolean:
        return value.isEmpty() ? QVariant() : QVariant(AttributeIsTrue(value));
    case TCellType::Error:
        return QVariant();
    case TCellType::Date: {
        const QVariant date = IsoDateCell(value);
        return date.isValid() || value.isEmpty() ? date : QVariant(value);
    }
    case TCellType::Number:
        break;
    }
    double number = 0;
    if (!TryCTextToDouble(value, number))
        return QVariant();
    if (FDateStyles.value(style, false))
        return DateCell(number, FDate1904);
    return number;
}

// The strings are read after the sheet, straight into the cells that name them, so that they are
// never all held at once beside the rows. Cells out of order may write one place twice, the last
// one winning, and a cell outside the sheet is refused only when its string is not empty: those
// sheets take the strings from a list as the cells come, and fail where they failed before.
TSheetRows TXlsxReader::ReadSheet(int sheetIndex)
{
    TSheetRowsBuilder rows;
    TSharedStringCells pending;
    bool outside = false;
    bool inOrder = true;
    try {
        inOrder = ReadCells(sheetIndex, rows, [&](int index, int row, int column) {
            if (TSheetRowsBuilder::InSheet(row, column)) {
                pending.Add(index, row, column);
                rows.Expect(column);
            } else {
                outside = true;
            }
        });
    } catch (const Exception &) {
        if (!outside)
            throw;
    }
    if (!inOrder || outside) {
        TSheetRowsBuilder again;
        ReadSheetWithStringList(sheetIndex, again);
        return again.Take();
    }
    pending.SortByString();
    ReadSharedStrings([&](int index, const QString &text) { pending.Fill(index, text, rows); });
    return rows.Take();
}

void TXlsxReader::ReadSheetWithStringList(int sheetIndex, TSheetRowsBuilder &rows)
{
    QStringList strings;
    ReadSharedStrings([&](int, const QString &text) { strings.append(text); });
    ReadCells(sheetIndex, rows, [&](int index, int row, int column) {
        const QString text = strings.value(index);
        if (!text.isEmpty())
            rows.SetCell(row, column, text);
    });
}

bool TXlsxReader::ReadCells(int sheetIndex, TSheetRowsBuilder &rows, const TSharedCellHandler &onShared)
{
    TPartStream stream(FZip, FSheetParts.value(sheetIndex));
    QXmlStreamReader &xml = stream.Xml();
    int row = -1;
    int column = -1;
    int style = 0;
    TCellType type = TCellType::Number;
    QString value;
    QString inlineText;
    bool inValue = false;
    bool inOrder = true;
    qint64 lastPlace = -1;
    const auto placed = [&] {
        const qint64 place = qint64(row) * kMaxSheetColumns + column;
        inOrder = inOrder && place > lastPlace;
        lastPlace = place;
    };
    while (stream.ReadNext()) {
        if (xml.isCharacters()) {
            if (inValue)
                value += xml.text();
        } else if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == u"c") {
                const QXmlStreamAttributes a = xml.attributes();
                const QStringView reference = Attribute(a, "r");
                int cellRow = row;
                if (reference.isEmpty())
                    ++column;
                else if (ParseCellReference(reference, cellRow, column))
                    row = cellRow;
                else
                    Malformed(QStringLiteral("bad cell reference"));
                style = Attribute(a, "s").toInt();
                type = CellTypeOf(Attribute(a, "t"));
                value.truncate(0);     // keeps the capacity for the next cell
                inlineText.truncate(0);
            } else if (name == u"v") {
                inValue = true;
            } else if (name == u"is") {
                inlineText = ReadStringItem(stream, u"is");
            } else if (name == u"row") {
                const QXmlStreamAttributes a = xml.attributes();
                const QStringView number = Attribute(a, "r");
                row = number.isEmpty() ? row + 1 : number.toInt() - 1;
                column = -1;
            }
        } else if (xml.isEndElement()) {
            const QStringView name = xml.name();
            if (name == u"v") {
                inValue = false;
            } else if (name == u"c" && type == TCellType::Shared) {
                bool ok = false;
                const int index = value.toInt(&ok);
                if (ok && index >= 0 && index < kMaxTableCells) {
                    placed();
                    onShared(index, row, column);
                }
            } else if (name == u"c") {
                QVariant cell = CellValue(type, style, value, inlineText);
                if (cell.isValid()) {
                    placed();
                    rows.SetCell(row, column, std::move(cell));
                }
            }
        }
    }
    return inOrder;
}
