/*
 * Runs one prepared statement again and again on the connection's session. Each Execute() binds
 * its values, given directly or taken from a query's current row, and run() steps through to the
 * end, dropping any rows, and resets it for the next.
 */
#include "PreparedStatement.h"

#include "ForwardQuery.h"

namespace tovarin::data {

PreparedStatement::PreparedStatement(Connection& connection, const QString& statement,
                                     std::source_location where)
    : m_handle(connection.handle()), m_statement(statement) {
    if (!m_handle)
        throw DbError(DbError::Kind::Statement, statement,
                      QStringLiteral("koneksi database belum dibuka"));
    m_stmt = m_handle->prepare(statement, where);
}

// Members are destroyed in reverse order, so m_stmt goes while m_handle still keeps its session
// alive.
PreparedStatement::~PreparedStatement() = default;

void PreparedStatement::Execute(const Params& params) {
    m_stmt->bind(params);
    run();
}

void PreparedStatement::Execute(const ForwardQuery& row, std::initializer_list<int> columns) {
    if (row.Eof() || int(columns.size()) != m_stmt->parameterCount())
        throw DbError(DbError::Kind::Usage, m_statement,
                      QStringLiteral("nilai dari baris hasil tidak cocok"));
    // All values are gathered before bind(), so a wrong column number throws with nothing bound or
    // run.
    Params values;
    values.reserve(qsizetype(columns.size()));
    for (const int column : columns) {
        if (column < 0 || column >= row.FieldCount())
            throw DbError(DbError::Kind::Usage, m_statement,
                          QStringLiteral("nilai dari baris hasil tidak cocok"));
        values << row.Value(column);
    }
    m_stmt->bind(values);
    run();
}

void PreparedStatement::run() {
    while (m_stmt->step()) {
    }
    // A finished statement holds nothing open that a commit would wait for.
    m_stmt->reset();
}

} // namespace tovarin::data
