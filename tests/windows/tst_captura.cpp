// The lookup dialog on the embedded demo database (two companies), offscreen. The dialog is shown
// through the application object's modal hook, so each test acts on it as a user would and the
// hook hands back the modal result; the one spy is a pass-through over the real application server
// that keeps the statements and parameters it was sent.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <deque>
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "suite/appserver/AppServer.h"
#include "suite/components/TZPField.h"
#include "suite/components/TZXDBQbe.h"
#include "suite/components/TZorbixDBgrid.h"
#include "suite/components/TZxCmbCodigo.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"
#include "windows/DLLUFORM.h"

namespace {
// Records what AS_GetRecords is sent and forwards the call; inserts and Invoke pass through
// unrecorded. It keeps a reference to the real server, so that server must outlive it. In
// TestCaptura the members are declared server, spy, connection, and C++ destroys them in the
// reverse order, which keeps this true.
class TSpyServer : public IAppServer {
public:
    explicit TSpyServer(IAppServer &server) : FServer(server) {}
    TDataPacket AS_GetRecords(const QString &provider, const QString &commandText, const TParams &params) override {
        // Noted before the call is forwarded, so a statement that makes the server throw still
        // counts. queryFailureReachesCaller relies on this when it compares the number of
        // requests. Texts grows until init() clears it.
        Texts << commandText;
        // Emptied for each request, so parameters of an earlier statement can't be mistaken for
        // those of the last one.
        Params.clear();
        for (int i = 0; i < params.Count(); ++i) Params.insert(params[i]->Name(), params[i]->Value());
        return FServer.AS_GetRecords(provider, commandText, params);
    }
    void AS_ApplyInsert(const QString &provider, const QVector<TFieldDesc> &fields, QVector<QVariant> &values) override {
        FServer.AS_ApplyInsert(provider, fields, values);
    }
    QVariant Invoke(const QString &method, QVariantList &args) override { return FServer.Invoke(method, args); }
    QStringList Texts;
    QVariantMap Params;   // of the last request
private:
    IAppServer &FServer;
};

// Ends in an open comparison: a test appends the company number, as in kConceptos + "1". The text
// already holds a WHERE, so the lookup adds its own conditions to it with AND.
const QString kConceptos = "SELECT COD_CONC, NOM_CONC  FROM NM_CONCE  WHERE COD_EMPR = ";
const QString kTitulosMsg = "[Error en TITULOS][Falta definicion de titulos]";
using TCriterios = QVector<TZXDBQbe::TCriterio>;
}

// Lets a QTest data table carry the criteria as a column. The macro specialises a Qt template, so
// it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TCriterios)

class TestCaptura : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void conceptLookup_data();
    void conceptLookup();
    void firstOpenIsEmpty_data();
    void firstOpenIsEmpty();
    void cancelKeepsValues_data();
    void cancelKeepsValues();
    void enterAccepts();
    void doubleClickChooses_data();
    void doubleClickChooses();
    void emptyGridRefusesChoice();
    void queryByExample_data();
    void queryByExample();
    void criteriaWindowCorrectsTypos();
    void incrementalSearchInteger();
    void incrementalSearchText();
    void choosingColumnEmptiesEdits();
    void searchByValue();
    void variables_data();
    void variables();
    void unknownVariableRaisedFromAccept();
    void titlesMismatch_data();
    void titlesMismatch();
    void queryFailureReachesCaller_data();
    void queryFailureReachesCaller();
    void shortDateFormat_data();
    void shortDateFormat();

private:
    void InstallHooks();
    // Queues what the user does in the next modal window; the window's modal result comes back.
    // The criteria window opens while the lookup shows, so its actions come after the lookup's.
    void OnLookup(std::function<void(TCaptura *)> actions);
    void OnCriteria(std::function<void(QDialog *)> actions);
    bool Lookup(const QStringList &sql, const QStringList &variables = {"COD_CONC"},
                const QStringList &titulos = {"Código", "Nombre"}, bool abrir = true);
    // Finds a widget of the dialog by object name and type. A wrong name or a wrong type gives a
    // null pointer, which the tests dereference without a check, so renaming a widget in the
    // dialog means changing the name here too.
    template <class T> T *W(const char *name) const { return Captura->findChild<T *>(name); }
    TZorbixDBgrid *Grid() const { return W<TZorbixDBgrid>("DBGrid1"); }
    void ClickAt(const QPoint &at, bool twice);
    void ClickRow(int row, bool twice = false);

    // Declared first and so destroyed last: the folder with the database file is removed only
    // after the server has been destroyed.
    QTemporaryDir home;
    std::unique_ptr<TAppServer> server;
    std::unique_ptr<TSpyServer> spy;
    std::unique_ptr<VDCOMConnection> connection;
    // One entry for each modal window expected, in the order in which the windows open. Each entry
    // plays the user and returns the modal result.
    std::deque<std::function<int(QDialog *)>> pending;
    QStringList messages;
    // Messages that reached the application's exception handler, plus a note for each window that
    // opened with nothing queued.
    QStringList failures;
    // Passed to the lookup as its present values and overwritten with what it hands back.
    QStringList valores;
    // Set by the modal hook alone; a test that removes the hook to use the real modal loop leaves
    // it at mrNone.
    int lastModalResult = mrNone;
};

