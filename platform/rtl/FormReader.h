#pragma once
// Builds a data module (or any QObject tree) from its stored description, a JSON resource:
//   { "class": "...", "name": "...", "components": [ { "class": "VClientDataSet", "name": "QryX",
//       "<Property>": value, ..., "SQL": [lines], "Params": [...], "Fields": [...],
//       "<Event>": "HandlerName" } ] }
// Components are created by class name from a registry, properties are set by name,
// events are bound to the owner's Q_INVOKABLE methods by name. The owner's published components
// (below) are filled with the components of their names.
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>

class TComponentRegistry {
public:
    using TFactory = std::function<QObject *(QObject *owner)>;
    static TComponentRegistry &Instance();
    void Register(const QString &className, TFactory factory);
    QObject *Create(const QString &className, QObject *owner) const;   // null when unknown
    // Applies what a class knows beyond plain properties (SQL lines, params, fields, events).
    using TLoader = std::function<void(QObject *component, const QJsonObject &description, QObject *owner)>;
    void RegisterLoader(const QString &className, TLoader loader);
    const TLoader *Loader(const QString &className) const;
private:
    QHash<QString, TFactory> FFactories;
    QHash<QString, TLoader> FLoaders;
};

// A component of the owner's description as a typed member: declares the public member Name and
// the property through which the reader fills it. Leaves the access public.
#define PUBLISHED(Type, Name)                                                                              \
    Q_PROPERTY(Type *Name MEMBER Name)                                                                     \
public:                                                                                                    \
    Type *Name = nullptr;

// Reads the resource and fills owner: sets its objectName, creates its components as its children,
// then sets each published component of the owner (each writable property that points to a QObject
// class) to the component of its name, at any depth (persistent fields live under their data set).
// Raises Exception when the description cannot be read, names an unknown class or handler, or lacks
// a published component or holds it under another class.
void ReadComponentDescription(QObject *owner, const QString &resourcePath);
void ReadComponentDescription(QObject *owner, const QJsonObject &description);

// Binds event (a std::function member set through setter) to the owner's Q_INVOKABLE method handlerName.
// Used by loaders: returns the method index, or raises Exception when the owner has no such method.
int FindHandler(QObject *owner, const QString &handlerName);

template <class T> T *Component(QObject *owner, const QString &name) {
    return owner->findChild<T *>(name, Qt::FindDirectChildrenOnly);
}
