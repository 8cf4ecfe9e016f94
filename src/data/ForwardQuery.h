#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <source_location>

namespace tovarin::data {

// The rows of a query read once, from the first to the last, without holding
// them: for copying many rows into another table. On a server they are
// fetched in batches (engine::Statement::readInBatches); other statements may
// run on the connection while it is open. Its current row's values can be
// handed to a PreparedStatement as they are. Field names match without
// regard to case.
class ForwardQuery {
public:
    // Runs the query; the current row is the first. Throws DbError.
    ForwardQuery(Connection& connection, const QString& statement, const Params& params = {},
                 std::source_location where = std::source_location::current());
    ~ForwardQuery();
    ForwardQuery(const ForwardQuery&) = delete;
    ForwardQuery& operator=(const ForwardQuery&) = delete;

    bool Eof() const { return m_eof; }
    void MoveNext();
    int FieldIndex(const QString& name) const; // -1 when absent
    int FieldCount() const { return int(m_names.size()); }
    QVariant Value(int column) const;

private:
    void step();

    std::shared_ptr<engine::Session> m_handle;
    QString m_statement;
    std::unique_ptr<engine::Statement> m_stmt;
    QStringList m_names;
    bool m_eof = true;
};

} // namespace tovarin::data
