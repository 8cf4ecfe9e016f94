/*
 * Answers three questions that build on one another: a lecturer code from lecturers feeds
 * coursesOf, and that code with a course code feeds classesOf. Each call runs its own query and
 * copies the rows into a list, which is empty when nothing matches.
 */
#include "Teaching.h"

#include "data/Recordset.h"

namespace tovarin::grades {

std::vector<CodeAndName> lecturers(data::Connection& c) {
    data::Recordset rs;
    rs.Open(QStringLiteral("SELECT * from dosen"), c);
    std::vector<CodeAndName> list;
    for (; !rs.Eof(); rs.MoveNext())
        list.emplace_back(rs.Text(QStringLiteral("kodedsn")), rs.Text(QStringLiteral("namadsn")));
    return list;
}

std::vector<CodeAndName> coursesOf(data::Connection& c, const QString& kodeDsn) {
    data::Recordset rs;
    // The inner join leaves out a detaildosen row whose kodemk has no matakuliah row, so every
    // code returned comes with a course record.
    rs.Open(QStringLiteral("select detaildosen.kodemk, matakuliah.namamk from detaildosen inner "
                           "join matakuliah on detaildosen.kodemk = matakuliah.kodemk where "
                           "detaildosen.kodedsn = ? order by detaildosen.kodemk"),
            c, {kodeDsn});
    std::vector<CodeAndName> list;
    for (; !rs.Eof(); rs.MoveNext())
        list.emplace_back(rs.Text(QStringLiteral("kodemk")), rs.Text(QStringLiteral("namamk")));
    return list;
}

std::vector<QString> classesOf(data::Connection& c, const QString& kodeDsn, const QString& kodeMK) {
    data::Recordset rs;
    rs.Open(QStringLiteral("select kelas from detaildosen where kodedsn = ? and kodemk = ?"), c,
            {kodeDsn, kodeMK});
    std::vector<QString> list;
    for (; !rs.Eof(); rs.MoveNext())
        list.push_back(rs.Text(QStringLiteral("kelas")));
    return list;
}

} // namespace tovarin::grades
