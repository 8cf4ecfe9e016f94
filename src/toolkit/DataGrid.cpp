#include "DataGrid.h"

#include "Adodc.h"
#include "GridModel.h"
#include "Guard.h"

#include "TypedInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <utility>

namespace tovarin::ui {

namespace {
// A character typed with Ctrl+Alt (how AltGr may arrive) is passed on as the
// plain character.
bool hasCommandModifier(const QKeyEvent& event) {
    return event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}
} // namespace

// Opens plain text editors, lets the grid see the keys typed into them before
// the editor (and the delegate's own Enter, Escape and Tab handling) does, and
// reports each commit.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Characters arrive as key presses, which the grid's key handler sees;
        // pasted and dropped text goes through it too.
        if (auto* box = qobject_cast<QLineEdit*>(editor)) {
            DataGrid* grid = m_grid;
            new TypedInput(box, [grid](int& keyAscii) {
                if (grid->m_keyHandler)
                    grid->m_keyHandler(keyAscii);
            });
        } else if (editor) {
            editor->setAttribute(Qt::WA_InputMethodEnabled, false);
        }
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        m_grid->cellCommitted(editor, model, index);
    }
    void writeToModel(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto* editor = static_cast<QWidget*>(watched);
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                m_grid->leaveByTab(editor, key->key() == Qt::Key_Tab &&
                                               !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
            if (m_grid->editorKey(editor, key))
                return true;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    DataGrid* m_grid;
};

namespace {
// Before a button runs, however it is pressed, the open cell of every grid in
// its window is committed: a mouse press on a button (a tool button takes no
// focus, so the cell would stay open), an accelerator or a shortcut of an
// action. One filter serves the whole application.
class CommitBeforeButtons : public QObject {
public:
    static void install() {
        static CommitBeforeButtons* filter = nullptr;
        if (filter || !QCoreApplication::instance())
            return;
        filter = new CommitBeforeButtons(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Shortcut && type != QEvent::MouseButtonPress)
            return false;
        QWidget* window = nullptr;
        if (auto* button = qobject_cast<QAbstractButton*>(watched))
            window = button->window();
        else if (type == QEvent::Shortcut)
            window = watched->isWidgetType() ? static_cast<QWidget*>(watched)->window()
                                             : QApplication::activeWindow();
        if (!window)
            return false;
        const QList<DataGrid*> grids = window->findChildren<DataGrid*>();
        for (DataGrid* grid : grids)
            if (grid->window() == window)
                grid->commitOpenCell();
        return false;
    }

private:
    using QObject::QObject;
};
} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(18);
    horizontalHeader()->setHighlightSections(false);
    // Tab leaves the grid; cells are moved between with the arrow keys and Enter.
    setTabKeyNavigation(false);
    setItemDelegate(new GridDelegate(this));
    CommitBeforeButtons::install();
}

void DataGrid::setReadOnly(bool readOnly) {
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    if (readOnly) {
        discardOpenCell();
        m_editTriggers = editTriggers();
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else {
        setEditTriggers(m_editTriggers);
    }
}

void DataGrid::cellCommitted(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) {
    // Writing may show an error, whose box takes the focus from the editor
    // and makes it commit again: that cell is being committed already.
    if (m_committing)
        return;
    m_committing = true;
    static_cast<GridDelegate*>(itemDelegate())->writeToModel(editor, model, index);
    m_committing = false;
    // After-edit may move the current cell, which would close this editor
    // while the view still means to close it itself: it waits for the close.
    m_committedColumn = index.column();
    if (!indexWidget(index))
        afterEditorClosed();
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    if (state() != EditingState)
        afterEditorClosed();
}

void DataGrid::afterEditorClosed() {
    const int column = std::exchange(m_committedColumn, -1);
    if (column >= 0)
        emit afterColEdit(column);
}

void DataGrid::commitAndClose(QWidget* editor) {
    QPointer<QWidget> open = editor;
    commitData(editor);
    if (open && state() == EditingState)
        closeEditor(open, QAbstractItemDelegate::NoHint);
    afterEditorClosed();
}

bool DataGrid::commitOpenCell() {
    if (m_committing || state() != EditingState)
        return false;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return false;
    commitAndClose(editor);
    return true;
}

void DataGrid::discardOpenCell() {
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void DataGrid::leaveByTab(QWidget* editor, bool forward) {
    commitAndClose(editor);
    focusNextPrevChild(forward);
}

void DataGrid::setDataSource(Adodc* source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_model = new GridModel(source, this);
    m_model->setColumns(m_columns);
    QAbstractItemModel* old = model();
    setModel(m_model);
    if (old && old->parent() == this)
        old->deleteLater();
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DataGrid::rowEntered);
    connect(source, &Adodc::currentChanged, this, &DataGrid::followSource);
    connect(source, &Adodc::aboutToUpdate, this, [this] { commitOpenCell(); });
    connect(source, &Adodc::refreshed, this, [this] {
        applyWidths();
        followSource(m_source->currentRow());
    });
    applyWidths();
}

void DataGrid::applyWidths() {
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].width > 0)
            setColumnWidth(c, m_columns[c].width);
}

