// Semester preparation and saving grades on a college of 6,000 students (2,000
// in each department with course digits) and 120 courses (40 each): the
// enrolment rebuild (240,000 pairs), the worksheet transfer, and saving one
// class of 50, each through the functions the screens call. The rebuild is
// printed beside others on the same database: one auto-committed insert per
// pair (the slow way) and the best of two plain INSERT ... SELECT per
// department in one transaction (about as fast as the engine goes; the
// "_sqlite" name is kept for the figures of earlier runs, on the server too
// it is the engine's own statement).
//
// With TOVARIN_BENCH_PG (support/BenchDatabase.h) the same figures are taken on
// a server, each line's name ending in "_pg".
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/Recordset.h"
#include "data/Schema.h"
#include "grades/ClassSave.h"
#include "grades/Hitunghasil.h"
#include "semester/SemesterPrep.h"
#include "support/BenchDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tovarin;
using data::Connection;
using data::Recordset;

namespace {

constexpr int studentsPerDepartment = 2000;
constexpr int coursesPerDepartment = 40;
constexpr int classSize = 50;
const int autocommitSample = qEnvironmentVariableIntValue("BENCH_AUTOCOMMIT_SAMPLE") > 0
                                 ? qEnvironmentVariableIntValue("BENCH_AUTOCOMMIT_SAMPLE")
                                 : 10000;

const char* const departmentNames[] = {"MANAJEMEN INFORMATIKA", "KOMPUTER AKUNTANSI",
                                       "TEKNIK KOMPUTER"};
const char* const departmentCodes[] = {"MI", "KA", "TK"};

void fillCollege(Connection& c) {
    data::Transaction t(c);
    for (int d = 0; d < 3; ++d) {
        for (int i = 0; i < studentsPerDepartment; ++i) {
            // Three years of at most 999 students; the first 50 make class A.
            const QString nim = QStringLiteral("%1%2%3")
                                    .arg(20 + i / 999)
                                    .arg(d + 1, 2, 10, QLatin1Char('0'))
                                    .arg(1 + i % 999, 3, 10, QLatin1Char('0'));
            const QChar group = i < classSize ? u'A' : (i % 2 ? u'B' : u'C');
            const QString kelas = QLatin1String(departmentCodes[d]) + QLatin1Char('1') + group;
            c.Execute(QStringLiteral("insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas, SMT1, "
                                     "SMT2, SMT3, SMT4, SMT5, SMT6) values (?, ?, ?, ?, 1, 0, 0, "
                                     "0, 0, 0)"),
                      {nim, QStringLiteral("MAHASISWA %1").arg(nim),
                       QLatin1String(departmentNames[d]), kelas});
        }
        for (int k = 0; k < coursesPerDepartment; ++k) {
            const QString code = QStringLiteral("%1%2%3")
                                     .arg(d + 1)
                                     .arg(1 + k / 10)
                                     .arg(k % 10, 2, 10, QLatin1Char('0'));
            c.Execute(QStringLiteral("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values "
                                     "(?, ?, 3, ?)"),
                      {code, QStringLiteral("MATA KULIAH %1").arg(code), code.mid(1, 1)});
        }
    }
    t.commit();
}

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// The median of three runs of `work`, which returns what it timed in ms.
double median3(const std::function<double()>& work) {
    std::vector<double> runs{work(), work(), work()};
    std::sort(runs.begin(), runs.end());
    return runs[1];
}

int count(Connection& c, const QString& table) {
    Recordset rs;
    rs.Open(QStringLiteral("select count(*) as n from ") + table, c);
    return rs.Value(0).toInt();
}

const char* const suffix = bench::suffix();

void print(const char* name, double value, const char* unit) {
    std::printf("bench: %s%s %.1f %s\n", name, suffix, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path();
    bench::makeDatabase(folder);
    const QString connectionString = data::connectionStringFor(folder);
    Connection c;
    c.Open(connectionString);
    // Each BukaKoneksi opens a new connection.
    {
        std::vector<double> opens;
        for (int i = 0; i < 21; ++i) {
            QElapsedTimer timer;
            timer.start();
            Connection each;
            each.Open(connectionString);
            opens.push_back(msSince(timer));
        }
        std::sort(opens.begin(), opens.end());
        print("open_connection_ms", opens[opens.size() / 2], "ms");
    }
    fillCollege(c);
    // The statistics the server's autovacuum gathers within a minute or so of
    // such a change (BENCH_NO_ANALYZE=1 measures before it): an analysed
    // server plans the rebuild's statements otherwise.
    if (bench::onServer() && qEnvironmentVariableIntValue("BENCH_NO_ANALYZE") == 0)
        c.handle()->runScript(QStringLiteral("analyze"));
    const int pairs = 3 * studentsPerDepartment * coursesPerDepartment;

    // The rebuild and the engine's own INSERT ... SELECT take turns, so that
    // the table's growing free space (on the server: the dead rows of each
    // emptying) and the machine's load fall on both alike. The plain
    // statements are written two ways, a department at a time in one
    // transaction: the pairs' own "select distinct", and each side's
    // distinct list paired (as the rebuild does); the faster is the limit.
    const QString plainForms[] = {
        QStringLiteral("insert into Master (NIM, KodeMK) select distinct nim,kodemk from "
                       "mahasiswa,matakuliah where mid(nim,4,1)='%1' and left(kodemk,1)='%1'"),
        QStringLiteral("insert into Master (NIM, KodeMK) select m.NIM, k.KodeMK from (select "
                       "distinct NIM from Mahasiswa where mid(NIM,4,1) = '%1') m, (select "
                       "distinct KodeMK from MataKuliah where left(KodeMK,1) = '%1') k"),
    };
    const auto plainOnce = [&](const QString& form) {
        QElapsedTimer timer;
        timer.start();
        data::Transaction t(c);
        c.Execute(QStringLiteral("Delete From Master"));
        for (const char d : {'1', '2', '3'})
            c.Execute(form.arg(QLatin1Char(d)));
        t.commit();
        return msSince(timer);
    };
    std::vector<double> rebuilds;
    std::vector<double> plain[2];
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        semester::rebuildMaster(c);
        rebuilds.push_back(msSince(timer));
        if (count(c, QStringLiteral("Master")) != pairs)
            return 1;
        for (int f = 0; f < 2; ++f) {
            plain[f].push_back(plainOnce(plainForms[f]));
            if (count(c, QStringLiteral("Master")) != pairs)
                return 1;
        }
    }
    std::sort(rebuilds.begin(), rebuilds.end());
    for (auto& runs : plain)
        std::sort(runs.begin(), runs.end());
    const double rebuild = rebuilds[1];
    const double limit = std::min(plain[0][1], plain[1][1]);
    print("rebuild_master_ms", rebuild, "ms");
    print("rebuild_master_plain_distinct_pairs_ms", plain[0][1], "ms");
    print("rebuild_master_plain_distinct_sides_ms", plain[1][1], "ms");
    print("rebuild_master_sqlite_ms", limit, "ms");
    std::printf("bench: rebuild_master_vs_sqlite%s %.2f x\n", suffix, rebuild / limit);

    // The same steps with one auto-committed insert per pair: the emptying and
    // the three queries are timed whole, the inserts on the first pairs and
    // scaled to all of them.
    {
        QElapsedTimer timer;
        timer.start();
        c.Execute(QStringLiteral("Delete From Master"));
        double queries = 0;
        double inserts = 0;
        int done = 0;
        for (const char d : {'1', '2', '3'}) {
            QElapsedTimer step;
            step.start();
            Recordset rs;
            rs.Open(QStringLiteral("select distinct nim,kodemk from mahasiswa,matakuliah where "
                                   "mid(nim,4,1)='%1' and left(kodemk,1)='%1'")
                        .arg(QLatin1Char(d)),
                    c);
            queries += msSince(step);
            step.start();
            for (rs.MoveFirst(); !rs.Eof() && done < autocommitSample; rs.MoveNext(), ++done)
                c.Execute(QStringLiteral("insert into Master (NIM, KodeMK) values (?, ?)"),
                          {rs.Field(QStringLiteral("nim")), rs.Field(QStringLiteral("kodemk"))});
            inserts += msSince(step);
        }
        const double emptying = msSince(timer) - queries - inserts;
        print("rebuild_master_autocommit_ms",
              emptying + queries + inserts * pairs / std::max(1, done), "ms");
        print("rebuild_master_autocommit_sample_ms", inserts, "ms");
        std::printf("bench: rebuild_master_autocommit_sample_pairs %d pairs\n", done);
    }

    const double transfer = median3([&] {
        QElapsedTimer timer;
        timer.start();
        semester::transferMahasiswa(c);
        return msSince(timer);
    });
    if (count(c, QStringLiteral("TransNilai")) != 3 * studentsPerDepartment)
        return 1;
    print("transfer_ms", transfer, "ms");

    // Grades already stored for the department's other courses, so that the
    // save looks its course and class up among many rows.
    c.Execute(QStringLiteral(
        "insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, Total, Grade, "
        "Ket) select m.Kelas, x.KodeMK, m.NIM, m.NamaMhs, 80, 80, 80, 80, 80, 'B', 'BAIK' "
        "from Master x join Mahasiswa m on m.NIM = x.NIM where mid(x.KodeMK, 2) <> '100'"));

    // One class: its worksheet rows with marks, as the grid holds them.
    const QString kelas = QStringLiteral("MI1A");
    const QString course = QStringLiteral("1100");
    std::vector<grades::GradeRow> rows = bench::classWithMarks(c, kelas);
    if (int(rows.size()) != classSize)
        return 1;
    Recordset stored;
    const auto saveOnce = [&](grades::SaveKind expected) {
        QElapsedTimer timer;
        timer.start();
        const grades::SaveKind kind = grades::saveClass(c, stored, kelas, course, rows);
        const double ms = msSince(timer);
        return kind == expected ? ms : -1.0;
    };
    std::vector<double> inserts;
    for (int run = 0; run < 3; ++run) {
        c.Execute(QStringLiteral("delete from Nilai where KodeMK = ?"), {course});
        inserts.push_back(saveOnce(grades::SaveKind::Inserted));
    }
    std::sort(inserts.begin(), inserts.end());
    if (inserts.front() < 0)
        return 1;
    print("save_class_50_ms", inserts[1], "ms");
    const double update = median3([&] { return saveOnce(grades::SaveKind::Updated); });
    if (update < 0)
        return 1;
    print("save_class_50_update_ms", update, "ms");
    // The same class saved again with every row's UAS mark changed: the
    // engine writes every row (a save of unchanged values writes nothing).
    const double changed = median3([&] {
        for (grades::GradeRow& row : rows) {
            row.uas = row.uas.toInt() % 100 + 1;
            grades::Hitunghasil(row);
        }
        return saveOnce(grades::SaveKind::Updated);
    });
    if (changed < 0)
        return 1;
    print("save_class_50_changed_ms", changed, "ms");
    return 0;
}
