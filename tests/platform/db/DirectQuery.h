#pragma once
// What a test reads past the code under test: the first value of a statement's first row.
#include "platform/db/ADSql.h"
#include "platform/rtl/Variants.h"

// Empty when the statement gives no row.
inline QVariant FirstValue(TADConnection &connection, const QString &sql) {
    TADQuery q;
    q.setConnection(&connection);
    q.setSQL({sql});
    q.Open();
    return q.IsEmpty() ? QVariant() : q.FieldByNumber(0)->Value();
}

inline int FirstInteger(TADConnection &connection, const QString &sql) {
    return int(VarToInt(FirstValue(connection, sql)));
}
