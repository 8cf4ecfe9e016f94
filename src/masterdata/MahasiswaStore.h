#pragma once

#include "data/Connection.h"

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
// Changes only the name of the students numbered `nim`.
void renameStudent(data::Connection& c, const QString& nim, const QString& name);
void deleteStudent(data::Connection& c, const QString& nim);

} // namespace tovarin::masterdata
