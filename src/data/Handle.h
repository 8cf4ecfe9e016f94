#pragma once

#include "Engine.h"
#include "Waiting.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <memory>
#include <optional>

// The SQLite side of the engine interface, and what the tools that work on
// the database file itself (backup, health check) share with it.
namespace tovarin::data::detail {

struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct Handle {
    sqlite3* db = nullptr;
    QString path;
    ~Handle();
};

// Waiting for the file's lock while another program holds it: as long as
// the limit allows, in short sleeps, told (waiting::Wait) once it has lasted a
// moment. One wait runs from the first time a call of the engine meets the
// lock to that call's end (WaitEnds), however many times it meets it on the
// way; each meeting gets the whole limit, as SQLite's own timeout gives it.
struct LockWait {
    int limitMs = 0;
    std::optional<waiting::Wait> wait;
    QElapsedTimer meeting;
    bool telling = false; // inside the observer, which keeps the windows painted

    // SQLite forbids using a connection from inside its own busy handler:
    // work the windows run while they are painted during the wait (a queued
    // call) is refused, as if it had met the lock itself.
    void refuseReentry(const QString& statement) const;
};
// Makes `db` wait for locks as `lock` says; `lock` outlives the connection.
void waitForLocks(sqlite3* db, LockWait& lock, int limitMs);

// Ends the wait of a call of the engine when the call returns.
struct WaitEnds {
    explicit WaitEnds(LockWait& l) : lock(l) {}
    ~WaitEnds() { lock.wait.reset(); }
    WaitEnds(const WaitEnds&) = delete;
    WaitEnds& operator=(const WaitEnds&) = delete;
    LockWait& lock;
};

// Prepares `sql` (already in SQLite's dialect) and binds `params`; `shownText`
// is the statement as the caller wrote it, for error messages.
Statement prepare(Handle& handle, const QString& sql, const QString& shownText,
                  const Params& params);
// Prepares `sql` without binding anything.
Statement compile(Handle& handle, const QString& sql, const QString& shownText);
// Binds `params` to the "?" of a prepared statement, replacing earlier values.
void bind(Handle& handle, sqlite3_stmt* stmt, const QString& shownText, const Params& params);
QVariant columnValue(sqlite3_stmt* stmt, int column);
[[noreturn]] void fail(Handle& handle, const QString& statement);

} // namespace tovarin::data::detail
