// The cost of data safety: copying a 50 MB database, how long the daily copy
// holds the thread that started it, and the save of a class of 50 students
// with and without the history of grade changes.
#include "data/AppFolder.h"
#include "data/Backup.h"
#include "data/Connection.h"
#include "data/History.h"
#include "data/Recordset.h"
#include "data/Schema.h"
#include "grades/GradeRule.h"
#include "support/BenchDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace tovarin::data;

namespace {

void print(const char* name, double value, const char* unit) {
    std::printf("bench: %s%s %.2f %s\n", name, tovarin::bench::suffix(), value, unit);
    std::fflush(stdout);
}

// A figure that has no meaning on this engine, said so.
void notHere(const char* name, const char* why) {
    std::printf("bench: %s%s - (%s)\n", name, tovarin::bench::suffix(), why);
    std::fflush(stdout);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The college's grades and history, set-based: on the file without the
// program's connection, on the server with its triggers set aside for the
// session, so no history is written by the fill itself.
void fillCollege(const QString& folder, int grades, int history) {
    const QString sql =
        QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, Total, Grade, "
            "Ket) select case i % 3 when 0 then 'MI1A' when 1 then 'MI1B' else 'MI1C' end, "
            "1101 + i % 40, 2000000 + i / 40, "
            "'MAHASISWA NOMOR ' || (i / 40), 80, 75, 70, 85, 78.5, 'C', 'CUKUP' from n;"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %2) "
            "insert into RiwayatNilai (Waktu, NamaOpr, Operasi, Aksi, NIM, KodeMK, Kelas, "
            "AbsenBaru, TugasBaru, UTSBaru, UASBaru, TotalBaru, GradeBaru, KetBaru) select "
            "'2026-01-01 08:00:00', 'ADMIN', 'Pengolahan Nilai', 'TAMBAH', 2000000 + i / 40, "
            "1101 + i % 40, 'MI1A', 80, 75, 70, 85, 78.5, 'C', 'CUKUP' from n")
            .arg(grades)
            .arg(history);
    if (tovarin::bench::onServer()) {
        Connection c;
        c.Open(connectionStringFor(folder));
        tovarin::bench::setHistoryAside(c);
        Transaction t(c);
        for (const QString& statement : sql.split(QLatin1Char(';')))
            c.Execute(statement);
        t.commit();
        c.handle()->runScript(QStringLiteral("analyze"));
        return;
    }
    sqlite3* db = nullptr;
    sqlite3_open(backup::databaseIn(folder).toUtf8().constData(), &db);
    char* error = nullptr;
    const QByteArray script = ("begin;" + sql + ";commit;").toUtf8();
    if (sqlite3_exec(db, script.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "bench_safety: %s\n", error);
        std::exit(1);
    }
    sqlite3_close(db);
}

struct Row {
    QString nim, name;
    int absen, tugas, uts, uas;
};

