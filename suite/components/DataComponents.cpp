/*
 * Teaches the component registry to build data components from JSON descriptions.
 * RegisterDataComponents gives each class name a factory and some of them a loader, which applies
 * a description to a component and takes event handlers from the methods of an owner object.
 * Loaders for data sets read their class's own keys first and then pass through LoadDataSet for
 * fields, filter and events. Unknown type names and parameter kinds raise an exception instead of
 * being skipped.
 */
#include "suite/components/DataComponents.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaMethod>
#include <QPointer>
#include "platform/rtl/FormReader.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sheet/ADODB.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"
#include "suite/components/VQuery.h"

namespace {

// Descriptions spell keys in either case ("Size" or "size").
QJsonValue Key(const QJsonObject &o, const QString &name) {
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    // Undefined converts to an empty string, an empty array, 0 or false, so callers can chain
    // toString, toArray, toInt or toBool without first testing that the key is there.
    return QJsonValue(QJsonValue::Undefined);
}

// An empty name or an explicit ftUnknown passes as ftUnknown; any other name that resolves to
// ftUnknown is taken as a misspelling and raises, with the field or parameter named in the
// message.
TFieldType TypeNamed(const QString &typeName, const QString &of) {
    const TFieldType type = FieldTypeFromName(typeName);
    if (type == ftUnknown && !typeName.isEmpty() && typeName.compare("ftUnknown", Qt::CaseInsensitive) != 0)
        throw Exception(QString("Unknown data type %1 of %2").arg(typeName, of));
    return type;
}

void InvokeHandler(QObject *owner, int index, QObject *sender) {
    const QMetaMethod m = owner->metaObject()->method(index);
    bool called;
    if (m.parameterCount() == 0) {
        called = m.invoke(owner, Qt::DirectConnection);
    } else {
        QObject *argument = sender;   // the handler's parameter is a pointer to the sender's class
        // The invocation matches arguments by type name, so the pointer travels under the name the
        // handler itself declares. QGenericArgument takes the address of the value, here the
        // address of the pointer, which must stay alive during the direct call.
        called = m.invoke(owner, Qt::DirectConnection, QGenericArgument(m.parameterTypeName(0).constData(), &argument));
    }
    if (!called)
        throw Exception(QString("Cannot call the handler %1").arg(QString::fromLatin1(m.name())));
}

// The name is resolved to a method index once, while loading, and events later call by index. The
// QPointer becomes null when the owner is destroyed, so an event that fires after that does
// nothing.
std::function<void(QObject *)> Handler(QObject *owner, const QJsonValue &name) {
    const int index = FindHandler(owner, name.toString());
    QPointer<QObject> target(owner);
    return [target, index](QObject *sender) {
        if (target)
            InvokeHandler(target, index, sender);
    };
}

void LoadEvents(TDataSet *ds, const QJsonObject &d, QObject *owner) {
    // Each key is paired with a pointer to the data set member it fills, so supporting another
    // notify event of the same type takes only one more row here.
    const std::pair<const char *, TDataSet::TDataSetNotifyEvent TDataSet::*> events[] = {
        {"BeforePost", &TDataSet::BeforePost}, {"AfterPost", &TDataSet::AfterPost},
        {"BeforeOpen", &TDataSet::BeforeOpen}, {"AfterOpen", &TDataSet::AfterOpen},
        {"AfterScroll", &TDataSet::AfterScroll}};
    for (const auto &[key, member] : events) {
        const QJsonValue name = Key(d, key);
        if (name.isString() && !name.toString().isEmpty())
            ds->*member = Handler(owner, name);
    }
}

// Persistent fields: named <data set><FIELD> unless the description names the component itself.
void LoadFields(TDataSet *ds, const QJsonArray &fields) {
    for (const QJsonValue &v : fields) {
        const QJsonObject f = v.toObject();
        const QString name = Key(f, "name").toString();
        const QJsonValue fieldName = Key(f, "FieldName");
        // In a data set named Q, {"name": "COD_EMPL"} gives the component QCOD_EMPL on column
        // COD_EMPL, while {"name": "QEmp", "FieldName": "COD_EMPL"} gives QEmp on the same column.
        const QString objectName = fieldName.isString() ? name : ds->objectName() + name;
        const QString column = fieldName.isString() ? fieldName.toString() : name;
        const TFieldType type = TypeNamed(Key(f, "type").toString(), objectName);
        auto *query = qobject_cast<TADQuery *>(ds);
        // Only TADQuery offers AddAutoIncField; in any other data set an ftAutoInc field goes
        // through the ordinary AddField with that type.
        TField *field = type == ftAutoInc && query ? query->AddAutoIncField(objectName, column)
                                                   : ds->AddField(objectName, column, type);
        // Size and required are written even when their keys are absent, as 0 and false; label and
        // read-only state are touched only when described.
        field->setSize(Key(f, "size").toInt());
        field->setRequired(Key(f, "required").toBool());
        const QJsonValue label = Key(f, "label").isString() ? Key(f, "label") : Key(f, "DisplayLabel");
        if (label.isString())
            field->setDisplayLabel(label.toString());
        if (Key(f, "ReadOnly").isBool())
            field->setReadOnly(Key(f, "ReadOnly").toBool());
    }
}

TParamType ParamKind(const QJsonValue &kind) {
    static const char *const kinds[] = {"ptUnknown", "ptInput", "ptOutput", "ptInputOutput", "ptResult"};
    if (!kind.isString())
        return ptInput;
    // The position in kinds is cast straight to TParamType, so the list must keep the order of
    // that enumeration: "ptoutput" matches at index 2 and returns TParamType(2). A new kind needs
    // both the list and the bound of 5 extended.
    for (int i = 0; i < 5; ++i)
        if (kind.toString().compare(QLatin1String(kinds[i]), Qt::CaseInsensitive) == 0)
            return TParamType(i);
    throw Exception(QString("Unknown parameter kind %1").arg(kind.toString()));
}

void LoadParams(TParams &params, const QJsonArray &list, const QString &of) {
    for (const QJsonValue &v : list) {
        const QJsonObject p = v.toObject();
        const QString name = Key(p, "name").toString();
        const TFieldType type = TypeNamed(Key(p, "type").toString(), of + '.' + name);
        // A parameter already in the list is updated in place, so it is not created twice. Its
        // type and kind are overwritten either way, and a description without ParamType makes it
        // ptInput.
        TParam *param = params.FindParam(name);
        if (!param)
            param = params.CreateParam(type, name);
        param->setDataType(type);
        param->setParamType(ParamKind(Key(p, "ParamType")));
    }
}

QStringList Lines(const QJsonValue &v) {
    QStringList lines;
    for (const QJsonValue &line : v.toArray())
        lines << line.toString();
    return lines;
}

// What every data set of a description may carry besides its plain properties.
void LoadDataSet(TDataSet *ds, const QJsonObject &d, QObject *owner) {
    LoadFields(ds, Key(d, "Fields").toArray());
    if (Key(d, "Filter").isString())
        ds->setFilter(Key(d, "Filter").toString());
    if (Key(d, "Filtered").isBool())
        ds->setFiltered(Key(d, "Filtered").toBool());
    // Handlers are attached last, so those assigned here cannot run while the fields and the
    // filter are being set up.
    LoadEvents(ds, d, owner);
}

void LoadClientDataSet(QObject *component, const QJsonObject &d, QObject *owner) {
    auto *cds = qobject_cast<TClientDataSet *>(component);
    // This loader serves both client data set classes. For a plain TClientDataSet the cast yields
    // null, and an SQL key in its description is ignored.
    if (auto *v = qobject_cast<VClientDataSet *>(component); v && Key(d, "SQL").isArray())
        v->setSQL(Lines(Key(d, "SQL")));
    if (Key(d, "CommandText").isString())
        cds->setCommandText(Key(d, "CommandText").toString());
    if (Key(d, "ProviderName").isString())
        cds->setProviderName(Key(d, "ProviderName").toString());
    for (const QJsonValue &v : Key(d, "FieldDefs").toArray()) {
        const QJsonObject f = v.toObject();
        const QString name = Key(f, "name").toString();
        cds->AddFieldDef(name, TypeNamed(Key(f, "type").toString(), cds->objectName() + '.' + name),
                         Key(f, "size").toInt(), Key(f, "required").toBool());
    }
    LoadParams(cds->Params(), Key(d, "Params").toArray(), cds->objectName());
    LoadDataSet(cds, d, owner);
}

void LoadQuery(QObject *component, const QJsonObject &d, QObject *owner) {
    auto *query = qobject_cast<TADQuery *>(component);
    if (Key(d, "SQL").isArray())
        query->setSQL(Lines(Key(d, "SQL")));
    // Parameters are loaded after the SQL text, and LoadParams reuses those it finds, so the
    // described types and kinds are applied to whatever the list holds by then.
    LoadParams(query->Params(), Key(d, "Params").toArray(), query->objectName());
    LoadDataSet(query, d, owner);
}

// Connection parameters as an object {"DriverID": "PG", ...} or as "NAME=value" lines.
void LoadConnection(QObject *component, const QJsonObject &d, QObject *owner) {
    auto *db = qobject_cast<TADConnection *>(component);
    const QJsonValue params = Key(d, "Params");
    if (params.isObject()) {
        const QJsonObject o = params.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            db->setParamValue(it.key(), it.value().toVariant().toString());
    } else if (params.isArray()) {
        db->setParams(Lines(params));
    }
    // A DriverID beside Params is written after them, so it is the last value set for that
    // parameter when both places give one.
    if (Key(d, "DriverID").isString())
        db->setParamValue("DriverID", Key(d, "DriverID").toString());
    const QJsonValue afterConnect = Key(d, "AfterConnect");
    if (afterConnect.isString() && !afterConnect.toString().isEmpty())
        db->AfterConnect = Handler(owner, afterConnect);
}

// The lambda captures nothing: the class is fixed by the template argument, and T needs a
// constructor that accepts the owner as a QObject pointer.
template <class T> void RegisterClass(const QString &name) {
    TComponentRegistry::Instance().Register(name, [](QObject *owner) -> QObject * { return new T(owner); });
}

} // namespace

void RegisterDataComponents() {
    static bool registered = false;
    // Repeated calls return here, so each class and loader is registered once per process.
    if (registered)
        return;
    registered = true;
    TComponentRegistry &registry = TComponentRegistry::Instance();
    RegisterClass<VClientDataSet>("VClientDataSet");
    // Loaders cast the component without checking the result, so a name may be paired only with a
    // loader whose expected base class it derives from.
    registry.RegisterLoader("VClientDataSet", LoadClientDataSet);
    RegisterClass<TClientDataSet>("TClientDataSet");
    registry.RegisterLoader("TClientDataSet", LoadClientDataSet);
    RegisterClass<TDataSource>("TDataSource");
    RegisterClass<VQuery>("VQuery");
    registry.RegisterLoader("VQuery", LoadQuery);
    RegisterClass<TADQuery>("TADQuery");
    registry.RegisterLoader("TADQuery", LoadQuery);
    RegisterClass<VDatabase>("VDatabase");
    registry.RegisterLoader("VDatabase", LoadConnection);
    RegisterClass<VDCOMConnection>("VDCOMConnection");
    RegisterClass<TADOConnection>("TADOConnection");
    RegisterClass<TADOQuery>("TADOQuery");
}
