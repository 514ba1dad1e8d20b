// The progress window, driven as a process drives it, offscreen, on a clock the test moves.
#include <QDir>
#include <QLabel>
#include <QGroupBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Gauge.h"
#include "windows/UINFOP50.h"

namespace {
// TDateTime counts in days, so one second is 1/86400 of a day.
constexpr TDateTime kUnSegundo = 1.0 / 86400.0;
// Any start well above 0 will do: Inicializar sets the last paint time to 0, and the first item
// paints because the clock is far past it.
constexpr TDateTime kInicio = 45000.25;
}

// Each test, and each row of a data-driven test, runs between its own init and cleanup, so no run
// state, label text or clock value passes from one to the next.
class TestInfoP50 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void colorRamp_data();
    void colorRamp();
    void countBelowOne_data();
    void countBelowOne();
    void stopThenFinalizar();
    void finalizarWithoutStop();
    void stopTakesEffectAtItemStart();
    void employeeText_data();
    void employeeText();
    void ultimoError();
    void textsShownAsGiven_data();
    void textsShownAsGiven();
    void inicializarWithoutResetOnFreshWindow();
    void inicializarAgainKeepsRunState();
    void firstItemAfterReset();
    void itemNumberGiven();
    void times_data();
    void times();
    void detailsTwice();
    void exitAndCloseBoxOnlyHide();
    void screenshotMidRun();

private:
    // Finds the label by its object name in the form. The name must exist, since the result is
    // dereferenced without a check.
    QString text(const char *label) const { return window->findChild<QLabel *>(label)->text(); }
    TGauge *bar() const { return window->findChild<TGauge *>("GBarraDeAvance"); }
    QToolButton *button(const char *name) const { return window->findChild<QToolButton *>(name); }
    void runItems(int count);

    // Owns the window as its Qt parent, which is why window is a plain pointer and must not be
    // deleted by itself.
    std::unique_ptr<QWidget> owner;
    TFrmInfoP50 *window = nullptr;
    // The window reads this member through the clock lambda, so a test moves time just by adding
    // to it.
    TDateTime now = kInicio;
};

// The clock is replaced before a test calls Inicializar, because that call already reads it to
// mark the start of the run.
void TestInfoP50::init() {
    now = kInicio;
    owner = std::make_unique<QWidget>();
    window = new TFrmInfoP50(owner.get());
    window->setClock([this] { return now; });
}

// Deleting the owner deletes the window with it; the pointer is cleared afterwards so that it
// doesn't dangle.
void TestInfoP50::cleanup() {
    owner.reset();
    window = nullptr;
}

// The clock moves between the start and the end of an item, so each one lasts one second and the
// run grows by count seconds.
void TestInfoP50::runItems(int count) {
    for (int i = 0; i < count; ++i) {
        window->NombreItemActual("item " + IntToStr(i + 1));
        now += kUnSegundo;
        window->ItemActualTerminado();
    }
}

// The step is 255 / (count / 2). Red gains a step while progress / count is at most 0.5; past
// that, green loses one. For three items the step is 170: red goes to 170 at 1/3, then green drops
// to 85 at 2/3 and is held at 0 at 3/3, while red stays at 170.
void TestInfoP50::colorRamp_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<TColor>>("afterEachEnd");
    // The step is 510 and the only end is already at ratio 1, so green falls to 0 before red has
    // risen at all.
    QTest::newRow("one item ends black") << 1 << QList<TColor>{RGB(0, 0, 0)};
    QTest::newRow("two items: half way counts as first half")
        << 2 << QList<TColor>{RGB(255, 255, 0), RGB(255, 0, 0)};
    QTest::newRow("three items") << 3 << QList<TColor>{RGB(170, 255, 0), RGB(170, 85, 0), RGB(170, 0, 0)};
    // The step is 72.857. The ramp is kept as a double and cut only when the colour is made, so
    // the third red is 218 (218.57) and not 3 * 72 = 216. The fourth end, at 4/7, takes green to
    // 182.14.
    QTest::newRow("seven items truncate")
        << 7 << QList<TColor>{RGB(72, 255, 0), RGB(145, 255, 0), RGB(218, 255, 0), RGB(218, 182, 0)};
    // The step is exactly 51: five ends raise red from 51 to 255, then five lower green from 204
    // to 0.
    QList<TColor> ten;
    for (int red = 51; red <= 255; red += 51) ten << RGB(red, 255, 0);
    for (int green = 204; green >= 0; green -= 51) ten << RGB(255, green, 0);
    QTest::newRow("ten items") << 10 << ten;
    // Extra ends leave the ratio at 1, so green keeps being lowered and stays held at 0.
    QTest::newRow("more ends than items")
        << 3 << QList<TColor>{RGB(170, 255, 0), RGB(170, 85, 0), RGB(170, 0, 0), RGB(170, 0, 0), RGB(170, 0, 0)};
}

