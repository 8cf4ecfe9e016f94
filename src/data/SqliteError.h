#pragma once

#include "DbError.h"

#include <sqlite3.h>

namespace tovarin::data::detail {

// What an SQLite result code means for the office (primary or extended code).
inline DbError::Cause causeOf(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::Cause::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: // the file exists: its journal cannot be made beside it
        return DbError::Cause::ReadOnly;
    case SQLITE_FULL:
        return DbError::Cause::Full;
    default:
        return DbError::Cause::Other;
    }
}

// The error the engine reports on `db` for its last call, classified.
inline DbError engineError(DbError::Kind kind, const QString& subject, sqlite3* db) {
    return DbError(kind, subject, QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"),
                   db ? causeOf(sqlite3_extended_errcode(db)) : DbError::Cause::Other);
}

} // namespace tovarin::data::detail
