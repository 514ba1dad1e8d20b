// The description reader: components by class name, properties and references by name,
// class loaders, handlers bound by name, published components filled by name, and the failures
// of a broken description.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>
#include "platform/rtl/FormReader.h"
#include "platform/rtl/SysUtils.h"

// Component with one property of each kind the reader has to set: text, number, flag, list and a
// reference to another component. MEMBER lets the meta-object write the fields directly, so no
// setters are needed. OnPing is no property and can be filled only by a class loader.
class TProbe : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(int Number MEMBER Number)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(TProbe *Link MEMBER Link)
public:
    using QObject::QObject;
    QString Text;
    int Number = 0;
    bool Flag = false;
    QStringList Lines;
    // Points to a component owned by someone else; null when the description gives an empty name.
    TProbe *Link = nullptr;
    // Empty until the loader of TPingProbe binds it, so test it before calling.
    std::function<void()> OnPing;
};

// Root object whose Pinged method is a target for handlers. Q_INVOKABLE is what makes the method
// visible to a search by name.
class TProbeOwner : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void Pinged(QObject *sender) { Senders.append(sender); }
    // One entry for each call, in call order, so a test can tell who called and how often.
    QList<QObject *> Senders;
};

// A data module that reaches its components through published members.
class TProbeModule : public QObject {
    Q_OBJECT
    PUBLISHED(TProbe, First)
    PUBLISHED(QObject, Second)
};

// Feeds small JSON descriptions to ReadComponentDescription and checks the resulting object tree,
// or the exception raised. The tests share the class names that initTestCase puts in the registry,
// and each builds its own root object.
class TestFormReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void setsPropertiesAndReferences();
    void loaderBindsHandler();
    void brokenDescriptionRaises_data();
    void brokenDescriptionRaises();
    void unreadableResourceRaises();
    void fillsPublishedComponents();
    void publishedComponentMissingRaises_data();
    void publishedComponentMissingRaises();
};

namespace {

// Text that doesn't parse gives an empty object and no error, so a typing mistake in a test's JSON
// shows up only as missing components.
QJsonObject Description(const char *json) {
    return QJsonDocument::fromJson(json).object();
}

}   // namespace

void TestFormReader::initTestCase() {
    TComponentRegistry &registry = TComponentRegistry::Instance();
    // The owner becomes the QObject parent, so components are deleted with the root object.
    registry.Register("TProbe", [](QObject *owner) { return new TProbe(owner); });
    // The same C++ class under a second name, so that the loader below applies to one name and
    // plain TProbe entries are read without it.
    registry.Register("TPingProbe", [](QObject *owner) { return new TProbe(owner); });
    // Gives a component that is not a TProbe, for the check of published members with the wrong
    // class.
    registry.Register("TPlainObject", [](QObject *owner) { return new QObject(owner); });
    // A loader receives the component, its whole JSON entry and the root object, which lets it
    // handle keys that are not properties.
    registry.RegisterLoader("TPingProbe", [](QObject *component, const QJsonObject &description, QObject *owner) {
        const QString handler = description.value("OnPing").toString();
        if (handler.isEmpty())
            return;
        // FindHandler yields an index into the owner's own meta-object, so the method must be
        // fetched from that same meta-object.
        const QMetaMethod method = owner->metaObject()->method(FindHandler(owner, handler));
        // Valid because the creator registered for TPingProbe makes a TProbe.
        auto *probe = static_cast<TProbe *>(component);
        // The method is copied, but owner and probe are kept as plain pointers, so OnPing may be
        // called only while both exist.
        probe->OnPing = [method, owner, probe] { method.invoke(owner, Q_ARG(QObject *, probe)); };
    });
}

void TestFormReader::setsPropertiesAndReferences() {
    TProbeOwner owner;
    // First names Second before Second has been described, so references can be resolved only
    // after all components exist.
    ReadComponentDescription(&owner, Description(R"({"class": "TProbeOwner", "name": "Owner", "components": [
        {"class": "TProbe", "name": "First", "Link": "Second", "Text": "uno", "Number": 7, "Flag": true,
         "Lines": ["SELECT *", "  FROM X"]},
        {"class": "TProbe", "name": "Second", "Link": ""}]})"));
    QCOMPARE(owner.objectName(), QString("Owner"));
    auto *first = Component<TProbe>(&owner, "First");
    auto *second = Component<TProbe>(&owner, "Second");
    QVERIFY(first && second);
    QCOMPARE(first->Text, QString("uno"));
    QCOMPARE(first->Number, 7);
    QCOMPARE(first->Flag, true);
    QCOMPARE(first->Lines, QStringList({"SELECT *", "  FROM X"}));
    QCOMPARE(first->Link, second);
    QCOMPARE(second->Link, nullptr);
}

