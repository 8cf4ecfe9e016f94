#include "Adodc.h"

#include "data/Holds.h"

#include "data/DbError.h"
#include "data/Recordset.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace tovarin::ui {

using data::DbError;
using data::Recordset;

namespace {
// An alias for the row key, chosen to stay apart from the field names that the source itself
// returns.
const QString keyField = QStringLiteral("tv__key");

// "[Nilai]" becomes "Nilai". Only the opening bracket is tested and the last character is dropped
// along with it, so a bracketed name must be complete.
QString bare(const QString& name) {
    return name.startsWith(QLatin1Char('[')) ? name.mid(1, name.size() - 2) : name;
}

// Table and column names come from the program and the schema, never from
// what the operator types; they are quoted all the same ("[x]" as "x").
QString quoted(const QString& name) {
    QString q = bare(name);
    // A quote inside a quoted SQL name is written twice: a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

DbError usage(const QString& subject, const QString& message) {
    return DbError(DbError::Kind::Usage, subject, message);
}
} // namespace

Adodc::Adodc(QObject* parent) : QObject(parent) {}
Adodc::~Adodc() = default;

void Adodc::setRecordSource(const QString& source, const data::Params& params,
                            std::source_location where) {
    m_recordSource = source;
    m_params = params;
    m_where = where;
}

void Adodc::Refresh() {
    emit aboutToRefresh();
    m_open = false;
    m_new = false;
    m_changed.clear();
    m_keys.clear();
    m_values.clear();
    m_loaded.clear();
    m_fields.clear();
    m_writable.clear();
    m_numeric.clear();
    m_current = 0;
    try {
        m_source = RecordSource::parse(m_recordSource);
        m_conn.Open(m_connectionString);

        // The fields the source returns, and which of them are columns of the table.
        Recordset shape;
        shape.Open(QStringLiteral("select ") + m_source.fields + QStringLiteral(" from ") +
                       quoted(m_source.table) + QStringLiteral(" where 1 = 0"),
                   m_conn, {}, m_where);
        m_fields = shape.FieldNames();
        QHash<QString, bool> numeric;
        for (const auto& column : m_conn.TableColumns(bare(m_source.table)))
            numeric.insert(column.name.toLower(), column.numeric);
        for (const QString& f : m_fields) {
            const auto it = numeric.constFind(f.toLower());
            m_writable.push_back(it != numeric.constEnd());
            m_numeric.push_back(it != numeric.constEnd() && *it);
        }
        m_key = m_conn.RowKey();

        // The rows in the order the record source gives them: its own
        // order, or else the order they were written in, as a table read
        // whole comes on either engine (its keys alone would come in the
        // order of whichever index the engine reads them from).
        static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
        QString tail = m_source.tail;
        if (!tail.contains(orderBy))
            tail += (tail.isEmpty() ? QStringLiteral("order by ") : QStringLiteral(" order by ")) +
                    m_key;
        Recordset keys;
        keys.Open(QStringLiteral("select ") + m_key + QStringLiteral(" as ") + keyField +
                      QStringLiteral(" from ") + quoted(m_source.table) + QStringLiteral(" ") +
                      tail,
                  m_conn, m_params, m_where);
        m_keys.reserve(size_t(keys.RecordCount()));
        for (; !keys.Eof(); keys.MoveNext())
            m_keys.push_back(keys.Value(0).toLongLong());
    } catch (...) {
        m_keys.clear();
        m_fields.clear();
        m_writable.clear();
        m_numeric.clear();
        emit refreshed();
        emit currentChanged(m_current);
        throw;
    }
    m_values.assign(m_keys.size(), QVariantList());
    m_loaded.assign(m_keys.size(), false);
    m_open = true;
    emit refreshed();
    emit currentChanged(m_current);
}

// Ignores case and returns the first match, or -1 for an unknown name.
int Adodc::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // "Table.Field" names the field of the source's table.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // With a source on table Nilai, "Nilai.Ket" and "[Nilai].Ket" are both looked up again as
    // "Ket"; another table's prefix gives -1.
    if (dot > 0 && bare(name.left(dot)).compare(bare(m_source.table), Qt::CaseInsensitive) == 0)
        return fieldIndex(name.mid(dot + 1));
    return -1;
}

// Accepts any index, so the -1 from fieldIndex() simply counts as not writable.
bool Adodc::isWritable(int field) const {
    return field >= 0 && size_t(field) < m_writable.size() && m_writable[size_t(field)];
}

