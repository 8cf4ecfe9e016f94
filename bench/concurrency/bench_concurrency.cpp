// Two clerks at once: while one PC rebuilds the enrolment table (960,000
// pairs, in one transaction), another saves a student's name five times, as
// the student screen does. On the file the rebuild holds the only write lock,
// so a save waits for the rebuild's end, and fails when that is more than the
// 3 s wait away; on a server (TOVARIN_BENCH_PG, support/BenchDatabase.h) each
// save goes through at once.
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/PreparedStatement.h"
#include "semester/SemesterPrep.h"
#include "support/BenchDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace tovarin;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::makeDatabase(dir.path());
    const QString connectionString = data::connectionStringFor(dir.path());
    {
        data::Connection c;
        c.Open(connectionString);
        data::Transaction t(c);
        data::PreparedStatement student(
            c, QStringLiteral("insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas, SMT1) values "
                              "(?, ?, 'MANAJEMEN INFORMATIKA', 'MI1A', 1)"));
        data::PreparedStatement course(
            c, QStringLiteral("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values (?, ?, 3, "
                              "'1')"));
        for (int d = 1; d <= 3; ++d) {
            for (int i = 1; i <= 8000; ++i)
                student.Execute({QStringLiteral("2%1%2")
                                     .arg(d, 2, 10, QLatin1Char('0'))
                                     .arg(i, 4, 10, QLatin1Char('0')),
                                 QStringLiteral("MAHASISWA %1").arg(i)});
            for (int k = 0; k < 40; ++k)
                course.Execute({QStringLiteral("%1%2").arg(d).arg(100 + k), QStringLiteral("MK")});
        }
        t.commit();
    }
    std::atomic<bool> done{false};
    double rebuildMs = 0;
    std::thread rebuild([&] {
        data::Connection c;
        c.Open(connectionString);
        QElapsedTimer timer;
        timer.start();
        semester::rebuildMaster(c);
        rebuildMs = double(timer.nsecsElapsed()) / 1e6;
        done = true;
    });
    QThread::msleep(300);
    int stored = 0, refused = 0;
    double longest = 0;
    for (int i = 0; i < 5 && !done; ++i) {
        QElapsedTimer timer;
        timer.start();
        try {
            data::Connection c;
            c.Open(connectionString);
            data::Transaction t(c);
            c.Execute(QStringLiteral("update Mahasiswa set NamaMhs = ? where NIM = ?"),
                      {QStringLiteral("NAMA %1").arg(i), QStringLiteral("2010001")});
            t.commit();
            ++stored;
        } catch (const data::DbError&) {
            ++refused;
        }
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
        QThread::msleep(100);
    }
    rebuild.join();
    const char* s = bench::suffix();
    std::printf("bench: concurrent_rebuild_ms%s %.1f ms\n", s, rebuildMs);
    std::printf("bench: concurrent_saves_stored%s %d saves\n", s, stored);
    std::printf("bench: concurrent_saves_refused%s %d saves\n", s, refused);
    std::printf("bench: concurrent_save_longest_ms%s %.1f ms\n", s, longest);
    return 0;
}
