/*
 * Keeps the grid's current cell and the data set's current record on the same row. The model's
 * reset and data-change signals lead to FollowDataSet, which moves the grid; a change of current
 * cell leads to MoveDataSet, which moves the data set. FFollowing and the comparisons of position
 * stop one direction from setting off the other. A model reset also lays the columns out again.
 */
#include "suite/components/TZorbixDBgrid.h"
#include <QHeaderView>
#include <algorithm>
#include "platform/db/DB.h"
#include "platform/db/DBGridModel.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

TZorbixDBgrid::TZorbixDBgrid(QWidget *parent) : QTableView(parent), FModel(new TDataSetTableModel(this)) {
    setModel(FModel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setColorFilaA(Qt::white);
    setColorFilaB(QPalette().color(QPalette::ToolTipBase));
    setColorFoco(QPalette().color(QPalette::Highlight));
    connect(FModel, &QAbstractItemModel::modelReset, this, &TZorbixDBgrid::LayoutColumns);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TZorbixDBgrid::FollowDataSet);
    connect(FModel, &QAbstractItemModel::dataChanged, this, &TZorbixDBgrid::FollowDataSet);
    // The selection model is created by setModel, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TZorbixDBgrid::MoveDataSet);
}

// Sets both the active and the inactive group, so the colours stay the same when the window loses
// focus.
void TZorbixDBgrid::SetColor(QPalette::ColorRole role, const QColor &color) {
    QPalette colors = palette();
    colors.setColor(QPalette::Active, role, color);
    colors.setColor(QPalette::Inactive, role, color);
    setPalette(colors);
}

void TZorbixDBgrid::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    LayoutColumns();
}

void TZorbixDBgrid::LayoutColumns() {
    // Without columns the last section below would be -1.
    if (FModel->columnCount() == 0) return;
    // Makes the header read its titles again before the widths are fitted to them.
    horizontalHeader()->headerDataChanged(Qt::Horizontal, 0, FModel->columnCount() - 1);
    resizeColumnsToContents();
}

QStringList TZorbixDBgrid::ColumnFieldNames() const { return FModel->ColumnFields(); }

void TZorbixDBgrid::setColumnFieldNames(const QStringList &fieldNames) { FModel->setColumnFields(fieldNames); }

int TZorbixDBgrid::ColumnCount() const { return FModel->columnCount(); }

TColumn TZorbixDBgrid::Column(int index) const {
    if (index < 0 || index >= ColumnCount())
        throw ListIndexError(index);
    return TColumn{FModel->ColumnFieldName(index)};
}

void TZorbixDBgrid::setDataSource(TDataSource *source) {
    FDataSource = source;
    FModel->setDataSet(source ? source->DataSet() : nullptr);
}

// The data set moved (or was opened): the grid shows its current row, keeping the column.
void TZorbixDBgrid::FollowDataSet() {
    TDataSet *dataSet = FModel->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) return;
    // Records count from 1 and rows from 0, so record 5 is row 4. With no current cell the column
    // is -1, and max turns it into the first column.
    const QModelIndex current = FModel->index(dataSet->RecNo() - 1, std::max(currentIndex().column(), 0));
    if (current == currentIndex()) return;
    // setCurrentIndex emits currentChanged before it returns; the flag makes MoveDataSet ignore
    // that signal.
    FFollowing = true;
    setCurrentIndex(current);
    FFollowing = false;
}

void TZorbixDBgrid::MoveDataSet(const QModelIndex &current) {
    TDataSet *dataSet = FModel->DataSet();
    if (FFollowing || !current.isValid() || !dataSet || !dataSet->Active()) return;
    if (dataSet->RecNo() == current.row() + 1) return;
    Application().Protect([&] { dataSet->setRecNo(current.row() + 1); });
}
