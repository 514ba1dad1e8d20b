/*
 * Builds the components an owner describes in JSON and wires them together by name. Reading runs
 * in three passes: every component is created through the registry and made a child of the owner,
 * then each one gets its class's loader and its properties, and last the owner's own pointer
 * properties are filled with the components of the same name. Classes must be registered before a
 * description that uses them is read. A problem found in the description raises an Exception and
 * stops the reading where it stands.
 */
#include "platform/rtl/FormReader.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QStringList>
#include "platform/rtl/SysUtils.h"

namespace {

const QString KeyClass = QStringLiteral("class");
const QString KeyName = QStringLiteral("name");
const QString KeyComponents = QStringLiteral("components");

// Missing, not text and empty all raise the same message; the last argument only names the place
// in it.
QString RequiredText(const QJsonObject &description, const QString &key, const QString &where) {
    const QJsonValue value = description.value(key);
    if (!value.isString() || value.toString().isEmpty())
        throw Exception(QStringLiteral("%1: \"%2\" missing").arg(where, key));
    return value.toString();
}

// Another component of the same owner (or the owner itself), as a reference property names it.
QObject *ReferencedComponent(QObject *owner, const QString &name) {
    // References reach the owner and its direct children, which is where CreateComponent puts
    // every component.
    if (name == owner->objectName())
        return owner;
    QObject *found = owner->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
    if (!found)
        throw Exception(QStringLiteral("Component %1 not found").arg(name));
    return found;
}

Exception InvalidValue(const QObject *component, const QMetaProperty &property) {
    return Exception(QStringLiteral("Invalid value for property %1.%2")
                         .arg(component->objectName(), QString::fromLatin1(property.name())));
}

QVariant ReferenceValue(QObject *owner, const QObject *component, const QMetaProperty &property,
                        const QJsonValue &value) {
    // Null or empty text clears the reference. The variant holds a null pointer of the property's
    // own type, so it is valid and passes the check in SetProperty.
    if (value.isNull() || value == QJsonValue(QString()))
        return QVariant(property.metaType(), nullptr);
    if (!value.isString())
        throw InvalidValue(component, property);
    // Passed as a plain QObject pointer; a component whose class does not fit the property fails
    // to convert in the write and ends as an invalid value.
    return QVariant::fromValue(ReferencedComponent(owner, value.toString()));
}

QVariant PropertyValue(QObject *owner, const QObject *component, const QMetaProperty &property,
                       const QJsonValue &value) {
    if (property.metaType().flags() & QMetaType::PointerToQObject)
        return ReferenceValue(owner, component, property, value);
    // Each element is turned to text, so [1, "a"] gives "1" and "a".
    if (property.metaType().id() == QMetaType::QStringList && value.isArray())
        return value.toVariant().toStringList();
    return value.toVariant();
}

void SetProperty(QObject *owner, QObject *component, const QMetaProperty &property, const QJsonValue &value) {
    // A value that does not convert must not fall back to the property's default.
    const QVariant converted = PropertyValue(owner, component, property, value);
    // The write comes last, so it is tried only with a valid value and a writable property; naming
    // a read-only property in a description is an error.
    if (!converted.isValid() || !property.isWritable() || !property.write(component, converted))
        throw InvalidValue(component, property);
}

// Plain properties are set by name; the rest of the description is left to the class's loader,
// and a class without one accepts nothing else.
void SetProperties(QObject *owner, QObject *component, const QString &className, const QJsonObject &description,
                   bool hasLoader) {
    const QMetaObject *meta = component->metaObject();
    // QJsonObject keeps its keys sorted, so properties are set in key order, not as the text lists
    // them.
    for (auto it = description.begin(); it != description.end(); ++it) {
        if (it.key() == KeyClass || it.key() == KeyName)
            continue;
        const int index = meta->indexOfProperty(it.key().toLatin1().constData());
        if (index >= 0)
            SetProperty(owner, component, meta->property(index), it.value());
        else if (!hasLoader)
            throw Exception(QStringLiteral("Property %1 of class %2 does not exist").arg(it.key(), className));
    }
}

QObject *CreateComponent(QObject *owner, const QJsonObject &description) {
    const QString className = RequiredText(description, KeyClass, owner->objectName());
    const QString name = RequiredText(description, KeyName, className);
    QObject *component = TComponentRegistry::Instance().Create(className, owner);
    if (!component)
        throw Exception(QStringLiteral("Class %1 not found").arg(className));
    // Set here whatever the factory did with the owner: the lookups by name search the owner's
    // children, and the owner deletes them.
    component->setParent(owner);
    component->setObjectName(name);
    return component;
}

void LoadComponent(QObject *owner, QObject *component, const QJsonObject &description) {
    const QString className = description.value(KeyClass).toString();
    const TComponentRegistry::TLoader *loader = TComponentRegistry::Instance().Loader(className);
    // The loader first: fields and params exist before a property such as Active needs them.
    if (loader)
        (*loader)(component, description, owner);
    SetProperties(owner, component, className, description, loader != nullptr);
}

QObject *PublishedComponent(QObject *owner, const QMetaProperty &property) {
    const QString name = QString::fromLatin1(property.name());
    // Searches at any depth, unlike references, and may find several of one name; the first whose
    // class fits is taken, and the error below quotes the class of the first found.
    const QList<QObject *> named = owner->findChildren<QObject *>(name);
    if (named.isEmpty())
        throw Exception(QStringLiteral("Component %1 not found in the description of %2")
                            .arg(name, owner->objectName()));
    const QMetaObject *published = property.metaType().metaObject();
    for (QObject *component : named)
        if (component->metaObject()->inherits(published))
            return component;
    throw Exception(QStringLiteral("Component %1 of %2 is a %3, not a %4")
                        .arg(name, owner->objectName(), QString::fromLatin1(named.first()->metaObject()->className()),
                             QString::fromLatin1(published->className())));
}

void FillPublishedComponents(QObject *owner) {
    const QMetaObject *meta = owner->metaObject();
    // Inherited properties count too. Each writable object pointer must have a component of its
    // name, or the reading fails; a read-only one is left alone.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!(property.metaType().flags() & QMetaType::PointerToQObject) || !property.isWritable())
            continue;
        // Of the property's class, so the write converts.
        property.write(owner, QVariant::fromValue(PublishedComponent(owner, property)));
    }
}

