#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace tovarin::data {

class Connection;

// The fourteen tables of DBNILAI.mdb. Text columns compare without regard to
// letter case; number columns convert quoted digits to numbers.
const QStringList& tableNames();
// The statements of the fourteen tables and of the history (below), with the
// column types written short: T for text, N for number.
const QStringList& schemaStatements();
// The table of the history of grade changes, RiwayatNilai, and its index
// (History.h); a file made before the history gets them when it is opened.
const QStringList& historyStatements();
// The table of the holds on shared work (Holds.h), KunciKerja, and its index;
// a file made before the holds gets them when it is opened.
const QStringList& holdStatements();
// A statement of those lists as the engine takes it.
QString engineStatement(QString statement);

// The statements of the same schema on a PostgreSQL server: the tables with
// the hidden row key, the functions of the office's dialect, the history
// trigger and the two roles (tovarin_program, tovarin_report) with their
// rights.
QStringList serverSchemaStatements();
// The unique index of every table's hidden key on the server (part of
// serverSchemaStatements; each may run again on a database that has it).
QStringList serverKeyIndexes();
// Makes that schema on the server a connection is open on, in one
// transaction. Throws DbError.
void createServerSchema(Connection& connection);

// Makes the student numbers of an older file unique, as a new file has them,
// when no number is held twice yet; otherwise, or when the file is busy or
// read-only, leaves it as it is.
void makeStudentNumbersUnique(sqlite3* db);
// Adds the table of holds to an older file (when it is free and writable).
void addHoldTable(sqlite3* db);
// Both of the above, as the program does when it opens a file.
void bringUpToDate(sqlite3* db);

// Creates a new database file with every table and the history. Refuses an
// existing file. Throws DbError.
void createDatabase(const QString& path);

} // namespace tovarin::data
