#pragma once

#include "Engine.h"

#include <sqlite3.h>

#include <memory>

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
