#include "platform/sheet/XmlPart.h"
#include "platform/sheet/FileFormat.h"
#include <array>
#include <cstring>
#include <zip.h>

namespace {

constexpr size_t kPieceBytes = 64 * 1024;
// Far more than any tag, comment or CDATA section a writer makes.
constexpr size_t kMaxMarkupBytes = 8 * 1024 * 1024;
constexpr size_t kMaxEntityBytes = 12;    // "&#x10FFFF;" and a little room

// Character classes, by table: the scanner's inner loops test every byte of a tag.
enum : quint8 { kBlank = 1, kEndsName = 2, kInValue = 4 };
constexpr std::array<quint8, 256> MakeClasses()
{
    std::array<quint8, 256> classes{};
    for (const char c : { ' ', '\t', '\r', '\n' })
        classes[uchar(c)] = kBlank | kEndsName;
    for (const char c : { '/', '>', '=' })
        classes[uchar(c)] = kEndsName;
    for (const char c : { '&', '<', '"', '\'' })
        classes[uchar(c)] |= kInValue;
    return classes;
}
constexpr std::array<quint8, 256> kClasses = MakeClasses();

bool IsBlank(char c) { return kClasses[uchar(c)] & kBlank; }
bool EndsName(char c) { return kClasses[uchar(c)] & kEndsName; }

bool AllBlank(std::string_view text)
{
    for (char c : text)
        if (!IsBlank(c))
            return false;
    return true;
}

std::string_view LocalName(std::string_view name, bool *prefixed = nullptr)
{
    size_t i = name.size();
    while (i > 0 && name[i - 1] != ':')
        --i;
    if (prefixed)
        *prefixed = i > 0;
    return name.substr(i);
}

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// "&#65;", "&#x41;": the character, or 0 when the reference names none.
char32_t CharacterReference(std::string_view digits)
{
    const bool hex = !digits.empty() && digits[0] == 'x';
    if (hex)
        digits.remove_prefix(1);
    if (digits.empty())
        return 0;
    char32_t code = 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            d = (c | 0x20) - 'a' + 10;
        if (d < 0)
            return 0;
        code = code * (hex ? 16 : 10) + char32_t(d);
        if (code > 0x10FFFF)
            return 0;
    }
    return IsXmlChar(code) ? code : 0;
}

bool SameTextAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20))
            return false;
    return true;
}

// The encoding a declaration names, or empty.
std::string_view DeclaredEncoding(std::string_view declaration)
{
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    const size_t open = declaration.find_first_of("\"'", at);
    if (open == std::string_view::npos)
        return {};
    const size_t close = declaration.find(declaration[open], open + 1);
    if (close == std::string_view::npos)
        return {};
    return declaration.substr(open + 1, close - open - 1);
}

} // namespace

std::string_view AttributeValue(TXmlAttributes attributes, std::string_view name)
{
    for (const TXmlAttribute &a : attributes)
        if (a.Name == name)
            return a.Value;
    return {};
}

TXmlPart::TXmlPart(zip *archive, const QString &part, TXmlHandler &handler) : FPart(part), FHandler(handler)
{
    const QByteArray name = part.toUtf8();
    const zip_int64_t index = zip_name_locate(archive, name.constData(), ZIP_FL_NOCASE);
    if (index < 0)
        Malformed(QStringLiteral("missing part ") + part);
    FFile = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!FFile)
        Malformed(QStringLiteral("unreadable part ") + part);
}

TXmlPart::~TXmlPart()
{
    zip_fclose(FFile);
}

void TXmlPart::Fail(const QString &why)
{
    Malformed(FPart + QStringLiteral(": ") + why);
}

bool TXmlPart::ReadMore()
{
    if (!FFault.isEmpty())
        throw Exception(FFault);
    if (FDone)
        return false;
    try {
        const size_t kept = FBuffer.size();
        FBuffer.resize(kept + kPieceBytes);
        const zip_int64_t got = zip_fread(FFile, FBuffer.data() + kept, kPieceBytes);
        if (got < 0)
            Fail(QStringLiteral("damaged data"));
        FBuffer.resize(kept + size_t(got));
        const bool last = got == 0;
        size_t pos = 0;
        if (!FStarted && (FBuffer.size() >= 3 || last)) {
            FStarted = true;
            if (FBuffer.compare(0, 3, "\xEF\xBB\xBF") == 0)
                pos = 3;
            else if (FBuffer.size() >= 2 && (FBuffer[0] == '\0' || FBuffer[1] == '\0' || uchar(FBuffer[0]) >= 0xFE))
                Fail(QStringLiteral("not UTF-8"));
        }
        if (FStarted)
            pos = Scan(pos, last);
        FBuffer.erase(0, pos);
        if (FBuffer.size() > kMaxMarkupBytes)
            Fail(QStringLiteral("markup too long"));
        if (!last)
            return true;
        if (!FBuffer.empty())
            Fail(QStringLiteral("unfinished markup"));
        if (FDepth != 0)
            Fail(QStringLiteral("unclosed element"));
        if (!FRootSeen)
            Fail(QStringLiteral("no root element"));
        FDone = true;
        return false;
    } catch (const Exception &e) {
        FFault = e.Message();
        throw;
    }
}

