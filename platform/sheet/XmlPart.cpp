#include "platform/sheet/XmlPart.h"
#include "platform/rtl/SysUtils.h"
#include <expat.h>
#include <zip.h>
#include <new>

namespace {

constexpr int kPieceBytes = 64 * 1024;
// Far more than any tag or comment a writer makes; expat would hold such markup whole.
constexpr qint64 kMaxMarkupBytes = qint64(8) * 1024 * 1024;

[[noreturn]] void Malformed(const QString &what)
{
    throw Exception(QStringLiteral("External table is not in the expected format (%1).").arg(what));
}

} // namespace

std::string_view LocalName(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view AttributeValue(const char **attributes, std::string_view name)
{
    for (const char **a = attributes; a[0]; a += 2)
        if (LocalName(a[0]) == name)
            return a[1];
    return {};
}

TXmlPart::TXmlPart(zip *archive, const QString &part, TXmlHandler &handler) : FPart(part), FHandler(handler)
{
    const QByteArray name = part.toUtf8();
    const zip_int64_t index = zip_name_locate(archive, name.constData(), ZIP_FL_NOCASE);
    if (index < 0)
        Malformed(QStringLiteral("missing part %1").arg(part));
    FFile = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!FFile)
        Malformed(QStringLiteral("unreadable part %1").arg(part));
    FParser = XML_ParserCreate(nullptr);
    if (!FParser) {
        zip_fclose(FFile);
        throw std::bad_alloc();
    }
    XML_SetUserData(FParser, this);
    XML_SetElementHandler(FParser, &TXmlPart::OnStart, &TXmlPart::OnEnd);
    XML_SetCharacterDataHandler(FParser, &TXmlPart::OnText);
    XML_SetStartDoctypeDeclHandler(FParser, &TXmlPart::OnDoctype);
}

TXmlPart::~TXmlPart()
{
    XML_ParserFree(FParser);
    zip_fclose(FFile);
}

// expat is C: nothing may leave a callback but the fault it leaves behind.
template <class F> void TXmlPart::Handle(F &&call)
{
    FEvent = true;
    if (!FFault.isEmpty())
        return;
    try {
        call();
    } catch (const Exception &e) {
        Fail(e.Message());
    } catch (const std::bad_alloc &) {
        Fail(QStringLiteral("out of memory"));
    }
}

void TXmlPart::OnStart(void *self, const char *name, const char **attributes)
{
    auto *part = static_cast<TXmlPart *>(self);
    part->Handle([&] { part->FHandler.StartElement(LocalName(name), attributes); });
}

void TXmlPart::OnEnd(void *self, const char *name)
{
    auto *part = static_cast<TXmlPart *>(self);
    part->Handle([&] { part->FHandler.EndElement(LocalName(name)); });
}

void TXmlPart::OnText(void *self, const char *text, int length)
{
    auto *part = static_cast<TXmlPart *>(self);
    part->Handle([&] { part->FHandler.Text(std::string_view(text, size_t(length))); });
}

void TXmlPart::OnDoctype(void *self, const char *, const char *, const char *, int)
{
    static_cast<TXmlPart *>(self)->Fail(QStringLiteral("document type declaration"));
}

void TXmlPart::Fail(const QString &why)
{
    if (FFault.isEmpty())
        FFault = why;
    XML_StopParser(FParser, XML_FALSE);
}

void TXmlPart::Raise()
{
    FDone = true;
    Malformed(FPart + QStringLiteral(": ") + FFault);
}

bool TXmlPart::ReadMore()
{
    if (!FFault.isEmpty())
        Raise();
    if (FDone)
        return false;
    void *piece = XML_GetBuffer(FParser, kPieceBytes);
    if (!piece)
        throw std::bad_alloc();
    const zip_int64_t got = zip_fread(FFile, piece, kPieceBytes);
    if (got < 0) {
        FFault = QStringLiteral("damaged data");
        Raise();
    }
    FEvent = false;
    const XML_Status status = XML_ParseBuffer(FParser, int(got), got == 0);
    if (!FFault.isEmpty())
        Raise();
    if (status != XML_STATUS_OK) {
        FFault = QStringLiteral("%1 at line %2")
                     .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(FParser))))
                     .arg(XML_GetCurrentLineNumber(FParser));
        Raise();
    }
    FBytesWithoutEvent = FEvent ? 0 : FBytesWithoutEvent + got;
    if (FBytesWithoutEvent > kMaxMarkupBytes) {
        FFault = QStringLiteral("markup too long");
        Raise();
    }
    FDone = got == 0;
    return !FDone;
}

void TXmlPart::ReadAll()
{
    while (ReadMore()) {
    }
}
