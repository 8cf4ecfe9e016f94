/*
 * Fills a database with an invented college through the same store functions the screens use, and
 * returns counts of what it made. The order of the steps matters: students come first because
 * their classes decide what the lecturers teach, then courses, lecturers, the prepared semester,
 * the grades and last the remedial round, which reads the grades back. All of it happens in one
 * transaction on the caller's connection. Random choices come from generators with fixed seeds, so
 * they repeat from run to run.
 */
#include "DemoCollege.h"

#include "data/Connection.h"
#include "data/Department.h"
#include "data/Recordset.h"
#include "grades/ClassSave.h"
#include "grades/GradeRule.h"
#include "grades/Hitunghasil.h"
#include "masterdata/DosenStore.h"
#include "masterdata/MahasiswaNumbering.h"
#include "masterdata/MahasiswaStore.h"
#include "masterdata/MataKuliahStore.h"
#include "remedial/RemedialSave.h"
#include "semester/SemesterPrep.h"

#include <QDate>
#include <QStringList>

#include <map>
#include <random>
#include <vector>

using namespace tovarin::data;

namespace admin {

namespace {

// pick takes a random number modulo the length of the list, so adding or moving a name changes the
// demo students. The grades stay the same, since a pick uses one draw whatever the length.
const QStringList firstNames{
    "AHMAD", "BUDI", "CITRA",   "DEWI",    "EKO",      "FITRI", "GILANG",  "HENDRA",
    "INDAH", "JOKO", "KARTIKA", "LESTARI", "MUHAMMAD", "NUR",   "OKTAVIA", "PUTRI",
    "RIZKY", "SITI", "TAUFIK",  "UMAR",    "VINA",     "WAHYU", "YULIA",   "ZAINAL",
    "AGUS",  "BAYU", "DIAN",    "FAJAR",   "HANI",     "IRFAN", "MA'RUF",  "RATNA"};
const QStringList lastNames{"SANTOSO",     "WIJAYA",   "PRATAMA",   "SAPUTRA",    "HIDAYAT",
                            "KURNIAWAN",   "SETIAWAN", "NUGROHO",   "LESTARI",    "RAHAYU",
                            "PURNAMASARI", "SIREGAR",  "NASUTION",  "HARAHAP",    "SIMANJUNTAK",
                            "WIBOWO",      "HAKIM",    "SUSANTO",   "FIRMANSYAH", "RAMADHAN",
                            "ANGGRAINI",   "MAULANA",  "SYAHPUTRA", "PANGESTU"};

struct CourseName {
    const char* name;
    int sks;
};

// Course names per department digit and semester, four each.
const std::vector<std::vector<std::vector<CourseName>>> courseNames{
    {{{"PENGANTAR TEKNOLOGI INFORMASI", 3},
      {"ALGORITMA DAN PEMROGRAMAN I", 3},
      {"MATEMATIKA DISKRIT", 2},
      {"BAHASA INDONESIA", 2}},
     {{"ALGORITMA DAN PEMROGRAMAN II", 3},
      {"SISTEM BASIS DATA", 3},
      {"STATISTIKA", 2},
      {"BAHASA INGGRIS", 2}},
     {{"PEMROGRAMAN VISUAL", 3},
      {"ANALISIS SISTEM INFORMASI", 3},
      {"JARINGAN KOMPUTER", 2},
      {"PENDIDIKAN PANCASILA", 2}},
     {{"PEMROGRAMAN WEB", 3},
      {"REKAYASA PERANGKAT LUNAK", 3},
      {"SISTEM OPERASI", 2},
      {"KEWIRAUSAHAAN", 2}}},
    {{{"PENGANTAR AKUNTANSI I", 3},
      {"PENGANTAR APLIKASI KOMPUTER", 3},
      {"MATEMATIKA EKONOMI", 2},
      {"BAHASA INDONESIA", 2}},
     {{"PENGANTAR AKUNTANSI II", 3},
      {"APLIKASI SPREADSHEET", 3},
      {"PENGANTAR EKONOMI", 2},
      {"BAHASA INGGRIS", 2}},
     {{"AKUNTANSI BIAYA", 3},
      {"SISTEM INFORMASI AKUNTANSI", 3},
      {"PERPAJAKAN", 2},
      {"PENDIDIKAN PANCASILA", 2}},
     {{"AKUNTANSI KEUANGAN MENENGAH", 3},
      {"APLIKASI AKUNTANSI KOMPUTER", 3},
      {"AUDITING", 2},
      {"KEWIRAUSAHAAN", 2}}},
    {{{"PENGANTAR TEKNIK KOMPUTER", 3},
      {"RANGKAIAN LISTRIK", 3},
      {"KALKULUS I", 2},
      {"BAHASA INDONESIA", 2}},
     {{"ELEKTRONIKA DASAR", 3}, {"SISTEM DIGITAL", 3}, {"KALKULUS II", 2}, {"BAHASA INGGRIS", 2}},
     {{"ARSITEKTUR KOMPUTER", 3},
      {"MIKROPROSESOR", 3},
      {"JARINGAN KOMPUTER", 2},
      {"PENDIDIKAN PANCASILA", 2}},
     {{"INTERFACING", 3}, {"SISTEM TERTANAM", 3}, {"KEAMANAN JARINGAN", 2}, {"KEWIRAUSAHAAN", 2}}},
};

// The order is the teaching order: classes are dealt out from D01 to D10 and then from D01 again.
const std::vector<std::pair<const char*, const char*>> lecturers{
    {"D01", "DRS. BAMBANG SUTRISNO, M.KOM"},  {"D02", "IR. SRI WAHYUNINGSIH, M.T"},
    {"D03", "ANDI FIRMANSYAH, S.KOM, M.KOM"}, {"D04", "DRA. ENDANG SUSILOWATI, M.SI"},
    {"D05", "RUDI HARTONO, S.E, M.AK"},       {"D06", "NOVI ANDRIANI, S.KOM, M.T"},
    {"D07", "HERU PURNOMO, S.T, M.ENG"},      {"D08", "YANTI KUSUMAWATI, S.PD, M.PD"},
    {"D09", "ARIEF BUDIMAN, S.KOM"},          {"D10", "SUHARTO, S.E, M.M"},
};

// An empty courseDigit matches no course, so such a student gets no class taught and no grades.
struct Student {
    QString nim, name, department, kelas, courseDigit;
};

struct Course {
    QString code, name, smt;
    int sks;
    QString digit;
};

// The remedial round, from the grades as stored: two of three failing rows
// are registered, each student for all of them at once; half of those have
// sat the examination, and their marks are saved course by course as the
// remedial grade entry saves them, which also regrades every failing row.
// Returns the number of registrations.
int remedialRound(Connection& c) {
    // A generator of its own, so the remedial marks do not depend on how many numbers were drawn
    // while the college was filled.
    std::mt19937 random(1706);
    Recordset failing;
    // The order is part of the result: the rows are picked by counting, so without a fixed order
    // other students could be registered from one run to the next.
    failing.Open(QStringLiteral("select NIM, KodeMK from Nilai where Total < 60 "
                                "order by NIM, KodeMK"),
                 c);
    std::map<QString, QStringList> registrations;                          // by student
    std::map<QString, std::vector<tovarin::remedial::RemedialMark>> marks; // by course
    int failed = 0;
    int registered = 0;
    for (; !failing.Eof(); failing.MoveNext()) {
        // Every third failing row is left out. Of six rows, 1, 2, 4 and 5 are registered.
        if (++failed % 3 == 0)
            continue;
        const QString nim = failing.Text(QStringLiteral("NIM"));
        const QString code = failing.Text(QStringLiteral("KodeMK"));
        registrations[nim] << code;
        // Every second registration gets a mark, from 55 to 90 because the remainder runs from 0
        // to 35. In the example of six rows those are rows 2 and 5.
        if (++registered % 2 == 0)
            marks[code].push_back({nim, QString::number(55 + int(random() % 36u))});
    }
    // The rows are regrouped because registering works by student and saving marks by course. All
    // registrations are stored before the first mark, since a student's marks may lie under
    // several courses.
    for (const auto& [nim, codes] : registrations)
        tovarin::remedial::registerForRemedial(c, nim, codes);
    Recordset lookup;
    for (const auto& [code, rows] : marks)
        tovarin::remedial::saveRemedialMarks(c, lookup, code, rows);
    // Counts registered rows, not students: one student registered for two courses counts twice.
    return registered;
}

} // namespace

DemoSummary fillDemoCollege(Connection& c) {
    DemoSummary summary;
    // The standard fixes the sequence of mt19937 for a given seed, and the plain remainders below
    // keep the choices the same with any standard library. std::uniform_int_distribution would not
    // promise that.
    std::mt19937 random(2026);
    auto pick = [&](const QStringList& list) {
        // The list must not be empty, as the remainder of a division by zero is undefined.
        return list[int(random() % unsigned(list.size()))];
    };
    auto between = [&](int low, int high) {
        // Both ends can occur: between(75, 100) adds a remainder of 0 to 25 to 75. `high` must not
        // be below `low`.
        return low + int(random() % unsigned(high - low + 1));
    };

    // Everything below is written inside this transaction, up to the commit at the end; an error
    // thrown on the way skips that commit.
    Transaction transaction(c);

    // Students, registered as the student screen registers them: numbered and
    // placed in classes by the department's students already stored, 24 to a
    // department (12 for the youngest), all on one registration day.
    const QDate registrationDay(2025, 8, 18);
    std::vector<Student> students;
    for (const Department& d : departments()) {
        const int count = d.courseDigit.isEmpty() ? 12 : 24;
        for (int i = 0; i < count; ++i) {
            Student s;
            // The number depends on what is stored, so each student must be inserted before the
            // next one is numbered. Collecting them all and inserting afterwards would ask for
            // every number against the same rows.
            s.nim = tovarin::masterdata::nextNim(c, d, registrationDay);
            s.name = pick(firstNames) + QLatin1Char(' ') + pick(lastNames);
            s.department = d.fullName;
            // Counted before this student is inserted, so the first of a department is placed with
            // a count of 0.
            s.kelas = tovarin::masterdata::classFor(d, tovarin::masterdata::studentCount(c, d));
            s.courseDigit = d.courseDigit;
            students.push_back(s);
            tovarin::masterdata::insertStudent(c, {s.nim, s.name, s.department, s.kelas});
        }
    }
    summary.students = int(students.size());

    std::vector<Course> courses;
    for (size_t digit = 0; digit < courseNames.size(); ++digit) {
        for (size_t smt = 0; smt < courseNames[digit].size(); ++smt) {
            for (size_t k = 0; k < courseNames[digit][smt].size(); ++k) {
                Course course;
                course.digit = QString::number(digit + 1);
                // The code is built from the positions in courseNames: department digit, semester,
                // a zero and the place in the semester, each counted from 1. STATISTIKA, third
                // course of semester 2 in the first department, becomes "1203".
                course.code = course.digit + QString::number(smt + 1) + QStringLiteral("0") +
                              QString::number(k + 1);
                course.smt = tovarin::masterdata::proposedSemester(course.code);
                course.name = QString::fromLatin1(courseNames[digit][smt][k].name);
                course.sks = courseNames[digit][smt][k].sks;
                courses.push_back(course);
                tovarin::masterdata::insertCourse(
                    c, {course.code, course.name, QString::number(course.sks), course.smt});
            }
        }
    }
    summary.courses = int(courses.size());

    // Each course is taught to every class of its department, lecturers in
    // turn; each lecturer is saved with its assignments as the lecturer
    // screen saves one.
    std::vector<QList<tovarin::masterdata::Assignment>> taught(lecturers.size());
    size_t turn = 0;
    for (const Course& course : courses) {
        QStringList classes;
        // The classes are taken from the students, so a class without students is never given a
        // course. Each is listed once, in the order first met.
        for (const Student& s : students)
            if (s.courseDigit == course.digit && !classes.contains(s.kelas))
                classes << s.kelas;
        // `turn` is not reset between courses. If each course has two classes, the first course
        // goes to D01 and D02, the second to D03 and D04, and the sixth starts with D01 again.
        for (const QString& kelas : classes)
            taught[turn++ % lecturers.size()].append({course.code, kelas});
    }
    for (size_t i = 0; i < lecturers.size(); ++i)
        tovarin::masterdata::insertLecturer(c, QString::fromLatin1(lecturers[i].first),
                                            QString::fromLatin1(lecturers[i].second), taught[i]);
    summary.lecturers = int(lecturers.size());

    // The semester prepared as the office prepares it: enrolment, then the worksheet.
    tovarin::semester::rebuildMaster(c);
    tovarin::semester::transferMahasiswa(c);

    // Stored grades of semesters 1 and 2; about one row in eight fails.
    tovarin::grades::NilaiWriter nilai(c);
    for (const Student& s : students) {
        for (const Course& course : courses) {
            // Two semesters of four courses leave eight grade rows for a student whose department
            // has courses.
            if (course.digit != s.courseDigit || course.smt.toInt() > 2)
                continue;
            // A weak row only draws from lower ranges, which overlap the others a little; whether
            // it fails is decided by its computed total. The draws stand in separate statements,
            // which fixes their order and so keeps the data repeatable.
            const bool weak = random() % 8 == 0;
            const int absen = weak ? between(40, 80) : between(75, 100);
            const int tugas = weak ? between(30, 70) : between(65, 100);
            const int uts = weak ? between(20, 60) : between(60, 98);
            const int uas = weak ? between(15, 60) : between(58, 98);
            // The row computed and stored as the grade entry screen does it.
            tovarin::grades::GradeRow row;
            row.nim = s.nim;
            row.namaMhs = s.name;
            row.absen = absen;
            row.tugas = tugas;
            row.uts = uts;
            row.uas = uas;
            // Must come before the insert and before the total is read, since it computes the
            // row's results from the four marks set above.
            tovarin::grades::Hitunghasil(row);
            nilai.insert(s.kelas, course.code, row);
            const double total = row.total.toDouble();
            ++summary.grades;
            // The same limit of 60 as in the query of remedialRound. The count is taken before
            // that round regrades rows, so it tells how many failed at first.
            if (total < 60)
                ++summary.failed;
        }
    }

    // Reads Nilai through the same connection, which sees the grades above although they are not
    // yet committed.
    summary.remedial = remedialRound(c);

    // The working tables of the grids, numbered and empty as after a reset.
    for (int i = 1; i <= 10; ++i)
        c.Execute(QStringLiteral("insert into TRDosen (Nomor) values (?)"), {i});
    // Both tables have 15 rows, so one loop numbers them; only Nomor is given a value.
    for (int i = 1; i <= 15; ++i) {
        c.Execute(QStringLiteral("insert into TRDaftarher (Nomor) values (?)"), {i});
        c.Execute(QStringLiteral("insert into TRNilaiHer (Nomor) values (?)"), {i});
    }

    transaction.commit();
    return summary;
}

} // namespace admin
