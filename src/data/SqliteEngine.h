#pragma once

#include "Engine.h"

namespace tovarin::data::engine {

// Opens the database file at `path` (which must exist). Throws DbError (kind
// Open) when the file is missing, unreadable, locked or not a database.
std::shared_ptr<Session> openSqlite(const QString& path, Access access, int busyTimeoutMs);

} // namespace tovarin::data::engine
