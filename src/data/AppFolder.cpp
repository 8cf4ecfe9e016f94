#include "AppFolder.h"

#include <QCoreApplication>
#include <QDir>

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

} // namespace tovarin::data
