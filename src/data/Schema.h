#pragma once

#include <QString>
#include <QStringList>

namespace tovarin::data {

class Connection;

// The fourteen tables of DBNILAI.mdb. Text columns compare without regard to
// letter case; number columns convert quoted digits to numbers.
const QStringList& tableNames();
const QStringList& schemaStatements();

// Creates a new database file with every table and the history of grade
// changes (History.h). Refuses an existing file. Throws DbError.
void createDatabase(const QString& path);

} // namespace tovarin::data
