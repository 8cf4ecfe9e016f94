#pragma once

#include <QString>
#include <QStringList>

namespace tovarin::data {

class Connection;

// What a copy into the server stored.
struct Migration {
    QStringList counts; // "Tabel: N baris" for each table, as committed
    // Empty, or the engine's reason why the server's statistics of the copied
    // tables were not brought up to date after the commit (a lost connection,
    // a lock): harmless, everything is stored and the server's autovacuum
    // makes them later.
    QString analyseFailed;
};

// Copies every table of the SQLite file at `path` (the fourteen tables and the
// grade history) into the server database `server` is open on, which must
// hold the schema and no rows, in one transaction. The history is copied as
// it stands (the copy itself records nothing). The row counts of every table
// are compared before the commit; any difference, or any row the server
// refuses, rolls the whole copy back and leaves the server empty. After the
// commit the copied tables are analysed. Throws DbError when nothing was
// stored.
Migration migrateToServer(const QString& path, Connection& server);

} // namespace tovarin::data
