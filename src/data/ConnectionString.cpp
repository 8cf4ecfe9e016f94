/*
 * Turns the text of a connection string into a file path. parse() keeps the data source as
 * written; resolvedPath() later splits it into folder and file name and lets
 * findFileIgnoringCase() look for that name. Only the file name is matched loosely, while the
 * folder's spelling is used as given.
 */
#include "ConnectionString.h"

#include <QDir>
#include <QFileInfo>

namespace tovarin::data {

ConnectionString ConnectionString::parse(const QString& text) {
    ConnectionString result;
    const auto parts = text.split(QLatin1Char(';'));
    for (const QString& part : parts) {
        // Only the first "=" separates, so a path may hold more of them. A part without one is
        // skipped, and the last of a repeated key counts.
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed();
        const QString value = part.mid(eq + 1);
        if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0)
            result.provider = value.trimmed();
        else if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            result.dataSource = value;
    }
    return result;
}

QString findFileIgnoringCase(const QString& folder, const QString& fileName) {
    const QString exact = QDir(folder).filePath(fileName);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(entry);
    }
    return exact;
}

QString ConnectionString::resolvedPath() const {
    QString path = dataSource;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return findFileIgnoringCase(QStringLiteral("."), path);
    QString folder = path.left(slash);
    // "/DBNILAI.mdb" has its slash at 0, which leaves an empty folder where the root is meant.
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    return findFileIgnoringCase(folder, path.mid(slash + 1));
}

} // namespace tovarin::data