void DataGrid::setColumns(const QList<GridColumn>& columns) {
    m_columns = columns;
    if (m_model)
        m_model->setColumns(columns);
    applyWidths();
}

QList<GridColumn> DataGrid::gridColumns() const {
    return m_columns;
}

int DataGrid::Col() const {
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

void DataGrid::setCol(int column) {
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (row < m_model->rowCount())
        setCurrentIndex(m_model->index(row, column));
}

int DataGrid::Row() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

QString DataGrid::text(int column) const {
    if (!m_model || !m_source || m_source->Eof())
        return QString();
    const int field = m_model->fieldOf(column);
    return field < 0 ? QString() : m_source->text(m_source->currentRow(), field);
}

void DataGrid::followSource(int row) {
    if (!m_model || !m_source || m_syncing)
        return;
    if (row >= m_source->RecordCount() || m_model->columnCount() == 0)
        return;
    m_model->showRow(row);
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    m_syncing = true;
    setCurrentIndex(m_model->index(row, column));
    m_syncing = false;
}

void DataGrid::rowEntered(const QModelIndex& current, const QModelIndex& previous) {
    if (m_syncing || !m_source || !current.isValid())
        return;
    const bool moved = guarded(this, [&] { m_source->setCurrentRow(current.row()); });
    if (!moved && previous.isValid()) {
        // The row left could not be stored: stay on it.
        m_syncing = true;
        setCurrentIndex(previous);
        m_syncing = false;
    }
}

int DataGrid::runHandler(const QKeyEvent& event) {
    int code = KeyPressFilter::asciiOf(event);
    if (code != 0 && m_keyHandler)
        m_keyHandler(code);
    return code;
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    // A key an open cell passed on has been seen by the handler already.
    if (m_dispatching) {
        QTableView::keyPressEvent(event);
        return;
    }
    const int original = KeyPressFilter::asciiOf(*event);
    const int code = runHandler(*event);
    if (original != 0 && code == 0) {
        event->accept();
        return;
    }
    // A click on the current cell opens it only after the double-click time;
    // a character typed meanwhile would be lost (or the next one replace the
    // whole cell), so the wait is given up and the key opens the cell.
    if (code != 0 && state() != EditingState && QChar(code).isPrint())
        edit(currentIndex(), QAbstractItemView::CurrentChanged, nullptr);
    m_dispatching = true;
    if (code != original || (original != 0 && hasCommandModifier(*event)))
        QTableView::keyPressEvent(KeyPressFilter::replaced(*event, code).get());
    else
        QTableView::keyPressEvent(event);
    m_dispatching = false;
}

bool DataGrid::editorKey(QWidget* editor, QKeyEvent* event) {
    if (m_dispatching)
        return false;
    const int original = KeyPressFilter::asciiOf(*event);
    if (original == 0)
        return false;
    const int code = runHandler(*event);
    if (code == 0)
        return true;
    // Delivered again under the flag, so that what the editor passes on to the
    // grid does not run the handler twice.
    m_dispatching = true;
    if (code != original || hasCommandModifier(*event))
        QCoreApplication::sendEvent(editor, KeyPressFilter::replaced(*event, code).get());
    else
        QCoreApplication::sendEvent(editor, event);
    m_dispatching = false;
    return true;
}

} // namespace tovarin::ui