// Builds the chain once for all tests: database in a temporary folder, server, spy, connection,
// dialog. The connection is given the spy and not the server, which is how the statements get
// recorded. ZORBIX_HOME is set before any of these objects is created.
void TestCaptura::initTestCase() {
    QVERIFY(home.isValid());
    qputenv("ZORBIX_HOME", home.path().toUtf8());
    TDatabaseSettings settings;
    settings.File = home.filePath("Data/zorbix.db");
    settings.Embedded = true;
    server = std::make_unique<TAppServer>(settings, QString(), QString());
    server->Open();
    spy = std::make_unique<TSpyServer>(*server);
    connection = std::make_unique<VDCOMConnection>();
    connection->setAppServer(spy.get());
    Captura = new TCaptura(nullptr);
    InstallHooks();
}

// Called again by the tests that take the modal hook away, so it must be repeatable: it only
// replaces the three hooks and leaves the queue and the collected messages alone.
void TestCaptura::InstallHooks() {
    Application().setMessageBoxHook([this](const QString &text, const QString &, int) {
        messages << text;
        return int(mrOk);
    });
    Application().setExceptionHandler([this](const QString &message) { failures << message; });
    Application().setModalHook([this](QDialog *dialog) {
        // An unplanned window is answered with mrCancel, so the run goes on instead of waiting for
        // a user, and its name is left in failures.
        if (pending.empty()) {
            failures << "unexpected window " + dialog->objectName();
            return int(mrCancel);
        }
        // Taken off the queue before it runs, because the actions can open another window and
        // re-enter this hook. If the entry were removed afterwards, the criteria window would be
        // given the lookup's entry. With nested windows the outer one returns last, so
        // lastModalResult ends up as the lookup's result.
        auto next = std::move(pending.front());
        pending.pop_front();
        return lastModalResult = next(dialog);
    });
}

// The hooks capture this object, so they are removed before it goes away. The dialog is deleted
// here, while the connection, spy and server still exist.
void TestCaptura::cleanupTestCase() {
    Application().setModalHook({});
    Application().setMessageBoxHook({});
    Application().setExceptionHandler({});
    delete Captura;
    Captura = nullptr;
}

// Runs before each test and each data row. The value "ANTERIOR" is a marker: a lookup that leaves
// the values alone can be told from one that empties them.
void TestCaptura::init() {
    spy->Texts.clear();
    messages.clear();
    failures.clear();
    valores = QStringList{"ANTERIOR"};
    pending.clear();
    lastModalResult = mrNone;
}

// Checks after each test or row that no queued window was left unopened, and that the dialog,
// which is shared by all tests, is hidden with its dataset closed.
void TestCaptura::cleanup() {
    QVERIFY2(pending.empty(), "a window that was expected did not open");
    QVERIFY(!Captura->isVisible());
    QVERIFY(!Captura->CdsTmp->Active());
    // Some tests set ShortDateFormat, and the lookup itself fills it in when it is blank, so the
    // settings are put back for the next test.
    ResetFormatSettings();
}

namespace {
// Turns the dialog's state into the modal result the hook has to return. A window still open when
// its actions end is hidden and keeps the Rejected set before it was shown, so it counts as
// mrCancel. Tests that only look at the dialog end this way, and Lookup then returns false.
int ResultOf(QDialog *dialog) {
    if (dialog->isVisible()) dialog->hide();   // left open: as if closed
    return dialog->result() == QDialog::Accepted ? mrOk : mrCancel;
}
}

// A failed QVERIFY or QCOMPARE inside the actions returns from the lambda only: the failure is
// recorded, the dialog is closed by ResultOf and the rest of the test still runs.
void TestCaptura::OnLookup(std::function<void(TCaptura *)> actions) {
    pending.push_back([actions](QDialog *dialog) {
        // The same dialog serves all tests, so an Accepted left by an earlier one has to be
        // cleared first.
        dialog->setResult(QDialog::Rejected);
        dialog->show();
        // The cast is unchecked and relies on the queue order: this entry must meet the lookup
        // dialog, never the criteria window.
        actions(static_cast<TCaptura *>(dialog));
        return ResultOf(dialog);
    });
}

