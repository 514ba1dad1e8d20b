#pragma once
// Data sets: fields, params, the data set base and the data source.
#include <QHash>
#include <QObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include "platform/rtl/DateTime.h"

enum TFieldType {
    ftUnknown, ftString, ftFixedChar, ftWideString, ftSmallint, ftInteger, ftWord, ftLargeint,
    ftAutoInc, ftBoolean, ftFloat, ftCurrency, ftBCD, ftFMTBcd, ftDate, ftTime, ftDateTime,
    ftMemo, ftWideMemo, ftBlob
};
// "ftSmallint" -> ftSmallint; ftUnknown for an unknown name.
TFieldType FieldTypeFromName(const QString &name);
QString FieldTypeName(TFieldType type);
bool IsTextType(TFieldType type);
bool IsIntegerType(TFieldType type);
bool IsFloatType(TFieldType type);
bool IsDateType(TFieldType type);
// value as a field of type (and width size) holds it: Empty and Null become Null; ftUnknown keeps
// any value as it is. A value that does not convert raises EConvertError.
QVariant ConvertToFieldType(const QVariant &value, TFieldType type, int size = 0);

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TDataSet;

struct TFieldDesc {
    QString Name;
    TFieldType Type = ftUnknown;
    int Size = 0;
    bool Required = false;
};

// One column of a data set; its value is the data set's current record (or the row being edited).
class TField : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE setFieldName)
    Q_PROPERTY(int Size READ Size WRITE setSize)
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE setDisplayLabel)
    Q_PROPERTY(bool Required READ Required WRITE setRequired)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
public:
    TField(TDataSet *dataSet, const QString &fieldName, TFieldType type, int size = 0);
    TDataSet *DataSet() const { return FDataSet; }
    const QString &FieldName() const { return FFieldName; }
    void setFieldName(const QString &name);
    TFieldType DataType() const { return FDataType; }
    void setDataType(TFieldType type);
    int Size() const { return FSize; }
    void setSize(int size);
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void setDisplayLabel(const QString &label) { FDisplayLabel = label; }
    bool Required() const { return FRequired; }
    void setRequired(bool required);
    // Filled by the server: left out of inserts.
    bool AutoIncrement() const { return FAutoIncrement; }
    void setAutoIncrement(bool autoInc) { FAutoIncrement = autoInc; }
    bool ReadOnly() const { return FReadOnly; }
    void setReadOnly(bool readOnly) { FReadOnly = readOnly; }
    int Index() const;

    QVariant Value() const;
    void setValue(const QVariant &value);   // converted to the field's type; text cut to Size
    bool IsNull() const;
    void Clear();
    // Conversions follow the runtime's variant rules; a failed one raises EConvertError.
    QString AsString() const;
    void setAsString(const QString &value);
    int AsInteger() const;
    void setAsInteger(int value);
    double AsFloat() const;
    void setAsFloat(double value);
    TDateTime AsDateTime() const;
    void setAsDateTime(TDateTime value);
    bool AsBoolean() const;
    void setAsBoolean(bool value);

private:
    TDataSet *FDataSet;
    mutable int FIndex = -1;             // its place among the data set's fields,
    mutable int FIndexGeneration = -1;   // as the fields stood then
    QString FFieldName;
    TFieldType FDataType;
    int FSize;
    QString FDisplayLabel;
    bool FRequired = false;
    bool FAutoIncrement = false;
    bool FReadOnly = false;
};

