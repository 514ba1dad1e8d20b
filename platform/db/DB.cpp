/*
 * Implements an in-memory dataset: typed fields, statement parameters, and rows with a cursor, an
 * edit buffer and a simple numeric filter. Subclass hooks such as InternalOpen, InternalPost and
 * InternalDelete do the outside work, while LoadRows matches columns to fields and converts the
 * values to the field types. FAllRows holds the rows, FVisible the indexes of those that pass the
 * filter, and FCursor is a position in FVisible, not in FAllRows. Edits collect in FEditBuffer and
 * reach FAllRows in Post. A generation counter tells cached field indexes and names that the field
 * list has changed.
 */
#include "platform/db/DB.h"
#include "platform/db/SqlScanner.h"
#include <QRegularExpression>
#include <limits>
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

// Indexed by the TFieldType value, so the order must follow the enum: both lookups below cast
// between position and type.
const char *const FieldTypeNames[] = {
    "ftUnknown", "ftString", "ftFixedChar", "ftWideString", "ftSmallint", "ftInteger", "ftWord", "ftLargeint",
    "ftAutoInc", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD", "ftFMTBcd", "ftDate", "ftTime", "ftDateTime",
    "ftMemo", "ftWideMemo", "ftBlob"};
constexpr int FieldTypeCount = int(sizeof(FieldTypeNames) / sizeof(FieldTypeNames[0]));

// Field conversions report a refused value as a conversion error, whatever rule refused it.
template <class F> auto Converted(F convert) {
    // Callers such as Locate catch only EConvertError, so a variant error is raised again under
    // that type with its message kept.
    try {
        return convert();
    } catch (const EVariantError &e) {
        throw EConvertError(e.Message());
    }
}

bool IsMemoType(TFieldType type) { return type == ftMemo || type == ftWideMemo; }

EDatabaseError NotEditing() { return EDatabaseError("Dataset not in edit or insert mode"); }

} // namespace

// An unknown name gives ftUnknown, a type that ConvertToFieldType passes through without
// converting.
TFieldType FieldTypeFromName(const QString &name) {
    for (int i = 0; i < FieldTypeCount; ++i)
        if (name.compare(QLatin1String(FieldTypeNames[i]), Qt::CaseInsensitive) == 0)
            return TFieldType(i);
    return ftUnknown;
}

QString FieldTypeName(TFieldType type) {
    return (type >= 0 && type < FieldTypeCount) ? QString::fromLatin1(FieldTypeNames[type]) : QString();
}

bool IsTextType(TFieldType type) {
    return type == ftString || type == ftFixedChar || type == ftWideString || IsMemoType(type);
}
bool IsIntegerType(TFieldType type) {
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftLargeint || type == ftAutoInc;
}
bool IsFloatType(TFieldType type) {
    return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}
