#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3_stmt;

namespace tovarin::data {

// The rows of a query read once, from the first to the last, without holding
// them: for copying many rows into another table. Its current row's values
// can be handed to a PreparedStatement as they are. Field names match without
// regard to case.
class ForwardQuery {
public:
    // Runs the query; the current row is the first. Throws DbError.
    ForwardQuery(Connection& connection, const QString& statement, const Params& params = {});
    ~ForwardQuery();
    ForwardQuery(const ForwardQuery&) = delete;
    ForwardQuery& operator=(const ForwardQuery&) = delete;

    bool Eof() const { return m_eof; }
    void MoveNext();
    int FieldIndex(const QString& name) const; // -1 when absent
    QVariant Value(int column) const;

private:
    friend class PreparedStatement;
    void step();

    std::shared_ptr<detail::Handle> m_handle;
    QString m_statement;
    sqlite3_stmt* m_stmt = nullptr;
    QStringList m_names;
    bool m_eof = true;
};

} // namespace tovarin::data
