#include "AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tovarin::data {

namespace {
QString& overrideFolder() {
    static QString folder;
    return folder;
}

QString withoutTrailingSeparator(QString folder) {
    while (folder.size() > 1 &&
           (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}
} // namespace

QString applicationFolder() {
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return withoutTrailingSeparator(QCoreApplication::applicationDirPath());
}

void setApplicationFolder(const QString& folder) {
    overrideFolder() =
        folder.isEmpty() ? QString() : withoutTrailingSeparator(QDir(folder).absolutePath());
}

QString connectionStringFor(const QString& folder) {
    return QStringLiteral("PROVIDER=SQLite;Data Source=") + withoutTrailingSeparator(folder) +
           QStringLiteral("\\DBNILAI.mdb");
}

QString refusedOutput(const QString& output, const QString& ending, const QString& folder,
                      const QString& database) {
    if (!output.endsWith(ending, Qt::CaseInsensitive))
        return QStringLiteral("Berkas keluaran harus bernama *%1: %2").arg(ending, output);
    const QFileInfo out(output);
    if (out.isDir())
        return QStringLiteral("Berkas keluaran adalah folder: %1").arg(output);
    const QString target = out.exists() ? out.canonicalFilePath() : out.absoluteFilePath();
    QStringList protectedFiles;
    if (!database.isEmpty())
        protectedFiles << database;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive) ||
            name.compare(QLatin1String("kop.txt"), Qt::CaseInsensitive) == 0)
            protectedFiles << dir.filePath(name);
    for (const QString& file : protectedFiles) {
        const QFileInfo info(file);
        const QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
        if (path.compare(target, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Berkas keluaran tidak boleh menimpa %1").arg(file);
    }
    return {};
}

} // namespace tovarin::data
