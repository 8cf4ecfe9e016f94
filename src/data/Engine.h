#pragma once

#include "DbError.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <source_location>
#include <unordered_map>
#include <vector>

namespace tovarin::data {

using Params = QVariantList;

// What the data layer needs of a database engine. Statements are given in the
// program's dialect ("?" parameters, "delete * from", iif, val, mid, left,
// right, ucase, lcase, len); each engine translates them into its own.
// Everything above the data layer reaches an engine only through Connection,
// Recordset, ForwardQuery and PreparedStatement.
namespace engine {

struct ColumnInfo {
    QString name;         // as the engine spells it
    bool numeric = false; // a number column (an empty text stores no number)
};

// How many rows an engine that fetches a result in batches (a server) asks
// for at a time.
inline constexpr int rowsPerBatch = 1000;

// A statement prepared once and run as often as needed, each time with its
// own bound values.
class Statement {
public:
    virtual ~Statement() = default;
    virtual int parameterCount() const = 0;
    // The rows of the select are read once, from the first to the last, and
    // may be many: an engine that would fetch its whole result before the
    // first row (a server) fetches rowsPerBatch rows at a time instead, and
    // a row is handed on only as the server gave it (a read cut off throws
    // DbError, never ends early). Before the first step().
    virtual void readInBatches() {}
    // Replaces the bound values. Throws DbError (kind Usage) for a wrong number.
    virtual void bind(const Params& params) = 0;
    // Runs the statement the first time after bind, then moves to the next
    // row; true while there is a current row. Throws DbError.
    virtual bool step() = 0;
    // Lets go of the result, so nothing stays open that a commit would wait for.
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The table a column is read from, as the engine spells it; empty for a
    // computed value.
    virtual QString columnTable(int column) const = 0;
    virtual QVariant value(int column) const = 0;
    // How many rows the result holds, where the engine knows it before they
    // are read (a server sends them all at once); -1 otherwise.
    virtual int rowCountHint() const { return -1; }
};

// One open link to a database.
class Session {
public:
    virtual ~Session() = default;
    // "SQLite" or "PostgreSQL".
    virtual QString engineName() const = 0;
    // The file, or the server and database, for messages.
    virtual QString location() const = 0;
    // The database file; empty on a server.
    virtual QString filePath() const { return {}; }

    // Throws DbError (kind Statement) when the engine rejects the statement.
    // Every statement of the program is prepared here or run by execute();
    // `where` is the code that issues it, for the record of statements
    // (StatementLog.h): the caller's line unless a caller passes on its own.
    std::unique_ptr<Statement>
    prepare(const QString& statement, std::source_location where = std::source_location::current());
    // Runs one statement to its end, prepared once for the session and kept
    // (the last 64), bound again at each use.
    void execute(const QString& statement, const Params& params = {},
                 std::source_location where = std::source_location::current());
    // Every row of a statement without values, read whole.
    std::vector<QVariantList> rows(const QString& statement);
    // Runs statements already in the engine's own dialect, without values
    // (the schema). Throws DbError.
    virtual void runScript(const QString& sql) = 0;
    // Rows changed by the last insert, update or delete.
    virtual int changes() const = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // From begin() until the transaction is committed or rolled back, also
    // when the link broke meanwhile: what was done in it is gone, and the
    // program must not go on as if a new link carried it on.
    virtual bool inTransaction() const = 0;
    // Whether the link is gone (the server ended the session, or the line
    // broke): nothing can run on it any more. Looks without waiting.
    virtual bool broken() { return false; }
    // Whether a read left open keeps other connections from storing until
    // it ends (the file's shared lock does; a server's snapshot does not).
    virtual bool readHoldsOffWriters() const = 0;

    // The hidden key of the row `table` received by the last insert.
    virtual qlonglong lastInsertKey(const QString& table) = 0;
    // The hidden key of every table's rows, as a column name in a statement.
    virtual QString rowKey() const = 0;
    // Whether the rows of `table` carry the hidden key (a view does not).
    virtual bool hasRowKey(const QString& table) = 0;

    // The tables of the database and the columns of one, in the engine's
    // spelling (names match without regard to case).
    virtual QStringList tableNames() = 0;
    virtual std::vector<ColumnInfo> columns(const QString& table) = 0;

    // Marks: numbers a session holds until it lets go of them or ends (its
    // program ends or is killed, its link to the server is lost). Several
    // sessions may hold one; another session can see whether one is held.
    virtual void holdMark(qlonglong mark) = 0;
    virtual void releaseMark(qlonglong mark) = 0;
    // Whether a session other than this one holds `mark`.
    virtual bool markHeldElsewhere(qlonglong mark) = 0;

protected:
    // The engine's own preparing of a statement in the program's dialect;
    // the engine's look-ups of its catalogue use it directly.
    virtual std::unique_ptr<Statement> compile(const QString& statement) = 0;
    // Engines let go of the kept statements before they close.
    void forgetStatements() { m_cached.clear(); }

private:
    std::unordered_map<QString, std::unique_ptr<Statement>> m_cached;
};

// What a value bound to a statement is stored as: the same on every engine.
// A null of any type but a string is a null (a null string is an empty text).
enum class BoundKind { Null, Boolean, Integer, Real, Bytes, Text };
BoundKind boundKind(const QVariant& value);

// How a Connection is opened.
enum class Access {
    ReadWrite,
    // Only selects: a report reads, it never writes, whatever its statement says.
    ReportsOnly,
    // Changes the schema too: on a server as the role that owns the database
    // (the setting's owner_user); on the file the same as ReadWrite.
    Owner,
};

} // namespace engine

} // namespace tovarin::data
