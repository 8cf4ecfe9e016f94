/*
 * Runs one query, copies all of its rows into memory and walks them with a cursor, so that reading
 * fields never goes back to the database. Open keeps the statement, its parameters and the
 * session, and run does the work; Requery calls run again with the same three. For a query on one
 * table, run also fetches each row's key as a hidden first column, which Delete later uses to name
 * the row. m_rows and m_rowids then run in parallel under the one index m_current, and an index
 * equal to the row count means the end.
 */
#include "Recordset.h"

#include "Dialect.h"

#include <QRegularExpression>

namespace tovarin::data {

namespace {
const QString rowidColumn = QStringLiteral("tv__rowid");

// "select <columns> from <table> [where ...] [order by ...]" on one table, no
// distinct, grouping or join: the rows of such a result can be deleted.
QString singleTable(const QString& sql) {
    // "select * from Nilai where NIM = ? order by KodeMK" gives "Nilai". A second table after a
    // comma, an alias, or a subquery in the where clause makes the match fail, and the result then
    // counts as readable only.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\s+(?!distinct\b)(?:(?!\bfrom\b).)+\bfrom\s+)"
                       R"(([A-Za-z_][A-Za-z0-9_]*|\[[^\]]+\]|"[^"]+")\s*)"
                       R"((?:(?:where|order)\b(?:(?!\b(?:group|join|union|from)\b).)*)?;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // An aggregate makes one computed row, never a row of the table.
    static const QRegularExpression aggregate(
        QStringLiteral(R"(\b(?:count|sum|min|max|avg|total|group_concat)\s*\()"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = re.match(sql);
    // Only the text before the table name is searched for aggregates, so a where clause cannot
    // trip this test.
    if (!match.hasMatch() || aggregate.match(sql.left(match.capturedStart(1))).hasMatch())
        return QString();
    return match.captured(1);
}
} // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::Open(const QString& statement, Connection& connection, const Params& params,
                     std::source_location where) {
    // m_open turns true only after run succeeds, so an Open that throws leaves a recordset that
    // reports Eof.
    Close();
    m_handle = connection.handle(statement);
    m_statement = statement;
    m_params = params;
    m_where = where;
    m_table = singleTable(statement);
    if (!m_table.isEmpty() && !m_handle->hasRowKey(m_table))
        m_table.clear(); // a view: readable, not deletable
    run();
    m_open = true;
}

void Recordset::run() {
    QString sql = m_statement;
    bool withKey = false;
    if (!m_table.isEmpty()) {
        // The key goes in directly after the word select: with a key named k, "select NIM from
        // Nilai" becomes "select k as tv__rowid, NIM from Nilai".
        const qsizetype at = sql.indexOf(QRegularExpression(
            QStringLiteral("\\bselect\\b"), QRegularExpression::CaseInsensitiveOption));
        sql.insert(at + 6, QLatin1Char(' ') + m_handle->rowKey() + QStringLiteral(" as ") +
                               rowidColumn + QStringLiteral(","));
        withKey = true;
    }
    std::unique_ptr<engine::Statement> stmt;
    try {
        stmt = m_handle->prepare(sql, m_where);
    } catch (const DbError&) {
        // Inside a transaction the error goes to the caller without a second try, since PostgreSQL
        // refuses further statements after a failed one until the rollback.
        if (!withKey || m_handle->inTransaction())
            throw;
        // A table without the key: readable, not deletable.
        m_table.clear();
        withKey = false;
        stmt = m_handle->prepare(m_statement, m_where);
    }
    stmt->bind(m_params);
    // The first step happens before the columns are examined; its outcome is kept in hasRow so
    // that the loop below starts with that row.
    const bool hasRow = stmt->step();
    const int columns = stmt->columnCount();
    const int first = withKey ? 1 : 0;
    // Rows are deletable only when every column is a plain column of the one
    // table (no aggregate or computed value).
    for (int c = first; withKey && c < columns; ++c) {
        const QString table = stmt->columnTable(c);
        if (table.isEmpty() || m_table.compare(table, Qt::CaseInsensitive) != 0) {
            // withKey stays true here: the key column is still in the result and must stay out of
            // the names and the values.
            m_table.clear();
            break;
        }
    }
    m_names.clear();
    for (int c = first; c < columns; ++c)
        m_names << stmt->columnName(c);
    m_rows.clear();
    m_rowids.clear();
    for (bool row = hasRow; row; row = stmt->step()) {
        QVariantList values;
        values.reserve(columns - first);
        for (int c = first; c < columns; ++c)
            values << stmt->value(c);
        m_rows.push_back(std::move(values));
        if (withKey)
            m_rowids.push_back(stmt->value(0).toLongLong());
    }
    m_current = 0;
}

void Recordset::Close() {
    m_open = false;
    m_rows.clear();
    m_rowids.clear();
    m_names.clear();
    m_handle.reset();
    m_current = 0;
}

bool Recordset::Eof() const {
    return !m_open || m_current >= m_rows.size();
}

void Recordset::MoveFirst() {
    m_current = 0;
}

void Recordset::MoveNext() {
    if (m_current < m_rows.size())
        ++m_current;
}

void Recordset::Requery() {
    if (!m_open)
        throw DbError(DbError::Kind::Usage, m_statement, QStringLiteral("hasil belum dibuka"));
    run();
}

void Recordset::Delete(std::source_location where) {
    if (Eof())
        throw DbError(DbError::Kind::Usage, m_statement, QStringLiteral("tidak ada baris aktif"));
    // Without the key m_rowids is empty while m_rows is not, hence the comparison of sizes. The
    // name goes unquoted into the statement, so a bracketed or quoted table name is refused.
    if (m_table.isEmpty() || m_rowids.size() != m_rows.size() ||
        !QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$")).match(m_table).hasMatch())
        throw DbError(DbError::Kind::Usage, m_statement,
                      QStringLiteral("baris hasil ini tidak dapat dihapus"));
    const QString sql = QStringLiteral("delete from ") + m_table + QStringLiteral(" where ") +
                        m_handle->rowKey() + QStringLiteral(" = ?");
    m_handle->execute(sql, {m_rowids[m_current]}, where);
    // The following row moves into the place of the deleted one and becomes current: deleting the
    // second of three rows leaves the cursor on the old third, without a MoveNext.
    m_rows.erase(m_rows.begin() + qsizetype(m_current));
    m_rowids.erase(m_rowids.begin() + qsizetype(m_current));
}

int Recordset::FieldIndex(const QString& name) const {
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // "Table.Column" finds the column of a joined result.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The part before the last dot is dropped, not checked: "Nilai.NIM" finds the first column
    // named NIM, whichever table it comes from.
    if (dot >= 0)
        return FieldIndex(name.mid(dot + 1));
    return -1;
}

QVariant Recordset::Field(const QString& name) const {
    const int index = FieldIndex(name);
    if (index < 0)
        throw DbError(DbError::Kind::Usage, m_statement,
                      QStringLiteral("kolom tidak dikenal: ") + name);
    return Value(index);
}

QVariant Recordset::Value(int column) const {
    if (Eof())
        throw DbError(DbError::Kind::Usage, m_statement, QStringLiteral("tidak ada baris aktif"));
    // A column number out of range yields an invalid QVariant and does not throw.
    return m_rows[m_current].value(column);
}

QString Recordset::Text(const QString& name) const {
    const QVariant v = Field(name);
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // The shortest digits that read back as the same number: 80.0 becomes "80" and 0.1 stays
        // "0.1".
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    return v.isNull() ? QString() : v.toString();
}

double Recordset::Number(const QString& name) const {
    return dialect::val(Field(name)).toDouble();
}

} // namespace tovarin::data