void TXmlPart::ReadAll()
{
    while (ReadMore()) {
    }
}

size_t TXmlPart::Scan(size_t pos, bool last)
{
    while (pos < FBuffer.size()) {
        size_t next = pos;
        if (FBuffer[pos] != '<')
            next = TextRun(pos, last);
        else if (pos + 1 < FBuffer.size() && FBuffer[pos + 1] == '/')
            next = EndTagAt(pos, last);
        else if (pos + 1 < FBuffer.size() && FBuffer[pos + 1] != '?' && FBuffer[pos + 1] != '!')
            next = StartTag(pos, last);
        else
            next = Markup(pos, last);
        if (next == pos)
            break;    // the token goes on in the next piece
        pos = next;
    }
    return pos;
}

size_t TXmlPart::TextRun(size_t pos, bool last)
{
    const char *data = FBuffer.data();
    const size_t end = FBuffer.size();
    size_t stop = pos;
    bool entities = false;
    for (; stop < end && data[stop] != '<'; ++stop)
        entities |= data[stop] == '&';
    const bool open = stop < end;
    if (!open && !last) {
        // an entity cut by the end of the piece waits for its rest
        const std::string_view run(data + pos, stop - pos);
        const size_t amp = run.rfind('&');
        if (amp != std::string_view::npos && run.size() - amp <= kMaxEntityBytes
            && run.find(';', amp) == std::string_view::npos)
            stop = pos + amp;
    }
    const std::string_view raw(data + pos, stop - pos);
    if (raw.empty())
        return pos;
    if (FDepth == 0) {
        if (!AllBlank(raw))
            Fail(QStringLiteral("text outside the root element"));
    } else if (!entities) {
        FHandler.Text(raw);
    } else {
        FText.clear();
        DecodeInto(FText, raw);
        FHandler.Text(FText);
    }
    return stop;
}

size_t TXmlPart::Markup(size_t pos, bool last)
{
    const std::string_view rest(FBuffer.data() + pos, FBuffer.size() - pos);
    const auto waitOrFail = [&]() -> size_t {
        if (last)
            Fail(QStringLiteral("unfinished markup"));
        return pos;
    };
    // a long comment or section is searched once, not again with every piece that adds to it
    const auto after = [&](std::string_view closing, size_t from) {
        if (FSearched > from + closing.size())
            from = FSearched - closing.size();
        const size_t at = rest.find(closing, from);
        FSearched = at == std::string_view::npos ? rest.size() : 0;
        return at == std::string_view::npos ? at : at + closing.size();
    };
    if (rest.size() < 2)
        return waitOrFail();
    if (rest[1] == '?') {
        const size_t end = after("?>", 2);
        if (end == std::string_view::npos)
            return waitOrFail();
        const std::string_view instruction = rest.substr(2, end - 4);
        if (instruction.substr(0, 3) == "xml" && instruction.size() > 3 && IsBlank(instruction[3])) {
            const std::string_view encoding = DeclaredEncoding(instruction);
            if (!encoding.empty() && !SameTextAscii(encoding, "utf-8"))
                Fail(QStringLiteral("encoding %1").arg(QLatin1String(encoding.data(), qsizetype(encoding.size()))));
        }
        return pos + end;
    }
    if (rest[1] == '!') {
        static constexpr std::string_view comment = "<!--";
        static constexpr std::string_view cdata = "<![CDATA[";
        if (rest.substr(0, comment.size()) == comment) {
            const size_t end = after("-->", comment.size());
            return end == std::string_view::npos ? waitOrFail() : pos + end;
        }
        if (rest.substr(0, cdata.size()) == cdata) {
            const size_t end = after("]]>", cdata.size());
            if (end == std::string_view::npos)
                return waitOrFail();
            if (FDepth == 0)
                Fail(QStringLiteral("text outside the root element"));
            FHandler.Text(rest.substr(cdata.size(), end - 3 - cdata.size()));
            return pos + end;
        }
        if (rest.size() < cdata.size() && (cdata.substr(0, rest.size()) == rest || comment.substr(0, rest.size()) == rest))
            return waitOrFail();
        Fail(QStringLiteral("document type declaration"));
    }
    return waitOrFail();
}

