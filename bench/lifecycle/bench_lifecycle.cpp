// bench_lifecycle: what final grades cost. A period of one intake (6,000
// students in 120 classes of 50, 40 courses: 240,000 grades, 4,800 course
// and class pairs submitted) is validated in one step (aim: under 2 s), and
// a class of 50 is saved (new, then again) with the database's lock on final
// grades in place, 4,800 classes final, and then without the lock: the
// ratio of the two (aim: at most 1.2).
//
// With TOVARIN_BENCH_PG (support/BenchDatabase.h) the same on a server, each
// name ending in "_pg". Prints "bench: NAME VALUE UNIT".
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/History.h"
#include "data/Recordset.h"
#include "grades/ClassSave.h"
#include "grades/GradeLifecycle.h"
#include "support/BenchDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tovarin;
using data::Connection;

namespace {

constexpr int students = 6000;
constexpr int classSize = 50;
constexpr int courses = 40;
const QString periode = QStringLiteral("20261");
const QString measuredClass = QStringLiteral("K100");
const QString measuredCourse = QStringLiteral("9999"); // no grades stored yet

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

void print(const char* name, double value, const char* unit) {
    std::printf("bench: %s%s %.2f %s\n", name, bench::suffix(), value, unit);
    std::fflush(stdout);
}

// The intake, its grades of the period and the submitted classes, written
// past the history (as a migration would).
void fill(Connection& c) {
    data::Transaction t(c);
    c.Execute(QStringLiteral("update Periode set Kode = ?, Nama = '2026/2027 Ganjil' where Aktif "
                             "= 1"),
              {periode});
    c.Execute(
        QStringLiteral(
            "insert into Mahasiswa (NIM, NamaMhs, Kelas) with recursive n(i) as (select 1 union "
            "all "
            "select i + 1 from n where i < %1) select cast(2600000 + i as text), 'MAHASISWA ' || "
            "cast(i as text), 'K' || cast(100 + (i - 1) / %2 as text) from n")
            .arg(students)
            .arg(classSize));
    c.Execute(QStringLiteral("insert into TransNilai (NIM, NamaMhs, Kelas) select NIM, NamaMhs, "
                             "Kelas from Mahasiswa"));
    c.Execute(QStringLiteral("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) with recursive "
                             "n(i) as (select 1 union all select i + 1 from n where i < %1) "
                             "select cast(1100 + i as text), 'MATA KULIAH ' || cast(i as text), "
                             "3, '1' from n")
                  .arg(courses));
    c.Execute(QStringLiteral("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, "
                             "UAS, Total, Grade, Ket, Periode) select m.Kelas, k.KodeMK, m.NIM, "
                             "m.NamaMhs, 80, 80, 80, 80, 80, 'B', 'BAIK', ? from Mahasiswa m, "
                             "MataKuliah k"),
              {periode});
    c.Execute(QStringLiteral("insert into StatusNilai (Periode, KodeMK, Kelas, Status, "
                             "DiajukanOleh) select distinct ?, KodeMK, Kelas, 'Diajukan', 'SITI' "
                             "from Nilai"),
              {periode});
    t.commit();
    if (bench::onServer())
        c.handle()->runScript(QStringLiteral("analyze"));
}

// The median of seven saves of the class: new rows, then over them.
std::pair<double, double> saveTimes(Connection& c, const std::vector<grades::GradeRow>& rows) {
    data::Recordset stored;
    std::vector<double> inserts, updates;
    for (int run = 0; run < 7; ++run) {
        c.Execute(QStringLiteral("delete from Nilai where KodeMK = ? and Kelas = ?"),
                  {measuredCourse, measuredClass});
        for (auto* times : {&inserts, &updates}) {
            QElapsedTimer timer;
            timer.start();
            grades::saveClass(c, stored, measuredClass, measuredCourse, rows);
            times->push_back(msSince(timer));
        }
    }
    std::sort(inserts.begin(), inserts.end());
    std::sort(updates.begin(), updates.end());
    return {inserts[3], updates[3]};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::makeDatabase(dir.path());
    data::history::setOperator(QStringLiteral("BENCH"));
    Connection c;
    c.OpenAsOwner(data::connectionStringFor(dir.path()));
    bench::setHistoryAside(c);
    fill(c);

    QElapsedTimer timer;
    timer.start();
    const int validated = grades::lifecycle::validatePeriod(c, periode, QStringLiteral("RINA"));
    const double validateMs = msSince(timer);
    if (validated != students / classSize * courses) {
        std::fprintf(stderr, "bench_lifecycle: %d classes validated\n", validated);
        return 1;
    }
    print("lifecycle_validate_period_ms", validateMs, "ms");
    print("lifecycle_validate_period_limit_ms", 2000, "ms");

    // The class's saves keep their history, as the grade window's do.
    Connection clerk;
    clerk.Open(data::connectionStringFor(dir.path()));
    const std::vector<grades::GradeRow> rows = bench::classWithMarks(clerk, measuredClass);
    const auto [locked, lockedAgain] = saveTimes(clerk, rows);
    if (c.OnServer())
        c.handle()->runScript(QStringLiteral("drop trigger tv_terkunci on Nilai; drop "
                                             "trigger tv_terkunci_ubah on Nilai"));
    else
        c.handle()->runScript(QStringLiteral("drop trigger tv_final_tambah; drop trigger "
                                             "tv_final_ubah; drop trigger tv_final_hapus"));
    const auto [free, freeAgain] = saveTimes(clerk, rows);
    print("lifecycle_save_class_50_locked_ms", locked, "ms");
    print("lifecycle_save_class_50_unlocked_ms", free, "ms");
    print("lifecycle_save_class_50_lock_ratio", locked / free, "x");
    print("lifecycle_save_class_50_again_locked_ms", lockedAgain, "ms");
    print("lifecycle_save_class_50_again_unlocked_ms", freeAgain, "ms");
    print("lifecycle_save_class_50_again_lock_ratio", lockedAgain / freeAgain, "x");
    return 0;
}