void TestInfoP50::colorRamp() {
    QFETCH(int, count);
    QFETCH(QList<TColor>, afterEachEnd);
    window->Inicializar(count, true);
    QCOMPARE(bar()->ForeColor(), RGB(0, 255, 0));
    QCOMPARE(bar()->MaxValue(), count);
    QCOMPARE(bar()->Progress(), 0);
    for (int i = 0; i < afterEachEnd.size(); ++i) {
        window->NombreItemActual("x");
        window->ItemActualTerminado();
        // The window adds 1 at each end without looking at the count; it is the gauge that holds
        // the position at its maximum.
        QCOMPARE(bar()->Progress(), std::min(i + 1, count));
        QCOMPARE(bar()->ForeColor(), afterEachEnd[i]);
    }
}

// A process with nothing to do: no division by zero, an empty bar at 0 of 0 that stays lime.
void TestInfoP50::countBelowOne_data() {
    // Both counts become 0 in Inicializar, so they must give the same window.
    QTest::addColumn<int>("count");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -5;
}

void TestInfoP50::countBelowOne() {
    QFETCH(int, count);
    window->Inicializar(count, true);
    QCOMPARE(text("LItemActual"), "0 de 0");
    QCOMPARE(bar()->MaxValue(), 0);
    // Ends with and without a number are both tried, as they move the bar by separate paths. The
    // colour step returns early when the maximum is 0, before it would divide by it.
    window->EmpleadoActual(1, "A");
    window->EmpleadoActualTerminado();
    window->EmpleadoActualTerminado(3);
    QCOMPARE(bar()->Progress(), 0);
    QCOMPARE(bar()->PercentDone(), 0);
    QCOMPARE(bar()->ForeColor(), RGB(0, 255, 0));
    window->Finalizar();
    // Blue marks the end of a run and doesn't depend on the count.
    QCOMPARE(bar()->ForeColor(), RGB(0, 0, 255));
}

void TestInfoP50::stopThenFinalizar() {
    window->Inicializar(3, true);
    QVERIFY(window->ContinuarProceso());
    // The click writes its message first and only then clears the continue flag, because
    // MensajeDelProceso ignores texts once that flag is false.
    QTest::mouseClick(button("BDetenerProceso"), Qt::LeftButton);
    QVERIFY(!window->ContinuarProceso());
    QCOMPARE(text("LMensajeDelProceso"), "DETENIENDO EL PROCESO...");
    // Neither this text nor the closing message of Finalizar may replace the notice of the stop,
    // yet Finalizar must still switch the buttons and turn the bar blue.
    window->MensajeDelProceso("fila 2");
    window->Finalizar();
    QCOMPARE(text("LMensajeDelProceso"), "DETENIENDO EL PROCESO...");
    QVERIFY(button("BSalir")->isEnabled());
    QVERIFY(!button("BDetenerProceso")->isEnabled());
    QCOMPARE(bar()->ForeColor(), RGB(0, 0, 255));
}

void TestInfoP50::finalizarWithoutStop() {
    window->Inicializar(2, true);
    QVERIFY(!button("BSalir")->isEnabled());
    QVERIFY(button("BDetenerProceso")->isEnabled());
    runItems(2);
    // Two items of one second plus these ten give the 12 seconds expected below. Finalizar
    // refreshes only the elapsed time, so the last item's time stays at one second.
    now += 10 * kUnSegundo;
    window->Finalizar();
    QCOMPARE(text("LMensajeDelProceso"), "PROCESO TERMINADO");
    QCOMPARE(text("LTiempoTranscurrido"), "0h:00m:12s");
    QCOMPARE(text("LUltimoTiempo"), "0m:1s:0ms");
    // Finishing doesn't clear the flag; in the window, only the stop button does.
    QVERIFY(window->ContinuarProceso());
}