void TestFormReader::loaderBindsHandler() {
    TProbeOwner owner;
    // The root has neither class nor name here, and both may be left out. OnPing must not be
    // refused as an unknown property, and Text must still be set although the class has a loader.
    ReadComponentDescription(&owner, Description(R"({"components": [
        {"class": "TPingProbe", "name": "P", "OnPing": "Pinged", "Text": "x"}]})"));
    auto *probe = Component<TProbe>(&owner, "P");
    QCOMPARE(probe->Text, QString("x"));
    QVERIFY(probe->OnPing);
    // Caller and owner live in the same thread, so invoke runs Pinged directly and Senders is
    // filled on return.
    probe->OnPing();
    QCOMPARE(owner.Senders, QList<QObject *>({probe}));
}

// Each row breaks one thing and keeps the rest valid, so the exception can be put down to that one
// defect.
void TestFormReader::brokenDescriptionRaises_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("unknown class") << R"({"components": [{"class": "TNoSuchClass", "name": "A"}]})";
    QTest::newRow("unknown handler") << R"({"components": [{"class": "TPingProbe", "name": "A", "OnPing": "NoSuch"}]})";
    QTest::newRow("unknown property") << R"({"components": [{"class": "TProbe", "name": "A", "Colour": 3}]})";
    QTest::newRow("unknown reference") << R"({"components": [{"class": "TProbe", "name": "A", "Link": "B"}]})";
    QTest::newRow("reference not a name") << R"({"components": [{"class": "TProbe", "name": "A", "Link": 5}]})";
    QTest::newRow("wrong value type") << R"({"components": [{"class": "TProbe", "name": "A", "Number": [1]}]})";
    QTest::newRow("component without name") << R"({"components": [{"class": "TProbe"}]})";
    QTest::newRow("components not a list") << R"({"components": {"class": "TProbe", "name": "A"}})";
}

void TestFormReader::brokenDescriptionRaises() {
    QFETCH(QString, json);
    // A fresh owner for each row keeps components from an interrupted read out of the next one.
    TProbeOwner owner;
    QVERIFY_THROWS_EXCEPTION(Exception, ReadComponentDescription(&owner, Description(json.toUtf8().constData())));
}

void TestFormReader::unreadableResourceRaises() {
    TProbeOwner owner;
    // The explicit QString selects the overload that takes a path and not a parsed description.
    QVERIFY_THROWS_EXCEPTION(Exception, ReadComponentDescription(&owner, QString(":/no/such/description.json")));
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"components\": [");
    // Closing flushes the cut-off JSON; before that the reader might see an empty file and fail
    // for another reason.
    file.close();
    QVERIFY_THROWS_EXCEPTION(Exception, ReadComponentDescription(&owner, path));
}

void TestFormReader::fillsPublishedComponents() {
    TProbeModule module;
    // Second is listed before First, the reverse of the class declaration, which shows that
    // members are filled by name and not by position.
    ReadComponentDescription(&module, Description(R"({"name": "Module", "components": [
        {"class": "TPlainObject", "name": "Second"},
        {"class": "TProbe", "name": "First"}]})"));
    QVERIFY(module.First);
    QCOMPARE(module.First, Component<TProbe>(&module, "First"));
    QCOMPARE(module.Second, Component<QObject>(&module, "Second"));
    // PUBLISHED also makes the member readable as a property with the same value.
    QCOMPARE(module.property("First").value<TProbe *>(), module.First);
}

void TestFormReader::publishedComponentMissingRaises_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << R"({"name": "Module", "components": [{"class": "TProbe", "name": "First"}]})"
                             << "Component Second not found in the description of Module";
    // The message gives the C++ class from the meta-object, QObject, and not the registered name
    // TPlainObject.
    QTest::newRow("another class")
        << R"({"name": "Module", "components": [{"class": "TPlainObject", "name": "First"},
                                                {"class": "TPlainObject", "name": "Second"}]})"
        << "Component First of Module is a QObject, not a TProbe";
    // Leaving out the list is allowed in itself, but the published members are still checked. Both
    // are missing and the message names First, the one declared first.
    QTest::newRow("no components") << R"({"name": "Module"})"
                                   << "Component First not found in the description of Module";
}

void TestFormReader::publishedComponentMissingRaises() {
    QFETCH(QString, json);
    QFETCH(QString, message);
    TProbeModule module;
    // The exact message is compared, which QVERIFY_THROWS_EXCEPTION can't do, hence the
    // written-out try block.
    try {
        ReadComponentDescription(&module, Description(json.toUtf8().constData()));
        QFAIL("the description was read");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), message);
    }
}

QTEST_GUILESS_MAIN(TestFormReader)
#include "tst_formreader.moc"
