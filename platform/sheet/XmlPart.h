#pragma once
// One XML part of an .xlsx package, read through expat as it is inflated, a piece at a time.
// Document type declarations are refused (a workbook has none, and they are how entities blow up);
// a single piece of markup longer than any workbook writes is refused before it is held whole.
#include <QString>
#include <string_view>

struct zip;
struct zip_file;
struct XML_ParserStruct;

class TXmlHandler {
public:
    virtual ~TXmlHandler() = default;
    // Element names without their namespace prefix; attributes as name, value, ..., null.
    // A handler may raise Exception: the part then ends in that fault.
    virtual void StartElement(std::string_view name, const char **attributes) = 0;
    virtual void EndElement(std::string_view name) = 0;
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
    const QString &Name() const { return FPart; }

private:
    static void OnStart(void *self, const char *name, const char **attributes);
    static void OnEnd(void *self, const char *name);
    static void OnText(void *self, const char *text, int length);
    static void OnDoctype(void *self, const char *, const char *, const char *, int);
    template <class F> void Handle(F &&call);
    void Fail(const QString &why);
    [[noreturn]] void Raise();

    QString FPart;
    TXmlHandler &FHandler;
    zip_file *FFile = nullptr;
    XML_ParserStruct *FParser = nullptr;
    QString FFault;
    qint64 FBytesWithoutEvent = 0;
    bool FEvent = false;
    bool FDone = false;
};

// The text after the namespace prefix, if any.
std::string_view LocalName(std::string_view name);
// The value of an attribute by its local name; empty when it is not there.
std::string_view AttributeValue(const char **attributes, std::string_view name);
