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
// tells the column of each cell edit the grid has committed to the source; it
// comes once the cell's editor has closed and the grid has the focus back, so
// a handler may move the current row or column, store the row or show a
// message.
//
// An open cell is committed to the source (after-edit included, as on Enter)
// before any button of the window runs, however it is pressed (mouse,
// accelerator, tool button), and before the source's own Update. Tab and
// Shift+Tab leave the grid for the next control of the window's tab order;
// moving between cells is left to the arrow keys, Enter and the screen's
// after-edit handler. Text pasted or dropped into a cell goes through the key
// handler as typed characters.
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
    // Commits the open cell to the source, running after-edit; false when no
    // cell is open.
    bool commitOpenCell();
    // Closes the open cell without committing what was typed into it.
    void discardOpenCell();
    // A grid only to look at: no cell opens for typing (an open one is
    // closed unchanged).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

signals:
    void afterColEdit(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyboardSearch(const QString&) override {} // typing never jumps between rows

private:
    void applyWidths();
    void followSource(int row);
    void rowEntered(const QModelIndex& current, const QModelIndex& previous);
    int runHandler(const QKeyEvent& event);
    // A key typed into an open cell; true when it was dealt with here.
    bool editorKey(QWidget* editor, QKeyEvent* event);
    // Tab in an open cell: commit it and leave the grid.
    void leaveByTab(QWidget* editor, bool forward);
    void cellCommitted(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index);
    // Closes the open cell after committing it.
    void commitAndClose(QWidget* editor);
    // Runs after-edit for a committed cell whose editor has closed.
    void afterEditorClosed();
    friend class GridDelegate;

    QPointer<Adodc> m_source;
    GridModel* m_model = nullptr;
    QList<GridColumn> m_columns;
    KeyHandler m_keyHandler;
    bool m_dispatching = false;
    bool m_readOnly = false;
    EditTriggers m_editTriggers;
    bool m_syncing = false;
    bool m_committing = false;  // a cell's text is being written to the source
    int m_committedColumn = -1; // committed, after-edit not yet run
};

} // namespace tovarin::ui
