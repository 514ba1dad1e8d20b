// The grid and the navigator over an in-memory data set, offscreen.
#include <QHeaderView>
#include <QToolButton>
#include <QtTest>
#include "platform/db/DBClient.h"
#include "suite/components/TZNavegador.h"
#include "suite/components/TZorbixDBgrid.h"

// Checks that the grid and the navigator stay in step with one in-memory data set, which both
// reach through the same TDataSource. Before each test, init builds a form with four records,
// codes 501 to 504, and stands on the first; cleanup destroys it again. The tests move one side by
// data set calls, clicks or keys and look at the other. RecNo counts from 1 and grid rows from 0,
// so record 3 is row 2.
class TestComponents : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void gridShowsFieldsReadOnly();
    void gridRowColours();
    void gridFollowsDataSet();
    void dataSetFollowsGrid();
    void navigatorMoves_data();
    void navigatorMoves();
    void navigatorButtonsAtTheEnds();

private:
    // Owns the components below as their parent, so the plain pointers are valid only from init
    // until cleanup.
    std::unique_ptr<QWidget> form;
    TClientDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    TZorbixDBgrid *grid = nullptr;
    TZNavegador *navegador = nullptr;
};

void TestComponents::init() {
    form = std::make_unique<QWidget>();
    dataSet = new TClientDataSet(form.get());
    // The columns must be defined before CreateDataSet, which builds the data set from them.
    dataSet->AddFieldDef("COD_CONC", ftSmallint);
    dataSet->AddFieldDef("NOM_CONC", ftString, 40);
    dataSet->CreateDataSet();
    for (int i = 1; i <= 4; ++i) {
        dataSet->Append();
        dataSet->FieldByName("COD_CONC")->setAsInteger(500 + i);
        dataSet->FieldByName("NOM_CONC")->setAsString("CONCEPTO " + QString::number(i));
        dataSet->Post();
    }
    // Appending leaves the data set on the fourth record, while the tests count on starting at the
    // first.
    dataSet->First();
    source = new TDataSource(form.get());
    source->setDataSet(dataSet);
    grid = new TZorbixDBgrid(form.get());
    grid->setGeometry(0, 0, 400, 200);
    grid->setDataSource(source);
    navegador = new TZNavegador(form.get());
    navegador->setGeometry(0, 200, 160, 24);
    navegador->setDataSource(source);
    form->resize(400, 230);
    form->show();
}

void TestComponents::cleanup() {
    form.reset();
}

void TestComponents::gridShowsFieldsReadOnly() {
    dataSet->FieldByName("NOM_CONC")->setDisplayLabel("Nombre");
    QCOMPARE(grid->model()->rowCount(), 4);
    // COD_CONC has no label of its own, so the heading falls back to the field name.
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), "COD_CONC");
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), "Nombre");
    QCOMPARE(grid->model()->index(2, 1).data().toString(), "CONCEPTO 3");
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Mouse events go to the viewport, whose coordinates visualRect uses. The double click selects
    // the second record but must not start an edit.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
    QCOMPARE(dataSet->State(), dsBrowse);
    QCOMPARE(dataSet->FieldByName("NOM_CONC")->AsString(), "CONCEPTO 2");
}

void TestComponents::gridRowColours() {
    QVERIFY(grid->alternatingRowColors());
    QCOMPARE(grid->ColorFilaA(), QColor(Qt::white));
    QCOMPARE(grid->ColorFilaB(), QPalette().color(QPalette::ToolTipBase));
    QCOMPARE(grid->ColorFoco(), QPalette().color(QPalette::Highlight));
    grid->setColorFilaB(QColor(255, 255, 225));
    grid->setColorFoco(Qt::darkBlue);
    QCOMPARE(grid->palette().color(QPalette::AlternateBase), QColor(255, 255, 225));
    // The inactive group is checked too, so the current row keeps its colour when the grid loses
    // the focus.
    QCOMPARE(grid->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::darkBlue));
}

void TestComponents::gridFollowsDataSet() {
    QCOMPARE(grid->currentIndex().row(), 0);
    dataSet->Last();
    QCOMPARE(grid->currentIndex().row(), 3);
    dataSet->Close();
    QCOMPARE(grid->model()->rowCount(), 0);
    // The new data set starts empty: the four old records are gone and the one added becomes row
    // 0.
    dataSet->CreateDataSet();
    dataSet->Append();
    dataSet->FieldByName("COD_CONC")->setAsInteger(600);
    dataSet->Post();
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->currentIndex().row(), 0);
}

void TestComponents::dataSetFollowsGrid() {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 0)).center());
    QCOMPARE(dataSet->RecNo(), 3);
    QCOMPARE(dataSet->FieldByName("COD_CONC")->AsInteger(), 503);
    // The click left the grid on row 2, so one key press down reaches row 3, which is record 4.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(dataSet->RecNo(), 4);
}

void TestComponents::navigatorMoves_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("startRecNo");
    QTest::addColumn<int>("recNo");
    // The starting records 2 and 3 lie away from both ends, so all four buttons are enabled and
    // each click causes a visible move.
    QTest::newRow("first") << "BtnFirst" << 3 << 1;
    QTest::newRow("prior") << "BtnPrior" << 3 << 2;
    QTest::newRow("next") << "BtnNext" << 2 << 3;
    QTest::newRow("last") << "BtnLast" << 2 << 4;
}

void TestComponents::navigatorMoves() {
    QFETCH(QString, button);
    QFETCH(int, startRecNo);
    QFETCH(int, recNo);
    dataSet->setRecNo(startRecNo);
    QTest::mouseClick(navegador->findChild<QToolButton *>(button), Qt::LeftButton);
    QCOMPARE(dataSet->RecNo(), recNo);
    QCOMPARE(grid->currentIndex().row(), recNo - 1);
}

void TestComponents::navigatorButtonsAtTheEnds() {
    QVERIFY(!navegador->BtnFirst->isEnabled());
    QVERIFY(!navegador->BtnPrior->isEnabled());
    QVERIFY(navegador->BtnNext->isEnabled());
    dataSet->Last();
    QVERIFY(navegador->BtnPrior->isEnabled());
    QVERIFY(!navegador->BtnNext->isEnabled());
    QVERIFY(!navegador->BtnLast->isEnabled());
    // With the data set closed there is nowhere to move, so even the button for the first record
    // is disabled.
    dataSet->Close();
    QVERIFY(!navegador->BtnFirst->isEnabled());
    QVERIFY(!navegador->BtnLast->isEnabled());
}

QTEST_MAIN(TestComponents)
#include "tst_grid.moc"
