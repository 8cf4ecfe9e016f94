#pragma once

#include "DbError.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

struct sqlite3;

namespace tovarin::data {

using Params = QVariantList;

namespace detail {
struct Handle; // an open SQLite database, closed when the last user lets go
}

// A connection to the database file named by a connection string. Every value
// reaches the engine as a bound parameter ("?" in the statement text).
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file of the connection string's Data Source. User and password
    // are accepted for the callers' sake; a file database has none. Throws
    // DbError (kind Open) with the path and the engine's message when the file
    // is missing, unreadable, locked or not a database.
    void Open(const QString& connectionString, const QString& user = {},
              const QString& password = {});
    // Runs one insert, update or delete. Throws DbError (kind Statement).
    void Execute(const QString& statement, const Params& params = {});
    void Close();
    bool IsOpen() const;
    // Rows changed by the last insert, update or delete on this connection.
    int Changes() const;

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // The file this connection has open (empty when closed).
    QString DatabasePath() const;
    std::shared_ptr<detail::Handle> handle() const { return m_handle; }

    // How long a statement waits for a lock held by another program.
    static void setBusyTimeoutMs(int ms);

private:
    std::shared_ptr<detail::Handle> m_handle;
};

// Begins a transaction on construction and rolls it back on destruction unless
// commit() was called, so a failed operation leaves nothing behind.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    std::shared_ptr<detail::Handle> m_handle; // stays valid if the connection is replaced
    bool m_done = false;
};

} // namespace tovarin::data
