#pragma once

#include <QString>

namespace tovarin::data {

// The application folder: the folder of the running program, which holds
// DBNILAI.mdb and the report files. Tests and tools may point it elsewhere.
QString applicationFolder();
void setApplicationFolder(const QString& folder); // empty restores the default

// The connection string of the shared connection, built from the folder as it
// stands (no trailing separator) and "\DBNILAI.mdb".
QString connectionStringFor(const QString& folder);

} // namespace tovarin::data
