#include "Recordset.h"

#include "Dialect.h"
#include "Handle.h"

#include <QRegularExpression>

namespace tovarin::data {

namespace {
const QString rowidColumn = QStringLiteral("tv__rowid");

// "select <columns> from <table> [where ...] [order by ...]" on one table, no
// distinct, grouping or join: the rows of such a result can be deleted.
QString singleTable(const QString& sql) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\s+(?!distinct\b)(?:(?!\bfrom\b).)+\bfrom\s+)"
                       R"(([A-Za-z_][A-Za-z0-9_]*|\[[^\]]+\]|"[^"]+")\s*)"
                       R"((?:(?:where|order)\b(?:(?!\b(?:group|join|union|from)\b).)*)?;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto match = re.match(sql);
    return match.hasMatch() ? match.captured(1) : QString();
}
} // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::Open(const QString& statement, Connection& connection, const Params& params) {
    Close();
    if (!connection.IsOpen())
        throw DbError(DbError::Kind::Statement, statement,
                      QStringLiteral("koneksi database belum dibuka"));
    m_statement = statement;
    m_sql = dialect::translate(statement);
    m_params = params;
    m_handle = connection.handle();
    m_table = singleTable(m_sql);
    run();
    m_open = true;
}

void Recordset::run() {
    QString sql = m_sql;
    bool withRowid = false;
    if (!m_table.isEmpty()) {
        const qsizetype at = sql.indexOf(QRegularExpression(
            QStringLiteral("\\bselect\\b"), QRegularExpression::CaseInsensitiveOption));
        sql.insert(at + 6, QStringLiteral(" rowid as ") + rowidColumn + QStringLiteral(","));
        withRowid = true;
    }
    detail::Statement stmt;
    try {
        stmt = detail::prepare(*m_handle, sql, m_statement, m_params);
    } catch (const DbError&) {
        if (!withRowid)
            throw;
        // A view or a table without rowids: readable, not deletable.
        m_table.clear();
        withRowid = false;
        stmt = detail::prepare(*m_handle, m_sql, m_statement, m_params);
    }
    const int columns = sqlite3_column_count(stmt.get());
    const int first = withRowid ? 1 : 0;
    // Rows are deletable only when every column is a plain column of the one
    // table (no aggregate or computed value).
    for (int c = first; withRowid && c < columns; ++c) {
        const char* table = sqlite3_column_table_name(stmt.get(), c);
        if (!table || m_table.compare(QString::fromUtf8(table), Qt::CaseInsensitive) != 0) {
            m_table.clear();
            break;
        }
    }
    m_names.clear();
    for (int c = first; c < columns; ++c)
        m_names << QString::fromUtf8(sqlite3_column_name(stmt.get(), c));
    m_rows.clear();
    m_rowids.clear();
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns - first);
        for (int c = first; c < columns; ++c)
            row << detail::columnValue(stmt.get(), c);
        m_rows.push_back(std::move(row));
        if (withRowid)
            m_rowids.push_back(sqlite3_column_int64(stmt.get(), 0));
    }
    if (rc != SQLITE_DONE)
        detail::fail(*m_handle, m_statement);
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

void Recordset::Delete() {
    if (Eof())
        throw DbError(DbError::Kind::Usage, m_statement, QStringLiteral("tidak ada baris aktif"));
    if (m_table.isEmpty() || m_rowids.size() != m_rows.size() ||
        !QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$")).match(m_table).hasMatch())
        throw DbError(DbError::Kind::Usage, m_statement,
                      QStringLiteral("baris hasil ini tidak dapat dihapus"));
    const QString sql =
        QStringLiteral("delete from ") + m_table + QStringLiteral(" where rowid = ?");
    detail::Statement stmt = detail::prepare(*m_handle, sql, sql, {m_rowids[m_current]});
    if (sqlite3_step(stmt.get()) != SQLITE_DONE)
        detail::fail(*m_handle, sql);
    m_rows.erase(m_rows.begin() + qsizetype(m_current));
    m_rowids.erase(m_rowids.begin() + qsizetype(m_current));
}

int Recordset::FieldIndex(const QString& name) const {
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // "Table.Column" finds the column of a joined result.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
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
    return m_rows[m_current].value(column);
}

QString Recordset::Text(const QString& name) const {
    const QVariant v = Field(name);
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    return v.isNull() ? QString() : v.toString();
}

double Recordset::Number(const QString& name) const {
    return dialect::val(Field(name)).toDouble();
}

} // namespace tovarin::data