// The queue is served at each item start, so a click waiting there stops the run.
void TestInfoP50::stopTakesEffectAtItemStart() {
    window->Inicializar(3, true);
    // Posted after Inicializar, which serves the queue itself and would otherwise deliver the
    // click too early.
    QTimer::singleShot(0, button("BDetenerProceso"), &QToolButton::click);
    // Setting a message doesn't serve the queue, so the click is still waiting after it.
    window->MensajeDelProceso("fila 1");
    QVERIFY(window->ContinuarProceso());
    window->NombreItemActual("fila 1");
    QVERIFY(!window->ContinuarProceso());
}

// The number is formatted with "0": rounded to a whole number, without thousands separators, then
// three spaces and the name.
void TestInfoP50::employeeText_data() {
    QTest::addColumn<double>("identificacion");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 987.0 << "987   ANA";
    QTest::newRow("rounded up") << 79315624.6 << "79315625   ANA";
    QTest::newRow("rounded down") << 12.4 << "12   ANA";
    QTest::newRow("no separators") << 1234567.0 << "1234567   ANA";
}

void TestInfoP50::employeeText() {
    QFETCH(double, identificacion);
    QFETCH(QString, expected);
    window->Inicializar(5, true);
    window->EmpleadoActual(identificacion, "ANA");
    QCOMPARE(text("LNombreItemActual"), expected);
    // Without an item number the window takes the previous one plus 1, and Inicializar left it at
    // 0.
    QCOMPARE(text("LItemActual"), "1 de 5");
}

void TestInfoP50::ultimoError() {
    window->Inicializar(5, true);
    QCOMPARE(text("LNumeroDeErroresProducidos"), "0");
    window->EmpleadoActual(987, "PEREZ GOMEZ ANA");
    // The error takes its prefix from the item label, so the employee has to be shown first.
    window->UltimoError("Concepto inexistente");
    QCOMPARE(text("LUltimoError"), "987   PEREZ GOMEZ ANA: Concepto inexistente");
    QCOMPARE(text("LNumeroDeErroresProducidos"), "1");
    // An empty text clears the label but isn't an error, so the count stays at 1.
    window->UltimoError("");
    QCOMPARE(text("LUltimoError"), "");
    QCOMPARE(text("LNumeroDeErroresProducidos"), "1");
}

// Names and messages come from the database and the workbook: text that looks like markup is shown
// as it is, tags and all, never rendered.
void TestInfoP50::textsShownAsGiven_data() {
    // The operation is the name of the window method that textsShownAsGiven calls with the value.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    QTest::newRow("employee name") << "EmpleadoActual" << "ANA <b>X</b>" << "LNombreItemActual" << "1   ANA <b>X</b>";
    QTest::newRow("item name") << "NombreItemActual" << "<i>fila</i> 1" << "LNombreItemActual" << "<i>fila</i> 1";
    QTest::newRow("process message") << "MensajeDelProceso" << "<h1>Cargando</h1>" << "LMensajeDelProceso"
                                     << "<h1>Cargando</h1>";
    QTest::newRow("last error") << "UltimoError" << "<font color=red>clave</font> & <u>otra</u>" << "LUltimoError"
                                << "1   ANA: <font color=red>clave</font> & <u>otra</u>";
}

void TestInfoP50::textsShownAsGiven() {
    QFETCH(QString, operation);
    QFETCH(QString, value);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    window->Inicializar(3, true);
    if (operation == "EmpleadoActual")
        window->EmpleadoActual(1, value);
    else if (operation == "NombreItemActual")
        window->NombreItemActual(value);
    else if (operation == "MensajeDelProceso")
        window->MensajeDelProceso(value);
    else {
        // An error is shown behind the current item's text, so this row needs an employee first;
        // hence the "1   ANA: " in its expected text.
        window->EmpleadoActual(1, "ANA");
        window->UltimoError(value);
    }
    auto *shownIn = window->findChild<QLabel *>(label);
    QCOMPARE(shownIn->text(), shown);
    // A label that rendered the markup would lay out fewer characters than a plain one does.
    QLabel plain;
    // Text format, font and word wrap all affect the size hint, so the last two are copied from
    // the real label and only the format can make a difference.
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(shownIn->font());
    plain.setWordWrap(shownIn->wordWrap());
    plain.setText(shown);
    QCOMPARE(shownIn->sizeHint(), plain.sizeHint());
}