void TestCaptura::OnCriteria(std::function<void(QDialog *)> actions) {
    pending.push_back([actions](QDialog *dialog) {
        dialog->setResult(QDialog::Rejected);
        dialog->show();
        actions(dialog);
        return ResultOf(dialog);
    });
}

// Runs one lookup from start to finish and returns what CapturarPField returns. The values are
// copied back whether or not a choice was made, so that tests can check that a cancel kept them.
// An exception from the lookup passes through, and valores then stays as it was.
bool TestCaptura::Lookup(const QStringList &sql, const QStringList &variables, const QStringList &titulos, bool abrir) {
    TZPField field;
    field.setRemoteServer(connection.get());
    field.setSQL(sql);
    field.setVariables(variables);
    field.setValores(valores);
    field.setTitulos(titulos);
    field.setTitulo(" Lista de Conceptos");
    // Tag 0 opens the lookup with all its rows; tag 1 asks for criteria first, so such a test
    // queues an OnCriteria entry as well.
    field.setTag(abrir ? 0 : 1);
    const bool result = CapturarPField(&field);
    valores = field.Valores();
    return result;
}

// QTest's double click is the second press alone: the first click comes before it, as with a mouse.
void TestCaptura::ClickAt(const QPoint &at, bool twice) {
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, at);
    if (twice) QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, at);
}

// Rows count from 0. The click lands in the middle of column 1, so the query must give at least
// two columns and the row must exist.
void TestCaptura::ClickRow(int row, bool twice) {
    ClickAt(Grid()->visualRect(Grid()->model()->index(row, 1)).center(), twice);
}

// The row counts from 0 and also picks the expected value: row 1 of the first company is "502",
// row 1 of the second is "602".
void TestCaptura::conceptLookup_data() {
    QTest::addColumn<int>("company");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("row");
    QTest::newRow("first company, second row") << 1 << QStringList{"501", "502", "503"} << 1;
    QTest::newRow("second company, last row") << 2 << QStringList{"601", "602"} << 1;
}

void TestCaptura::conceptLookup() {
    QFETCH(int, company);
    QFETCH(QStringList, codes);
    QFETCH(int, row);
    const QString sql = kConceptos + IntToStr(company);
    OnLookup([&](TCaptura *c) {
        QCOMPARE(c->windowTitle(), " Lista de Conceptos");
        QCOMPARE(c->size(), QSize(721, 409));
        QCOMPARE(W<TZxCmbCodigo>("CmbCampos")->Items(), QStringList({"Código", "Nombre"}));
        QCOMPARE(W<TZxCmbCodigo>("CmbCampos")->Codigos(), QStringList({"COD_CONC", "NOM_CONC"}));
        QCOMPARE(W<TZxCmbCodigo>("CmbCampos")->currentIndex(), 0);
        QCOMPARE(Grid()->model()->headerData(0, Qt::Horizontal).toString(), "Código");
        QCOMPARE(Grid()->model()->headerData(1, Qt::Horizontal).toString(), "Nombre");
        QCOMPARE(Grid()->model()->rowCount(), codes.size());
        for (int i = 0; i < codes.size(); ++i) QCOMPARE(Grid()->model()->index(i, 0).data().toString(), codes[i]);
        QVERIFY(W<QPushButton>("BitBtnAceptar")->isEnabled());
        QVERIFY(!W<TZXDBQbe>("ZXDBQbe1")->isFlat());
        // The label is built from the current date, so the expected text is too: any day in 2024
        // gives "Versión 24.0 2024".
        const QDate today = QDate::currentDate();
        QCOMPARE(W<QLabel>("LblVersion")->text(),
                 "Versión " + today.toString("yy") + ".0 " + today.toString("yyyy"));
        // A picture of the dialog is kept for people to look at; no check depends on its being
        // saved.
        const QString dir = qEnvironmentVariable("ZORBIX_BUILD", QDir::tempPath()) + "/artifacts";
        QDir().mkpath(dir);
        c->grab().save(dir + "/DLLUFORM-concepts-" + IntToStr(company) + ".png");
        ClickRow(row);
        QTest::mouseClick(W<QPushButton>("BitBtnAceptar"), Qt::LeftButton);
    });
    QVERIFY(Lookup({sql}));
    QCOMPARE(lastModalResult, int(mrOk));
    QCOMPARE(valores, QStringList{codes[row]});
    // Each lookup opens its query twice: first with a condition that is never true, which gives
    // the columns without rows, then as written. The line break before the condition comes from
    // the SQL lines, each of which ends in one.
    QCOMPARE(spy->Texts, QStringList({sql + "\r\n AND 1=0", sql + "\r\n"}));
    QCOMPARE(messages, QStringList());
    QCOMPARE(failures, QStringList());
}

