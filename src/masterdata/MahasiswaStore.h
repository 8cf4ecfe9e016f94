#pragma once

#include "data/Connection.h"
#include "data/Department.h"

#include <QDate>

#include <QString>

// The rows of table Mahasiswa the student screen and the demo college write.
namespace tovarin::masterdata {

struct NewStudent {
    QString nim;
    QString name;
    QString jurusan; // the department's full name
    QString kelas;
};

// A new student starts in semester 1: SMT1 = 1, SMT2 to SMT6 = 0.
void insertStudent(data::Connection& c, const NewStudent& s);
// Stores a new student of department `d` in one transaction that no other
// program's registration runs beside: under `s.nim`, or, when that number has
// been stored in the meantime (by another PC), under the department's next
// free number on `date` and the class its place gives. Returns what was
// stored; the number is empty, and nothing is stored, when the department's
// sequence is used up. A transaction that met another PC's is run again from
// the number asked for (data::inTransaction).
NewStudent registerStudent(data::Connection& c, NewStudent s, const data::Department& d,
                           const QDate& date);
// Changes only the name of the students numbered `nim`.
void renameStudent(data::Connection& c, const QString& nim, const QString& name);
void deleteStudent(data::Connection& c, const QString& nim);

} // namespace tovarin::masterdata