void TestInfoP50::inicializarWithoutResetOnFreshWindow() {
    window->Inicializar(4, false);
    // Only a reset sets the continue flag, and a fresh window starts with it false. Messages are
    // therefore dropped, and the labels that only a reset fills still show their design text.
    QVERIFY(!window->ContinuarProceso());
    window->MensajeDelProceso("fila 1");
    QCOMPARE(text("LMensajeDelProceso"), "LMensajeDelProceso");
    QCOMPARE(text("LUltimoError"), "LUltimoError");
    QCOMPARE(text("LNumeroDeErroresProducidos"), "LNumeroDeErroresProducidos");
    QCOMPARE(text("LUltimoTiempo"), "LUltimoTiempo");
    QCOMPARE(text("LTiempoTranscurrido"), "LTiempoTranscurrido");
    QCOMPARE(text("LItemActual"), "0 de 4");
    // Inicializar starts an unnamed item, and on a fresh window that fixes the start of the run.
    // These five seconds before the first real item therefore count as elapsed.
    now += 5 * kUnSegundo;
    window->NombreItemActual("a");
    window->ItemActualTerminado();
    QCOMPARE(text("LTiempoTranscurrido"), "0h:00m:05s");
}

void TestInfoP50::inicializarAgainKeepsRunState() {
    window->Inicializar(3, true);
    window->NombreItemActual("a");
    window->UltimoError("falla");
    now += 7 * kUnSegundo;
    window->ItemActualTerminado();
    // Without a reset the errors, last time, continue flag and start of the run survive; the item
    // number, item name, bar and colour ramp start over.
    window->Inicializar(5, false);
    QVERIFY(window->ContinuarProceso());
    QCOMPARE(text("LNumeroDeErroresProducidos"), "1");
    QCOMPARE(text("LUltimoError"), "a: falla");
    QCOMPARE(text("LUltimoTiempo"), "0m:7s:0ms");
    QCOMPARE(text("LItemActual"), "0 de 5");
    QCOMPARE(text("LNombreItemActual"), "");
    QCOMPARE(bar()->Progress(), 0);
    QCOMPARE(bar()->MaxValue(), 5);
    QCOMPARE(bar()->ForeColor(), RGB(0, 255, 0));
    now += 3 * kUnSegundo;
    window->NombreItemActual("b");
    window->ItemActualTerminado();
    // 7 seconds before the second Inicializar and 3 after it, counted from the same start.
    QCOMPARE(text("LTiempoTranscurrido"), "0h:00m:10s");
}

void TestInfoP50::firstItemAfterReset() {
    window->Inicializar(120, true);
    QCOMPARE(text("LUltimoTiempo"), "00m:00s:00ms");
    QCOMPARE(text("LTiempoTranscurrido"), "0h:00m:00s");
    QCOMPARE(text("LItemActual"), "0 de 120");
    // A reset forgets the start of the run, so the first item sets it. These 30 seconds are left
    // out: the elapsed time below is 65 seconds, not 95.
    now += 30 * kUnSegundo;
    window->NombreItemActual("primera");
    QCOMPARE(text("LItemActual"), "1 de 120");
    now += 65 * kUnSegundo;
    window->ItemActualTerminado();
    QCOMPARE(text("LTiempoTranscurrido"), "0h:01m:05s");
    QCOMPARE(text("LUltimoTiempo"), "1m:5s:0ms");
}

void TestInfoP50::itemNumberGiven() {
    window->Inicializar(120, true);
    // A given number replaces the window's own count, and the next item without one goes on from
    // it: 7, then 8.
    window->EmpleadoActual(5, "B", 7);
    QCOMPARE(text("LItemActual"), "7 de 120");
    window->NombreItemActual("siguiente");
    QCOMPARE(text("LItemActual"), "8 de 120");
    // The colour moves one step per call, however far the bar jumps. The step is 255 / 60 = 4.25,
    // cut to 4.
    window->EmpleadoActualTerminado(60);
    QCOMPARE(bar()->Progress(), 60);
    QCOMPARE(bar()->ForeColor(), RGB(4, 255, 0));   // 60 of 120 is still the first half: one red step
    window->EmpleadoActualTerminado(500);
    QCOMPARE(bar()->Progress(), 120);
}