class TParam {
public:
    TParam(const QString &name, TFieldType type = ftUnknown, TParamType kind = ptInput)
        : FName(name), FDataType(type), FParamType(kind) {}
    const QString &Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    void setDataType(TFieldType type) { FDataType = type; }
    TParamType ParamType() const { return FParamType; }
    void setParamType(TParamType kind) { FParamType = kind; }
    bool IsNull() const { return FValue.isNull(); }
    const QVariant &Value() const { return FValue; }
    void setValue(const QVariant &value) { FValue = value; }
    void Clear() { FValue = QVariant(); }
    void setAsSmallInt(int value);
    void setAsInteger(int value);
    void setAsFloat(double value);
    void setAsString(const QString &value);
    void setAsDate(TDateTime value);       // the time of day dropped
    void setAsDateTime(TDateTime value);
    void setAsBoolean(bool value);
    int AsInteger() const;
    double AsFloat() const;
    QString AsString() const;
    TDateTime AsDateTime() const;
private:
    QString FName;
    TFieldType FDataType;
    TParamType FParamType;
    QVariant FValue;
};

// Named parameters, looked up without regard to case.
class TParams {
public:
    TParams() = default;
    TParams(const TParams &other);
    TParams &operator=(const TParams &other);
    ~TParams();
    int Count() const { return FItems.size(); }
    TParam *operator[](int i) const { return FItems[i]; }
    // The parameter at position i; ListIndexError past either end.
    TParam *Items(int i) const;
    TParam *FindParam(const QString &name) const;
    TParam *ParamByName(const QString &name) const;   // raises EDatabaseError "Parameter 'X' not found"
    TParam *CreateParam(TFieldType type, const QString &name, TParamType kind = ptInput);
    void Clear();
    // Makes the list the :NAME parameters of sql in order of first appearance (a name used twice
    // is one parameter), keeping the type and value of those that existed already.
    void ParseSQL(const QString &sql);
private:
    QList<TParam *> FItems;
};

// The names of sql's :NAME parameters in order of appearance, repeats included; quoted text,
// quoted names, comments and "::" casts hold none (SqlScanner.h).
QStringList SqlParameterNames(const QString &sql);
// The statement with those parameters turned into positional "?" marks, everything else as it
// stands; Names holds the name of each mark in order, so a name used twice stands twice.
struct TPositionalSql {
    QString Text;
    QStringList Names;
};
TPositionalSql ToPositionalSql(const QString &sql);

class TDataSource;

// A data set: fields, records and a cursor. Subclasses supply the rows (InternalOpen) and apply
// posted rows (InternalPost).
class TDataSet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(QString Filter READ Filter WRITE setFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE setFiltered)
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet *)>;

    explicit TDataSet(QObject *owner = nullptr);
    ~TDataSet() override;

    bool Active() const { return FState != dsInactive; }
    void setActive(bool active);
    void Open();
    void Close();
    TDataSetState State() const { return FState; }

    // Fields: persistent ones (made before opening) or the ones the rows bring.
    QList<TField *> Fields() const { return FFields; }
    int FieldCount() const { return FFields.size(); }
    TField *FieldByName(const QString &name) const;   // raises EDatabaseError "Field 'X' not found"
    TField *FindField(const QString &name) const;
    TField *FieldByNumber(int i) const { return FFields.value(i); }
    int IndexOfField(const TField *field) const { return FFields.indexOf(const_cast<TField *>(field)); }
    TField *AddField(const QString &objectName, const QString &fieldName, TFieldType type, int size = 0);

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    int RecNo() const;            // 1-based; 0 when empty
    void setRecNo(int recNo);

    void Append();
    void Insert();
    void Edit();
    void Post();                 // BeforePost, then InternalPost; a failure leaves the state as it was
    void Cancel();
    void Delete();

    // Case-insensitive, partial-key search over keyFields ("A;B"); moves the cursor when found.
    enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
    bool Locate(const QString &keyFields, const QVariant &keyValues, int options);

    // Stored filter of the simple "field > number" (also <, >=, <=, =, <>) form.
    QString Filter() const { return FFilter; }
    void setFilter(const QString &filter);
    bool Filtered() const { return FFiltered; }
    void setFiltered(bool filtered);

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    TDataSetNotifyEvent BeforePost;
    TDataSetNotifyEvent AfterPost;
    TDataSetNotifyEvent AfterOpen;
    TDataSetNotifyEvent BeforeOpen;
    TDataSetNotifyEvent AfterScroll;

    // Record buffer access for fields.
    QVariant FieldValue(int fieldIndex) const;
    void SetFieldValue(int fieldIndex, const QVariant &value);
    // A visible row's value without moving the cursor (grids); row counted from 0.
    QVariant RowValue(int row, int fieldIndex) const;

