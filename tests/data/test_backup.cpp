#include "data/AppFolder.h"
#include "data/Backup.h"
#include "data/Connection.h"
#include "data/Recordset.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tovarin::data;
using tovarin::test::TestFolder;

namespace {

int count(const QString& database, const QString& table) {
    Connection c;
    c.Open("PROVIDER=SQLite;Data Source=" + database);
    Recordset rs;
    rs.Open("select count(*) as N from " + table, c);
    return rs.Field("N").toInt();
}

// Enough rows that a copy of a few pages at a time takes many steps.
void fill(const TestFolder& f, int students) {
    f.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
           "insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas) select 2500000 + i, "
           "'MAHASISWA DENGAN NAMA PANJANG ' || i, 'MANAJEMEN INFORMATIKA', 'MI1A' from n",
           {students});
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        TOVARIN_SQLITE_ONLY("copies of the database file; a server is copied by pg_dump");
    }

    // Another connection has an open write transaction while the copy runs,
    // and commits in the middle of it: the copy holds one state or the other.
    void copyWhileAnotherConnectionWrites() {
        TestFolder f;
        fill(f, 20000);
        Connection writer;
        writer.Open(f.connectionString());
        auto transaction = std::make_unique<Transaction>(writer);
        for (int i = 0; i < 200; ++i)
            writer.Execute("insert into Dosen (KodeDsn, NamaDsn) values (?, 'BARU')",
                           {QString::number(i)});
        const QString copy = QDir(f.path()).filePath("salinan.mdb");
        std::exception_ptr failure;
        std::thread copier([&] {
            try {
                backup::copyDatabase(f.databasePath(), copy, 4);
            } catch (...) {
                failure = std::current_exception();
            }
        });
        QTest::qWait(5);
        transaction->commit();
        copier.join();
        QVERIFY(!failure);
        QVERIFY(backup::whatIsWrong(copy).isEmpty());
        const int dosen = count(copy, "Dosen");
        QVERIFY2(dosen == 0 || dosen == 200, qPrintable(QString::number(dosen)));
        QCOMPARE(count(copy, "Mahasiswa"), 20000);
        QVERIFY(QDir(f.path()).entryList({"*.part"}).isEmpty());
    }

    // Another connection commits over and over while a copy of a page at a
    // time runs, each commit starting it again: the copy ends all the same,
    // while the writer goes on, and holds one committed state (the counter
    // and the rows of the two tables each commit changes agree).
    void copyEndsWhileAnotherConnectionKeepsCommitting() {
        TestFolder f;
        fill(f, 20000);
        f.exec("create table Hitungan (N integer)");
        f.exec("insert into Hitungan (N) values (0)");
        f.exec("create table Catatan (N integer)");
        std::atomic<bool> stop = false;
        std::atomic<int> commits = 0;
        bool gaveUp = false; // the writer ran out of time before the copy ended
        QString writerFailure;
        std::thread writer([&] {
            try {
                Connection w;
                w.Open(f.connectionString());
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!stop) {
                    if (std::chrono::steady_clock::now() > until) {
                        gaveUp = true;
                        return;
                    }
                    Transaction t(w);
                    w.Execute("update Hitungan set N = N + 1");
                    w.Execute("insert into Catatan (N) select N from Hitungan");
                    t.commit();
                    ++commits;
                }
            } catch (const std::exception& e) {
                writerFailure = QString::fromUtf8(e.what());
            }
        });
        QTRY_VERIFY(commits > 10);
        const int before = commits;
        const QString copy = QDir(f.path()).filePath("salinan.mdb");
        std::exception_ptr failure;
        try {
            backup::copyDatabase(f.databasePath(), copy, 1);
        } catch (...) {
            failure = std::current_exception();
        }
        const int after = commits;
        stop = true;
        writer.join();
        QVERIFY(!failure);
        QVERIFY(!gaveUp);
        QVERIFY2(writerFailure.isEmpty(), qPrintable(writerFailure));
        QVERIFY(backup::whatIsWrong(copy).isEmpty());
        Connection c;
        c.Open("PROVIDER=SQLite;Data Source=" + copy);
        Recordset rs;
        rs.Open("select N, (select count(*) from Catatan) as Baris, (select max(N) from Catatan) "
                "as Terakhir from Hitungan",
                c);
        const int n = rs.Field("N").toInt();
        QVERIFY2(n >= before && n <= after,
                 qPrintable(QString("%1 of %2..%3").arg(n).arg(before).arg(after)));
        QCOMPARE(rs.Field("Baris").toInt(), n);
        QCOMPARE(rs.Field("Terakhir").toInt(), n);
        QCOMPARE(count(copy, "Mahasiswa"), 20000);
    }

    void refusedFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << "text"
                                   << "bukan database SQLite";
        QTest::newRow("truncated database") << "truncated"
                                            << "pemeriksaan keutuhan";
        QTest::newRow("another program's database") << "other"
                                                    << "tidak memiliki tabel";
    }
    void refusedFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestFolder f;
        fill(f, 5000);
        const QString file = QDir(f.path()).filePath("masuk.mdb");
        if (kind == "text") {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("NIM;Nama\n2501001;ANDI\n");
        } else if (kind == "truncated") {
            QVERIFY(QFile::copy(f.databasePath(), file));
            QFile out(file);
            QVERIFY(out.resize(out.size() / 2));
        } else {
            sqlite3* db = nullptr;
            sqlite3_open(file.toUtf8().constData(), &db);
            sqlite3_exec(db, "create table Nilai (a); create table Kas (b)", nullptr, nullptr,
                         nullptr);
            sqlite3_close(db);
        }
        const QString wrong = backup::whatIsWrong(file);
        QVERIFY2(wrong.contains(reason), qPrintable(wrong));
        QVERIFY(backup::whatIsWrong(f.databasePath()).isEmpty());
    }

    // A program that has the database open sees the restored one at once.
    void restoreUnderAnOpenConnection() {
        TestFolder f;
        f.exec("insert into Dosen values ('D1', 'LAMA')");
        const QString copy = QDir(f.path()).filePath("salinan.mdb");
        backup::copyDatabase(f.databasePath(), copy);
        Connection open;
        open.Open(f.connectionString());
        open.Execute("update Dosen set NamaDsn = 'BARU'");
        backup::restoreInto(copy, f.databasePath());
        Recordset rs;
        rs.Open("select NamaDsn from Dosen", open);
        QCOMPARE(rs.Text("NamaDsn"), QString("LAMA"));
        open.Execute("update Dosen set NamaDsn = 'SESUDAH'");
        QCOMPARE(count(f.databasePath(), "Dosen"), 1);
    }

    // What the operator reads of a failed copy is Indonesian, whatever words
    // the engine or the system used.
    void failuresToldInIndonesian_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("notTold");
        QTest::newRow("not a database") << "text"
                                        << "berkas rusak atau bukan database"
                                        << "not a database";
        QTest::newRow("target is a folder") << "folder"
                                            << "tidak dapat disimpan"
                                            << "directory";
        QTest::newRow("no database") << "missing"
                                     << "berkas tidak ditemukan"
                                     << "folder tidak dapat ditulis";
    }
    void failuresToldInIndonesian() {
        QFETCH(QString, source);
        QFETCH(QString, told);
        QFETCH(QString, notTold);
        TestFolder f;
        QString from = f.databasePath();
        QString to = QDir(f.path()).filePath("salinan.mdb");
        if (source == "text") {
            from = QDir(f.path()).filePath("catatan.txt");
            QFile text(from);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(QByteArray(8192, 'x'));
        } else if (source == "folder") {
            QVERIFY(QDir(f.path()).mkpath("salinan.mdb/isi"));
        } else {
            from = QDir(f.path()).filePath("tidakada.mdb");
        }
        try {
            backup::copyDatabase(from, to);
            QFAIL("copied");
        } catch (const backup::BackupError& e) {
            QVERIFY2(e.message().contains(told), qPrintable(e.message()));
            QVERIFY2(!e.message().contains(notTold, Qt::CaseInsensitive), qPrintable(e.message()));
        }
    }

    // A copy that a lock, the folder's rights or a full disk stopped says
    // what to do, as every database message does.
    void failuresSayWhatToDo_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("advice");
        QTest::newRow("locked") << SQLITE_BUSY << "dikunci program lain"
                                << "Tunggu sebentar, lalu coba lagi.";
        QTest::newRow("folder not writable") << SQLITE_CANTOPEN << "folder tidak dapat ditulis"
                                             << "hak tulis folder database";
        QTest::newRow("disk full") << SQLITE_FULL << "disk penuh"
                                   << "Kosongkan ruang disk, lalu coba lagi.";
    }
    void failuresSayWhatToDo() {
        QFETCH(int, code);
        QFETCH(QString, reason);
        QFETCH(QString, advice);
        const backup::BackupError e(backup::BackupError::Step::Copy, "/kantor/salinan.mdb",
                                    "engine words", code);
        const QStringList lines = e.message().split('\r');
        QVERIFY2(lines.value(2).contains(reason), qPrintable(e.message()));
        QVERIFY2(lines.value(3).contains(advice), qPrintable(e.message()));
        QVERIFY(!e.message().contains("engine words"));
    }

    // The database as it is gets kept while nobody can write to it, so a
    // change is in the kept or in the restored database, never lost to both.
    void restoreKeepsTheOldWhileWritersWait() {
        TestFolder f;
        f.exec("insert into Dosen values ('D1', 'DISALIN')");
        const QString copy = QDir(f.path()).filePath("salinan.mdb");
        const QString kept = QDir(f.path()).filePath("sebelum.mdb");
        backup::copyDatabase(f.databasePath(), copy);
        f.exec("update Dosen set NamaDsn = 'SEKARANG'");
        Connection::setBusyTimeoutMs(0);
        Connection program;
        program.Open(f.connectionString());
        Connection::setBusyTimeoutMs(3000);
        bool refused = false;
        backup::restoreInto(copy, f.databasePath(), [&] {
            try {
                program.Execute("update Dosen set NamaDsn = 'HILANG'");
            } catch (const DbError&) {
                refused = true;
            }
            backup::copyDatabase(f.databasePath(), kept);
        });
        QVERIFY(refused);
        Recordset rs;
        rs.Open("select NamaDsn from Dosen", program);
        QCOMPARE(rs.Text("NamaDsn"), QString("DISALIN"));
        Connection old;
        old.Open("PROVIDER=SQLite;Data Source=" + kept);
        rs.Open("select NamaDsn from Dosen", old);
        QCOMPARE(rs.Text("NamaDsn"), QString("SEKARANG"));
    }

    // A copy made before the history goes in with the history table: a
    // program that has the file open goes on saving and recording.
    void restoreOfAFileWithoutHistory() {
        TestFolder f;
        const QString copy = QDir(f.path()).filePath("lama.mdb");
        backup::copyDatabase(f.databasePath(), copy);
        Connection old;
        old.Open("PROVIDER=SQLite;Data Source=" + copy);
        old.Execute("drop table RiwayatNilai");
        old.Close();
        Connection open;
        open.Open(f.connectionString());
        backup::restoreInto(copy, f.databasePath());
        open.Execute("insert into Nilai (NIM, KodeMK, Kelas, UAS) values ('2501001', '1101', "
                     "'MI1A', 80)");
        QCOMPARE(count(f.databasePath(), "RiwayatNilai"), 1);
    }

    // Through a linked folder the copy would land on the database itself and
    // leave the open program writing to a file nobody else reads.
    void copyNeverReplacesTheDatabaseItself() {
        TestFolder f;
        Connection open;
        open.Open(f.connectionString());
        const QString linked = QDir(f.path()).filePath("tautan");
        QVERIFY(QFile::link(f.path(), linked));
        const QString sameDatabase = linked + "/" + QFileInfo(f.databasePath()).fileName();
        QVERIFY_THROWS_EXCEPTION(backup::BackupError,
                                 backup::copyDatabase(f.databasePath(), sameDatabase));
        QVERIFY_THROWS_EXCEPTION(backup::BackupError,
                                 backup::restoreInto(sameDatabase, f.databasePath()));
        open.Execute("insert into Dosen values ('D1', 'SESUDAH')");
        QCOMPARE(count(f.databasePath(), "Dosen"), 1);
    }

    // The program starts with the login, not the first-start window, when the
    // folder names its database: the file, or a server by its setting alone.
    void aFolderHasItsDatabaseOnEitherEngine() {
        TestFolder f;
        QVERIFY(backup::hasDatabase(f.path()));
        QTemporaryDir empty;
        QVERIFY(!backup::hasDatabase(empty.path()));
        QFile setting(QDir(empty.path()).filePath("DBNILAI.server"));
        QVERIFY(setting.open(QIODevice::WriteOnly));
        setting.write("host = 192.168.1.10\ndbname = tovarin\nuser = tu1\n");
        setting.close();
        QVERIFY(backup::hasDatabase(empty.path()));
    }

    // One copy a day; the fifteenth removes the oldest.
    void dailyCopiesKeepFourteen() {
        TestFolder f;
        const QDate first(2026, 12, 1);
        for (int d = 0; d < 15; ++d)
            QCOMPARE(backup::runDailyBackup(f.path(), first.addDays(d)),
                     backup::dailyBackupPath(f.path(), first.addDays(d)));
        QVERIFY(backup::runDailyBackup(f.path(), first.addDays(14)).isEmpty());
        const QStringList kept = QDir(backup::backupFolder(f.path())).entryList(QDir::Files);
        QCOMPARE(kept.size(), backup::dailyBackupsKept);
        QVERIFY(!kept.contains("DBNILAI-2026-12-01.mdb"));
        QVERIFY(kept.contains("DBNILAI-2026-12-02.mdb"));
        QVERIFY(kept.contains("DBNILAI-2026-12-15.mdb"));
        QVERIFY(
            backup::whatIsWrong(backup::dailyBackupPath(f.path(), first)).contains("tidak dapat"));
    }

    // Copies cut off left their pieces, of today and of other days: the next
    // login removes them whatever their age; one under way elsewhere holds
    // its lock and is left alone.
    void piecesOfACutOffCopyAreRemoved() {
        TestFolder f;
        const QDir backups(backup::backupFolder(f.path()));
        QVERIFY(QDir().mkpath(backups.path()));
        const QStringList left{"DBNILAI-2026-12-01.mdb.77.part",
                               "DBNILAI-2026-12-01.mdb.77.part-journal",
                               "DBNILAI-2026-12-03.mdb.79.part",
                               "DBNILAI-before-restore-2026-12-02-101500.mdb.80.part"};
        const QString underWay = "DBNILAI-2026-12-02.mdb.78.part";
        for (const QString& name : left + QStringList{underWay, underWay + "-journal"}) {
            QFile piece(backups.filePath(name));
            QVERIFY(piece.open(QIODevice::WriteOnly));
            piece.write("potongan");
        }
        const int held =
            ::open(QFile::encodeName(backups.filePath(underWay)).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        backup::runDailyBackup(f.path(), QDate(2026, 12, 3));
        QCOMPARE(backups.entryList({"*.part*"}), QStringList({underWay, underWay + "-journal"}));
        ::close(held);
        // The day has its copy: the pieces go all the same.
        backup::runDailyBackup(f.path(), QDate(2026, 12, 3));
        QCOMPARE(backups.entryList({"*.part*"}), QStringList());
        QVERIFY(
            backup::whatIsWrong(backup::dailyBackupPath(f.path(), QDate(2026, 12, 3))).isEmpty());
    }

    void todayFromTheEnvironment() {
        qputenv("TOVARIN_TODAY", "2027-01-05");
        QCOMPARE(backup::today(), QDate(2027, 1, 5));
        qputenv("TOVARIN_TODAY", "");
        QCOMPARE(backup::today(), QDate::currentDate());
    }

    // Every copy holds the password hashes: whatever the umask, its owner
    // alone may read it, the damaged database kept before a restore too.
    void copiesAreForTheirOwnerAlone_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("sound") << false;
        QTest::newRow("damaged") << true;
    }
    void copiesAreForTheirOwnerAlone() {
        QFETCH(bool, damaged);
        const mode_t before = ::umask(022);
        const auto restoreMask = qScopeGuard([before] { ::umask(before); });
        TestFolder f;
        const QString copy = QDir(f.path()).filePath("salinan.mdb");
        backup::copyDatabase(f.databasePath(), copy);
        const QString daily = backup::runDailyBackup(f.path(), QDate(2026, 12, 21));
        const QString scheduled = backup::scheduledCopy(f.path(), QDate(2026, 12, 22));
        const QString kept = backup::keptCopyPath(f.path());
        if (damaged) {
            QFile db(f.databasePath());
            QVERIFY(db.open(QIODevice::ReadWrite));
            db.seek(100);
            db.write(QByteArray(4096, 'x'));
        }
        backup::restoreCopy(f.path(), copy, kept);
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ReadUser | QFileDevice::WriteUser;
        for (const QString& file : {copy, daily, scheduled, kept})
            QVERIFY2(QFile::permissions(file) == ownerOnly, qPrintable(file));
    }

    // The scheduled copy is the day's: made again the same day it replaces
    // the earlier one, and the oldest beyond those kept go.
    void scheduledCopiesOfADay() {
        TestFolder f;
        const QDate first(2026, 12, 1);
        for (int d = 0; d < 4; ++d)
            QCOMPARE(backup::scheduledCopy(f.path(), first.addDays(d), 3),
                     QDir(backup::backupFolder(f.path()))
                         .filePath(QString("DBNILAI-2026-12-0%1.mdb").arg(d + 1)));
        f.exec("insert into Dosen values ('D1', 'MALAM')");
        const QString last = backup::scheduledCopy(f.path(), first.addDays(3), 3);
        QCOMPARE(count(last, "Dosen"), 1);
        QCOMPARE(QDir(backup::backupFolder(f.path())).entryList(QDir::Files),
                 QStringList({"DBNILAI-2026-12-02.mdb", "DBNILAI-2026-12-03.mdb",
                              "DBNILAI-2026-12-04.mdb"}));
    }

    // The daily copy runs beside the windows and tells a failure once.
    void dailyCopyOnItsOwnThread() {
        TestFolder f;
        backup::DailyBackup daily;
        QSignalSpy made(&daily, &backup::DailyBackup::finished);
        QSignalSpy failed(&daily, &backup::DailyBackup::failed);
        daily.start(f.path(), QDate(2026, 12, 21));
        QTRY_COMPARE(made.size(), 1);
        QVERIFY(QFileInfo::exists(backup::dailyBackupPath(f.path(), QDate(2026, 12, 21))));

        TestFolder blocked;
        QFile file(backup::backupFolder(blocked.path())); // a file where the folder should be
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        backup::DailyBackup failing;
        QSignalSpy told(&failing, &backup::DailyBackup::failed);
        failing.start(blocked.path(), QDate(2026, 12, 21));
        QTRY_COMPARE(told.size(), 1);
        const QString message = told[0][0].toString();
        QVERIFY2(message.startsWith("Cadangan harian database gagal dibuat.\r"),
                 qPrintable(message));
        QVERIFY(message.contains("folder tidak dapat dibuat"));
        QTest::qWait(50);
        QCOMPARE(told.size(), 1);
        QCOMPARE(failed.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