void TestInfoP50::times_data() {
    QTest::addColumn<double>("itemSeconds");
    QTest::addColumn<double>("runSeconds");
    QTest::addColumn<QString>("ultimo");
    QTest::addColumn<QString>("transcurrido");
    // 3723.004 seconds are 1 h 2 min 3 s 4 ms. The item's text has no hours part, while the run's
    // text does.
    QTest::newRow("hours dropped from the item") << 3723.004 << 3723.004 << "2m:3s:4ms" << "1h:02m:03s";
    // 90180 seconds are one day (86400) plus 3780, which is 1 h 3 min.
    QTest::newRow("days dropped from the run") << 1.5 << 90180.0 << "0m:1s:500ms" << "1h:03m:00s";
    QTest::newRow("minutes and seconds") << 307.0 << 307.0 << "5m:7s:0ms" << "0h:05m:07s";
}

void TestInfoP50::times() {
    QFETCH(double, itemSeconds);
    QFETCH(double, runSeconds);
    QFETCH(QString, ultimo);
    QFETCH(QString, transcurrido);
    window->Inicializar(2, true);
    window->NombreItemActual("primera");
    // Puts the start of the second item so that itemSeconds remain until the end of the run; when
    // both are equal the clock doesn't move.
    now += (runSeconds - itemSeconds) * kUnSegundo;
    window->NombreItemActual("segunda");
    // Set from the start instead of added to, so that rounding from the earlier step doesn't build
    // up.
    now = kInicio + runSeconds * kUnSegundo;
    window->ItemActualTerminado();
    QCOMPARE(text("LUltimoTiempo"), ultimo);
    QCOMPARE(text("LTiempoTranscurrido"), transcurrido);
}

void TestInfoP50::detailsTwice() {
    window->Inicializar(3, true);
    QCOMPARE(window->size(), QSize(507, 181));
    auto *grupo = window->findChild<QGroupBox *>("GBTiempos");
    QCOMPARE(grupo->height(), 60);
    QTest::mouseClick(button("SBVerDetalles"), Qt::LeftButton);
    // 89 is the height of PSuperior and 26 that of PSuperior1. The window loses both, the times
    // group only the second.
    QCOMPARE(window->height(), 181 - 89 - 26);
    QCOMPARE(grupo->height(), 60 - 26);
    QVERIFY(!window->findChild<QWidget *>("PSuperior")->isVisible());
    QVERIFY(!window->findChild<QWidget *>("PSuperior1")->isVisible());
    QVERIFY(bar()->isVisible());
    // The second click must add back exactly what the first took away, or the window would drift
    // in size with each pair of clicks.
    QTest::mouseClick(button("SBVerDetalles"), Qt::LeftButton);
    QCOMPARE(window->height(), 181);
    QCOMPARE(grupo->height(), 60);
    QVERIFY(window->findChild<QWidget *>("PSuperior")->isVisible());
    QCOMPARE(button("SBVerDetalles")->text(), "&Ver Detalles");
}

void TestInfoP50::exitAndCloseBoxOnlyHide() {
    window->Inicializar(3, true);
    QVERIFY(window->isVisible());
    // QDialog would close on Escape; the window swallows the key.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(window->isVisible());
    window->close();
    QVERIFY(!window->isVisible());
    // Closing isn't stopping: the flag stays true and a hidden window goes on counting items.
    QVERIFY(window->ContinuarProceso());
    window->NombreItemActual("oculta");
    QCOMPARE(text("LItemActual"), "1 de 3");
    // A reset disables BSalir, so the run must end before the click on it can have an effect.
    window->Finalizar();
    window->show();
    QTest::mouseClick(button("BSalir"), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    // The closed window is still a child of its owner, so the process can go on calling it.
    QCOMPARE(owner->findChild<TFrmInfoP50 *>(), window);
}

void TestInfoP50::screenshotMidRun() {
    window->Inicializar(10, true);
    window->MensajeDelProceso("Cargando novedades");
    // Four items end, a fifth starts and fails, so the picture shows a bar part way, an error and
    // a count of 1.
    runItems(4);
    window->EmpleadoActual(79315624, "PEREZ GOMEZ ANA");
    window->UltimoError("Concepto inexistente");
    // grab renders the window itself, so the picture doesn't depend on the paint pace of a run.
    const QPixmap shot = window->grab();
    QCOMPARE(shot.size(), QSize(507, 181));
    // The temporary folder serves when the variable isn't set.
    const QString dir = qEnvironmentVariable("ZORBIX_BUILD", QDir::tempPath()) + "/artifacts";
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(shot.save(dir + "/UINFOP50-mid-run.png"));
}

// The class is declared in this .cpp, so its generated moc code has to be included here as well.
QTEST_MAIN(TestInfoP50)
#include "tst_infop50.moc"
