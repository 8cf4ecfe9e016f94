/*
 * Reads one student's grades and remedial registrations into lines for his pages, and sums them
 * up. gradesOf and remedialOf each run a query bound to the NIM and hand the record to readCourse,
 * which fills the fields both kinds of line share and looks up the state of the class. semestersOf
 * and standingOf touch no database: they work on lines already read.
 */
#include "StudentGrades.h"

#include "data/Recordset.h"
#include "grades/GradeLifecycle.h"
#include "printing/Evaluate.h"

namespace tovarin::web {

namespace lifecycle = grades::lifecycle;

namespace {

// The course of a record and its class's state in the record's period.
void readCourse(data::Connection& c, const data::Recordset& rs, CourseLine& l) {
    // The columns are found by bare name, so both queries must select them all, with Periode and
    // Kelas, which serve only to look up the state.
    l.kodeMK = rs.Text(QStringLiteral("KodeMK"));
    l.namaMK = rs.Text(QStringLiteral("NamaMK"));
    l.smt = rs.Text(QStringLiteral("SMT"));
    l.sks = rs.Field(QStringLiteral("SKS"));
    l.total = rs.Field(QStringLiteral("Total"));
    l.grade = rs.Text(QStringLiteral("Grade"));
    l.ket = rs.Text(QStringLiteral("Ket"));
    const lifecycle::State s = lifecycle::stateOf(c, rs.Text(QStringLiteral("Periode")), l.kodeMK,
                                                  rs.Text(QStringLiteral("Kelas")))
                                   .state;
    l.final = s == lifecycle::State::Final;
    l.state = lifecycle::stateText(s);
}

} // namespace

std::vector<GradeLine> gradesOf(data::Connection& c, const QString& nim) {
    data::Recordset rs;
    // The inner joins leave out a grade whose course is not in MataKuliah. The order by SMT also
    // decides the order semestersOf returns.
    rs.Open(QStringLiteral("select Nilai.KodeMK, MataKuliah.NamaMK, MataKuliah.SMT, "
                           "MataKuliah.SKS, Nilai.Absen, Nilai.Tugas, Nilai.UTS, Nilai.UAS, "
                           "Nilai.Total, Nilai.Grade, Nilai.Ket, Nilai.Kelas, Nilai.Periode from "
                           "Nilai inner join Mahasiswa on Nilai.NIM = Mahasiswa.NIM inner join "
                           "MataKuliah on Nilai.KodeMK = MataKuliah.KodeMK where Mahasiswa.NIM = "
                           "? order by MataKuliah.SMT, Nilai.KodeMK"),
            c, {nim});
    std::vector<GradeLine> lines;
    for (; !rs.Eof(); rs.MoveNext()) {
        GradeLine l;
        readCourse(c, rs, l);
        l.absen = rs.Field(QStringLiteral("Absen"));
        l.tugas = rs.Field(QStringLiteral("Tugas"));
        l.uts = rs.Field(QStringLiteral("UTS"));
        l.uas = rs.Field(QStringLiteral("UAS"));
        lines.push_back(l);
    }
    return lines;
}

QStringList semestersOf(const std::vector<GradeLine>& lines) {
    // Keeps the order of first appearance: lines of semesters 1, 1, 2 give 1, 2.
    QStringList list;
    for (const GradeLine& l : lines)
        if (!list.contains(l.smt))
            list << l.smt;
    return list;
}

Standing standingOf(const std::vector<GradeLine>& lines) {
    printing::GradePointSum sum;
    double sks = 0;
    for (const GradeLine& l : lines) {
        sum.add(l.grade, l.sks);
        // A line adds its full SKS to the total whatever its grade.
        sks += l.sks.toDouble();
    }
    // Filled by position as SKS, mutu, average: all are strings, so a swapped pair would still
    // compile.
    return {printing::formatNumber(sks, -1), printing::formatNumber(sum.weighted, -1),
            printing::formatNumber(sum.average(), 2)};
}

std::vector<RemedialLine> remedialOf(data::Connection& c, const QString& nim) {
    data::Recordset rs;
    // The left joins keep a registration that has no remedial mark or no grade yet; those columns
    // are then null. `distinct` folds rows equal in every selected column.
    rs.Open(QStringLiteral("select distinct PesertaHer.KodeMK, MataKuliah.NamaMK, MataKuliah.SMT, "
                           "MataKuliah.SKS, NilaiHer.Nilai, Nilai.Total, Nilai.Grade, Nilai.Ket, "
                           "Nilai.Kelas, Nilai.Periode from PesertaHer inner join Mahasiswa on "
                           "PesertaHer.Nim = Mahasiswa.NIM inner join MataKuliah on "
                           "PesertaHer.KodeMK = MataKuliah.KodeMK left join NilaiHer on "
                           "NilaiHer.NIM = PesertaHer.Nim and NilaiHer.KodeMK = PesertaHer.KodeMK "
                           "left join Nilai on Nilai.NIM = PesertaHer.Nim and Nilai.KodeMK = "
                           "PesertaHer.KodeMK where Mahasiswa.NIM = ? order by PesertaHer.KodeMK"),
            c, {nim});
    std::vector<RemedialLine> lines;
    for (; !rs.Eof(); rs.MoveNext()) {
        RemedialLine l;
        readCourse(c, rs, l);
        l.nilaiHer = rs.Field(QStringLiteral("Nilai"));
        lines.push_back(l);
    }
    return lines;
}

} // namespace tovarin::web
