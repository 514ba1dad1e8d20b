#pragma once
// Variants over QVariant. Unassigned (Empty) is an invalid QVariant; Null is a valid QVariant
// whose isNull() holds (database NULLs arrive that way too).
#include <QVariant>
#include "platform/rtl/DateTime.h"

QVariant Unassigned();
QVariant Null();
bool VarIsEmpty(const QVariant &v);
bool VarIsNull(const QVariant &v);       // Null only, not Empty
bool VarIsClear(const QVariant &v);      // Empty or Null
bool VarIsNumeric(const QVariant &v);
bool VarIsStr(const QVariant &v);

// Conversions as the runtime makes them: Empty gives 0 or "", Null gives "" for text and
// raises EVariantError for numbers and dates; text goes through StrToFloat/StrToInt/StrToDateTime
// (EVariantError when it fails).
QString VarToStr(const QVariant &v);
long double VarToFloat(const QVariant &v);
qint64 VarToInt(const QVariant &v);
TDateTime VarToDateTime(const QVariant &v);
bool VarToBool(const QVariant &v);
QVariant VarFromDateTime(TDateTime value);   // a QDateTime variant
bool VarSameValue(const QVariant &a, const QVariant &b);
// -1, 0, 1 as the runtime compares variants (numbers numerically, text as text).
int VarCompareValue(const QVariant &a, const QVariant &b);
