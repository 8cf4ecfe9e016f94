/*
 * Inserts students, courses and grades straight into the tables, with values bound as parameters,
 * so a test can set up its data without going through a window.
 */
#include "Fixture.h"

#include "grades/GradeRule.h"

namespace remedialtest {

void addStudent(const tovarin::test::TestFolder& folder, const QString& nim, const QString& name,
                const QString& kelas, const QString& jurusan) {
    folder.exec("insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas) values (?, ?, ?, ?)",
                {nim, name, jurusan, kelas});
}

void addCourse(const tovarin::test::TestFolder& folder, const QString& code, const QString& name,
               int sks) {
    // The semester is the second character of the code: 1101 gives 1 and 2201 gives 2.
    folder.exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values (?, ?, ?, ?)",
                {code, name, sks, code.mid(1, 1)});
}

void addGrade(const tovarin::test::TestFolder& folder, const QString& nim, const QString& code,
              double total) {
    const QString grade = tovarin::grades::gradeForTotal(total);
    // Class and student name are fixed here, whatever addStudent stored for this NIM.
    folder.exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Total, Grade, Ket) "
                "values ('MI1A', ?, ?, 'X', ?, ?, ?)",
                {code, nim, total, grade, tovarin::grades::remarkForGrade(grade)});
}

} // namespace remedialtest
