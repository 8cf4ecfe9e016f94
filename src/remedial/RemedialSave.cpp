#include "RemedialSave.h"

#include "data/Connection.h"
#include "data/JoinedTransaction.h"
#include "data/Recordset.h"

namespace tovarin::remedial {

using data::Connection;

namespace {
bool hasMark(const RemedialMark& row) {
    return !row.nim.trimmed().isEmpty() && !row.mark.trimmed().isEmpty();
}
} // namespace

QList<int> registerForRemedial(Connection& connection, const QString& nim,
                               const QStringList& codes) {
    return data::inTransaction(connection, [&] {
        auto exists = [&](const QString& query, const QString& value) {
            data::Recordset rs;
            rs.Open(query, connection, {value});
            return !rs.Eof();
        };
        const bool student = exists(QStringLiteral("select NIM from Mahasiswa where NIM = ?"), nim);
        QList<int> leftOut;
        for (int i = 0; i < codes.size(); ++i) {
            const QString& code = codes[i];
            if (code.isEmpty())
                continue;
            if (!student ||
                !exists(QStringLiteral("select KodeMK from MataKuliah where KodeMK = ?"), code)) {
                leftOut << i;
                continue;
            }
            connection.Execute(QStringLiteral("insert into PesertaHer (Nim, KodeMK) values (?, ?)"),
                               {nim, code});
        }
        return leftOut;
    });
}

QList<int> saveRemedialMarks(Connection& connection, data::Recordset& lookup, const QString& kodeMK,
                             const std::vector<RemedialMark>& marks) {
    return data::inTransaction(connection, [&] {
        // The regrading below changes rows of every class: it waits for the
        // grade saves under way, and they for it, so that it reads what they
        // stored rather than meeting them row by row.
        connection.LockForWriting(QStringLiteral("Nilai"));

        // A NIM that is no student gets no mark.
        QList<int> leftOut;
        std::vector<bool> stored(marks.size(), false);
        for (size_t i = 0; i < marks.size(); ++i) {
            if (!hasMark(marks[i]))
                continue;
            data::Recordset student;
            student.Open(QStringLiteral("select NIM from Mahasiswa where NIM = ?"), connection,
                         {marks[i].nim});
            stored[i] = !student.Eof();
            if (!stored[i])
                leftOut << int(i);
        }

        for (size_t i = 0; i < marks.size(); ++i) {
            const RemedialMark& row = marks[i];
            if (!stored[i])
                continue;
            lookup.Open(QStringLiteral("select * from NilaiHer where KodeMK = ? and NIM = ?"),
                        connection, {kodeMK, row.nim});
            if (lookup.Eof())
                connection.Execute(
                    QStringLiteral("insert into NilaiHer (KodeMK, NIM, Nilai) values (?, ?, ?)"),
                    {kodeMK, row.nim, row.mark});
            else
                connection.Execute(
                    QStringLiteral("update NilaiHer set Nilai = ? where KodeMK = ? and NIM = ?"),
                    {row.mark, kodeMK, row.nim});
        }

        for (size_t i = 0; i < marks.size(); ++i) {
            const RemedialMark& row = marks[i];
            if (!stored[i])
                continue;
            // The mark's share is computed here; the stored total's share by the
            // engine. The exact sum has few decimals, so rounding to nine drops
            // only the error of binary fractions.
            const double share = row.mark.trimmed().toDouble() * 0.7;
            connection.Execute(QStringLiteral("update Nilai set Total = round(Total * 0.3 + ?, 9) "
                                              "where NIM = ? and KodeMK = ?"),
                               {share, row.nim, kodeMK});
        }

        // Grades and remarks after a remedial examination follow the
        // remedial rule, not the grade rule of grades::gradeForTotal (A from
        // 90, B from 80, C from 60, D from 40, E below): here A is from 85, B
        // from 75 up to 85, C from 60 up to 75, D above 0 and below 60, E at
        // exactly 0; a total neither 0 nor covered by a band (below 0) reads
        // as A. The remark follows the letter, but D is "GAGAL" here where
        // the grade rule has "KURANG": a total still below 60 after the
        // examination has failed. The two are separate rules and stay so;
        // this one is written once, here. Both statements rewrite every row
        // whose remark is "KURANG" or "GAGAL", in every course, whether or
        // not its student sat the examination, and the first leaves the
        // remark as it was, so the second meets the same rows. A row brought
        // to "CUKUP" or better is no longer touched by a later save. A final
        // grade is regraded only by its own remedial mark (below).
        // A final grade is regraded only by its own remedial mark: the rows
        // of the other final classes keep their grade and remark (a database
        // an earlier version made, not yet upgraded, has no final grades).
        const QString keepFinal =
            connection.TableNames().contains(QStringLiteral("StatusNilai"), Qt::CaseInsensitive)
                ? QStringLiteral(
                      " and not exists (select 1 from StatusNilai s where s.Periode = "
                      "Nilai.Periode and s.KodeMK = Nilai.KodeMK and s.Kelas = Nilai.Kelas and "
                      "s.Status = 'Final' and not exists (select 1 from NilaiHer h where h.NIM = "
                      "Nilai.NIM and h.KodeMK = Nilai.KodeMK))")
                : QString();
        const QString remedialRows = keepFinal.isEmpty()
                                         ? QStringLiteral(" where ket ='KURANG' OR KET='GAGAL'")
                                         : QStringLiteral(" where (ket ='KURANG' OR KET='GAGAL')");
        connection.Execute(
            QStringLiteral(
                "Update Nilai Set Grade=iif (val(Total)=0,'E',iif(val(Total)>0 and "
                "val(Total)<60,'D',iif(val(Total)>=60 and val(Total)<75,'C',iif(val(Total)>=75 "
                "and val(Total)<85,'B','A'))))") +
            remedialRows + keepFinal);
        connection.Execute(
            QStringLiteral("Update Nilai Set ket=iif (Grade='E' or Grade='D','GAGAL',iif(grade='A',"
                           "'MEMUASKAN',iif(grade='B','BAIK','CUKUP')))") +
            remedialRows + keepFinal);
        return leftOut;
    });
}

} // namespace tovarin::remedial
