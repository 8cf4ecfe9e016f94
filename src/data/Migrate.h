#pragma once

#include <QString>
#include <QStringList>

namespace tovarin::data {

class Connection;

// Copies every table of the SQLite file at `path` (the fourteen tables and the
// grade history) into the server database `server` is open on, which must
// hold the schema and no rows, in one transaction. The history is copied as
// it stands (the copy itself records nothing). The row counts of every table
// are compared before the commit; any difference, or any row the server
// refuses, rolls the whole copy back and leaves the server empty. Returns
// "Tabel: N baris" for each table. Throws DbError.
QStringList migrateToServer(const QString& path, Connection& server);

} // namespace tovarin::data
