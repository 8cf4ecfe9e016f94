/*
 * Reads a query's rows forward, one at a time: the constructor already steps to the first, so
 * callers test Eof before Value and call MoveNext last in their loop.
 */
#include "ForwardQuery.h"

namespace tovarin::data {

ForwardQuery::ForwardQuery(Connection& connection, const QString& statement, const Params& params,
                           std::source_location where)
    : m_handle(connection.handle()), m_statement(statement) {
    if (!m_handle)
        throw DbError(DbError::Kind::Statement, statement,
                      QStringLiteral("koneksi database belum dibuka"));
    m_stmt = m_handle->prepare(statement, where);
    m_stmt->readInBatches();
    m_stmt->bind(params);
    step();
    // Taken even when no row came, so FieldIndex works on an empty result.
    for (int c = 0; c < m_stmt->columnCount(); ++c)
        m_names << m_stmt->columnName(c);
}

// Members go in reverse order: m_stmt is destroyed before this object lets go of the session.
ForwardQuery::~ForwardQuery() = default;

void ForwardQuery::step() {
    m_eof = !m_stmt->step();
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

// The -1 FieldIndex gives for an absent name throws here too.
QVariant ForwardQuery::Value(int column) const {
    if (m_eof || column < 0 || column >= m_names.size())
        throw DbError(DbError::Kind::Usage, m_statement, QStringLiteral("tidak ada baris aktif"));
    return m_stmt->value(column);
}

} // namespace tovarin::data
