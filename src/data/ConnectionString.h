#pragma once

#include <QString>

namespace tovarin::data {

// "PROVIDER=SQLite;Data Source=<folder>\DBNILAI.mdb": keys compare without
// regard to case, "\" and "/" both separate path components, and the file name
// is matched against the folder's entries without regard to letter case.
struct ConnectionString {
    QString provider;
    QString dataSource; // as written
    static ConnectionString parse(const QString& text);

    // The file the data source names, on this machine's file system. When no
    // entry of the folder matches, the path as written (with "/" separators).
    QString resolvedPath() const;
};

// Finds `fileName` in `folder` without regard to letter case; an exact match wins.
QString findFileIgnoringCase(const QString& folder, const QString& fileName);

} // namespace tovarin::data
