#pragma once

#include "Progress.h"
#include "WebAccount.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tovarin::data {

class Connection;

// The students' web logins (table AkunMahasiswa): one account a student (NIM
// of Mahasiswa), kept as the lecturers' are (WebAccount.h). A student sees
// only his own grades.
namespace student {

inline const webaccount::Kind kind{"AkunMahasiswa", "Mahasiswa", "NIM", "NamaMhs"};

// A student given a new first password, with what his letter says of him.
struct FirstPassword {
    QString nim, namaMhs, jurusan, kelas;
    QString password; // in the clear: in memory only, never stored or logged
};

// The students of a department (its full name) or of a class, by class and
// NIM; one of them may be empty.
QStringList studentsOf(Connection& connection, const QString& jurusan, const QString& kelas);

// Gives each student of `nims` a new random first password, all in one
// transaction (or none), to be changed at his first login; only the hashes
// are stored. The passwords come back for the letters, in the order given.
// Each hash takes a while: `progress` is told after each student. Throws
// std::invalid_argument for a NIM that is no student, DbError.
std::vector<FirstPassword> setFirstPasswords(Connection& connection, const QStringList& nims,
                                             const Progress& progress = {});

} // namespace student

} // namespace tovarin::data