void Adodc::loadPage(int page) const {
    const int first = page * PageSize;
    const int last = std::min(RecordCount(), first + PageSize);
    data::Params keys;
    QHash<qlonglong, int> rowOf;
    for (int row = first; row < last; ++row) {
        if (m_loaded[size_t(row)])
            continue;
        keys << m_keys[size_t(row)];
        rowOf.insert(m_keys[size_t(row)], row);
    }
    if (keys.isEmpty())
        return;
    QStringList marks;
    marks.fill(QStringLiteral("?"), keys.size());
    Recordset rs;
    rs.Open(QStringLiteral("select ") + m_key + QStringLiteral(" as ") + keyField +
                QStringLiteral(", ") + m_source.fields + QStringLiteral(" from ") +
                quoted(m_source.table) + QStringLiteral(" where ") + m_key +
                QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QStringLiteral(")"),
            m_conn, keys, m_where);
    for (; !rs.Eof(); rs.MoveNext()) {
        const int row = rowOf.value(rs.Value(0).toLongLong(), -1);
        if (row < 0)
            continue;
        QVariantList values;
        values.reserve(m_fields.size());
        for (int f = 0; f < m_fields.size(); ++f)
            values << rs.Value(f + 1);
        m_values[size_t(row)] = std::move(values);
    }
    // A row deleted by someone else since Refresh reads as empty.
    for (int row = first; row < last; ++row) {
        if (m_values[size_t(row)].isEmpty()) {
            QVariantList empty;
            for (int f = 0; f < m_fields.size(); ++f)
                empty << QVariant();
            m_values[size_t(row)] = empty;
        }
        m_loaded[size_t(row)] = true;
    }
}

void Adodc::reloadRow(int row) {
    m_loaded[size_t(row)] = false;
    m_values[size_t(row)].clear();
    Recordset rs;
    rs.Open(QStringLiteral("select ") + m_source.fields + QStringLiteral(" from ") +
                quoted(m_source.table) + QStringLiteral(" where ") + m_key + QStringLiteral(" = ?"),
            m_conn, {m_keys[size_t(row)]}, m_where);
    QVariantList values;
    for (int f = 0; f < m_fields.size(); ++f)
        values << (rs.Eof() ? QVariant() : rs.Value(f));
    m_values[size_t(row)] = values;
    m_loaded[size_t(row)] = true;
}

// Edits not yet stored are included, because they live in m_values. An index out of range gives a
// null value and no error.
QVariant Adodc::value(int row, int field) const {
    if (row < 0 || row >= RecordCount() || field < 0 || field >= m_fields.size())
        return QVariant();
    if (!m_loaded[size_t(row)])
        loadPage(row / PageSize);
    return m_values[size_t(row)].value(field);
}

QString Adodc::text(int row, int field) const {
    return textOf(value(row, field));
}