// The added condition starts with WHERE or AND depending on whether the text already has a WHERE,
// in any case and on any line.
void TestCaptura::firstOpenIsEmpty_data() {
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QString>("firstCondition");
    QTest::newRow("no WHERE") << QStringList{"SELECT COD_CONC, NOM_CONC", "FROM NM_CONCE"} << "\r\n WHERE 1=0";
    QTest::newRow("lower-case where on a later line")
        << QStringList{"SELECT COD_CONC, NOM_CONC FROM NM_CONCE", "where COD_EMPR = 2"} << "\r\n AND 1=0";
}

void TestCaptura::firstOpenIsEmpty() {
    QFETCH(QStringList, sql);
    QFETCH(QString, firstCondition);
    // Rows are present once the dialog shows, so the empty opening has already been followed by
    // the real one. No button is pressed, hence the false result below.
    OnLookup([&](TCaptura *) { QVERIFY(Grid()->model()->rowCount() > 0); });
    QVERIFY(!Lookup(sql));
    QVERIFY(spy->Texts.first().endsWith(firstCondition));
}

void TestCaptura::cancelKeepsValues_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

void TestCaptura::cancelKeepsValues() {
    QFETCH(bool, escape);
    OnLookup([&](TCaptura *c) {
        // Moves off the first row, so a cancel that wrongly wrote the current row back would show
        // up as "503".
        ClickRow(2);
        if (escape)
            QTest::keyClick(c, Qt::Key_Escape);
        else
            QTest::mouseClick(W<QPushButton>("BitBtn2"), Qt::LeftButton);
        QVERIFY(!c->isVisible());
    });
    QVERIFY(!Lookup({kConceptos + "1"}));
    QCOMPARE(valores, QStringList{"ANTERIOR"});
}

// Through the real modal loop: Enter presses the default button.
void TestCaptura::enterAccepts() {
    Application().setModalHook({});
    // Queued before the call because Lookup blocks until the dialog closes; the timer fires inside
    // the dialog's own event loop, when it is the active modal window.
    QTimer::singleShot(0, this, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
    const bool chosen = Lookup({kConceptos + "2"});
    // Put back before the checks: a failing QVERIFY returns at once, and the tests that follow
    // would then run without hooks.
    InstallHooks();
    QVERIFY(chosen);
    // No row was clicked, so the choice is the row that is current on opening, the first one.
    QCOMPARE(valores, QStringList{"601"});
}

// The grid's double click fires wherever it lands on the grid, and chooses the current row.
void TestCaptura::doubleClickChooses_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("on a row") << "row" << "503";
    QTest::newRow("below the last row") << "below" << "502";
    QTest::newRow("on the title row") << "titles" << "502";
    QTest::newRow("on the indicator column") << "indicator" << "502";
}

void TestCaptura::doubleClickChooses() {
    QFETCH(QString, where);
    QFETCH(QString, chosen);
    OnLookup([&](TCaptura *c) {
        TZorbixDBgrid *grid = Grid();
        if (where == "row") {
            ClickRow(2, true);
        } else {
            ClickRow(1);
            QWidget *target = grid->viewport();
            QPoint at;
            if (where == "below") {
                const int lastRow = grid->model()->rowCount() - 1;
                // Twenty pixels under the bottom edge of the last row. The two checks that follow
                // make sure the point is still inside the grid and on no cell; otherwise the case
                // would not test what it says.
                at = QPoint(20, grid->rowViewportPosition(lastRow) + grid->rowHeight(lastRow) + 20);
                QVERIFY(at.y() < target->height());
                QVERIFY(!grid->indexAt(at).isValid());
            } else if (where == "titles") {
                QHeaderView *titles = grid->horizontalHeader();
                target = titles->viewport();
                at = QPoint(titles->sectionViewportPosition(1) + titles->sectionSize(1) / 2, titles->height() / 2);
            } else {
                QHeaderView *indicator = grid->verticalHeader();
                target = indicator->viewport();
                at = QPoint(indicator->width() / 2, indicator->sectionViewportPosition(1) + indicator->sectionSize(1) / 2);
            }
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
            QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        }
        QVERIFY(!c->isVisible());
    });
    QVERIFY(Lookup({kConceptos + "1"}));
    // A double click hides the dialog without accepting it, so the modal result is mrCancel
    // although a value was chosen. The caller learns of the choice from CapturarPField's return
    // value.
    QCOMPARE(lastModalResult, int(mrCancel));
    QCOMPARE(valores, QStringList{chosen});
    QCOMPARE(failures, QStringList());
}