signals:
    void DataChanged();          // cursor moved, data set opened or closed, row changed

protected:
    // Fill the rows (SetRows, LoadRows) and make the fields when there are no persistent ones.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Apply the row being posted; raise to refuse it. The row may be changed (server-given keys).
    virtual void InternalPost(QVector<QVariant> &row, bool inserting) { Q_UNUSED(row); Q_UNUSED(inserting); }
    virtual void InternalDelete(const QVector<QVariant> &row) { Q_UNUSED(row); }
    // Heard whenever the cursor may have moved, before anyone is told and whether or not controls
    // are disabled: a data set that reads its rows lazily fills the current one here.
    virtual void CurrentRowChanged() {}
    // The current row's index in Rows(); -1 when there is none.
    int CurrentRowIndex() const;
    void SetRows(QVector<QVector<QVariant>> rows);
    // Fields from descs when there are no persistent ones; the column of descs that each field
    // takes: persistent fields that of the same name, in any case. A persistent field that no
    // column names raises EDatabaseError.
    QVector<int> BindFields(const QVector<TFieldDesc> &descs);
    // BindFields, then the rows, each value converted to its field's type.
    void LoadRows(const QVector<TFieldDesc> &descs, const QVector<QVector<QVariant>> &rows);
    // Adds a field object made by a subclass (special field classes); persistent while closed.
    TField *AdoptField(TField *field);
    QVector<QVector<QVariant>> &Rows() { return FAllRows; }
    bool HasPersistentFields() const { return FPersistentFieldCount > 0; }
    void ClearNonPersistentFields();
    // Counts every change of the fields or of what they describe, so that what is worked out from
    // them can be kept until the next one.
    int FieldsGeneration() const { return FFieldsGeneration; }
    void NotifyDataChanged();

private:
    friend class TField;
    struct TFilterCondition { int Field = -1; QString Op; long double Number = 0; };
    void FieldsChanged();
    void CheckActive() const;
    void CheckBrowseMode();
    bool Filtering() const;
    void ApplyFilter();
    TFilterCondition ParseFilter() const;
    bool RowPassesFilter(const QVector<QVariant> &row, const TFilterCondition &condition) const;
    bool RowMatches(const QVector<QVariant> &row, const QList<TField *> &keys, const QVariantList &values,
                    int options) const;
    void SetCursor(int index);
    void Scrolled();
    void StartEditing(TDataSetState state, QVector<QVariant> buffer, int editRow);
    void CheckRequiredFields() const;

    QList<TField *> FFields;
    int FPersistentFieldCount = 0;
    int FFieldsGeneration = 0;
    mutable QHash<QString, TField *> FFieldsByName;   // the first field of each name as written
    mutable int FFieldsByNameGeneration = -1;
    QVector<QVector<QVariant>> FAllRows;
    QVector<int> FVisible;        // indexes into FAllRows that pass the filter
    QVector<QVariant> FEditBuffer;
    int FCursor = -1;
    int FEditRow = -1;            // the row being edited; for an insert, where the new row goes
    bool FOpening = false;
    bool FEof = true;
    bool FBof = true;
    TDataSetState FState = dsInactive;
    QString FFilter;
    bool FFiltered = false;
    int FDisableCount = 0;
};

class TDataSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(TDataSet *DataSet READ DataSet WRITE setDataSet)
public:
    explicit TDataSource(QObject *owner = nullptr);
    TDataSet *DataSet() const { return FDataSet; }
    void setDataSet(TDataSet *dataSet);
signals:
    void DataChange(TField *field);
private:
    QPointer<TDataSet> FDataSet;
    QMetaObject::Connection FConnection;
};
