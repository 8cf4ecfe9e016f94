#pragma once

#include "DbError.h"
#include "Engine.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <source_location>
#include <vector>

namespace tovarin::data {

// A connection to the database the connection string names: the SQLite file of
// its Data Source, or, when the file's folder holds a server setting
// (ServerSetting.h), the PostgreSQL database that setting names. Every value
// reaches the engine as a bound parameter ("?" in the statement text).
//
// A link that broke (the server stopped or restarted, the network went) is
// let go of, and outside a transaction the next statement opens the
// database again, as does the next statement after an Open that failed; so
// the step the operator tries again works once the database is back. A
// statement is never sent twice: one cut off in the middle fails. Inside a
// transaction nothing is opened again: the transaction is lost with its link
// and stays so until the program rolls it back (its guard does).
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the database of the connection string. User and password are
    // accepted for the callers' sake; the file has none and a server's come
    // from its setting. Throws DbError (kind Open) with the file or server and
    // the engine's message when it is missing, unreadable, locked or not a
    // database; the connection is opened again at its next statement.
    void Open(const QString& connectionString, const QString& user = {},
              const QString& password = {});
    // The same for a report: only selects can run on it.
    void OpenForReports(const QString& connectionString);
    // The same as the database's owner, for changes of the schema: on a server
    // as the role its setting names as owner_user (its user when none).
    void OpenAsOwner(const QString& connectionString);
    // Runs one insert, update or delete. Throws DbError (kind Statement).
    void Execute(const QString& statement, const Params& params = {},
                 std::source_location where = std::source_location::current());
    // Closes the connection; no statement runs on it until it is opened again.
    void Close();
    bool IsOpen() const;
    // Rows changed by the last insert, update or delete on this connection.
    int Changes() const;

    // Inside a transaction: other writers of `table` wait until it ends,
    // readers go on (on the file the transaction holds the write lock
    // already).
    void LockForWriting(const QString& table);

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // The file this connection has open (empty when closed or on a server).
    QString DatabasePath() const;
    // The file, or the server and database, for messages (empty when closed).
    QString Location() const;
    // "SQLite" or "PostgreSQL" (empty when closed).
    QString EngineName() const;
    bool OnServer() const { return EngineName() == QLatin1String("PostgreSQL"); }
    // Whether a read left open keeps others from storing until it ends
    // (engine::Session::readHoldsOffWriters).
    bool ReadHoldsOffWriters() const;

    // The hidden key that names one row of a table, as a column of a
    // statement ("select <RowKey()> from T"); every table has it.
    QString RowKey() const;
    // The hidden key of the row the last insert into `table` made.
    qlonglong LastInsertKey(const QString& table);
    // The tables of the database and the columns of one, spelt as the engine
    // does; names match without regard to case.
    QStringList TableNames() const;
    std::vector<engine::ColumnInfo> TableColumns(const QString& table) const;

    // Marks (engine::Session): numbers held while this connection's session
    // lives, seen by others; a program that is killed lets go of its own.
    void HoldMark(qlonglong mark);
    void ReleaseMark(qlonglong mark);
    bool MarkHeldElsewhere(qlonglong mark);

    // The session statements run on, opened again first when its link broke
    // (outside a transaction). Throws DbError when it cannot be opened, or
    // when the connection is closed (naming `statement`).
    std::shared_ptr<engine::Session> handle(const QString& statement = {}) const;

    // How long a statement waits for a lock held by another program.
    static void setBusyTimeoutMs(int ms);
    static int busyTimeoutMs();

private:
    void open(const QString& connectionString, engine::Access access);
    void connect() const;
    engine::Session& session() const;
    const std::shared_ptr<engine::Session>& live(const QString& statement) const;

    // What the connection was opened with, so that a link that broke is
    // opened again; empty once closed.
    QString m_connectionString;
    engine::Access m_access = engine::Access::ReadWrite;
    // Replaced when its link broke; a connection's reading accessors may do it.
    mutable std::shared_ptr<engine::Session> m_handle;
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
    std::shared_ptr<engine::Session> m_handle; // stays valid if the connection is replaced
    bool m_done = false;
};

} // namespace tovarin::data
