#pragma once

#include "ImportLines.h"

#include "grades/ClassSave.h"
#include "grades/Hitunghasil.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tovarin::data {
class Connection;
}

namespace tovarin::imports {

// The marks of a class's students for a course, read and checked: each
// student's row with total, grade and remark by the grade rule, the class's
// students the file leaves out (NIM and name), and the bad lines.
struct MarkImport {
    QString kodeMK;
    QString kelas;            // as the students hold it
    bool firstGrades = false; // the course and class have no stored grades yet
    std::vector<int> lines;   // the line of each row
    std::vector<grades::GradeRow> rows;
    QStringList missing; // "NIM NAME", by NIM
    std::vector<BadLine> bad;
    bool ok() const { return bad.empty() && !rows.empty(); }
};

// A first line whose first field is "NIM" names the columns.
bool isMarkHeader(const sheets::CsvRecord& record);

// The NIM and the four marks (absen, tugas, UTS, UAS) of a class's students
// a line. A stored course and class are changed row by row, so a student
// without a stored row is a bad line; the first grades of a course and class
// are stored for the whole class at once, so a student left out makes the
// file bad as a whole. Throws ImportError for an unknown course or a class
// without students, DbError.
MarkImport checkMarks(data::Connection& connection, const std::vector<sheets::CsvRecord>& records,
                      const QString& kodeMK, const QString& kelas);

// The course and class of marks being stored, held as the grade window
// holds them (grades::gradesHold, data/Holds.h) from before the store's
// transaction until after it: a clerk elsewhere cannot open those grades
// meanwhile, and marks are refused while a clerk elsewhere has them open,
// since that clerk's "Simpan" would overwrite them. Other courses of the
// class go on. The hold lives with the connection: a tool that is killed
// lets go of it at once. Made outside a transaction.
class ClassHold {
public:
    // Throws ImportError naming who holds the grades and on which PC,
    // DbError.
    ClassHold(data::Connection& connection, const QString& kelas, const QString& kodeMK);
    // Lets go of the class, unless this program held it before.
    ~ClassHold();
    ClassHold(const ClassHold&) = delete;
    ClassHold& operator=(const ClassHold&) = delete;

private:
    data::Connection& m_connection;
    QString m_what;
    bool m_taken = false;
};

// Stores checked marks as the grade screen's "Simpan" does, inside the
// caller's transaction. Throws DbError.
grades::SaveKind storeMarks(data::Connection& connection, const MarkImport& marks,
                            const data::Progress& progress = {});

} // namespace tovarin::imports
