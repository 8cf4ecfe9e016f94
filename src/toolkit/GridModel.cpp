/*
 * Presents the source's rows as a table that the view receives in pages. Signals of the source
 * drive the model: each pair of before and after signals brackets a reset, insertion or removal,
 * and m_shown, the count of rows handed out so far, changes between the begin and end calls.
 * Reading and writing a cell first translate its column to a source field through m_fieldOf, which
 * is rebuilt when the columns are set or the source is refreshed.
 */
#include "GridModel.h"

#include "Adodc.h"
#include "Guard.h"

#include <QWidget>

#include <algorithm>

namespace tovarin::ui {

GridModel::GridModel(Adodc* source, QWidget* owner)
    : QAbstractTableModel(owner), m_source(source), m_owner(owner),
      m_shown(std::min(Adodc::PageSize, source->RecordCount())) {
    connect(source, &Adodc::aboutToRefresh, this, [this] { beginResetModel(); });
    connect(source, &Adodc::refreshed, this, [this] {
        // The refreshed source may have other fields and fewer rows, so both are read again before
        // the view does; it starts over with one page at most.
        mapFields();
        m_shown = std::min(Adodc::PageSize, m_source->RecordCount());
        endResetModel();
    });
    connect(source, &Adodc::rowChanged, this, [this](int row) {
        if (row < m_shown && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    // The row selector marks the current row.
    connect(source, &Adodc::currentChanged, this, [this](int row) {
        // The old and the new current row both need their header redrawn, so the whole span
        // between them is announced: a move from row 5 to row 2 covers 2 to 5.
        const int last = std::max(m_marked, row);
        const int first = std::min(m_marked, row);
        m_marked = row;
        if (m_shown > 0)
            emit headerDataChanged(Qt::Vertical, std::max(0, first), std::min(last, m_shown - 1));
    });
    // The new row may lie beyond the rows handed out, and the view cannot have a gap. With 50 rows
    // shown and row 120 appended, rows 50 to 120 are inserted together.
    connect(source, &Adodc::rowAboutToBeAppended, this,
            [this](int row) { beginInsertRows(QModelIndex(), m_shown, row); });
    connect(source, &Adodc::rowAppended, this, [this](int row) {
        m_shown = row + 1;
        endInsertRows();
    });
    connect(source, &Adodc::rowAboutToBeRemoved, this, [this](int row) {
        if (row < m_shown)
            beginRemoveRows(QModelIndex(), row, row);
    });
    connect(source, &Adodc::rowRemoved, this, [this](int row) {
        // m_shown has not been lowered yet, so this test agrees with the one made before the
        // removal and the begin and end calls stay paired.
        if (row < m_shown) {
            --m_shown;
            endRemoveRows();
        }
    });
}

void GridModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    mapFields();
    endResetModel();
}

void GridModel::mapFields() {
    m_fieldOf.clear();
    for (const GridColumn& c : m_columns)
        m_fieldOf << (m_source ? m_source->fieldIndex(c.field) : -1);
}

int GridModel::fieldOf(int column) const {
    return m_fieldOf.value(column, -1);
}

void GridModel::showRow(int row) {
    if (!m_source)
        return;
    // A row past the end is taken as the last one; an empty source gives -1, which the next test
    // turns away.
    row = std::min(row, m_source->RecordCount() - 1);
    if (row < m_shown)
        return;
    beginInsertRows(QModelIndex(), m_shown, row);
    m_shown = row + 1;
    endInsertRows();
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shown;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_source || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const int field = fieldOf(index.column());
    if (field < 0)
        return QString();
    try {
        return m_source->text(index.row(), field);
    } catch (const std::exception&) {
        // Painting cannot report; the next operation on the source will.
        return QString();
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // A cell is editable only while the source exists, so m_source is not tested again below.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int field = fieldOf(index.column());
    // The result is true for an unchanged value too, and false once an error has been shown.
    return guarded(m_owner, [&] {
        // Nothing changed: the row is not marked for storing, but it is the
        // row being worked on (the source may have been moved past the end
        // while the grid stayed on the last row).
        if (m_source->text(index.row(), field) == value.toString())
            m_source->setCurrentRow(index.row());
        else
            m_source->setValue(index.row(), field, value);
    });
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int field = fieldOf(index.column());
    if (!m_columns[index.column()].locked && m_source && m_source->isWritable(field))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? m_columns[section].caption : QString();
    return m_source && section == m_source->currentRow() ? QString(QChar(0x25B8)) : QString();
}

bool GridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_source && m_shown < m_source->RecordCount();
}

void GridModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    // The last page may be short: if a page were 100, with 200 of 230 rows shown, 30 are added as
    // rows 200 to 229.
    const int more = std::min(Adodc::PageSize, m_source->RecordCount() - m_shown);
    beginInsertRows(QModelIndex(), m_shown, m_shown + more - 1);
    m_shown += more;
    endInsertRows();
}

} // namespace tovarin::ui
