#pragma once

#include <QString>

// Backup and restore of a server database with the server's own tools:
// pg_dump makes one consistent snapshot, which pg_restore --list reads back
// before the copy takes its name; a restore is refused while other clients
// are connected, keeps the database as it was first, and replaces it in one
// transaction. Each throws backup::BackupError.
namespace tovarin::data {
struct ServerSetting;
}

namespace tovarin::data::backup {

// A dump of the server's database in `target`, read back before it takes its
// name; an earlier `target` is replaced only then.
void dumpServer(const ServerSetting& setting, const QString& target);

// Whether `file` begins as a dump in pg_dump's custom format (as the copies
// are written): a former copy rather than some other file.
bool isDumpFile(const QString& file);

// Why `file` cannot be restored into a server (pg_restore cannot read it), or
// empty when it can.
QString whatIsWrongWithDump(const QString& file);

// Puts the dump `file` in the place of the server's database of `folder`:
// refused (Step::InUse) while other clients are connected to it; the
// database as it is is dumped to `kept` first.
void restoreServer(const QString& folder, const QString& file, const QString& kept);

} // namespace tovarin::data::backup