bool IsDateType(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

namespace {

struct TIntegerRange {
    qint64 Low, High;
};

// What a whole-number field of a type other than ftLargeint holds.
TIntegerRange RangeOf(TFieldType type) {
    if (type == ftSmallint)
        return {std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
    if (type == ftWord)
        return {0, std::numeric_limits<quint16>::max()};
    return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
}

// A whole number that the field type cannot hold is refused, never cut into another number.
qint64 InRangeOf(TFieldType type, qint64 value) {
    // For example 70000 for a ftWord field raises here; a plain cast to 16 bits would store 4464.
    const TIntegerRange range = RangeOf(type);
    if (value < range.Low || value > range.High)
        throw EConvertError(QString("%1 is not a valid value for a field of type %2: the allowed range is %3 to %4")
                                .arg(value).arg(FieldTypeName(type)).arg(range.Low).arg(range.High));
    return value;
}

// Whether value is already what a field of type holds, so that converting it would give it back.
bool HoldsFieldType(const QVariant &value, TFieldType type, int size) {
    // The stored value is read in place, without copying it; each cast below is valid only under
    // the case for its type.
    const void *data = value.constData();
    switch (value.typeId()) {
    case QMetaType::QString:
        // A size of zero or less means no limit, and memo types ignore the size. "abcdef" for a
        // ftString of size 4 gives false, so the caller goes on to cut it.
        return IsTextType(type) && (size <= 0 || IsMemoType(type) || static_cast<const QString *>(data)->size() <= size);
    case QMetaType::Int: {
        // A ftLargeint field holds a LongLong, so an Int has to go through conversion to be
        // widened.
        if (!IsIntegerType(type) || type == ftLargeint)
            return false;
        const TIntegerRange range = RangeOf(type);
        const int number = *static_cast<const int *>(data);
        return number >= range.Low && number <= range.High;
    }
    case QMetaType::LongLong: return type == ftLargeint;
    case QMetaType::Double: return IsFloatType(type);
    // ftDate is left out because the value may carry a time of day that must first be removed.
    case QMetaType::QDateTime: return type == ftDateTime || type == ftTime;
    default: return false;
    }
}

} // namespace

QVariant ConvertToFieldType(const QVariant &value, TFieldType type, int size) {
    // Tested before the null check, so a field of unknown type keeps even an empty value exactly
    // as given.
    if (type == ftUnknown)
        return value;
    if (VarIsClear(value))
        return Null();
    if (HoldsFieldType(value, type, size))
        return value;
    return Converted([&]() -> QVariant {
        if (IsTextType(type)) {
            // Text that is too long is cut to the field size without an error, unlike numbers,
            // which are refused when out of range.
            QString text = VarToStr(value);
            if (size > 0 && !IsMemoType(type) && text.size() > size)
                text.truncate(size);
            return text;
        }
        // Must come before the general integer case, where RangeOf would limit the value to 32
        // bits.
        if (type == ftLargeint)
            return QVariant(qlonglong(VarToInt(value)));
        if (IsIntegerType(type))
            return QVariant(int(InRangeOf(type, VarToInt(value))));
        if (IsFloatType(type))
            return QVariant(double(VarToFloat(value)));
        const bool isDateTime = value.typeId() == QMetaType::QDateTime;
        // A date-time at midnight is already a pure date and is returned unchanged; any other
        // value loses its time of day through DateOf.
        if (type == ftDate)
            return isDateTime && value.toDateTime().time() == QTime(0, 0) ? value
                                                                            : VarFromDateTime(DateOf(VarToDateTime(value)));
        if (IsDateType(type))   // a date-time stays as it is: making one anew asks the time zone
            return isDateTime ? value : VarFromDateTime(VarToDateTime(value));
        if (type == ftBoolean)
            return QVariant(VarToBool(value));
        return value;
    });
}

// ---------------------------------------------------------------------------------------------
// TField

TField::TField(TDataSet *dataSet, const QString &fieldName, TFieldType type, int size)
    : QObject(dataSet), FDataSet(dataSet), FFieldName(fieldName), FDataType(type), FSize(size),
      FAutoIncrement(type == ftAutoInc) {}

// The position is looked up again only after the field list has changed, which keeps repeated
// value access from searching the list each time.
int TField::Index() const {
    if (FIndexGeneration != FDataSet->FieldsGeneration()) {
        FIndex = FDataSet->IndexOfField(this);
        FIndexGeneration = FDataSet->FieldsGeneration();
    }
    return FIndex;
}

void TField::setFieldName(const QString &name) {
    // The name lookup in FindField is cached, so a rename must advance the generation or the old
    // name would still be found.
    FFieldName = name;
    FDataSet->FieldsChanged();
}
void TField::setDataType(TFieldType type) {
    FDataType = type;
    FDataSet->FieldsChanged();
}
void TField::setSize(int size) {
    FSize = size;
    FDataSet->FieldsChanged();
}
void TField::setRequired(bool required) {
    FRequired = required;
    FDataSet->FieldsChanged();
}

QVariant TField::Value() const { return FDataSet->FieldValue(Index()); }

// The value is converted before it reaches the edit buffer, so a refused value leaves the buffer
// as it was. SetFieldValue then raises unless the dataset is in edit or insert mode.
void TField::setValue(const QVariant &value) {
    if (FReadOnly)
        throw EDatabaseError(QString("Field '%1' cannot be modified").arg(FFieldName));
    FDataSet->SetFieldValue(Index(), ConvertToFieldType(value, FDataType, FSize));
}

bool TField::IsNull() const { return VarIsClear(Value()); }

// Goes through setValue, so a read-only field cannot be cleared either.
void TField::Clear() { setValue(Null()); }

// A field without value reads as empty text, zero or False, as fields always have.
QString TField::AsString() const {
    const QVariant v = Value();
    return VarIsClear(v) ? QString() : Converted([&] { return VarToStr(v); });
}
int TField::AsInteger() const {
    const QVariant v = Value();
    return VarIsClear(v) ? 0 : Converted([&] { return int(VarToInt(v)); });
}
double TField::AsFloat() const {
    const QVariant v = Value();
    return VarIsClear(v) ? 0.0 : Converted([&] { return ToDouble(VarToFloat(v)); });
}
TDateTime TField::AsDateTime() const {
    const QVariant v = Value();
    return VarIsClear(v) ? 0.0 : Converted([&] { return VarToDateTime(v); });
}
bool TField::AsBoolean() const {
    const QVariant v = Value();
    return VarIsClear(v) ? false : Converted([&] { return VarToBool(v); });
}

void TField::setAsString(const QString &value) { setValue(value); }
void TField::setAsInteger(int value) { setValue(value); }
void TField::setAsFloat(double value) { setValue(value); }
void TField::setAsDateTime(TDateTime value) { setValue(VarFromDateTime(value)); }
void TField::setAsBoolean(bool value) { setValue(value); }

// ---------------------------------------------------------------------------------------------
// TParam, TParams

void TParam::setAsSmallInt(int value) { FDataType = ftSmallint; FValue = int(qint16(value)); }
void TParam::setAsInteger(int value) { FDataType = ftInteger; FValue = value; }
void TParam::setAsFloat(double value) { FDataType = ftFloat; FValue = value; }
void TParam::setAsString(const QString &value) { FDataType = ftString; FValue = value; }
void TParam::setAsDate(TDateTime value) { FDataType = ftDate; FValue = VarFromDateTime(DateOf(value)); }
void TParam::setAsDateTime(TDateTime value) { FDataType = ftDateTime; FValue = VarFromDateTime(value); }
void TParam::setAsBoolean(bool value) { FDataType = ftBoolean; FValue = value; }

// Unlike the TField readers, these do not go through Converted: a failed conversion reaches the
// caller as the variant function raised it.
int TParam::AsInteger() const { return IsNull() ? 0 : int(VarToInt(FValue)); }
double TParam::AsFloat() const { return IsNull() ? 0.0 : double(VarToFloat(FValue)); }
QString TParam::AsString() const { return IsNull() ? QString() : VarToStr(FValue); }
TDateTime TParam::AsDateTime() const { return IsNull() ? 0.0 : VarToDateTime(FValue); }

TParams::TParams(const TParams &other) { *this = other; }

TParam *TParams::Items(int i) const {
    if (i < 0 || i >= FItems.size())
        throw ListIndexError(i);
    return FItems[i];
}

// Makes a deep copy, because each list deletes its own items. Without the self-assignment test,
// Clear would delete the very items about to be copied.
TParams &TParams::operator=(const TParams &other) {
    if (this == &other)
        return *this;
    Clear();
    for (const TParam *p : other.FItems)
        FItems.append(new TParam(*p));
    return *this;
}

TParams::~TParams() { Clear(); }

// Ignores case and returns the first match, or nullptr when there is none; ParamByName raises
// instead.
TParam *TParams::FindParam(const QString &name) const {
    for (TParam *p : FItems)
        if (SameText(p->Name(), name))
            return p;
    return nullptr;
}

TParam *TParams::ParamByName(const QString &name) const {
    if (TParam *p = FindParam(name))
        return p;
    throw EDatabaseError(QString("Parameter '%1' not found").arg(name));
}

// The list keeps ownership of the returned parameter. Names are not checked for duplicates, and
// FindParam returns the earliest.
TParam *TParams::CreateParam(TFieldType type, const QString &name, TParamType kind) {
    FItems.append(new TParam(name, type, kind));
    return FItems.last();
}

void TParams::Clear() {
    // Pointers handed out earlier by Items, FindParam or CreateParam are invalid after this.
    qDeleteAll(FItems);
    FItems.clear();
}

// Rebuilds the list from the names in the statement, one parameter per name whatever its case:
// ":ID" and ":id" share one. A parameter that was there before keeps its type and value, a new one
// starts as ftUnknown, and one no longer named is dropped.
void TParams::ParseSQL(const QString &sql) {
    QList<TParam *> items;
    for (const QString &name : SqlParameterNames(sql)) {
        bool seen = false;
        for (const TParam *p : items)
            seen = seen || p->Name().compare(name, Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        TParam *existing = FindParam(name);
        items.append(existing ? new TParam(*existing) : new TParam(name, ftUnknown, ptInput));
    }
    // The old items may go only now, since FindParam and the copies above needed them. Kept
    // parameters are new objects too, so pointers taken before the call are invalid.
    Clear();
    FItems = items;
}

QStringList SqlParameterNames(const QString &sql) { return ToPositionalSql(sql).Names; }

// Replaces each parameter with "?" and records its name at every occurrence. "A = :X OR B = :X"
// becomes "A = ? OR B = ?" with the names X, X, so that the n-th name belongs to the n-th mark;
// removing duplicates here would shift the values.
TPositionalSql ToPositionalSql(const QString &sql) {
    TPositionalSql out;
    out.Text.reserve(sql.size());
    TSqlScanner scanner(sql);
    TSqlToken token;
    while (scanner.Next(token)) {
        if (token.Kind == TSqlTokenKind::Parameter) {
            out.Names.append(token.ParameterName().toString());
            out.Text += u'?';
        } else {
            out.Text += token.Text;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet(QObject *owner) : QObject(owner) {}

TDataSet::~TDataSet() = default;

void TDataSet::setActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

void TDataSet::Open() {
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(this);
    // While this is set, AdoptField treats new fields as made for this opening only, although the
    // state is still inactive.
    FOpening = true;
    try {
        InternalOpen();
        FState = dsBrowse;
        // The filter has to wait for InternalOpen, because it looks up its field by name and that
        // field may be created during opening. A filter that cannot be parsed makes the opening
        // fail.
        ApplyFilter();
    } catch (...) {
        FOpening = false;
        FState = dsInactive;
        FAllRows.clear();
        FVisible.clear();
        ClearNonPersistentFields();
        throw;
    }
    FOpening = false;
    // An empty dataset has cursor -1 and is at the beginning and the end at once.
    FCursor = FVisible.isEmpty() ? -1 : 0;
    FBof = true;
    FEof = FVisible.isEmpty();
    NotifyDataChanged();
    if (AfterOpen)
        AfterOpen(this);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::Close() {
    if (!Active())
        return;
    // An edit in progress is dropped, not posted.
    FState = dsInactive;
    InternalClose();
    FAllRows.clear();
    FVisible.clear();
    FEditBuffer.clear();
    FCursor = -1;
    FEof = FBof = true;
    ClearNonPersistentFields();
    NotifyDataChanged();
}

void TDataSet::FieldsChanged() { ++FFieldsGeneration; }

// The name as written is the usual case, found at once; another case takes a comparison with each.
TField *TDataSet::FindField(const QString &name) const {
    // The map is rebuilt on the first lookup after a change. Of two fields with the same name the
    // first one stays, as in the scan below.
    if (FFieldsByNameGeneration != FFieldsGeneration) {
        FFieldsByName.clear();
        for (TField *f : FFields)
            if (!FFieldsByName.contains(f->FieldName()))
                FFieldsByName.insert(f->FieldName(), f);
        FFieldsByNameGeneration = FFieldsGeneration;
    }
    if (TField *f = FFieldsByName.value(name))
        return f;
    for (TField *f : FFields)
        if (SameText(f->FieldName(), name))
            return f;
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const {
    if (TField *f = FindField(name))
        return f;
    throw EDatabaseError(QString("Field '%1' not found").arg(name));
}

TField *TDataSet::AddField(const QString &objectName, const QString &fieldName, TFieldType type, int size) {
    auto *field = new TField(this, fieldName, type, size);
    field->setObjectName(objectName);
    return AdoptField(field);
}

// Fields added while closed are persistent and go to the front block of FPersistentFieldCount
// entries; those added during or after opening go behind it. ClearNonPersistentFields relies on
// this order, as it simply cuts off the tail.
TField *TDataSet::AdoptField(TField *field) {
    field->setParent(this);
    const bool persistent = !Active() && !FOpening;
    if (persistent)
        FFields.insert(FPersistentFieldCount++, field);
    else
        FFields.append(field);
    FieldsChanged();
    return field;
}

void TDataSet::ClearNonPersistentFields() {
    while (FFields.size() > FPersistentFieldCount) {
        delete FFields.takeLast();
        FieldsChanged();
    }
}

void TDataSet::CheckActive() const {
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

// Moving or searching ends an edit the way the user would: by posting it.
void TDataSet::CheckBrowseMode() {
    // Post can raise, for instance over a required field; the caller's move or search then stops
    // before the cursor has changed.
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        Post();
}

void TDataSet::Scrolled() {
    NotifyDataChanged();
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::First() {
    CheckBrowseMode();
    FCursor = FVisible.isEmpty() ? -1 : 0;
    FBof = true;
    FEof = FVisible.isEmpty();
    Scrolled();
}

// Stepping past the last row leaves the cursor there and only sets Eof. With three rows the cursor
// goes 0, 1, 2, and the third call keeps 2 and sets Eof, which ends a forward loop.
void TDataSet::Next() {
    CheckBrowseMode();
    if (FCursor + 1 < FVisible.size()) {
        ++FCursor;
        FEof = false;
    } else {
        FEof = true;
    }
    FBof = false;
    Scrolled();
}

void TDataSet::Prior() {
    CheckBrowseMode();
    if (FCursor > 0) {
        --FCursor;
        FBof = false;
    } else {
        FBof = true;
    }
    FEof = false;
    Scrolled();
}

void TDataSet::Last() {
    CheckBrowseMode();
    // Gives -1 for an empty dataset, the same "no row" value that First sets.
    FCursor = FVisible.size() - 1;
    FEof = true;
    FBof = FVisible.isEmpty();
    Scrolled();
}

int TDataSet::RecordCount() const { return FVisible.size(); }

int TDataSet::RecNo() const { return FVisible.isEmpty() ? 0 : FCursor + 1; }

void TDataSet::setRecNo(int recNo) {
    CheckBrowseMode();
    // A number outside 1 to RecordCount is ignored, though a pending edit has been posted by then.
    if (recNo < 1 || recNo > FVisible.size())
        return;
    SetCursor(recNo - 1);
    Scrolled();
}

void TDataSet::SetCursor(int index) {
    FCursor = index;
    FEof = FVisible.isEmpty();
    FBof = FVisible.isEmpty();
}

// editRow is an index into FAllRows, not FVisible. The cursor does not move, so Cancel returns to
// the row that was current before.
void TDataSet::StartEditing(TDataSetState state, QVector<QVariant> buffer, int editRow) {
    FState = state;
    FEditBuffer = std::move(buffer);
    FEditRow = editRow;
    NotifyDataChanged();
}

void TDataSet::Append() {
    CheckBrowseMode();
    // A target row equal to FAllRows.size() is what Post later recognises as an addition at the
    // end.
    StartEditing(dsInsert, QVector<QVariant>(FFields.size(), Null()), FAllRows.size());
}

void TDataSet::Insert() {
    CheckBrowseMode();
    // The cursor is translated into an index of FAllRows: with FVisible {0, 2, 5} and cursor 1,
    // the new row goes in before row 2. Without a current row it goes to the end.
    const int at = FCursor >= 0 ? FVisible[FCursor] : FAllRows.size();
    StartEditing(dsInsert, QVector<QVariant>(FFields.size(), Null()), at);
}

void TDataSet::Edit() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        return;
    if (FVisible.isEmpty()) {
        Append();
        return;
    }
    const int row = FVisible[FCursor];
    // The buffer is a copy of the row, so cancelling needs no undo in FAllRows.
    StartEditing(dsEdit, FAllRows[row], row);
}

// Auto-increment fields may stay empty here, since InternalPost receives the row by reference and
// can still fill them in.
void TDataSet::CheckRequiredFields() const {
    for (int i = 0; i < FFields.size(); ++i)
        if (FFields[i]->Required() && !FFields[i]->AutoIncrement() && VarIsClear(FEditBuffer.value(i)))
            throw EDatabaseError(QString("Field '%1' must have a value").arg(FFields[i]->FieldName()));
}

void TDataSet::Post() {
    if (FState != dsEdit && FState != dsInsert)
        throw NotEditing();
    // Runs before the required-field check, so a handler can still supply missing values.
    if (BeforePost)
        BeforePost(this);
    CheckRequiredFields();
    // InternalPost may change this copy, and what it leaves there is what gets stored; FEditBuffer
    // stays untouched if it raises.
    QVector<QVariant> row = FEditBuffer;
    const bool inserting = FState == dsInsert;
    InternalPost(row, inserting);   // raises to refuse: the row stays as it is being edited

    const int at = FEditRow;
    const bool appended = inserting && at == FAllRows.size();
    if (inserting)
        FAllRows.insert(at, row);
    else
        FAllRows[at] = row;
    FState = dsBrowse;
    FEditBuffer.clear();
    // A row added at the end leaves the other indexes valid, so testing that one row is enough. An
    // insertion in the middle shifts the later indexes, and an edit can change whether the row
    // passes, so both rebuild FVisible.
    if (appended && (!Filtering() || RowPassesFilter(row, ParseFilter())))
        FVisible.append(at);
    else if (!appended)
        ApplyFilter();
    // The posted row may no longer pass the filter. The cursor then keeps its position, limited to
    // the last row: with three visible rows and cursor 2, losing the third gives min(2, 1) = 1.
    const int visible = FVisible.indexOf(at);
    SetCursor(visible >= 0 ? visible : qMin(FCursor, int(FVisible.size()) - 1));
    if (AfterPost)
        AfterPost(this);
    NotifyDataChanged();
}

void TDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert)
        return;
    FState = dsBrowse;
    FEditBuffer.clear();
    NotifyDataChanged();
}

// During an insert this only abandons the new row. During an edit the changes are dropped and the
// stored row is deleted.
void TDataSet::Delete() {
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    if (FVisible.isEmpty())
        throw EDatabaseError("Cannot perform this operation on an empty dataset");
    const int row = FVisible[FCursor];
    // Comes before the removal, so that a refusal raised here leaves the row in place.
    InternalDelete(FAllRows[row]);
    FAllRows.remove(row);
    // Removing a row shifts the indexes behind it: FVisible {0, 2, 5} without row 2 must become
    // {0, 4}.
    ApplyFilter();
    SetCursor(qMin(FCursor, int(FVisible.size()) - 1));
    NotifyDataChanged();
}

bool TDataSet::RowMatches(const QVector<QVariant> &row, const QList<TField *> &keys, const QVariantList &values,
                          int options) const {
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int k = 0; k < keys.size(); ++k) {
        const QVariant &have = row[keys[k]->Index()];
        const QVariant &want = values[k];
        // An empty search value matches only an empty field, and two empty values count as equal.
        if (VarIsClear(want) || VarIsClear(have)) {
            if (VarIsClear(want) != VarIsClear(have))
                return false;
            continue;
        }
        const TFieldType type = keys[k]->DataType();
        // A field of unknown type is compared as text as soon as either side is a string.
        const bool asText = IsTextType(type) || (type == ftUnknown && (VarIsStr(have) || VarIsStr(want)));
        if (asText) {
            const QString a = VarToStr(have), b = VarToStr(want);
            if ((options & loPartialKey) ? !a.startsWith(b, cs) : a.compare(b, cs) != 0)
                return false;
        } else if (VarCompareValue(have, want) != 0) {
            return false;
        }
    }
    return true;
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, int options) {
    CheckBrowseMode();
    QList<TField *> keys;
    for (const QString &name : keyFields.split(';', Qt::SkipEmptyParts))
        keys.append(FieldByName(Trim(name)));
    // The value for a single key is taken as it is; several keys need a list with one value for
    // each, in the same order.
    QVariantList values = keys.size() == 1 ? QVariantList{keyValues} : keyValues.toList();
    if (keys.isEmpty() || values.size() != keys.size())
        throw EDatabaseError("Locate needs one value per key field");
    try {   // a search value the key field cannot hold matches no row
        // Converting once here spares doing it for each row. Text keys are left alone, since
        // RowMatches turns both sides into text itself.
        for (int k = 0; k < keys.size(); ++k)
            if (!IsTextType(keys[k]->DataType()))
                values[k] = ConvertToFieldType(values[k], keys[k]->DataType());
    } catch (const EConvertError &) {
        return false;
    }
    // Searches from the first visible row, not from the cursor, and does not see rows the filter
    // hides. Without a match the cursor stays where it is.
    for (int i = 0; i < FVisible.size(); ++i) {
        if (RowMatches(FAllRows[FVisible[i]], keys, values, options)) {
            SetCursor(i);
            Scrolled();
            return true;
        }
    }
    return false;
}

void TDataSet::setFilter(const QString &filter) {
    if (filter == FFilter)
        return;
    const QString previous = FFilter;
    FFilter = filter;
    // The text is not parsed while the dataset is closed or unfiltered, so a malformed filter
    // raises only once it is applied.
    if (!Active() || !FFiltered)
        return;
    try {
        CheckBrowseMode();
        ApplyFilter();
    } catch (...) {
        FFilter = previous;
        throw;
    }
    First();
}

void TDataSet::setFiltered(bool filtered) {
    if (filtered == FFiltered)
        return;
    FFiltered = filtered;
    if (!Active())
        return;
    try {
        CheckBrowseMode();
        ApplyFilter();
    } catch (...) {
        FFiltered = !filtered;
        throw;
    }
    First();
}

// Accepts one comparison of a field with a number: "QTY >= 10.5" gives the index of QTY, the
// operator ">=" and 10.5. Quoted text or conditions joined with AND raise an error.
TDataSet::TFilterCondition TDataSet::ParseFilter() const {
    static thread_local const QRegularExpression form(
        R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*(>=|<=|<>|=|>|<)\s*([-+]?[0-9]+(?:\.[0-9]+)?)\s*$)");
    const QRegularExpressionMatch m = form.match(FFilter);
    if (!m.hasMatch())
        throw EDatabaseError(QString("Filter '%1' is not of the form field > number").arg(FFilter));
    TFilterCondition condition;
    condition.Field = FieldByName(m.captured(1))->Index();
    condition.Op = m.captured(2);
    condition.Number = StrToFloat(m.captured(3), TFormatSettings());   // filters write numbers with a point
    return condition;
}

bool TDataSet::RowPassesFilter(const QVector<QVariant> &row, const TFilterCondition &condition) const {
    const QVariant &v = row.value(condition.Field);
    // Rows with an empty or non-numeric value fail under every operator, even "<>".
    if (VarIsClear(v) || !VarIsNumeric(v))
        return false;
    const long double x = VarToFloat(v);
    const long double n = condition.Number;
    const QString &op = condition.Op;
    if (op == ">") return x > n;
    if (op == "<") return x < n;
    if (op == ">=") return x >= n;
    if (op == "<=") return x <= n;
    if (op == "=") return x == n;
    return x != n;
}

// A blank filter text counts as no filter, even when Filtered is on.
bool TDataSet::Filtering() const { return FFiltered && !Trim(FFilter).isEmpty(); }

// Rebuilds FVisible in ascending row order but does not touch the cursor; callers must set it
// afterwards, because the old position may no longer exist.
void TDataSet::ApplyFilter() {
    FVisible.clear();
    const bool filtering = Filtering();
    const TFilterCondition condition = filtering ? ParseFilter() : TFilterCondition();
    FVisible.reserve(FAllRows.size());
    for (int i = 0; i < FAllRows.size(); ++i)
        if (!filtering || RowPassesFilter(FAllRows[i], condition))
            FVisible.append(i);
}

void TDataSet::SetRows(QVector<QVector<QVariant>> rows) {
    FAllRows = std::move(rows);
    // While the dataset is inactive, which includes the time inside InternalOpen, the rows are
    // only stored; Open filters them and places the cursor.
    if (FState == dsInactive)
        return;
    Cancel();
    ApplyFilter();
    FCursor = FVisible.isEmpty() ? -1 : 0;
    FBof = true;
    FEof = FVisible.isEmpty();
    NotifyDataChanged();
}

// Returns the column number for each field, matched by name: fields NAME, ID over columns ID, NAME
// give {1, 0}. Columns without a field are ignored, but a field without a column raises, unless
// there are no column descriptions at all; its entry then stays -1.
QVector<int> TDataSet::BindFields(const QVector<TFieldDesc> &descs) {
    if (!HasPersistentFields())
        for (const TFieldDesc &d : descs)
            AddField(QString(), d.Name, d.Type, d.Size)->setRequired(d.Required);
    QVector<int> column(FFields.size(), -1);
    for (int f = 0; f < FFields.size(); ++f) {
        const QString &name = FFields[f]->FieldName();
        if (f < descs.size() && SameText(descs[f].Name, name))
            column[f] = f;   // the usual case: fields in the order of the columns
        for (int c = 0; c < descs.size() && column[f] < 0; ++c)
            if (SameText(descs[c].Name, name))
                column[f] = c;
        if (column[f] < 0 && !descs.isEmpty())
            throw EDatabaseError(QString("Field '%1' not found").arg(FFields[f]->FieldName()));
    }
    return column;
}

// All rows are converted before SetRows replaces anything, so a value that cannot be converted
// leaves the previous rows in place. A missing column or a short source row reads as Null.
void TDataSet::LoadRows(const QVector<TFieldDesc> &descs, const QVector<QVector<QVariant>> &rows) {
    const QVector<int> column = BindFields(descs);
    QVector<QVector<QVariant>> converted;
    converted.reserve(rows.size());
    for (const QVector<QVariant> &source : rows) {
        QVector<QVariant> row(FFields.size());
        for (int f = 0; f < FFields.size(); ++f)
            row[f] = ConvertToFieldType(source.value(column[f], Null()), FFields[f]->DataType(), FFields[f]->Size());
        converted.append(std::move(row));
    }
    SetRows(std::move(converted));
}

void TDataSet::DisableControls() { ++FDisableCount; }

// Calls nest, and only the one that brings the count back to zero notifies. A surplus call does
// nothing.
void TDataSet::EnableControls() {
    if (FDisableCount > 0 && --FDisableCount == 0)
        NotifyDataChanged();
}

// Gives the index in FAllRows, or -1 without a current row.
int TDataSet::CurrentRowIndex() const {
    return FCursor >= 0 && FCursor < FVisible.size() ? FVisible[FCursor] : -1;
}

void TDataSet::NotifyDataChanged() {
    // Runs even while controls are disabled; only the signal is held back.
    CurrentRowChanged();
    if (FDisableCount == 0)
        emit DataChanged();
}

namespace {
QVariant ValueAt(const QVector<QVariant> &row, int index) {
    return index >= 0 && index < row.size() ? row.at(index) : Null();
}
} // namespace

QVariant TDataSet::FieldValue(int fieldIndex) const {
    // During an edit the fields read the unposted values from the buffer; otherwise they read the
    // stored row under the cursor.
    if (FState == dsEdit || FState == dsInsert)
        return ValueAt(FEditBuffer, fieldIndex);
    if (FCursor >= 0 && FCursor < FVisible.size())
        return ValueAt(FAllRows[FVisible[FCursor]], fieldIndex);
    return Null();
}

void TDataSet::SetFieldValue(int fieldIndex, const QVariant &value) {
    if (FState != dsEdit && FState != dsInsert)
        throw NotEditing();
    if (fieldIndex < 0 || fieldIndex >= FEditBuffer.size())
        throw EDatabaseError(QString("Field index %1 out of range").arg(fieldIndex));
    FEditBuffer[fieldIndex] = value;
    NotifyDataChanged();
}

// Reads a visible row without moving the cursor. It returns stored values, so changes not yet
// posted do not show.
QVariant TDataSet::RowValue(int row, int fieldIndex) const {
    if (row < 0 || row >= FVisible.size())
        return Null();
    return FAllRows[FVisible[row]].value(fieldIndex, Null());
}

// ---------------------------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(QObject *owner) : QObject(owner) {}

void TDataSource::setDataSet(TDataSet *dataSet) {
    if (dataSet == FDataSet)
        return;
    // Without this, the previous dataset would go on triggering DataChange here.
    QObject::disconnect(FConnection);
    FDataSet = dataSet;
    if (FDataSet)
        FConnection = connect(FDataSet, &TDataSet::DataChanged, this, [this] { emit DataChange(nullptr); });
    emit DataChange(nullptr);
}