QString Adodc::textOf(const QVariant& value) {
    if (value.isNull())
        return QString();
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads as 0.3 and not
    // 0.30000000000000004.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

int Adodc::loadedRowCount() const {
    return int(std::count(m_loaded.begin(), m_loaded.end(), true));
}

// The position may also be just past the last row, where there is no row to read or change.
void Adodc::requireCurrent() const {
    if (!m_open || Eof())
        throw usage(m_recordSource, QStringLiteral("tidak ada baris aktif"));
}

// Gives a field as it was before editing, while value() gives the edited one. Only the current row
// can differ between the two.
QVariant Adodc::readValue(int row, int field) const {
    if (row == m_current && m_changed.contains(field))
        return m_original.value(field);
    return value(row, field);
}

QVariant Adodc::Field(const QString& name) const {
    const int f = fieldIndex(name);
    if (f < 0)
        throw usage(m_recordSource, QStringLiteral("kolom tidak dikenal: ") + name);
    requireCurrent();
    return value(m_current, f);
}

QString Adodc::Text(const QString& name) const {
    return textOf(Field(name));
}

// Null and text that is not a number both come back as 0, so callers cannot tell them from a real
// zero.
double Adodc::Number(const QString& name) const {
    const QVariant v = Field(name);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

void Adodc::setField(const QString& name, const QVariant& value) {
    const int f = fieldIndex(name);
    if (f < 0)
        throw usage(m_recordSource, QStringLiteral("kolom tidak dikenal: ") + name);
    requireCurrent();
    setValue(m_current, f, value);
}

void Adodc::setValue(int row, int field, const QVariant& value) {
    if (row < 0 || row >= RecordCount())
        throw usage(m_recordSource, QStringLiteral("tidak ada baris aktif"));
    if (!isWritable(field))
        throw usage(m_recordSource,
                    QStringLiteral("kolom tidak dapat diubah: ") + m_fields.value(field));
    // Making the row current first stores the pending edits of the row being left. If that fails,
    // the exception comes out here and the new value is not applied.
    setCurrentRow(row);
    if (!m_loaded[size_t(row)])
        loadPage(row / PageSize);
    QVariantList& values = m_values[size_t(row)];
    // The copy is taken before the first edit only. Later edits must not replace it, because
    // Update() compares the table with these values and CancelUpdate() restores them.
    if (m_changed.isEmpty())
        m_original = values;
    values[field] = value;
    m_changed.insert(field);
    emit rowChanged(row);
}

// Applied when writing, not when editing. In a numeric column "  " is stored as null, while a text
// column keeps it as typed.
QVariant Adodc::stored(int field, const QVariant& value) const {
    // An emptied number box stores no number rather than an empty text.
    if (m_numeric[size_t(field)] && value.typeId() == QMetaType::QString &&
        value.toString().trimmed().isEmpty())
        return QVariant();
    return value;
}

void Adodc::Update() {
    if (!m_open || Eof())
        return;
    emit aboutToUpdate();
    dropRefusedChanges();
    if (Eof() || !isChanged())
        return;
    const int row = m_current;
    if (m_storeCheck) {
        try {
            m_storeCheck();
        } catch (const data::holds::Refused&) {
            if (m_new) {
                dropUntouchedNewRow();
            } else {
                m_values[size_t(row)] = m_original;
                m_changed.clear();
                emit rowChanged(row);
            }
            throw;
        }
    }
    const QVariantList& values = m_values[size_t(row)];
    QList<int> changed = m_changed.values();
    std::sort(changed.begin(), changed.end());
    data::Params params;
    QStringList names;
    for (int f : changed) {
        names << quoted(m_fields[f]);
        params << stored(f, values[f]);
    }
    if (m_new) {
        if (names.isEmpty()) {
            m_conn.Execute(QStringLiteral("insert into ") + quoted(m_source.table) +
                               QStringLiteral(" default values"),
                           {}, m_where);
        } else {
            QStringList marks;
            marks.fill(QStringLiteral("?"), names.size());
            m_conn.Execute(QStringLiteral("insert into ") + quoted(m_source.table) +
                               QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                               QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) +
                               QStringLiteral(")"),
                           params, m_where);
        }
        m_keys[size_t(row)] = m_conn.LastInsertKey(bare(m_source.table));
    } else {
        // The row must still be the one that was read: same key, and the
        // changed columns as they were.
        QStringList sets;
        QStringList checks;
        for (const QString& n : names)
            sets << n + QStringLiteral(" = ?");
        params << m_keys[size_t(row)];
        for (int f : changed) {
            checks << quoted(m_fields[f]) + QStringLiteral(" is not distinct from ?");
            params << m_original.value(f);
        }
        const QString statement = QStringLiteral("update ") + quoted(m_source.table) +
                                  QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) +
                                  QStringLiteral(" where ") + m_key + QStringLiteral(" = ? and ") +
                                  checks.join(QStringLiteral(" and "));
        m_conn.Execute(statement, params, m_where);
        if (const qlonglong changes = m_conn.Changes(); changes != 1)
            changedElsewhere(row, statement, changes);
    }
    m_new = false;
    m_changed.clear();
    emit rowStored(row);
    reloadRow(row);
    emit rowChanged(row);
}

// Asks the optional m_accepts check about each edited field and puts the earlier value back where
// it says no. Accepted fields stay pending, so part of an edit can still be stored.
void Adodc::dropRefusedChanges() {
    if (!m_accepts || !m_open || Eof() || m_changed.isEmpty())
        return;
    QVariantList& values = m_values[size_t(m_current)];
    bool dropped = false;
    // values() returns a copy, which allows removing from the set inside the loop.
    for (int f : m_changed.values()) {
        if (m_accepts(m_fields[f], values[f]))
            continue;
        values[f] = m_original.value(f);
        m_changed.remove(f);
        dropped = true;
    }
    if (dropped)
        emit rowChanged(m_current);
}

// Always ends by throwing. The row is restored from m_original, so the caller must have the values
// last read in there.
void Adodc::changedElsewhere(int row, const QString& statement, qlonglong changes) {
    m_values[size_t(row)] = m_original;
    m_changed.clear();
    emit rowChanged(row);
    // Read again once the current operation (and whatever view called it) is
    // over; a failure then is reported by the next operation on the source.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The call comes from the event loop, where an exception must not escape. After a
            // failure the source is left closed.
            try {
                Refresh();
            } catch (const std::exception&) {
            }
        },
        Qt::QueuedConnection);
    throw DbError(
        DbError::Kind::Statement, statement,
        QStringLiteral("%1 baris cocok dengan kunci dan nilai yang dibaca, bukan 1").arg(changes),
        DbError::Cause::ChangedElsewhere);
}

