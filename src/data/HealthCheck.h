#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <vector>

namespace tovarin::data {

class Connection;

// The total of four marks (absen, tugas, uts, uas) under the grade rule.
using TotalRule = std::function<double(double, double, double, double)>;

// What the office wants to know about a database file and its schema cannot
// enforce. Nothing is changed; a save that was cut off in the middle is
// undone first, as any program opening the file would.
struct HealthReport {
    QStringList integrity; // what the engine's integrity check found; empty when sound
    // On a server, whether its own storage check ran, and what it covered or
    // why it could not run and how to enable it (one line, for the tool).
    bool integrityChecked = true;
    QString integrityNote;
    QStringList findings; // one line each, for the database tool
    bool ok() const { return integrity.isEmpty() && findings.isEmpty(); }
};

// Looks for a NIM held by more than one student, grades (Nilai, NilaiHer,
// PesertaHer) of a student or course that no longer exists, assignments
// (DETAILDOSEN) of a missing lecturer or course, and totals of Nilai that
// disagree with their four marks under `rule`. A total that a remedial mark
// has rewritten (a NilaiHer row of the same student and course) is not
// compared. Throws DbError when the file cannot be
// opened or another program holds a lock on it (cause Busy): a lock is no
// finding about the file.
HealthReport checkHealth(const QString& databasePath, const TotalRule& rule);
// The same checks on a database a connection is open on. On a server its
// own storage check runs first, where the server has one: the amcheck
// extension, made when the connecting role may, run when the role may run
// it (integrityNote says what was checked, or how to enable it). A restore
// of the server's database under way, or one that replaced its tables while
// they were read, is told as a lock is: DbError with cause Busy, never a
// finding. Throws DbError.
HealthReport checkHealth(Connection& connection, const TotalRule& rule);
// The lines of the check naming each NIM held by more than one student.
QStringList studentNumbersHeldTwice(Connection& connection);
// The same lines, the rows read through `rows` (a statement's rows).
QStringList
studentNumbersHeldTwice(const std::function<std::vector<QVariantList>(const QString&)>& rows);
// The check of the application folder's database, whichever engine holds it:
// the file DBNILAI.mdb of `folder`, or the server its setting names. Throws
// DbError (Open, "berkas tidak ditemukan" when the folder has no database).
HealthReport checkFolderHealth(const QString& folder, const TotalRule& rule);

} // namespace tovarin::data
