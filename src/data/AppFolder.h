#pragma once

#include <QString>
#include <QStringList>

namespace tovarin::data {

// The application folder: the folder that holds DBNILAI.mdb, the report files
// and kop.txt. Run from a build folder it is the folder of the running
// program. An installed program (its shipped report files in
// <prefix>/share/tovarin beside <prefix>/bin) keeps them in the data folder
// instead (dataFolder()). Tests and tools may point it elsewhere.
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

// The version of the program and its tools, as the package carries it.
QString programVersion();

// The shipped report files and letterhead of an installed program, or empty
// when the program runs from a build folder.
QString shippedFilesFolder();
QString shippedFilesFolderFor(const QString& programFolder);

// The environment variable and the setting of /etc that name an office-wide
// data folder, e.g. a shared folder on the office's network.
inline constexpr const char* dataFolderVariable = "TOVARIN_DATA_DIR";
inline constexpr const char* systemSettingsFile = "/etc/tovarin/tovarin.conf";
inline constexpr const char* dataFolderSetting = "DataFolder";

// Where an installed program keeps its data: the environment variable, else
// the folder named by the setting file, else the user's own data location
// (<XDG data home>/tovarin).
QString dataFolder();
QString dataFolderFrom(const QString& variable, const QString& settingsFile,
                       const QString& userDataHome);

// Copies the shipped files into `folder`: each one missing there, and each
// one still as an earlier copy left it when the shipped one has changed (an
// upgrade). A file the office edited is kept. Returns the names of the files
// written; throws std::runtime_error naming the file that could not be written.
QStringList provideShippedFiles(const QString& shippedFolder, const QString& folder);
// Where provideShippedFiles remembers what it copied, inside `folder`.
inline constexpr const char* shippedFilesRecord = ".shipped-files";

} // namespace tovarin::data
