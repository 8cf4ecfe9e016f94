#pragma once

#include <QString>

// Backup and restore of a server database with the server's own tools:
// pg_dump makes one consistent snapshot, which pg_restore --list reads back
// before the copy takes its name; a restore is refused while other clients
// are connected, keeps the database as it was first, and replaces it in one
// transaction.
namespace admin {

int serverBackup(const QString& folder, const QString& file);
int serverRestore(const QString& folder, const QString& file);

} // namespace admin
