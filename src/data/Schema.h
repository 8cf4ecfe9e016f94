#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tovarin::data {

class Connection;

// The fourteen tables of DBNILAI.mdb. Text columns compare without regard to
// letter case; number columns convert quoted digits to numbers.
const QStringList& tableNames();
// The statements of the fourteen tables and their indexes, the index of
// student numbers not yet unique (studentNumberIndex makes it so), with the
// column types written short: T for text, N for number.
const QStringList& officeStatements();
// "create unique index Mahasiswa_NIM on Mahasiswa (NIM)": no student number
// is given twice.
QString studentNumberIndex();
// The table of the history of grade changes, RiwayatNilai, and its index
// (History.h).
const QStringList& historyStatements();
// The table of the holds on shared work (Holds.h), KunciKerja, and its index.
const QStringList& holdStatements();
// The code of the academic period the upgrade gives the grades, remedial
// registrations and remedial marks stored before the periods: "00000".
QString periodBefore();
// All of the above: the schema as the numbered steps first made it, before
// the columns later steps add (SchemaSteps.h).
const QStringList& schemaStatements();
// A statement of those lists as the file's engine takes it.
QString engineStatement(QString statement);
// The same statement on a PostgreSQL server: text compares through a
// collation that ignores letter case for every letter, numbers are numeric,
// and every table has the hidden row key tv_key as its last column.
QString serverStatement(QString statement);

// Makes the newest schema on the server a connection is open on, with the
// functions of the office's dialect, the history trigger and the two roles
// (tovarin_program, tovarin_report) with their rights, in one transaction:
// every schema step in turn. Throws DbError.
void createServerSchema(Connection& connection);

// The login's note about a server database an earlier version made, in
// Indonesian: empty when it is up to date (or on the file, which brings
// itself up to date when it is opened), else what is missing and that the
// administrator runs tovarin-admin upgrade.
QString upgradeAdvice(Connection& connection);
// What upgradeSchema did: the steps it made and those it left waiting (each
// line saying why).
struct SchemaUpgrade {
    QStringList added;
    QStringList refused;
};
// Runs the steps the database lacks in one transaction (SchemaSteps.h); the
// connection must be the database's owner's (Connection::OpenAsOwner). The
// unique index of student numbers waits while a number is held twice, the
// numbers named as the check names them; the rest is made all the same.
// Throws DbError (then nothing is changed), also for a database newer than
// the program or one that is not the program's.
SchemaUpgrade upgradeSchema(Connection& connection);

// Creates a new database file at the newest version (every schema step).
// Refuses an existing file. Throws DbError.
void createDatabase(const QString& path);

} // namespace tovarin::data