QJsonArray ComponentList(const QJsonObject &description) {
    const QJsonValue components = description.value(KeyComponents);
    // An absent list means no components, but an explicit null raises.
    if (!components.isUndefined() && !components.isArray())
        throw Exception(QStringLiteral("%1: \"components\" is not a list").arg(description.value(KeyName).toString()));
    return components.toArray();
}

}   // namespace

TComponentRegistry &TComponentRegistry::Instance() {
    // Built on first use, so registrations run during static initialization find it ready in
    // whatever order they come.
    static TComponentRegistry registry;
    return registry;
}

void TComponentRegistry::Register(const QString &className, TFactory factory) {
    FFactories.insert(className, std::move(factory));
}

QObject *TComponentRegistry::Create(const QString &className, QObject *owner) const {
    const auto it = FFactories.constFind(className);
    return it == FFactories.constEnd() ? nullptr : (*it)(owner);
}

void TComponentRegistry::RegisterLoader(const QString &className, TLoader loader) {
    FLoaders.insert(className, std::move(loader));
}

const TComponentRegistry::TLoader *TComponentRegistry::Loader(const QString &className) const {
    const auto it = FLoaders.constFind(className);
    // Points at the entry in the table, not at a copy; null tells LoadComponent that keys which
    // are no property are errors.
    return it == FLoaders.constEnd() ? nullptr : &*it;
}

void ReadComponentDescription(QObject *owner, const QString &resourcePath) {
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read the description %1: %2").arg(resourcePath, file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw Exception(QStringLiteral("Cannot read the description %1: %2 at offset %3")
                            .arg(resourcePath, error.errorString()).arg(error.offset));
    if (!document.isObject())
        throw Exception(QStringLiteral("Cannot read the description %1: not an object").arg(resourcePath));
    ReadComponentDescription(owner, document.object());
}

void ReadComponentDescription(QObject *owner, const QJsonObject &description) {
    // The owner's name is optional but may not be empty. It is set first because components may
    // refer to the owner by it and messages quote it.
    if (description.contains(KeyName))
        owner->setObjectName(RequiredText(description, KeyName, owner->metaObject()->className()));
    const QJsonArray components = ComponentList(description);
    // Every component exists before any property is set, so references may point forward.
    QList<QObject *> created;
    for (const QJsonValue &item : components) {
        if (!item.isObject())
            throw Exception(QStringLiteral("%1: a component is not an object").arg(owner->objectName()));
        created.append(CreateComponent(owner, item.toObject()));
    }
    // The two lists match by index, since each item above either adds one component or raises.
    for (int i = 0; i < created.size(); ++i)
        LoadComponent(owner, created[i], components[i].toObject());
    FillPublishedComponents(owner);
}

// Gives the index of the first method of that name, without comparing signatures. Indexes run from
// the base class down, so an inherited method wins over one declared in a derived class. Signals
// are skipped, so a signal sharing the name is not taken for the handler.
int FindHandler(QObject *owner, const QString &handlerName) {
    const QMetaObject *meta = owner->metaObject();
    const QByteArray name = handlerName.toLatin1();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal && method.name() == name)
            return i;
    }
    throw Exception(QStringLiteral("Method %1 of %2 not found").arg(handlerName, owner->objectName()));
}
