#include "MahasiswaStore.h"

namespace tovarin::masterdata {

void insertStudent(data::Connection& c, const NewStudent& s) {
    c.Execute(QStringLiteral("insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas, SMT1, SMT2, "
                             "SMT3, SMT4, SMT5, SMT6) values (?, ?, ?, ?, 1, 0, 0, 0, 0, 0)"),
              {s.nim, s.name, s.jurusan, s.kelas});
}

void renameStudent(data::Connection& c, const QString& nim, const QString& name) {
    c.Execute(QStringLiteral("update Mahasiswa set NamaMhs = ? where NIM = ?"), {name, nim});
}

void deleteStudent(data::Connection& c, const QString& nim) {
    c.Execute(QStringLiteral("delete from Mahasiswa where NIM = ?"), {nim});
}

} // namespace tovarin::masterdata
