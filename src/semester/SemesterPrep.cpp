#include "SemesterPrep.h"

#include "data/Connection.h"
#include "data/Holds.h"
#include "data/JoinedTransaction.h"
#include "data/PreparedStatement.h"
#include "data/Recordset.h"

#include <algorithm>

namespace tovarin::semester {

using data::Connection;
using data::Recordset;

namespace {

// Rows written between two progress reports: 4500 pairs report at 2000 and 4000, then once more at
// the end.
constexpr int progressEvery = 2000;

// Grade and remedial work open on another PC would lose what it typed, or
// save it over the new semester's rows.
void refuseWhileGradeWorkIsOpen(Connection& connection, const QString& doing) {
    // The remedial windows hold their whole table, or one course at a time
    // ("Nilai her 1101").
    data::holds::refuseWhileHeld(connection, doing,
                                 {QStringLiteral("Pendaftaran her"), QStringLiteral("Nilai her")},
                                 {QStringLiteral("Kelas "), QStringLiteral("Pendaftaran her "),
                                  QStringLiteral("Nilai her ")});
}

} // namespace

int rebuildMaster(Connection& connection, const data::Progress& progress) {
    // One statement a department, in the engine: the department's students
    // and its courses are each found once, then paired. Each list is
    // distinct, so the pairs are too, as "select distinct" over the pairs
    // would give them, without sorting every pair.
    static const QString pairsOf = QStringLiteral(
        "insert into Master (NIM, KodeMK) select m.NIM, k.KodeMK from (select distinct NIM "
        "from Mahasiswa where mid(NIM,4,1) = ?) m, (select distinct KodeMK from MataKuliah "
        "where left(KodeMK,1) = ?) k");
    static const QString departments[] = {QStringLiteral("1"), QStringLiteral("2"),
                                          QStringLiteral("3")};
    data::JoinedTransaction work(connection);
    refuseWhileGradeWorkIsOpen(connection, QStringLiteral("Update Tabel Master"));
    connection.Execute(QStringLiteral("Delete From Master"));
    // For the progress only: the pairs of each department.
    int expected = 0;
    if (progress) {
        for (const QString& d : departments) {
            Recordset students;
            students.Open(QStringLiteral("select count(distinct NIM) from Mahasiswa where "
                                         "mid(NIM,4,1) = ?"),
                          connection, {d});
            Recordset courses;
            courses.Open(QStringLiteral("select count(distinct KodeMK) from MataKuliah where "
                                        "left(KodeMK,1) = ?"),
                         connection, {d});
            expected += students.Value(0).toInt() * courses.Value(0).toInt();
        }
        progress(0, expected);
    }
    int written = 0;
    for (const QString& d : departments) {
        connection.Execute(pairsOf, {d, d});
        written += connection.Changes();
        if (progress)
            progress(written, std::max(expected, written));
    }
    work.commit();
    return written;
}

int transferMahasiswa(Connection& connection, const data::Progress& progress) {
    data::JoinedTransaction work(connection);
    refuseWhileGradeWorkIsOpen(connection, QStringLiteral("Transfer Data Mahasiswa"));
    connection.Execute(QStringLiteral("Delete * from TransNilai"));
    Recordset students;
    students.Open(QStringLiteral("SELECT * from mahasiswa"), connection);
    data::PreparedStatement insert(
        connection,
        QStringLiteral("insert into TransNilai (NIM, NamaMhs, Kelas) values (?, ?, ?)"));
    const int nim = students.FieldIndex(QStringLiteral("nim"));
    const int nama = students.FieldIndex(QStringLiteral("namamhs"));
    const int kelas = students.FieldIndex(QStringLiteral("kelas"));
    // Serves as the progress total and the return value; it matches the rows written because the
    // loop inserts one row for each student, with no filter.
    const int count = students.RecordCount();
    int row = 0;
    for (students.MoveFirst(); !students.Eof(); students.MoveNext()) {
        insert.Execute({students.Value(nim), students.Value(nama), students.Value(kelas)});
        if (++row % progressEvery == 0 && progress)
            progress(row, count);
    }
    // Committed before the final report, so full progress is shown only once the rows are stored.
    work.commit();
    if (progress)
        progress(count, count);
    return count;
}

} // namespace tovarin::semester
