#pragma once

#include "GridColumn.h"
#include "KeyPressFilter.h"

#include <QList>
#include <QPointer>
#include <QTableView>

namespace tovarin::ui {

class Adodc;
class GridModel;

// A grid bound to a data source, with fixed columns. The grid's current row is
// the source's current row: moving to another row stores the changes of the
// one left (an error is shown and the grid stays on that row). The key handler
// sees every character typed into the grid or into an open cell and may
// replace or discard it; a discarded key never reaches a cell. afterColEdit
// tells the column of each cell edit the grid has committed to the source.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataSource(Adodc* source);
    Adodc* dataSource() const { return m_source; }
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> gridColumns() const;
    void setKeyPressHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }

    // The current column and row, by position from 0.
    int Col() const;
    void setCol(int column);
    int Row() const;
    // Whether a cell editor is open.
    bool isEditing() const { return state() == EditingState; }
    // The text of a cell of the current row.
    QString text(int column) const;

signals:
    void afterColEdit(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString&) override {} // typing never jumps between rows

private:
    void applyWidths();
    void followSource(int row);
    void rowEntered(const QModelIndex& current, const QModelIndex& previous);
    int runHandler(const QKeyEvent& event);
    // A key typed into an open cell; true when it was dealt with here.
    bool editorKey(QWidget* editor, QKeyEvent* event);

    QPointer<Adodc> m_source;
    GridModel* m_model = nullptr;
    QList<GridColumn> m_columns;
    KeyHandler m_keyHandler;
    bool m_dispatching = false;
    bool m_syncing = false;
};

} // namespace tovarin::ui