void Adodc::storePending() {
    if (!m_open || Eof())
        return;
    // A new row left blank is removed from the list and not inserted, unless a listener fills it
    // at the last moment.
    if (m_new && m_changed.isEmpty()) {
        emit aboutToUpdate(); // an open cell may still fill it
        if (m_changed.isEmpty()) {
            dropUntouchedNewRow();
            return;
        }
    }
    Update();
}

void Adodc::dropUntouchedNewRow() {
    m_new = false;
    removeRow(m_current);
    // The new row was the last one, so this leaves the position past the end: with 5 stored rows
    // it was row 5, and 5 is now the row count. CancelUpdate() goes to row 4 instead.
    m_current = std::min(m_current, RecordCount());
    emit currentChanged(m_current);
}

void Adodc::CancelUpdate() {
    if (!m_open || Eof())
        return;
    if (m_new) {
        m_new = false;
        m_changed.clear();
        removeRow(m_current);
        m_current = std::max(0, RecordCount() - 1);
        emit currentChanged(m_current);
        return;
    }
    // An existing row gets its earlier values back from memory, without a query.
    if (!m_changed.isEmpty()) {
        m_values[size_t(m_current)] = m_original;
        m_changed.clear();
        emit rowChanged(m_current);
    }
}

void Adodc::removeRow(int row) {
    // While the row goes, a view's selection moves on by itself; the current
    // row is set by the caller once the row is gone.
    m_removing = true;
    emit rowAboutToBeRemoved(row);
    // All three lists must lose the same row between the two signals, or keys and values would no
    // longer belong together.
    m_keys.erase(m_keys.begin() + row);
    m_values.erase(m_values.begin() + row);
    m_loaded.erase(m_loaded.begin() + row);
    emit rowRemoved(row);
    m_removing = false;
}

// Any number is accepted and clamped; the row count itself is valid and means past the last row.
// If storing the old row throws, the position does not change.
void Adodc::setCurrentRow(int row) {
    if (m_removing)
        return;
    row = std::clamp(row, 0, RecordCount());
    if (row == m_current)
        return;
    if (m_new && m_changed.isEmpty()) {
        // A new row nobody typed into is dropped.
        m_new = false;
        // A target behind the dropped row moves up by one. With 5 stored rows and a blank row 5, a
        // request for row 6 becomes 5.
        const int dropped = m_current;
        removeRow(dropped);
        if (row > dropped)
            --row;
    } else {
        Update();
    }
    m_current = row;
    emit currentChanged(m_current);
}

void Adodc::MoveNext() {
    if (!Eof())
        setCurrentRow(m_current + 1);
}

// On an empty source this gives 0, which is also the position past the end.
void Adodc::MoveLast() {
    setCurrentRow(std::max(0, RecordCount() - 1));
}

void Adodc::AddNew() {
    if (!m_open)
        throw usage(m_recordSource, QStringLiteral("sumber data belum dibuka"));
    // There is room for one row's edits only, so the current row is stored before another is
    // started. If that throws, no row is added.
    Update();
    const int row = RecordCount();
    emit rowAboutToBeAppended(row);
    m_keys.push_back(0);
    QVariantList empty;
    for (int f = 0; f < m_fields.size(); ++f)
        empty << QVariant();
    m_values.push_back(empty);
    // Marked as loaded because the row exists only in memory; a page read would otherwise look for
    // its placeholder key 0.
    m_loaded.push_back(true);
    emit rowAppended(row);
    m_current = row;
    m_new = true;
    m_changed.clear();
    emit currentChanged(m_current);
}

void Adodc::Delete() {
    requireCurrent();
    if (m_new) {
        CancelUpdate();
        return;
    }
    const int row = m_current;
    if (!m_loaded[size_t(row)])
        loadPage(row / PageSize);
    // Only the row that was read goes: same key, and its columns as they were
    // read (changes not yet stored are not in the table).
    const QVariantList read = m_changed.isEmpty() ? m_values[size_t(row)] : m_original;
    QStringList checks{m_key + QStringLiteral(" = ?")};
    data::Params params{m_keys[size_t(row)]};
    for (int f = 0; f < m_fields.size(); ++f) {
        if (!isWritable(f))
            continue;
        checks << quoted(m_fields[f]) + QStringLiteral(" is not distinct from ?");
        params << read.value(f);
    }
    const QString statement = QStringLiteral("delete from ") + quoted(m_source.table) +
                              QStringLiteral(" where ") + checks.join(QStringLiteral(" and "));
    m_conn.Execute(statement, params, m_where);
    if (const qlonglong changes = m_conn.Changes(); changes != 1) {
        m_original = read;
        changedElsewhere(row, statement, changes);
    }
    m_changed.clear();
    removeRow(row);
    emit currentChanged(m_current);
}

} // namespace tovarin::ui
