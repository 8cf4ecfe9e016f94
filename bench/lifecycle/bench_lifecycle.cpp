// bench_lifecycle: what final grades cost. A period of one intake (6,000
// students in 120 classes of 50, 40 courses: 240,000 grades, 4,800 course
// and class pairs submitted) is validated in one step (aim: under 2 s), and
// a class of 50 is saved (new, then again) with the database's lock on final
// grades in place, 4,800 classes final, and without the lock: the ratio of
// the two (aim: at most 1.2). The saves with and without the lock take
// turns (ABBA), so that neither gains from coming later in the run.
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

// The triggers of the lock on final grades as the schema made them, taken
// off and put back by the database's owner. On a server a new grade is
// checked by the trigger that gives it its period: without the lock that
// trigger only gives the period, as it does on the other tables.
class Lock {
public:
    explicit Lock(Connection& owner) : m_owner(owner) {
        const QString read =
            owner.OnServer()
                ? QStringLiteral("select pg_get_triggerdef(t.oid) as def, t.tgname as name from "
                                 "pg_trigger t where t.tgrelid = 'nilai'::regclass and t.tgname "
                                 "in ('tv_terkunci', 'tv_terkunci_ubah', 'tv_periode_isi')")
                : QStringLiteral("select sql as def, name from sqlite_master where type = "
                                 "'trigger' and name like 'tv_final_%'");
        data::Recordset rs;
        rs.Open(read, owner);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString name = rs.Text(QStringLiteral("name"));
            QString def = rs.Text(QStringLiteral("def"));
            if (name == QLatin1String("tv_periode_isi")) {
                def.replace(QStringLiteral("CREATE TRIGGER"),
                            QStringLiteral("CREATE OR REPLACE TRIGGER"));
                m_off << QStringLiteral("create or replace trigger tv_periode_isi before insert on "
                                        "Nilai for each row execute function tv_periode_isi()");
            } else {
                m_off << QStringLiteral("drop trigger %1%2")
                             .arg(name, owner.OnServer() ? QStringLiteral(" on Nilai") : QString());
            }
            m_on << def;
        }
    }
    // (the file keeps a changed row's lock in two triggers: the marks, and
    // the row's class and period)
    bool found() const { return m_on.size() == (m_owner.OnServer() ? 3 : 4); }
    void set(bool locked) {
        if (locked == m_locked)
            return;
        for (const QString& statement : locked ? m_on : m_off)
            m_owner.Execute(statement);
        m_locked = locked;
    }

private:
    Connection& m_owner;
    QStringList m_on, m_off;
    bool m_locked = true;
};

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct SaveTimes {
    double locked, unlocked, lockedAgain, unlockedAgain; // medians, ms
};

// Saves of the class, new rows and then over them, thirteen with the lock and
// thirteen without, in turns.
SaveTimes saveTimes(Connection& clerk, Lock& lock, const std::vector<grades::GradeRow>& rows) {
    data::Recordset stored;
    std::vector<double> times[2][2]; // [locked][again]
    for (int run = 0; run < 26; ++run) {
        const bool locked = run % 4 == 0 || run % 4 == 3;
        lock.set(locked);
        clerk.Execute(QStringLiteral("delete from Nilai where KodeMK = ? and Kelas = ?"),
                      {measuredCourse, measuredClass});
        for (int again = 0; again < 2; ++again) {
            QElapsedTimer timer;
            timer.start();
            grades::saveClass(clerk, stored, measuredClass, measuredCourse, rows);
            times[locked][again].push_back(msSince(timer));
        }
    }
    lock.set(true);
    return {median(times[1][0]), median(times[0][0]), median(times[1][1]), median(times[0][1])};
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
    Lock lock(c);
    if (!lock.found()) {
        std::fprintf(stderr, "bench_lifecycle: the lock's triggers are not where expected\n");
        return 1;
    }
    const SaveTimes t = saveTimes(clerk, lock, rows);
    print("lifecycle_save_class_50_locked_ms", t.locked, "ms");
    print("lifecycle_save_class_50_unlocked_ms", t.unlocked, "ms");
    print("lifecycle_save_class_50_lock_ratio", t.locked / t.unlocked, "x");
    print("lifecycle_save_class_50_again_locked_ms", t.lockedAgain, "ms");
    print("lifecycle_save_class_50_again_unlocked_ms", t.unlockedAgain, "ms");
    print("lifecycle_save_class_50_again_lock_ratio", t.lockedAgain / t.unlockedAgain, "x");
    return 0;
}