// Escaping from the criteria window leaves the dataset as the empty opening made it: two columns
// and no rows. Neither a double click nor Return may then close the dialog; Escape still does.
void TestCaptura::emptyGridRefusesChoice() {
    OnLookup([&](TCaptura *c) {
        QCOMPARE(Grid()->model()->rowCount(), 0);
        QCOMPARE(Grid()->model()->columnCount(), 2);
        QVERIFY(!W<QPushButton>("BitBtnAceptar")->isEnabled());
        ClickAt(QPoint(20, 20), true);
        QVERIFY(c->isVisible());
        QTest::keyClick(c, Qt::Key_Return);
        QVERIFY(c->isVisible());
        QTest::keyClick(c, Qt::Key_Escape);
    });
    OnCriteria([](QDialog *criterios) { QTest::keyClick(criterios, Qt::Key_Escape); });
    QVERIFY(!Lookup({kConceptos + "1"}, {"COD_CONC"}, {"Código", "Nombre"}, false));
    QCOMPARE(valores, QStringList{"ANTERIOR"});
}

void TestCaptura::queryByExample_data() {
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<TCriterios>("criterios");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariantList>("bound");
    QTest::addColumn<QStringList>("codes");
    // Positions in the operator list of the criteria window. Reordering that list breaks these
    // rows.
    const int igual = 0, mayorIgual = 3, empieza = 6, contiene = 7;
    // "Begins with" adds % after the typed text, and "contains", in the next row, puts it on both
    // sides: PARQ is bound as %PARQ%.
    QTest::newRow("begins with, after the query's WHERE")
        << QStringList{kConceptos + "1"} << TCriterios{{"NOM_CONC", empieza, "DESCUENTO C"}}
        << " AND NOM_CONC LIKE :QBE_1" << QVariantList{"DESCUENTO C%"} << QStringList{"502"};
    QTest::newRow("two criteria")
        << QStringList{kConceptos + "1"}
        << TCriterios{{"COD_CONC", mayorIgual, "502"}, {"NOM_CONC", contiene, "PARQ"}}
        << " AND COD_CONC >= :QBE_1 AND NOM_CONC LIKE :QBE_2" << QVariantList{502, "%PARQ%"} << QStringList{"503"};
    QTest::newRow("first criterion opens the WHERE")
        << QStringList{"SELECT COD_CONC, NOM_CONC", "FROM NM_CONCE"} << TCriterios{{"COD_CONC", igual, "601"}}
        << " WHERE COD_CONC = :QBE_1" << QVariantList{601} << QStringList{"601"};
    // The whole text is bound as one value and never becomes part of the statement. No concept has
    // that name, so the list comes back empty.
    QTest::newRow("quotes stay inside the value")
        << QStringList{kConceptos + "1"} << TCriterios{{"NOM_CONC", igual, "x' OR '1'='1"}}
        << " AND NOM_CONC = :QBE_1" << QVariantList{"x' OR '1'='1"} << QStringList{};
    // Read day first, 02/01/2024 is 2 January and is bound as midnight of that day. Both rows
    // match here and neither does from 3 January on, so their stamps fall within 2 January.
    QTest::newRow("date typed in the lookup's format")
        << QStringList{"SELECT COD_CONC, ACT_HORA FROM NM_CONCE", "WHERE COD_EMPR = 2"}
        << TCriterios{{"ACT_HORA", mayorIgual, "02/01/2024"}}
        << " AND ACT_HORA >= :QBE_1" << QVariantList{QDateTime(QDate(2024, 1, 2), QTime(0, 0))}
        << QStringList{"601", "602"};
    QTest::newRow("later date finds nothing")
        << QStringList{"SELECT COD_CONC, ACT_HORA FROM NM_CONCE", "WHERE COD_EMPR = 2"}
        << TCriterios{{"ACT_HORA", mayorIgual, "03/01/2024"}} << " AND ACT_HORA >= :QBE_1"
        << QVariantList{QDateTime(QDate(2024, 1, 3), QTime(0, 0))} << QStringList{};
}