// One pass over the tag: a tag cut by the end of the piece is parsed again with the next one.
size_t TXmlPart::StartTag(size_t pos, bool last)
{
    const char *data = FBuffer.data();
    const size_t end = FBuffer.size();
    const auto cut = [&]() -> size_t {
        if (last)
            Fail(QStringLiteral("unfinished markup"));
        return pos;
    };
    size_t i = pos + 1;
    while (i < end && !EndsName(data[i]))
        ++i;
    if (i == end)
        return cut();
    const std::string_view name(data + pos + 1, i - pos - 1);
    if (name.empty())
        Fail(QStringLiteral("a tag without a name"));
    FAttributes.clear();
    FValues.clear();
    bool empty = false;
    bool anyEntities = false;
    for (;;) {
        while (i < end && IsBlank(data[i]))
            ++i;
        if (i == end)
            return cut();
        if (data[i] == '>')
            break;
        if (data[i] == '/') {
            if (i + 1 == end)
                return cut();
            if (data[i + 1] != '>')
                Fail(QStringLiteral("bad tag"));
            empty = true;
            ++i;
            break;
        }
        const size_t nameStart = i;
        while (i < end && !EndsName(data[i]))
            ++i;
        const std::string_view attribute(data + nameStart, i - nameStart);
        while (i < end && IsBlank(data[i]))
            ++i;
        if (i == end)
            return cut();
        if (attribute.empty() || data[i] != '=')
            Fail(QStringLiteral("bad attribute"));
        ++i;
        while (i < end && IsBlank(data[i]))
            ++i;
        if (i == end)
            return cut();
        const char quote = data[i];
        if (quote != '"' && quote != '\'')
            Fail(QStringLiteral("bad attribute"));
        size_t valueEnd = i + 1;
        bool entities = false;
        for (; valueEnd < end; ++valueEnd) {
            const char c = data[valueEnd];
            if (!(kClasses[uchar(c)] & kInValue))
                continue;
            if (c == quote)
                break;
            if (c == '<')
                Fail(QStringLiteral("\"<\" in an attribute"));
            entities = entities || c == '&';
        }
        if (valueEnd == end)
            return cut();
        TXmlAttribute a;
        a.Name = LocalName(attribute, &a.Prefixed);
        a.Value = std::string_view(data + i + 1, valueEnd - i - 1);
        a.Entities = entities;
        anyEntities |= entities;
        FAttributes.push_back(a);
        i = valueEnd + 1;
    }
    if (anyEntities)
        DecodeValues();
    if (FDepth == 0 && FRootSeen)
        Fail(QStringLiteral("a second root element"));
    FRootSeen = true;
    FOpenNames.append(name);
    FOpenEnds.push_back(FOpenNames.size());
    ++FDepth;
    FHandler.StartElement(LocalName(name), FAttributes);
    if (empty)
        EndTag(name);
    return i + 1;
}

// Values with entities are decoded into one buffer, made large enough first so that it never
// moves under the views of the values before.
void TXmlPart::DecodeValues()
{
    size_t bytes = 0;
    for (const TXmlAttribute &a : FAttributes)
        if (a.Entities)
            bytes += a.Value.size();
    if (bytes == 0)
        return;
    FValues.reserve(bytes);
    for (TXmlAttribute &a : FAttributes) {
        if (!a.Entities)
            continue;
        const size_t at = FValues.size();
        DecodeInto(FValues, a.Value);
        a.Value = std::string_view(FValues.data() + at, FValues.size() - at);
    }
}

size_t TXmlPart::EndTagAt(size_t pos, bool last)
{
    const char *data = FBuffer.data();
    const size_t end = FBuffer.size();
    size_t close = pos + 2;
    while (close < end && data[close] != '>')
        ++close;
    if (close == end) {
        if (last)
            Fail(QStringLiteral("unfinished markup"));
        return pos;
    }
    std::string_view name(data + pos + 2, close - pos - 2);
    while (!name.empty() && IsBlank(name.back()))
        name.remove_suffix(1);
    EndTag(name);
    return close + 1;
}

void TXmlPart::EndTag(std::string_view name)
{
    const size_t begin = FDepth < 2 ? 0 : FOpenEnds[FDepth - 2];
    if (FDepth == 0 || std::string_view(FOpenNames).substr(begin) != name)
        Fail(QStringLiteral("mismatched end tag"));
    FOpenNames.resize(begin);
    FOpenEnds.pop_back();
    --FDepth;
    FHandler.EndElement(LocalName(name));
}

void TXmlPart::DecodeInto(std::string &out, std::string_view raw)
{
    size_t i = 0;
    while (i < raw.size()) {
        const size_t amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(i));
            return;
        }
        out.append(raw.substr(i, amp - i));
        const size_t semi = raw.find(';', amp);
        if (semi == std::string_view::npos || semi - amp > kMaxEntityBytes)
            Fail(QStringLiteral("bad entity"));
        const std::string_view entity = raw.substr(amp + 1, semi - amp - 1);
        if (entity == "lt") {
            out += '<';
        } else if (entity == "gt") {
            out += '>';
        } else if (entity == "amp") {
            out += '&';
        } else if (entity == "quot") {
            out += '"';
        } else if (entity == "apos") {
            out += '\'';
        } else if (!entity.empty() && entity[0] == '#') {
            const char32_t c = CharacterReference(entity.substr(1));
            if (c == 0)
                Fail(QStringLiteral("bad character reference"));
            AppendUtf8(out, c);
        } else {
            Fail(QStringLiteral("unknown entity"));
        }
        i = semi + 1;
    }
}
