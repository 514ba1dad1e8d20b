// The suite's date and lookup buttons, offscreen.
#include <QCalendarWidget>
#include <QDialog>
#include <QTest>
#include "platform/db/RemoteServer.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "suite/components/TZPField.h"
#include "suite/components/TZxFecha.h"

namespace {
// Clicks the suite's date and lookup buttons and checks what they report. The calendar tests
// answer the popup through Application().setModalHook, so the whole choice happens inside
// mouseClick and the result can be checked when it returns. The connection test needs a
// TCustomRemoteServer it can create, so a small subclass answers a null application server; only
// its address is compared.
class TConexion : public TCustomRemoteServer {
public:
    using TCustomRemoteServer::TCustomRemoteServer;
    IAppServer *AppServer() override { return nullptr; }
};
}   // namespace

class TestComponents : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The texts in these tests depend on this global format: 07/08/2023 has to read as 7
        // August, not 8 July.
        FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
        FormatSettings().DateSeparator = u'/';
    }

    void calendarSeededAndChosen_data() {
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QDate>("seed");
        QTest::newRow("a date") << "07/08/2023" << QDate(2023, 8, 7);
        // Empty text and Unknown both mean no date, and the calendar then opens on today.
        QTest::newRow("no date") << "" << QDate::currentDate();
        QTest::newRow("Unknown") << "Unknown" << QDate::currentDate();
    }
    void calendarSeededAndChosen() {
        QFETCH(QString, fecha);
        QFETCH(QDate, seed);
        TZxFecha button;
        button.setFecha(fecha);
        QStringList order;
        connect(&button, &TZxFecha::MouseDown, this, [&] { order << "down"; });
        connect(&button, &TZxFecha::Click, this, [&] { order << "click:" + button.Fecha(); });
        QDate seen;
        Application().setModalHook([&](QDialog *popup) {
            order << "calendar";
            auto *calendar = popup->findChild<QCalendarWidget *>();
            seen = calendar->selectedDate();
            // A click on a day closes the calendar with that day.
            calendar->setSelectedDate(QDate(2024, 12, 31));
            // setSelectedDate does not emit clicked, so the signal a real click would send is
            // emitted by hand.
            emit calendar->clicked(calendar->selectedDate());
            return popup->result();
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(seen, seed);
        QCOMPARE(order, (QStringList{"down", "calendar", "click:31/12/2024"}));
        QVERIFY(button.autoRaise());
    }
    void calendarClosedWithoutChoice() {
        TZxFecha button;
        button.setFecha(QStringLiteral("07/08/2023"));
        Application().setModalHook([](QDialog *) { return int(mrCancel); });
        QTest::mouseClick(&button, Qt::LeftButton);
        // Closing without a choice also drops the date set before.
        QCOMPARE(button.Fecha(), QStringLiteral("Unknown"));
    }

    void lookupButtonConnection() {
        QWidget form;
        auto *conexion = new TConexion(&form);
        auto *panel = new QWidget(&form);
        auto *button = new TZPField(panel);
        // The connection belongs to form, not to panel, so the search must go beyond the button's
        // direct parent.
        QCOMPARE(button->RemoteServer(), static_cast<TCustomRemoteServer *>(conexion));
        TConexion own;
        button->setRemoteServer(&own);
        QCOMPARE(button->RemoteServer(), static_cast<TCustomRemoteServer *>(&own));
        TZPField alone;
        QCOMPARE(alone.RemoteServer(), static_cast<TCustomRemoteServer *>(nullptr));
    }
};

QTEST_MAIN(TestComponents)
#include "tst_buttons.moc"
