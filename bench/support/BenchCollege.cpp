/*
 * Fills a benchmark database with a made-up college, mostly by insert-select statements that run
 * inside the database. The tables are tied together by digits: a NIM starts with the two-digit
 * year and has the department as its fourth digit, and a course code starts with the department
 * too. addCourses has to run before addIntake, because an intake's grades come from joining its
 * students to the courses already there; analyse belongs after the last intake.
 */
#include "BenchCollege.h"

#include "BenchDatabase.h"
#include "data/Connection.h"
#include "grades/GradeRule.h"

namespace tovarin::bench::college {

namespace {
const char* const departmentNames[] = {"MANAJEMEN INFORMATIKA", "KOMPUTER AKUNTANSI",
                                       "TEKNIK KOMPUTER"};
const char* const departmentCodes[] = {"MI", "KA", "TK"};
} // namespace

// Intake 3, department 1, student 42 gives 19020042. `i` has to stay below 10,000, or it would run
// into the department's digit.
QString nimOf(int intake, int d, int i) {
    return QString::number((16 + intake) * 1000000 + (d + 1) * 10000 + i);
}

// One intake (year 16 + `intake`): 6,000 students with their worksheet rows,
// 40 grades each and the history row of each grade, set-based.
void addIntake(data::Connection& c, int intake) {
    const int year = 16 + intake;
    // The same four marks stand as literals in the Nilai insert below; change both together, or
    // the stored totals no longer follow from the marks.
    const double total = grades::weightedTotal(80, 75, 70, 85);
    const QString grade = grades::gradeForTotal(total);
    const QString remark = grades::remarkForGrade(grade);
    data::Transaction t(c);
    for (int d = 0; d < departments; ++d) {
        const int first = year * 1000000 + (d + 1) * 10000;
        // n counts from 0 to 1999, one row per student. Classes fill in order of number: students
        // 0 to 49 go to MI16-1, student 1999 to MI16-40.
        c.Execute(
            QStringLiteral(
                "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                "insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas, SMT1, SMT2, SMT3, "
                "SMT4, SMT5, SMT6) select %2 + i, 'MAHASISWA ' || (%2 + i), '%3', "
                "'%4%5-' || (1 + i / %6), 1, 1, 1, 1, 1, 1 from n")
                .arg(studentsPerDepartment - 1)
                .arg(first)
                .arg(QLatin1String(departmentNames[d]), QLatin1String(departmentCodes[d]))
                .arg(year)
                .arg(classSize));
    }
    // Keeps the next statements to this intake, so that earlier intakes' rows are not copied
    // again.
    const QString ofIntake = QStringLiteral("left(NIM, 2) = '%1'").arg(year);
    c.Execute(QStringLiteral("insert into TransNilai (NIM, NamaMhs, Kelas) select NIM, NamaMhs, "
                             "Kelas from Mahasiswa where ") +
              ofIntake);
    // `newCourse` starts with 1 and would match the first department, so it is excluded by name.
    c.Execute(QStringLiteral("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, "
                             "UAS, Total, Grade, Ket) select m.Kelas, k.KodeMK, m.NIM, m.NamaMhs, "
                             "80, 75, 70, 85, %1, '%2', '%3' from Mahasiswa m join MataKuliah k "
                             "on left(k.KodeMK, 1) = mid(m.NIM, 4, 1) where k.KodeMK <> '%4' and "
                             "left(m.NIM, 2) = '%5'")
                  .arg(total)
                  .arg(grade, remark, newCourse)
                  .arg(year));
    c.Execute(QStringLiteral("insert into RiwayatNilai (Waktu, NamaOpr, Operasi, Aksi, NIM, "
                             "KodeMK, Kelas, AbsenBaru, TugasBaru, UTSBaru, UASBaru, TotalBaru, "
                             "GradeBaru, KetBaru) select '20%1-01-15 08:00:00', 'ADMIN', "
                             "'Pengolahan Nilai', 'TAMBAH', NIM, KodeMK, Kelas, Absen, Tugas, "
                             "UTS, UAS, Total, Grade, Ket from Nilai where left(NIM, 2) = '%1'")
                  .arg(year));
    t.commit();
}

void addCourses(data::Connection& c) {
    data::Transaction t(c);
    for (int d = 0; d < departments; ++d)
        for (int k = 0; k < coursesPerDepartment; ++k) {
            // Seven courses a semester: k = 0 to 39 gives semesters 1 to 6.
            const int semester = 1 + k / 7;
            // Department 1 with k = 15 gives 2315. The last two digits are k, at most 39, so no
            // code repeats or equals `newCourse`.
            const QString code = QString::number(d + 1) + QString::number(semester % 10) +
                                 QString::number(k).rightJustified(2, u'0');
            c.Execute(QStringLiteral("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values "
                                     "(?, ?, ?, ?)"),
                      {code, QStringLiteral("MATA KULIAH NOMOR %1").arg(k + 1), 2 + k % 3,
                       QString::number(semester)});
        }
    c.Execute(QStringLiteral("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values (?, ?, "
                             "3, '1')"),
              {newCourse, QStringLiteral("MATA KULIAH BARU")});
    t.commit();
}

void analyse(data::Connection& c) {
    if (bench::onServer())
        c.handle()->runScript(QStringLiteral("analyze"));
}

} // namespace tovarin::bench::college