// What "Simpan" of the grade screen does for one class and course: re-open the
// connection, look up the stored grades, then one transaction with an insert
// per row for a new class or an update per row for a stored one.
void saveClass(const QString& folder, const std::vector<Row>& rows, bool history) {
    Connection c;
    c.Open(connectionStringFor(folder));
    if (!history)
        tovarin::bench::setHistoryAside(c);
    Recordset stored;
    stored.Open(QStringLiteral("select * from Nilai where kodemk = ? and kelas = ?"), c,
                {QStringLiteral("1999"), QStringLiteral("TK1C")});
    const bool insert = stored.Eof();
    Transaction t(c);
    for (const Row& r : rows) {
        const double total = tovarin::grades::weightedTotal(r.absen, r.tugas, r.uts, r.uas);
        const QString grade = tovarin::grades::gradeForTotal(total);
        const QString ket = tovarin::grades::remarkForGrade(grade);
        if (insert)
            c.Execute(QStringLiteral("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, "
                                     "Tugas, UTS, UAS, Total, Grade, Ket) values (?, ?, ?, ?, ?, "
                                     "?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("TK1C"), QStringLiteral("1999"), r.nim, r.name, r.absen,
                       r.tugas, r.uts, r.uas, total, grade, ket});
        else
            c.Execute(QStringLiteral("update Nilai set absen = ?, tugas = ?, uts = ?, uas = ?, "
                                     "total = ?, grade = ?, ket = ? where nim = ? and kelas = ? "
                                     "and kodemk = ?"),
                      {r.absen, r.tugas, r.uts, r.uas, total, grade, ket, r.nim,
                       QStringLiteral("TK1C"), QStringLiteral("1999")});
    }
    t.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path();
    const bool server = tovarin::bench::onServer();
    tovarin::bench::makeDatabase(folder);
    // About 50 MB: 350,000 stored grades and 120,000 history rows.
    fillCollege(folder, 350000, 120000);
    if (server) {
        Connection c;
        c.Open(connectionStringFor(folder));
        Recordset size;
        size.Open(QStringLiteral("select pg_database_size(current_database())"), c);
        print("backup_database_size", size.Value(0).toDouble() / 1048576.0, "MiB");
    } else {
        print("backup_database_size", QFileInfo(backup::databaseIn(folder)).size() / 1048576.0,
              "MiB");
    }

    // tovarin-admin backup's copy: the file's checked copy, or the server's
    // dump read back.
    std::vector<double> copies;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        backup::makeCopy(
            folder, QDir(folder).filePath(QStringLiteral("copy") + backup::copyEnding(folder)));
        copies.push_back(timer.nsecsElapsed() / 1e6);
    }
    print("backup_50mb_ms", median(copies), "ms");

    // The daily copy as the login starts it: the time the starting thread is
    // held, and the longest pause of its event loop while the copy runs.
    if (server) {
        const char* why = "on a server the daily copy is the office's scheduled tovarin-admin "
                          "backup; the login only looks for a recent dump";
        notHere("daily_backup_login_hold_ms", why);
        notHere("daily_backup_event_loop_longest_pause_ms", why);
        notHere("daily_backup_50mb_ms", why);
    } else {
        backup::DailyBackup daily;
        QElapsedTimer held;
        held.start();
        daily.start(folder, QDate(2026, 12, 21));
        const double startMs = held.nsecsElapsed() / 1e6;
        QElapsedTimer tick;
        tick.start();
        qint64 longest = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, tick.nsecsElapsed());
            tick.restart();
        });
        beat.start(5);
        QElapsedTimer whole;
        whole.start();
        double doneMs = 0;
        QObject::connect(&daily, &backup::DailyBackup::finished, [&] {
            doneMs = whole.nsecsElapsed() / 1e6;
            app.quit();
        });
        QObject::connect(&daily, &backup::DailyBackup::failed, [&](const QString& m) {
            std::fprintf(stderr, "bench_safety: %s\n", qPrintable(m));
            app.exit(1);
        });
        if (app.exec() != 0)
            return 1;
        print("daily_backup_login_hold_ms", startMs, "ms");
        print("daily_backup_event_loop_longest_pause_ms", longest / 1e6, "ms");
        print("daily_backup_50mb_ms", doneMs, "ms");
    }

    // The copy while two clerks save, each one small transaction every 20 ms:
    // how long the copy takes, the longest save meanwhile (against the
    // clerks' busy limit) and the saves that failed.
    if (server) {
        const char* why = "the server's copy is pg_dump's snapshot, which no save waits for";
        notHere("backup_50mb_two_clerks_saving_ms", why);
        notHere("backup_two_clerks_longest_save_ms", why);
        notHere("backup_two_clerks_failed_saves", why);
    } else {
        const QString db = backup::databaseIn(folder);
        {
            Connection c;
            c.Open(connectionStringFor(folder));
            c.Execute(QStringLiteral(
                "create table if not exists BenchSimpan (Pemakai integer, N integer)"));
            c.Execute(QStringLiteral("insert into BenchSimpan values (0, 0), (1, 0)"));
        }
        std::atomic<bool> stop = false;
        std::atomic<qint64> longestNs = 0;
        std::atomic<int> saves = 0;
        std::atomic<int> failed = 0;
        const auto clerk = [&](int who) {
            Connection c;
            c.Open(connectionStringFor(folder));
            while (!stop) {
                QElapsedTimer save;
                save.start();
                try {
                    Transaction t(c);
                    c.Execute(QStringLiteral("update BenchSimpan set N = N + 1 where Pemakai = ?"),
                              {who});
                    t.commit();
                    ++saves;
                } catch (const DbError&) {
                    ++failed;
                }
                qint64 ns = save.nsecsElapsed();
                for (qint64 seen = longestNs;
                     ns > seen && !longestNs.compare_exchange_weak(seen, ns);)
                    ;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        };
        std::thread first(clerk, 0);
        std::thread second(clerk, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        longestNs = 0;
        const int savesBefore = saves;
        QElapsedTimer timer;
        timer.start();
        backup::copyDatabase(db, QDir(folder).filePath(QStringLiteral("copy.mdb")));
        const double copyMs = timer.nsecsElapsed() / 1e6;
        const int savesDuring = saves - savesBefore;
        const double longestMs = longestNs / 1e6;
        stop = true;
        first.join();
        second.join();
        print("backup_50mb_two_clerks_saving_ms", copyMs, "ms");
        print("backup_two_clerks_saves_during_copy", savesDuring, "saves");
        print("backup_two_clerks_longest_save_ms", longestMs, "ms");
        print("backup_two_clerks_failed_saves", failed, "saves");
        print("clerks_busy_limit_ms", Connection::busyTimeoutMs(), "ms");
    }

    // A class of 50 students, saved new (inserts) and saved again (updates
    // with changed marks), with and without the history.
    std::vector<Row> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back({QStringLiteral("26030%1").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("MAHASISWA %1").arg(i), 60 + i % 40, 55 + i % 45,
                        50 + i % 50, 45 + i % 55});
    history::setOperator(QStringLiteral("ADMIN"));
    history::setOperation(QStringLiteral("Pengolahan Nilai"));
    setApplicationFolder(folder);
    // Every BukaKoneksi opens a connection, which installs the history's
    // functions and triggers.
    {
        std::vector<double> opens;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer timer;
            timer.start();
            Connection c;
            c.Open(connectionStringFor(folder));
            opens.push_back(timer.nsecsElapsed() / 1e6);
        }
        print("open_connection_ms", median(opens), "ms");
    }

    // The two kinds of save take turns, so that a change in the machine's load
    // falls on both alike.
    std::vector<double> inserts[2], updates[2];
    for (int run = 0; run < 25; ++run) {
        for (const bool withHistory : {false, true}) {
            Connection c;
            c.Open(connectionStringFor(folder));
            c.Execute(QStringLiteral("delete from Nilai where KodeMK = '1999'"));
            QElapsedTimer timer;
            timer.start();
            saveClass(folder, rows, withHistory);
            inserts[withHistory].push_back(timer.nsecsElapsed() / 1e6);
            for (Row& r : rows)
                r.uas = (r.uas + 7) % 101;
            timer.restart();
            saveClass(folder, rows, withHistory);
            updates[withHistory].push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    print("save_class_50_ms", median(updates[0]), "ms");
    print("save_class_50_history_ms", median(updates[1]), "ms");
    print("save_class_50_new_ms", median(inserts[0]), "ms");
    print("save_class_50_new_history_ms", median(inserts[1]), "ms");
    return 0;
}
