#pragma once

#include "GridColumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

namespace tovarin::ui {

class Adodc;

// The rows of a data source as a grid's fixed columns show them. Rows are
// handed to the view a page at a time as it scrolls (canFetchMore/fetchMore).
// A column whose field the source does not return shows empty cells and cannot
// be edited.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    GridModel(Adodc* source, QWidget* owner);

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    Adodc* source() const { return m_source; }
    int fieldOf(int column) const; // the source's field index, or -1

    // Hands rows to the view until `row` is among them.
    void showRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void mapFields();

    QPointer<Adodc> m_source;
    QWidget* m_owner;
    QList<GridColumn> m_columns;
    QList<int> m_fieldOf;
    int m_shown = 0;
    int m_marked = 0; // the row the selector shows as current
};

} // namespace tovarin::ui
