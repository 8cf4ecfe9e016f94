#include "DemoCollege.h"

#include "data/Connection.h"
#include "data/Department.h"
#include "grades/ClassSave.h"
#include "grades/Hitunghasil.h"
#include "semester/SemesterPrep.h"

#include <QStringList>

#include <random>
#include <vector>

using namespace tovarin::data;

namespace admin {

namespace {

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

const std::vector<std::pair<const char*, const char*>> lecturers{
    {"D01", "DRS. BAMBANG SUTRISNO, M.KOM"},  {"D02", "IR. SRI WAHYUNINGSIH, M.T"},
    {"D03", "ANDI FIRMANSYAH, S.KOM, M.KOM"}, {"D04", "DRA. ENDANG SUSILOWATI, M.SI"},
    {"D05", "RUDI HARTONO, S.E, M.AK"},       {"D06", "NOVI ANDRIANI, S.KOM, M.T"},
    {"D07", "HERU PURNOMO, S.T, M.ENG"},      {"D08", "YANTI KUSUMAWATI, S.PD, M.PD"},
    {"D09", "ARIEF BUDIMAN, S.KOM"},          {"D10", "SUHARTO, S.E, M.M"},
};

struct Student {
    QString nim, name, department, kelas, courseDigit;
};

struct Course {
    QString code, name, smt;
    int sks;
    QString digit;
};

} // namespace

DemoSummary fillDemoCollege(Connection& c) {
    DemoSummary summary;
    std::mt19937 random(2026);
    auto pick = [&](const QStringList& list) {
        return list[int(random() % unsigned(list.size()))];
    };
    auto between = [&](int low, int high) {
        return low + int(random() % unsigned(high - low + 1));
    };

    Transaction transaction(c);

    // Students: two classes per department, one for the youngest, 12 to a class.
    std::vector<Student> students;
    for (const Department& d : departments()) {
        const int classes = d.courseDigit.isEmpty() ? 1 : 2;
        int sequence = 0;
        for (int k = 0; k < classes; ++k) {
            const QString kelas = d.code + QStringLiteral("1") + QChar(u'A' + k);
            for (int i = 0; i < 12; ++i) {
                Student s;
                s.nim = QStringLiteral("25") + d.nimCode +
                        QStringLiteral("%1").arg(++sequence, 3, 10, QLatin1Char('0'));
                s.name = pick(firstNames) + QLatin1Char(' ') + pick(lastNames);
                s.department = d.fullName;
                s.kelas = kelas;
                s.courseDigit = d.courseDigit;
                students.push_back(s);
                c.Execute(QStringLiteral(
                              "insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas, SMT1, SMT2, "
                              "SMT3, SMT4, SMT5, SMT6) values (?, ?, ?, ?, 1, 0, 0, 0, 0, 0)"),
                          {s.nim, s.name, s.department, s.kelas});
            }
        }
    }
    summary.students = int(students.size());

    std::vector<Course> courses;
    for (size_t digit = 0; digit < courseNames.size(); ++digit) {
        for (size_t smt = 0; smt < courseNames[digit].size(); ++smt) {
            for (size_t k = 0; k < courseNames[digit][smt].size(); ++k) {
                Course course;
                course.digit = QString::number(digit + 1);
                course.smt = QString::number(smt + 1);
                course.code =
                    course.digit + course.smt + QStringLiteral("0") + QString::number(k + 1);
                course.name = QString::fromLatin1(courseNames[digit][smt][k].name);
                course.sks = courseNames[digit][smt][k].sks;
                courses.push_back(course);
                c.Execute(
                    QStringLiteral(
                        "insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values (?, ?, ?, ?)"),
                    {course.code, course.name, course.sks, course.smt});
            }
        }
    }
    summary.courses = int(courses.size());

    for (const auto& [code, name] : lecturers)
        c.Execute(QStringLiteral("insert into Dosen (KodeDsn, NamaDsn) values (?, ?)"),
                  {QString::fromLatin1(code), QString::fromLatin1(name)});
    summary.lecturers = int(lecturers.size());

    // Each course is taught to every class of its department, lecturers in turn.
    size_t turn = 0;
    for (const Course& course : courses) {
        QStringList classes;
        for (const Student& s : students)
            if (s.courseDigit == course.digit && !classes.contains(s.kelas))
                classes << s.kelas;
        for (const QString& kelas : classes) {
            c.Execute(
                QStringLiteral("insert into DETAILDOSEN (KodeDsn, KodeMK, Kelas) values (?, ?, ?)"),
                {QString::fromLatin1(lecturers[turn % lecturers.size()].first), course.code,
                 kelas});
            ++turn;
        }
    }

    // The semester prepared as the office prepares it: enrolment, then the worksheet.
    tovarin::semester::rebuildMaster(c);
    tovarin::semester::transferMahasiswa(c);

    // Stored grades of semesters 1 and 2; about one row in eight fails.
    tovarin::grades::NilaiWriter nilai(c);
    for (const Student& s : students) {
        for (const Course& course : courses) {
            if (course.digit != s.courseDigit || course.smt.toInt() > 2)
                continue;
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
            tovarin::grades::Hitunghasil(row);
            nilai.insert(s.kelas, course.code, row);
            const double total = row.total.toDouble();
            ++summary.grades;
            if (total < 60) {
                ++summary.failed;
                // Two of three failing students register for the remedial
                // examination; half of those already have a remedial mark.
                if (summary.failed % 3 != 0) {
                    c.Execute(QStringLiteral("insert into PesertaHer (Nim, KodeMK) values (?, ?)"),
                              {s.nim, course.code});
                    ++summary.remedial;
                    if (summary.remedial % 2 == 0)
                        c.Execute(QStringLiteral(
                                      "insert into NilaiHer (KodeMK, NIM, Nilai) values (?, ?, ?)"),
                                  {course.code, s.nim, between(55, 90)});
                }
            }
        }
    }

    // The working tables of the grids, numbered and empty as after a reset.
    for (int i = 1; i <= 10; ++i)
        c.Execute(QStringLiteral("insert into TRDosen (Nomor) values (?)"), {i});
    for (int i = 1; i <= 15; ++i) {
        c.Execute(QStringLiteral("insert into TRDaftarher (Nomor) values (?)"), {i});
        c.Execute(QStringLiteral("insert into TRNilaiHer (Nomor) values (?)"), {i});
    }

    transaction.commit();
    return summary;
}

} // namespace admin
