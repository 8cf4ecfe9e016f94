#pragma once

#include "ImportLines.h"

#include <QDate>
#include <QString>

#include <vector>

namespace tovarin::data {
class Connection;
}

namespace tovarin::imports {

// A student as an import registers one: the line of the file, and the NIM,
// name, department and class as the student screen gives them.
struct NewStudent {
    int line = 0;
    QString nim;
    QString name;
    QString jurusan;
    QString kelas;
};

struct StudentImport {
    std::vector<NewStudent> students;
    std::vector<BadLine> bad;
    // Whether it may be stored: all or nothing, so only when no line was bad
    // (and there is a student to store). The window and the tool both decide
    // by it.
    bool ok() const { return bad.empty() && !students.empty(); }
};

// A first line such as "Jurusan;Nama" names the columns.
bool isStudentHeader(const sheets::CsvRecord& record);

// One new student a line, the department (its code "MI" or its full name)
// and the name, registered as the student screen registers them on `date`,
// in the order of the file, on `connection` inside the caller's transaction:
// the caller commits only when no line was bad. Throws DbError.
StudentImport addStudents(data::Connection& connection,
                          const std::vector<sheets::CsvRecord>& records, const QDate& date);

} // namespace tovarin::imports
