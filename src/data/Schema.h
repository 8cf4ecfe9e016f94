#pragma once

#include <QList>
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
// The part of that schema that gives each role its rights (part of
// serverSchemaStatements; each may run again on a database that has it, and
// puts the rights as this version gives them): the history trigger, which
// writes with its owner's rights and nothing of the caller's session can
// steer, and the grants. The program's role changes the tables but only
// reads the operators and the history; the report's role reads, but neither
// of the password columns. "@schema@" stands for the connection's schema.
QStringList serverRightsStatements();
// The unique index of every table's hidden key on the server (part of
// serverSchemaStatements; each may run again on a database that has it).
QStringList serverKeyIndexes();
// Makes that schema on the server a connection is open on, in one
// transaction. Throws DbError.
void createServerSchema(Connection& connection);

// What a database made by an earlier version of the program lacks: the
// table of holds and the unique index of student numbers, each with what
// it is for, in English (`what`, for tovarin-admin) and Indonesian (`apa`).
// On the file, opening it adds them already, unless a number is held twice.
struct SchemaGap {
    QString what;
    QString apa;
};
QList<SchemaGap> schemaGaps(Connection& connection);
// The login's note about those gaps on a server, in Indonesian: empty when
// there are none (or on the file), else what is missing and how the
// administrator brings the database up to date.
QString upgradeAdvice(Connection& connection);
// What upgradeSchema did: the gaps it closed and those it left (each line
// saying why).
struct SchemaUpgrade {
    QStringList added;
    QStringList refused;
};
// Closes the gaps in one transaction, with the rights of the program's and
// the report's roles on a server; the connection must be the database's
// owner's (Connection::OpenAsOwner). The unique index is refused while a
// student number is held twice, the numbers named as the check names them;
// the rest is added all the same. Throws DbError (then nothing is changed).
SchemaUpgrade upgradeSchema(Connection& connection);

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