void TestCaptura::queryByExample() {
    QFETCH(QStringList, sql);
    QFETCH(TCriterios, criterios);
    QFETCH(QString, condition);
    QFETCH(QVariantList, bound);
    QFETCH(QStringList, codes);
    // Left empty so that the lookup sets its own dd/MM/yyyy, the format in which the dates above
    // are typed.
    FormatSettings().ShortDateFormat = "";
    OnLookup([&](TCaptura *) {
        QCOMPARE(Grid()->model()->rowCount(), codes.size());
        for (int i = 0; i < codes.size(); ++i) QCOMPARE(Grid()->model()->index(i, 0).data().toString(), codes[i]);
        QCOMPARE(W<QPushButton>("BitBtnAceptar")->isEnabled(), !codes.isEmpty());
    });
    OnCriteria([&](QDialog *ventana) {
        for (const TZXDBQbe::TCriterio &c : criterios) {
            // The criteria window names its widgets after the columns, as in Operador_NOM_CONC and
            // Valor_NOM_CONC.
            ventana->findChild<QComboBox *>("Operador_" + c.Campo)->setCurrentIndex(c.Operador);
            ventana->findChild<QLineEdit *>("Valor_" + c.Campo)->setText(c.Valor);
        }
        ventana->accept();
    });
    QVERIFY(!Lookup(sql, {"COD_CONC"}, {}, false));
    // The empty opening and the query with the criteria; the query without criteria is never sent.
    QCOMPARE(spy->Texts.size(), 2);
    QCOMPARE(spy->Texts.last(), sql.join("\r\n") + "\r\n" + condition);
    for (int i = 0; i < bound.size(); ++i) {
        const QVariant value = spy->Params.value("QBE_" + IntToStr(i + 1));
        // Dates are compared as dates, since their text depends on the format. Other values are
        // compared as text, so 502 matches whether it was bound as a number or as a string.
        if (bound[i].typeId() == QMetaType::QDateTime)
            QCOMPARE(value.toDateTime(), bound[i].toDateTime());
        else
            QCOMPARE(value.toString(), bound[i].toString());
    }
    QCOMPARE(failures, QStringList());
}

// LIKE is offered for text only; a value that is no date is shown and the window comes back.
void TestCaptura::criteriaWindowCorrectsTypos() {
    FormatSettings().ShortDateFormat = "";
    OnLookup([&](TCaptura *) { QCOMPARE(Grid()->model()->rowCount(), 2); });
    // Makes the actions for one showing of the window. Two are queued because 31 February is
    // refused and the window opens a second time.
    auto setDate = [](const QString &fecha) {
        return [fecha](QDialog *ventana) {
            // Six operators for the integer column; the text column has eight, the two extra being
            // the LIKE ones at positions 6 and 7.
            QCOMPARE(ventana->findChild<QComboBox *>("Operador_COD_CONC")->count(), 6);
            QCOMPARE(ventana->findChild<QComboBox *>("Operador_NOM_CONC")->count(), 8);
            ventana->findChild<QComboBox *>("Operador_ACT_HORA")->setCurrentIndex(3);
            ventana->findChild<QLineEdit *>("Valor_ACT_HORA")->setText(fecha);
            ventana->accept();
        };
    };
    OnCriteria(setDate("31/02/2024"));
    OnCriteria(setDate("01/01/2024"));
    QVERIFY(!Lookup({"SELECT COD_CONC, NOM_CONC, ACT_HORA FROM NM_CONCE WHERE COD_EMPR = 2"}, {"COD_CONC"}, {}, false));
    QCOMPARE(failures.size(), 1);
    // The refused date sent nothing to the server: one request is the empty opening, the other the
    // corrected query.
    QCOMPARE(spy->Texts.size(), 2);
}

// An integer column is searched by the whole number: 50 matches none of 501, 502 and 503, so the
// position moves only when the 3 is typed. RecNo counts from 1.
void TestCaptura::incrementalSearchInteger() {
    OnLookup([&](TCaptura *) {
        auto *busqueda = W<QLineEdit>("edtBusqueda");
        auto *valor = W<QLineEdit>("edtValor");
        QTest::keyClicks(busqueda, "50");
        QCOMPARE(Captura->CdsTmp->RecNo(), 1);   // no code 50: the position stays
        QTest::keyClicks(busqueda, "3");
        QCOMPARE(Captura->CdsTmp->RecNo(), 3);
        valor->setText("9");
        // A letter is not accepted in an integer column: the text and the position stay, yet the
        // keystroke still empties edtValor.
        QTest::keyClicks(busqueda, "a");
        QCOMPARE(busqueda->text(), "503");
        QCOMPARE(valor->text(), "");
        QCOMPARE(Captura->CdsTmp->RecNo(), 3);
    });
    QVERIFY(!Lookup({kConceptos + "1"}));
    QCOMPARE(messages, QStringList());
    QCOMPARE(failures, QStringList());
}

