#include "SemesterPrep.h"

#include "data/Connection.h"
#include "data/ForwardQuery.h"
#include "data/Holds.h"
#include "data/JoinedTransaction.h"
#include "data/PreparedStatement.h"
#include "data/Recordset.h"

#include <algorithm>

namespace tovarin::semester {

using data::Connection;
using data::Recordset;

namespace {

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
    static const char* const pairsOf[] = {
        "select distinct nim,kodemk from mahasiswa,matakuliah where mid(nim,4,1)='1' and "
        "left(kodemk,1)='1'",
        "select distinct nim,kodemk from mahasiswa,matakuliah where mid(nim,4,1)='2' and "
        "left(kodemk,1)='2'",
        "select distinct nim,kodemk from mahasiswa,matakuliah where mid(nim,4,1)='3' and "
        "left(kodemk,1)='3'",
    };
    data::JoinedTransaction work(connection);
    refuseWhileGradeWorkIsOpen(connection, QStringLiteral("Update Tabel Master"));
    connection.Execute(QStringLiteral("Delete From Master"));
    data::PreparedStatement insert(
        connection, QStringLiteral("insert into Master (NIM, KodeMK) values (?, ?)"));
    // For the progress only: about as many pairs as students times courses.
    int expected = 0;
    if (progress) {
        for (const char* digit : {"1", "2", "3"}) {
            const QString d = QString::fromLatin1(digit);
            Recordset students;
            students.Open(QStringLiteral("select count(*) from mahasiswa where mid(nim,4,1) = ?"),
                          connection, {d});
            Recordset courses;
            courses.Open(QStringLiteral("select count(*) from matakuliah where left(kodemk,1) = ?"),
                         connection, {d});
            expected += students.Value(0).toInt() * courses.Value(0).toInt();
        }
    }
    int written = 0;
    for (const char* statement : pairsOf) {
        data::ForwardQuery pairs(connection, QString::fromLatin1(statement));
        const int nim = pairs.FieldIndex(QStringLiteral("nim"));
        const int kodemk = pairs.FieldIndex(QStringLiteral("kodemk"));
        // An empty result has no first row: the department adds nothing.
        for (; !pairs.Eof(); pairs.MoveNext()) {
            insert.Execute(pairs, {nim, kodemk});
            if (++written % progressEvery == 0 && progress)
                progress(written, std::max(expected, written));
        }
    }
    if (progress)
        progress(written, written);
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
    const int count = students.RecordCount();
    int row = 0;
    for (students.MoveFirst(); !students.Eof(); students.MoveNext()) {
        insert.Execute({students.Value(nim), students.Value(nama), students.Value(kelas)});
        if (++row % progressEvery == 0 && progress)
            progress(row, count);
    }
    work.commit();
    if (progress)
        progress(count, count);
    return count;
}

} // namespace tovarin::semester
