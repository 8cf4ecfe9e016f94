/*
 * Writes student rows, either directly or through registerStudent, which first settles the number.
 * Inside one transaction it locks the table, tests the wanted number, takes a new number and class
 * if needed, and inserts. The lock has to come before the test, or another registration could take
 * the number between test and insert.
 */
#include "MahasiswaStore.h"

#include "MahasiswaNumbering.h"
#include "data/JoinedTransaction.h"
#include "data/Recordset.h"

namespace tovarin::masterdata {

void insertStudent(data::Connection& c, const NewStudent& s) {
    c.Execute(QStringLiteral("insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas, SMT1, SMT2, "
                             "SMT3, SMT4, SMT5, SMT6) values (?, ?, ?, ?, 1, 0, 0, 0, 0, 0)"),
              {s.nim, s.name, s.jurusan, s.kelas});
}

namespace {
bool taken(data::Connection& c, const QString& nim) {
    data::Recordset rs;
    rs.Open(QStringLiteral("select NIM from Mahasiswa where NIM = ?"), c, {nim});
    return !rs.Eof();
}
} // namespace

// `s.jurusan` must equal `d.fullName`: counting and numbering search by the latter, while the row
// is stored with the former.
NewStudent registerStudent(data::Connection& c, NewStudent s, const data::Department& d,
                           const QDate& date) {
    return data::inTransaction(c, [&] {
        NewStudent stored = s; // each run starts from the number asked for
        // Registrations wait for each other here, while readers go on.
        c.LockForWriting(QStringLiteral("Mahasiswa"));
        if (taken(c, stored.nim)) {
            // Class and number both come from the locked table, so they describe the same place in
            // the department.
            stored.kelas = classFor(d, studentCount(c, d));
            stored.nim = nextNim(c, d, date);
        }
        // Callers must test the returned number, as an empty one is the only sign that nothing was
        // stored.
        if (!stored.nim.isEmpty())
            insertStudent(c, stored);
        return stored;
    });
}

void renameStudent(data::Connection& c, const QString& nim, const QString& name) {
    c.Execute(QStringLiteral("update Mahasiswa set NamaMhs = ? where NIM = ?"), {name, nim});
}

void deleteStudent(data::Connection& c, const QString& nim) {
    c.Execute(QStringLiteral("delete from Mahasiswa where NIM = ?"), {nim});
}

} // namespace tovarin::masterdata
