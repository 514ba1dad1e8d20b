#pragma once
// What the workbook readers share: the little-endian fields of the binary formats, and the
// provider's error for a file that is not what its format says.
#include "platform/rtl/SysUtils.h"
#include <QtEndian>
#include <cstring>

// Raises "External table is not in the expected format (what)."
[[noreturn]] inline void Malformed(const QString &what)
{
    throw Exception(QStringLiteral("External table is not in the expected format (%1).").arg(what));
}

// The same for a fault of one layer of the file: "(BIFF: record cut short)".
[[noreturn]] inline void Malformed(const char *layer, const char *what)
{
    Malformed(QLatin1String(layer) + QLatin1String(": ") + QLatin1String(what));
}

inline quint16 U16(const char *p) { return qFromLittleEndian<quint16>(p); }
inline quint32 U32(const char *p) { return qFromLittleEndian<quint32>(p); }
inline quint64 U64(const char *p) { return qFromLittleEndian<quint64>(p); }

inline double F64(const char *p)
{
    const quint64 bits = U64(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