// A text column is searched by its beginning, ignoring case, and moves as soon as a row matches.
// The grid follows the dataset: code 502 is the second record and grid row 1.
void TestCaptura::incrementalSearchText() {
    OnLookup([&](TCaptura *) {
        auto *campos = W<TZxCmbCodigo>("CmbCampos");
        QTest::keyClick(campos, Qt::Key_Down);
        QCOMPARE(campos->currentIndex(), 1);
        auto *busqueda = W<QLineEdit>("edtBusqueda");
        QTest::keyClicks(busqueda, "descuento p");
        QCOMPARE(Captura->CdsTmp->FieldByName("COD_CONC")->AsString(), "503");
        busqueda->clear();
        QTest::keyClicks(busqueda, "Descuento C");
        QCOMPARE(Captura->CdsTmp->FieldByName("COD_CONC")->AsString(), "502");
        QCOMPARE(Grid()->currentIndex().row(), 1);
    });
    QVERIFY(!Lookup({kConceptos + "1"}));
    QCOMPARE(failures, QStringList());
}

void TestCaptura::choosingColumnEmptiesEdits() {
    OnLookup([&](TCaptura *) {
        W<QLineEdit>("edtBusqueda")->setText("502");
        W<QLineEdit>("edtValor")->setText("DESC");
        QTest::keyClick(W<TZxCmbCodigo>("CmbCampos"), Qt::Key_Down);
        QCOMPARE(W<QLineEdit>("edtBusqueda")->text(), "");
        QCOMPARE(W<QLineEdit>("edtValor")->text(), "");
    });
    QVERIFY(!Lookup({kConceptos + "1"}));
}

