/*
 * Selects students by department or class, and gives each student of a list a random first
 * password within one transaction. The NIMs from studentsOf() can be passed straight to
 * setFirstPasswords(), which looks each one up again before setting its password.
 */
#include "StudentAccount.h"

#include "Connection.h"
#include "JoinedTransaction.h"
#include "Recordset.h"

#include <stdexcept>

namespace tovarin::data::student {

QStringList studentsOf(Connection& c, const QString& jurusan, const QString& kelas) {
    // Conditions and values grow in step, so each placeholder meets its own value; with both
    // filters given, a student must match both.
    QStringList where;
    QVariantList values;
    if (!jurusan.isEmpty()) {
        where << QStringLiteral("Jurusan = ?");
        values << jurusan;
    }
    if (!kelas.isEmpty()) {
        where << QStringLiteral("Kelas = ?");
        values << kelas;
    }
    // Without a filter the result is empty, not the whole table.
    if (where.isEmpty())
        return {};
    Recordset rs;
    rs.Open(QStringLiteral("select NIM from Mahasiswa where ") +
                where.join(QStringLiteral(" and ")) + QStringLiteral(" order by Kelas, NIM"),
            c, values);
    QStringList nims;
    for (; !rs.Eof(); rs.MoveNext())
        nims << rs.Text(QStringLiteral("NIM"));
    return nims;
}

std::vector<FirstPassword> setFirstPasswords(Connection& c, const QStringList& nims,
                                             const Progress& progress) {
    return inTransaction(c, [&] {
        std::vector<FirstPassword> given;
        for (const QString& nim : nims) {
            Recordset rs;
            rs.Open(QStringLiteral("select NIM, NamaMhs, Jurusan, Kelas from Mahasiswa where NIM "
                                   "= ?"),
                    c, {nim});
            // The exception leaves the transaction's body, so one unknown NIM undoes the passwords
            // already set for those before it.
            if (rs.Eof())
                throw std::invalid_argument("no such student");
            FirstPassword p{rs.Text(QStringLiteral("NIM")), rs.Text(QStringLiteral("NamaMhs")),
                            rs.Text(QStringLiteral("Jurusan")), rs.Text(QStringLiteral("Kelas")),
                            webaccount::randomPassword()};
            webaccount::setFirstPassword(c, kind, p.nim, p.password);
            // Moves `p` away, so this has to follow the call that reads its NIM and password.
            given.push_back(std::move(p));
            // Runs inside the still open transaction: three NIMs report (1, 3), (2, 3) and (3, 3)
            // before anything is committed. The test is needed because calling an empty
            // std::function throws.
            if (progress)
                progress(int(given.size()), int(nims.size()));
        }
        return given;
    });
}

} // namespace tovarin::data::student
