// How soon the work of a program killed with SIGKILL is free for another PC.
// A child process takes a class's grades as the grade window does (the hold
// on a connection of its own, a second connection renewing it) and waits; it
// is killed, and this process tries the same hold every 10 ms until it has
// it. The baseline is the heartbeat's limit, the only way such a hold was
// freed before. On the server (TOVARIN_BENCH_PG) a killed `tovarin-admin
// import-marks` is timed too: it is killed while its store waits for a lock
// on Nilai, holding the class.
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/Holds.h"
#include "data/Recordset.h"
#include "grades/ClassSave.h"
#include "support/BenchDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tovarin;

namespace {

const QString what = grades::gradesHold(QStringLiteral("MI1A"), QStringLiteral("1101"));

// The child: holds the class until it is killed.
int holdUntilKilled(const QString& folder) {
    const QString connectionString = data::connectionStringFor(folder);
    data::Connection c;
    c.Open(connectionString);
    if (data::holds::take(c, what))
        return 1;
    data::Connection beat;
    beat.Open(connectionString);
    data::holds::beat(beat);
    std::puts("holding");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

// Milliseconds from the kill of `victim` to this process having the hold.
double freedAfterKill(QProcess& victim, data::Connection& c) {
    victim.kill(); // SIGKILL
    QElapsedTimer timer;
    timer.start();
    victim.waitForFinished(5000);
    while (data::holds::take(c, what)) {
        if (timer.elapsed() > 120000)
            qFatal("bench_holds: the hold was not free two minutes after the kill");
        QThread::msleep(10);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    data::holds::release(c, what);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A program that held the class: killed as it waits.
double killedProgram(const QString& folder, data::Connection& c) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("hold"), folder});
    if (!child.waitForReadyRead(30000) || !child.readAll().contains("holding"))
        qFatal("bench_holds: the holder did not start");
    QThread::msleep(300);
    return freedAfterKill(child, c);
}

// tovarin-admin import-marks holding the class while its store waits for
// Nilai, which this process has locked.
double killedImport(const QString& folder, data::Connection& c) {
    QFile csv(QDir(folder).filePath(QStringLiteral("nilai.csv")));
    if (!csv.open(QIODevice::WriteOnly))
        qFatal("bench_holds: no csv");
    csv.write("2501001;80;80;80;80\n2501002;70;70;70;70\n");
    csv.close();
    data::Connection locker;
    locker.Open(data::connectionStringFor(folder));
    locker.BeginTrans();
    locker.handle()->runScript(QStringLiteral("lock table Nilai in exclusive mode"));
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../app/tovarin-admin"),
               {QStringLiteral("import-marks"), csv.fileName(), QStringLiteral("--kodemk"),
                QStringLiteral("1101"), QStringLiteral("--kelas"), QStringLiteral("MI1A"),
                QStringLiteral("--dir"), folder});
    if (!tool.waitForStarted(10000))
        qFatal("bench_holds: tovarin-admin did not start");
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        data::Recordset rs;
        rs.Open(QStringLiteral("select count(*) as N from KunciKerja where Apa = ?"), c, {what});
        if (rs.Field(QStringLiteral("N")).toInt() > 0)
            break;
        if (waited.elapsed() > 30000)
            qFatal("bench_holds: the import never held the class");
        QThread::msleep(10);
    }
    QThread::msleep(300);
    const double ms = freedAfterKill(tool, c);
    locker.RollbackTrans();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "hold") == 0)
        return holdUntilKilled(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir dir;
    bench::makeDatabase(dir.path());
    data::Connection c;
    c.Open(data::connectionStringFor(dir.path()));
    if (bench::onServer()) {
        data::Recordset rs;
        rs.Open(QStringLiteral("select current_setting('fsync') as F, "
                               "current_setting('synchronous_commit') as S"),
                c);
        std::printf("bench_holds: server with fsync %s, synchronous_commit %s\n",
                    qPrintable(rs.Text(QStringLiteral("F"))),
                    qPrintable(rs.Text(QStringLiteral("S"))));
    }
    std::vector<double> program;
    for (int i = 0; i < 5; ++i)
        program.push_back(killedProgram(dir.path(), c));
    const char* s = bench::suffix();
    std::printf("bench: hold_free_after_kill_median%s %.0f ms\n", s, median(program));
    std::printf("bench: hold_free_after_kill_max%s %.0f ms\n", s,
                *std::max_element(program.begin(), program.end()));
    if (bench::onServer()) {
        c.Execute(QStringLiteral("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values "
                                 "('1101', 'ALGORITMA', 3, '1')"));
        for (const char* nim : {"2501001", "2501002"})
            c.Execute(QStringLiteral("insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas, SMT1) "
                                     "values (?, 'NAMA', 'MANAJEMEN INFORMATIKA', 'MI1A', 1)"),
                      {QString::fromLatin1(nim)});
        std::vector<double> imports;
        for (int i = 0; i < 3; ++i)
            imports.push_back(killedImport(dir.path(), c));
        std::printf("bench: import_hold_free_after_kill_max%s %.0f ms\n", s,
                    *std::max_element(imports.begin(), imports.end()));
    }
    std::printf("bench: hold_heartbeat_limit%s %d ms\n", s,
                data::holds::staleAfterSeconds() * 1000);
    return 0;
}