void TestCaptura::searchByValue() {
    OnLookup([&](TCaptura *) {
        // The column is chosen before the value is filled in, because changing the column empties
        // both edits.
        QTest::keyClick(W<TZxCmbCodigo>("CmbCampos"), Qt::Key_Down);
        W<QLineEdit>("edtValor")->setText("descuento medicina");
        // The button copies edtValor into edtBusqueda and the search runs from there, again
        // ignoring case.
        QTest::mouseClick(W<QToolButton>("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(W<QLineEdit>("edtBusqueda")->text(), "descuento medicina");
        QCOMPARE(Captura->CdsTmp->FieldByName("COD_CONC")->AsString(), "602");
        QTest::mouseClick(W<QPushButton>("BitBtnAceptar"), Qt::LeftButton);
    });
    QVERIFY(Lookup({kConceptos + "2"}));
    QCOMPARE(valores, QStringList{"602"});
}

// Each variable names a column of the chosen row, and its value comes back at the same position. A
// blank line stops the reading and is reported with its number, counted from 1; values found
// before it are still returned, and with none found the old ones stay.
void TestCaptura::variables_data() {
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("expectedMessages");
    QTest::newRow("none: the values stay") << QStringList{} << QStringList{"ANTERIOR"} << QStringList{};
    QTest::newRow("trimmed, any case") << QStringList{" cod_conc ", "Nom_Conc"}
                                       << QStringList{"501", "DESCUENTO ALIMENTACION"} << QStringList{};
    QTest::newRow("blank second line ends the list") << QStringList{"COD_CONC", "", "NOM_CONC"} << QStringList{"501"}
                                                     << QStringList{"[Error en VARIABLES][Linea (2) vacia ]"};
    QTest::newRow("blank first line: the values stay") << QStringList{"  "} << QStringList{"ANTERIOR"}
                                                       << QStringList{"[Error en VARIABLES][Linea (1) vacia ]"};
}

void TestCaptura::variables() {
    QFETCH(QStringList, variables);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, expectedMessages);
    OnLookup([&](TCaptura *) { QTest::mouseClick(W<QPushButton>("BitBtnAceptar"), Qt::LeftButton); });
    QVERIFY(Lookup({kConceptos + "1"}, variables));
    QCOMPARE(valores, expected);
    QCOMPARE(messages, expectedMessages);
}

// The error comes up while the accept click is handled, so it goes to the application's exception
// handler and not to the caller. The dialog still counts as accepted and Lookup returns true, but
// the values are untouched.
void TestCaptura::unknownVariableRaisedFromAccept() {
    OnLookup([&](TCaptura *) { QTest::mouseClick(W<QPushButton>("BitBtnAceptar"), Qt::LeftButton); });
    QVERIFY(Lookup({kConceptos + "1"}, {"NO_EXISTE"}));
    QCOMPARE(valores, QStringList{"ANTERIOR"});
    QCOMPARE(failures.size(), 1);
    QVERIFY(failures.first().contains("NO_EXISTE"));
}

// The message comes once for each opening of the dataset: twice when all rows are shown, once when
// the criteria window is cancelled and only the empty opening took place.
void TestCaptura::titlesMismatch_data() {
    QTest::addColumn<bool>("abrir");
    QTest::addColumn<int>("times");
    QTest::newRow("opened with all rows: at both openings") << true << 2;
    QTest::newRow("by example, cancelled: at the empty opening") << false << 1;
}

void TestCaptura::titlesMismatch() {
    QFETCH(bool, abrir);
    QFETCH(int, times);
    OnLookup([&](TCaptura *) {
        // With one title for two columns, the combo box uses the title it has and falls back to
        // the column name for the other, while the grid shows column names throughout.
        QCOMPARE(W<TZxCmbCodigo>("CmbCampos")->Items(), QStringList({"Código", "NOM_CONC"}));
        QCOMPARE(Grid()->model()->headerData(0, Qt::Horizontal).toString(), "COD_CONC");
        QCOMPARE(Grid()->model()->headerData(1, Qt::Horizontal).toString(), "NOM_CONC");
    });
    if (!abrir) OnCriteria([](QDialog *criterios) { criterios->reject(); });
    QVERIFY(!Lookup({kConceptos + "1"}, {"COD_CONC"}, {"Código"}, abrir));
    QCOMPARE(messages, QStringList(times, kTitulosMsg));
}

// The first text fails at once; the second only once rows are read (SQLite's abs() overflows),
// that is while the dialog shows them.
void TestCaptura::queryFailureReachesCaller_data() {
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<int>("requests");
    QTest::newRow("unknown table") << QStringList{"SELECT * FROM NO_EXISTE"} << 1;
    // WHERE is looked for as plain text, so the alias is enough to get AND added. Without a real
    // WHERE the statement is invalid and the first request already fails.
    QTest::newRow("NOWHERE_X counts as a WHERE")
        << QStringList{"SELECT COD_CONC AS NOWHERE_X", "FROM NM_CONCE"} << 1;
    // The subtraction gives the lowest 64-bit integer, which has no positive counterpart. The
    // empty opening reads no row and so never computes it; the second request does.
    QTest::newRow("failing while shown")
        << QStringList{"SELECT abs(COD_CONC - COD_CONC - 9223372036854775807 - 1) AS X", "FROM NM_CONCE",
                       "WHERE COD_EMPR = 1"}
        << 2;
}

void TestCaptura::queryFailureReachesCaller() {
    QFETCH(QStringList, sql);
    QFETCH(int, requests);
    Application().setModalHook({});   // the real modal loop
    bool raised = false;
    try {
        Lookup(sql);
    } catch (const EDatabaseError &) {
        raised = true;
    }
    // Restored before any check can leave the test. The error must arrive as an exception at the
    // caller, which is why failures, filled by the application's handler, has to be empty at the
    // end.
    InstallHooks();
    QVERIFY(raised);
    QCOMPARE(spy->Texts.size(), requests);
    if (requests == 1 && sql.first().contains("NOWHERE_X")) QVERIFY(spy->Texts.first().endsWith(" AND 1=0"));
    QCOMPARE(valores, QStringList{"ANTERIOR"});
    QCOMPARE(failures, QStringList());
}

void TestCaptura::shortDateFormat_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << "dd/MM/yyyy";
    QTest::newRow("blank") << "   " << "dd/MM/yyyy";
    QTest::newRow("set: left alone") << "yyyy-MM-dd" << "yyyy-MM-dd";
}

void TestCaptura::shortDateFormat() {
    QFETCH(QString, format);
    QFETCH(QString, expected);
    FormatSettings().ShortDateFormat = format;
    OnLookup([&](TCaptura *) { QCOMPARE(W<TZXDBQbe>("ZXDBQbe1")->FormatoFecha(), expected); });
    QVERIFY(!Lookup({kConceptos + "1"}));
    // The format is still set after the lookup has closed: the lookup changes the application's
    // setting and not a copy of its own.
    QCOMPARE(FormatSettings().ShortDateFormat, expected);
}

QTEST_MAIN(TestCaptura)
#include "tst_captura.moc"
