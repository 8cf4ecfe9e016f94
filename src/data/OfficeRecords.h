#pragma once

#include <QString>

#include <optional>

namespace tovarin::data {

class Connection;

// What an office on a server keeps there rather than on each PC: its
// letterhead, so that every PC prints the office's own name and address, and
// the record of its backups, so that the login can tell whether one was made
// lately whichever PC or job made it. On the SQLite file neither is kept in
// the database (kop.txt beside it is the letterhead, and the copies lie in
// its backup folder).
namespace office {

// The letterhead (the text of a kop.txt) the server keeps; none on the file,
// on a server where none is stored yet, or on one made before it could keep
// one. Throws DbError.
std::optional<QString> storedLetterhead(Connection& connection);
// Keeps `text` as the server's letterhead in place of the one before, as
// the database's owner (clerks only read it). Throws DbError (kind Usage on
// the file, or on a server database that cannot keep one yet).
void storeLetterhead(Connection& owner, const QString& text);

// Records on the server that a backup of it was written to `file` (when, by
// the server's clock, and which login role). Nothing on the file. Throws
// DbError.
void recordBackup(Connection& connection, const QString& file);
// Whether the server records a backup younger than `hours`; none when it
// does not record them (the file, or a server database made before it
// could). Throws DbError.
std::optional<bool> recentBackup(Connection& connection, int hours = 24);

} // namespace office
} // namespace tovarin::data
