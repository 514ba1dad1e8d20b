#pragma once
// COM strings: zero-terminated UTF-16 text preceded by its 32-bit byte length.
#include <QString>
#include <cstdint>

using BSTR = char16_t *;

BSTR SysAllocString(const char16_t *text);
BSTR SysAllocStringLen(const char16_t *text, uint32_t length);
void SysFreeString(BSTR s);
uint32_t SysStringLen(BSTR s);             // in characters
QString BstrToQString(BSTR s);             // null is the empty text
BSTR QStringToBstr(const QString &s);
QString WideToQString(const char16_t *text);   // null is the empty text
