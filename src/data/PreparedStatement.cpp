/*
 * Compiles one translated statement at construction and runs it again for each Execute. Both
 * overloads reset the statement, bind new values and hand over to run(), which steps it to its
 * end. The text as the caller wrote it is kept for the errors.
 */
#include "PreparedStatement.h"

#include "Dialect.h"
#include "ForwardQuery.h"
#include "Handle.h"
#include "SqliteError.h"

namespace tovarin::data {

PreparedStatement::PreparedStatement(Connection& connection, const QString& statement)
    : m_handle(connection.handle()), m_statement(statement) {
    if (!m_handle)
        throw DbError(DbError::Kind::Statement, statement,
                      QStringLiteral("koneksi database belum dibuka"));
    m_stmt = detail::compile(*m_handle, dialect::translate(statement), statement).release();
}

PreparedStatement::~PreparedStatement() {
    sqlite3_finalize(m_stmt);
}

void PreparedStatement::Execute(const Params& params) {
    sqlite3_reset(m_stmt);
    detail::bind(*m_handle, m_stmt, m_statement, params);
    run();
}

void PreparedStatement::Execute(const ForwardQuery& row, std::initializer_list<int> columns) {
    sqlite3_reset(m_stmt);
    // sqlite3_reset keeps earlier bindings, so a shorter list would silently reuse values from the
    // previous execution; the count must match exactly.
    if (row.Eof() || int(columns.size()) != sqlite3_bind_parameter_count(m_stmt))
        throw DbError(DbError::Kind::Usage, m_statement,
                      QStringLiteral("nilai dari baris hasil tidak cocok"));
    // Parameters count from 1, columns from 0: {2, 0} binds column 2 to parameter 1 and column 0
    // to parameter 2.
    int at = 1;
    for (const int column : columns) {
        if (column < 0 || column >= sqlite3_column_count(row.m_stmt) ||
            sqlite3_bind_value(m_stmt, at++, sqlite3_column_value(row.m_stmt, column)) != SQLITE_OK)
            throw DbError(DbError::Kind::Usage, m_statement,
                          QStringLiteral("nilai dari baris hasil tidak cocok"));
    }
    run();
}

void PreparedStatement::run() {
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // Built before the reset, which is another call on the connection whose error state is
        // read here.
        const DbError error =
            detail::engineError(DbError::Kind::Statement, m_statement, m_handle->db);
        sqlite3_reset(m_stmt);
        throw error;
    }
    // A finished statement holds nothing open that a commit would wait for.
    sqlite3_reset(m_stmt);
}

} // namespace tovarin::data
