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

// Why the file `output` may not be written by a tool (a document, a
// spreadsheet, a copy of the database), or empty when it may: it must have
// the name its kind ends in (`ending`, e.g. ".pdf" or ".mdb") and never take
// the place, also through a link, of the database `database` or of a report
// file (*.rpt) or the letterhead (kop.txt) of `folder`. The reason is
// Indonesian.
QString refusedOutput(const QString& output, const QString& ending, const QString& folder,
                      const QString& database);

} // namespace tovarin::data
