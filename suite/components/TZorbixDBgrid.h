#pragma once
// The suite's data grid: a read-only table over a data source's data set, rows in alternating
// colours, the focused cell in its own colour, column titles from the fields' display labels.
// The grid's current row is the data set's current row, both ways.
#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include "platform/db/DB.h"

class TDataSetTableModel;

// One column of the grid: the field it shows.
struct TColumn {
    QString FieldName;
};

class TZorbixDBgrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QColor ColorFilaA READ ColorFilaA WRITE setColorFilaA)
    Q_PROPERTY(QColor ColorFilaB READ ColorFilaB WRITE setColorFilaB)
    Q_PROPERTY(QColor ColorFoco READ ColorFoco WRITE setColorFoco)
    Q_PROPERTY(QStringList Columns READ ColumnFieldNames WRITE setColumnFieldNames)
public:
    explicit TZorbixDBgrid(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return FDataSource; }
    // Binds the grid to the data set the source holds now.
    void setDataSource(TDataSource *source);

    QColor ColorFilaA() const { return palette().color(QPalette::Base); }
    void setColorFilaA(const QColor &color) { SetColor(QPalette::Base, color); }
    QColor ColorFilaB() const { return palette().color(QPalette::AlternateBase); }
    void setColorFilaB(const QColor &color) { SetColor(QPalette::AlternateBase, color); }
    QColor ColorFoco() const { return palette().color(QPalette::Highlight); }
    void setColorFoco(const QColor &color) { SetColor(QPalette::Highlight, color); }

    // The columns: one per field named here, in this order, or one per field of the data set when
    // none is named.
    QStringList ColumnFieldNames() const;
    void setColumnFieldNames(const QStringList &fieldNames);
    int ColumnCount() const;
    // The column at index, counted from 0; ListIndexError past either end of the column list.
    TColumn Column(int index) const;

protected:
    // A change of size lays the columns out again, with the titles the fields have now.
    void resizeEvent(QResizeEvent *event) override;

private:
    void LayoutColumns();
    void SetColor(QPalette::ColorRole role, const QColor &color);
    void FollowDataSet();
    void MoveDataSet(const QModelIndex &current);

    TDataSetTableModel *FModel;
    QPointer<TDataSource> FDataSource;
    bool FFollowing = false;
};
