#pragma once

#include "Connection.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <source_location>

namespace tovarin::data {

class ForwardQuery;

// One insert, update or delete prepared once and executed many times, each
// time with its own bound values: the statement of a loop over many rows.
// It holds the connection's database open as long as it lives.
class PreparedStatement {
public:
    // Throws DbError (kind Statement) when the statement cannot be prepared.
    PreparedStatement(Connection& connection, const QString& statement,
                      std::source_location where = std::source_location::current());
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Throws DbError (kind Statement, or Usage for a wrong number of values).
    void Execute(const Params& params);
    // Binds the values of the given columns of the query's current row, in
    // that order, exactly as the engine holds them.
    void Execute(const ForwardQuery& row, std::initializer_list<int> columns);

private:
    void run();

    std::shared_ptr<engine::Session> m_handle;
    QString m_statement;
    std::unique_ptr<engine::Statement> m_stmt;
};

} // namespace tovarin::data
