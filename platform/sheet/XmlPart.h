#pragma once
// One XML part of an .xlsx package, read as it is inflated, a piece at a time, by a scanner of the
// little that workbook parts use: elements, attributes, text, the predefined and numeric entities,
// CDATA, comments and processing instructions, in UTF-8. Tags must nest. Document type
// declarations are refused (a workbook has none, and they are how entities blow up), and so is a
// single piece of markup longer than any workbook writes, before it is held whole.
#include <QString>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct zip;
struct zip_file;

// An attribute by its local name (the text after any namespace prefix) and its decoded value.
struct TXmlAttribute {
    std::string_view Name;
    std::string_view Value;
    bool Prefixed = false;
    bool Entities = false;    // the value as written held references; now decoded
};
using TXmlAttributes = std::span<const TXmlAttribute>;

class TXmlHandler {
public:
    virtual ~TXmlHandler() = default;
    // Element names without their namespace prefix. A handler may raise Exception: the part then
    // ends in that fault.
    virtual void StartElement(std::string_view name, TXmlAttributes attributes) = 0;
    virtual void EndElement(std::string_view name) = 0;
    // The text of an element, possibly in several pieces.
    virtual void Text(std::string_view text) { (void)text; }
};

class TXmlPart {
public:
    // Raises Exception when the package has no such part.
    TXmlPart(zip *archive, const QString &part, TXmlHandler &handler);
    ~TXmlPart();
    TXmlPart(const TXmlPart &) = delete;
    TXmlPart &operator=(const TXmlPart &) = delete;

    // Parses the next piece; false once the part has been read to its end. Raises Exception for a
    // damaged part or a handler's fault, and again on every later call.
    bool ReadMore();
    void ReadAll();

private:
    // The bytes from pos that form whole tokens, handed to the handler; where the rest begins.
    size_t Scan(size_t pos, bool last);
    size_t TextRun(size_t pos, bool last);
    size_t Markup(size_t pos, bool last);
    size_t StartTag(size_t pos, bool last);
    size_t EndTagAt(size_t pos, bool last);
    void DecodeValues();
    void EndTag(std::string_view name);
    void DecodeInto(std::string &out, std::string_view raw);
    [[noreturn, gnu::cold]] void Fail(const QString &why);

    QString FPart;
    TXmlHandler &FHandler;
    zip_file *FFile = nullptr;
    std::string FBuffer;
    std::string FText;
    std::string FValues;
    std::vector<TXmlAttribute> FAttributes;
    std::string FOpenNames;            // the open elements' names, one after another
    std::vector<size_t> FOpenEnds;
    size_t FDepth = 0;
    size_t FSearched = 0;    // how much of an unfinished comment or section was searched
    bool FRootSeen = false;
    bool FStarted = false;
    bool FDone = false;
    QString FFault;
};

// The value of an attribute by its local name; empty when it is not there.
std::string_view AttributeValue(TXmlAttributes attributes, std::string_view name);
