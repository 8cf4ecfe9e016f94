#include "ForwardQuery.h"

#include "Dialect.h"
#include "Handle.h"

namespace tovarin::data {

ForwardQuery::ForwardQuery(Connection& connection, const QString& statement, const Params& params)
    : m_handle(connection.handle()), m_statement(statement) {
    if (!m_handle)
        throw DbError(DbError::Kind::Statement, statement,
                      QStringLiteral("koneksi database belum dibuka"));
    m_stmt = detail::prepare(*m_handle, dialect::translate(statement), statement, params).release();
    for (int c = 0; c < sqlite3_column_count(m_stmt); ++c)
        m_names << QString::fromUtf8(sqlite3_column_name(m_stmt, c));
    try {
        step();
    } catch (...) {
        sqlite3_finalize(m_stmt);
        throw;
    }
}

ForwardQuery::~ForwardQuery() {
    sqlite3_finalize(m_stmt);
}

void ForwardQuery::step() {
    const int rc = sqlite3_step(m_stmt);
    m_eof = rc != SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        detail::fail(*m_handle, m_statement);
}

void ForwardQuery::MoveNext() {
    if (!m_eof)
        step();
}

int ForwardQuery::FieldIndex(const QString& name) const {
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ForwardQuery::Value(int column) const {
    if (m_eof || column < 0 || column >= m_names.size())
        throw DbError(DbError::Kind::Usage, m_statement, QStringLiteral("tidak ada baris aktif"));
    return detail::columnValue(m_stmt, column);
}

} // namespace tovarin::data
