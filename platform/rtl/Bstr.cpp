/*
 * Builds, measures and frees length-prefixed UTF-16 strings on the C heap, and converts them to
 * and from QString. Measuring and freeing step back four bytes from the handle to the prefix, so a
 * handle must be null or come from the allocation here. Zero characters inside a text survive,
 * because its length is read from the prefix.
 */
#include "platform/rtl/Bstr.h"
#include <cstdlib>
#include <cstring>

namespace {

uint32_t WideLength(const char16_t *text)
{
    uint32_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

// Layout: uint32 byte length, the characters, a zero character; the handle points at the characters.
BSTR SysAllocStringLen(const char16_t *text, uint32_t length)
{
    const size_t bytes = size_t(length) * sizeof(char16_t);
    auto *block = static_cast<unsigned char *>(std::malloc(sizeof(uint32_t) + bytes + sizeof(char16_t)));
    if (!block)
        return nullptr;
    // Counts bytes without the terminator: three characters store 6 in a block of 4 + 6 + 2 = 12
    // bytes.
    const uint32_t prefix = uint32_t(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto *chars = reinterpret_cast<char16_t *>(block + sizeof(uint32_t));
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const char16_t *text)
{
    return text ? SysAllocStringLen(text, WideLength(text)) : nullptr;
}

void SysFreeString(BSTR s)
{
    if (s)
        std::free(reinterpret_cast<unsigned char *>(s) - sizeof(uint32_t));
}

uint32_t SysStringLen(BSTR s)
{
    if (!s)
        return 0;
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<unsigned char *>(s) - sizeof(uint32_t), sizeof bytes);
    return bytes / sizeof(char16_t);
}

QString BstrToQString(BSTR s)
{
    return s ? QString::fromUtf16(s, SysStringLen(s)) : QString();
}

BSTR QStringToBstr(const QString &s)
{
    // An empty text still gets a block, with length 0, not a null handle.
    return SysAllocStringLen(reinterpret_cast<const char16_t *>(s.utf16()), uint32_t(s.size()));
}

QString WideToQString(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}
