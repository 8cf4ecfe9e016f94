#pragma once

#include <QString>

#include <functional>

// A restore of the database from a copy, as tovarin-admin restore and the
// backup window run it, without a window.
namespace officetools {

// Where the database as it was before a restore is kept:
// backup/DBNILAI-before-restore-YYYY-MM-DD-HHMMSS.mdb of `folder`.
QString keptCopyPath(const QString& folder);

// Writes the copy `source` over `target` (backup::restoreInto), keeping
// the database as it was in `kept` first, while no other program can write:
// every stored change is in the kept or in the restored database. A
// database too damaged to copy is kept byte for byte. `damagedKept` is told
// the engine's reason when that happened. Throws backup::BackupError; the
// database is then as it was.
void restoreKeepingCurrent(const QString& source, const QString& target, const QString& kept,
                           const std::function<void(const QString&)>& damagedKept = {});

} // namespace officetools
