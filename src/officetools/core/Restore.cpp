/*
 * Restores a database from a copy after putting the current one aside. The target folder is made
 * first, then backup::restoreInto is given the step that keeps the current database, so keeping
 * and replacing run as one operation. Failures travel to the caller as BackupError.
 */
#include "Restore.h"

#include "data/Backup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace officetools {

using namespace tovarin::data;

// The time goes down to the second, so two restores within the same second would get the same
// name.
QString keptCopyPath(const QString& folder) {
    return QDir(backup::backupFolder(folder))
        .filePath(
            QStringLiteral("DBNILAI-before-restore-%1.mdb")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"))));
}

void restoreKeepingCurrent(const QString& source, const QString& target, const QString& kept,
                           const std::function<void(const QString&)>& damagedKept) {
    // Handed to restoreInto instead of being run here, so that the copy is made under its control.
    const auto keepCurrent = [&] {
        try {
            backup::copyDatabase(target, kept);
        } catch (const backup::BackupError& e) {
            // A damaged database is what a restore is for: it is kept as it
            // is, byte for byte, and replaced.
            if (!e.damagedSource())
                throw;
            // QFile::copy does not overwrite, so whatever the failed copy left at `kept` has to go
            // first.
            QFile::remove(kept);
            if (!QFile::copy(target, kept))
                throw backup::BackupError(backup::BackupError::Step::Target, kept,
                                          QStringLiteral("the damaged database (%1) cannot be "
                                                         "kept there")
                                              .arg(e.detail()));
            if (damagedKept)
                damagedKept(e.detail());
        }
    };
    if (!QDir().mkpath(QFileInfo(kept).absolutePath()))
        throw backup::BackupError(
            backup::BackupError::Step::Target, kept,
            QStringLiteral("cannot make the folder %1").arg(QFileInfo(kept).absolutePath()));
    backup::restoreInto(source, target, keepCurrent);
}

} // namespace officetools
