/*
 * Decides which folder the program works in and looks after the files there. An override set by
 * setApplicationFolder wins; otherwise the folder is worked out once, from whether shipped files
 * are found near the program. provideShippedFiles brings those files into the working folder and
 * keeps a record of hashes, by which a later run tells an untouched copy from an edited one.
 * refusedOutput guards the same folder's database, reports and letterhead against being
 * overwritten by an export.
 */
#include "AppFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

#ifndef TOVARIN_VERSION
#define TOVARIN_VERSION "0"
#endif
#ifndef TOVARIN_SHIPPED_FROM_BIN
#define TOVARIN_SHIPPED_FROM_BIN "../share/tovarin"
#endif

namespace tovarin::data {

namespace {
// Empty means no override. Being local to the function, the string is made on first use, whatever
// the order in which other statics start.
QString& overrideFolder() {
    static QString folder;
    return folder;
}

QString withoutTrailingSeparator(QString folder) {
    // The size test keeps the root folder "/" from becoming empty.
    while (folder.size() > 1 &&
           (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString programFolder() {
    return withoutTrailingSeparator(QCoreApplication::applicationDirPath());
}

// The default folder, worked out once: the setting file and the environment
// are read at start, not before every statement.
const QString& defaultFolder() {
    // With shipped files found, the data folder is used, otherwise the program's own. The first
    // call fixes the answer for the whole run, so the application object must exist by then, and
    // later changes to the environment have no effect.
    static const QString folder = [] {
        return shippedFilesFolder().isEmpty() ? programFolder() : dataFolder();
    }();
    return folder;
}

QByteArray contentHash(const QByteArray& content) {
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

// An unopened file and an empty one both give empty content; only `ok` tells them apart.
QByteArray readAll(const QString& path, bool* ok = nullptr) {
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? file.readAll() : QByteArray();
}

void writeWhole(const QString& path, const QByteArray& content) {
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure leaves the
    // previous file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Berkas %1 tidak dapat ditulis: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
}

// The record of provideShippedFiles: one "hash  name" a line, as sha256sum
// writes it, the hash being that of the content last copied.
QMap<QString, QByteArray> readRecord(const QString& path) {
    QMap<QString, QByteArray> record;
    for (const QByteArray& line : readAll(path).split('\n')) {
        // The hash holds no blanks, so the first double blank is the separator even if the name
        // contains another. The empty piece after the last newline gives -1 and is skipped; a
        // missing record gives an empty map.
        const qsizetype gap = line.indexOf("  ");
        if (gap > 0)
            record.insert(QString::fromUtf8(line.mid(gap + 2)), line.left(gap));
    }
    return record;
}

QByteArray recordText(const QMap<QString, QByteArray>& record) {
    QByteArray text;
    for (auto it = record.begin(); it != record.end(); ++it)
        text += it.value() + "  " + it.key().toUtf8() + '\n';
    return text;
}
} // namespace

QString applicationFolder() {
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return defaultFolder();
}

void setApplicationFolder(const QString& folder) {
    // A relative folder is fixed against the current directory now, so a later change of directory
    // does not move it. An empty one lifts the override.
    overrideFolder() =
        folder.isEmpty() ? QString() : withoutTrailingSeparator(QDir(folder).absolutePath());
}

QString connectionStringFor(const QString& folder) {
    return QStringLiteral("PROVIDER=SQLite;Data Source=") + withoutTrailingSeparator(folder) +
           QStringLiteral("\\DBNILAI.mdb");
}

// Returns the message to show when `output` must not be written, or an empty string when it may
// be.
QString refusedOutput(const QString& output, const QString& ending, const QString& folder,
                      const QString& database) {
    if (!output.endsWith(ending, Qt::CaseInsensitive))
        return QStringLiteral("Berkas keluaran harus bernama *%1: %2").arg(ending, output);
    const QFileInfo out(output);
    if (out.isDir())
        return QStringLiteral("Berkas keluaran adalah folder: %1").arg(output);
    // The canonical path follows symbolic links, so a link to a protected file is recognised. It
    // is empty for a file that does not exist, hence the absolute path for a new one.
    const QString target = out.exists() ? out.canonicalFilePath() : out.absoluteFilePath();
    QStringList protectedFiles;
    if (!database.isEmpty())
        protectedFiles << database;
    const QDir dir(folder);
    // Only files directly in the folder are looked at, not those in subfolders.
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive) ||
            name.compare(QLatin1String("kop.txt"), Qt::CaseInsensitive) == 0)
            protectedFiles << dir.filePath(name);
    for (const QString& file : protectedFiles) {
        const QFileInfo info(file);
        const QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
        // Ignoring case errs towards refusal: KOP.TXT is refused where kop.txt exists, even if the
        // file system tells them apart.
        if (path.compare(target, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Berkas keluaran tidak boleh menimpa %1").arg(file);
    }
    return {};
}

QString programVersion() {
    return QStringLiteral(TOVARIN_VERSION);
}

QString shippedFilesFolder() {
    return shippedFilesFolderFor(programFolder());
}

// The presence of kop.txt marks a shipped folder. With the default setting, a program in /usr/bin
// looks for /usr/share/tovarin/kop.txt.
QString shippedFilesFolderFor(const QString& programFolder) {
    const QString folder = QDir::cleanPath(programFolder + QLatin1Char('/') +
                                           QStringLiteral(TOVARIN_SHIPPED_FROM_BIN));
    return QFileInfo(folder + QStringLiteral("/kop.txt")).isFile() ? folder : QString();
}

QString dataFolder() {
    return dataFolderFrom(qEnvironmentVariable(dataFolderVariable),
                          QString::fromLatin1(systemSettingsFile),
                          QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

// The variable comes first, then the settings file, then "tovarin" under the user's data folder. A
// value of blanks counts as unset and falls through to the next.
QString dataFolderFrom(const QString& variable, const QString& settingsFile,
                       const QString& userDataHome) {
    QString folder = variable.trimmed();
    if (folder.isEmpty() && QFileInfo(settingsFile).isReadable())
        folder = QSettings(settingsFile, QSettings::IniFormat)
                     .value(QString::fromLatin1(dataFolderSetting))
                     .toString()
                     .trimmed();
    if (folder.isEmpty())
        folder = userDataHome + QStringLiteral("/tovarin");
    return withoutTrailingSeparator(QDir::cleanPath(QDir(folder).absolutePath()));
}

// Copies missing files and upgrades untouched ones, returning the names written. It throws if the
// folder or a file cannot be written.
QStringList provideShippedFiles(const QString& shippedFolder, const QString& folder) {
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("Folder %1 tidak dapat dibuat")
                                     .arg(QDir::toNativeSeparators(folder))
                                     .toStdString());
    const QString recordPath = QDir(folder).filePath(QString::fromLatin1(shippedFilesRecord));
    QMap<QString, QByteArray> record = readRecord(recordPath);
    const QMap<QString, QByteArray> before = record;
    QStringList written;
    for (const QString& name : QDir(shippedFolder).entryList(QDir::Files, QDir::Name)) {
        const QByteArray shipped = readAll(QDir(shippedFolder).filePath(name));
        const QByteArray shippedHash = contentHash(shipped);
        const QString target = QDir(folder).filePath(name);
        bool present = false;
        const QByteArray currentHash = contentHash(readAll(target, &present));
        // If the record and the file both hold hash A and the shipped file is now B, the copy is
        // replaced. If the office changed it to C, or no record exists, it stays.
        if (present && currentHash != shippedHash) {
            // Only a copy nobody has touched since it was made follows an upgrade.
            if (record.value(name) != currentHash)
                continue;
        } else if (present) {
            // A file already equal to the shipped one is recorded even if it was not copied here,
            // so that a later upgrade can replace it.
            record.insert(name, shippedHash);
            continue;
        }
        writeWhole(target, shipped);
        record.insert(name, shippedHash);
        written << name;
    }
    // Saved after the copies. If a copy fails and throws, the next run finds the finished ones
    // equal to the shipped files and records them then.
    if (record != before)
        writeWhole(recordPath, recordText(record));
    return written;
}

} // namespace tovarin::data
