#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/History.h"
#include "data/Holds.h"
#include "data/Password.h"
#include "data/PgEngine.h"
#include "data/Recordset.h"
#include "data/SchemaSteps.h"
#include "data/ShareLock.h"
#include "support/Holds.h"
#include "support/OwnServer.h"
#include "support/Rows.h"
#include "support/ShareHolder.h"
#include "support/TestFolder.h"
#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <pty.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

using namespace tovarin::data;
using tovarin::test::TestFolder;

class TestAdminTool : public QObject {
    Q_OBJECT

    QString tool() const { return tovarin::test::toolPath("tovarin-admin"); }

    // Returns the tool's exit status. The input is what the tool reads in place of typing, such as
    // a password with its line end. Output and input stand in the opposite order to runTool's
    // parameters, so a caller who gives input need not ask for the output.
    int run(const QStringList& args, const QByteArray& input = {}, QString* output = nullptr) {
        return tovarin::test::runTool("tovarin-admin", args, output, input);
    }

    // The rows of each table a copy into a server holds.
    static QStringList rowCounts(const QString& connectionString) {
        Connection c;
        c.Open(connectionString);
        QStringList n;
        for (const char* t : {"Mahasiswa", "MataKuliah", "DETAILDOSEN", "Master", "TransNilai",
                              "Nilai", "PesertaHer", "NilaiHer", "RiwayatNilai", "Cetakan"}) {
            Recordset rs;
            rs.Open(QStringLiteral("select count(*) from ") + t, c);
            n << t + QStringLiteral(" ") + rs.Value(0).toString();
        }
        return n;
    }

    // Whether a tool started apart has ended (or ends within a minute).
    static bool finished(QProcess& p) {
        return p.state() == QProcess::NotRunning || p.waitForFinished(60000);
    }

    // A number read on a test's own server, as its superuser.
    static qlonglong serverNumber(const tovarin::test::OwnServer& s, const QString& sql) {
        Connection c;
        c.Open(connectionStringFor(s.maintenance()));
        Recordset rs;
        rs.Open(sql, c);
        return rs.Value(0).toLongLong();
    }

    // A restore of the folder's server database held in its middle: a
    // transaction that no connection shows (a prepared one) keeps the table
    // the restore drops last, after it has dropped the others' indexes.
    // Grades were lost since the copy was made.
    void startHeldRestore(const tovarin::test::OwnServer& s, const QString& folder,
                          const QString& copy, QProcess& restore) {
        QCOMPARE(run({"demo", "--dir", folder}), 0);
        QCOMPARE(run({"backup", copy, "--dir", folder}), 0);
        s.exec("delete from Nilai");
        s.exec("begin; lock table DETAILDOSEN in access share mode; prepare transaction 'hold'");
        restore.setProcessChannelMode(QProcess::MergedChannels);
        restore.start(tool(), {"restore", copy, "--dir", folder});
        QTRY_VERIFY_WITH_TIMEOUT(
            serverNumber(s, "select count(*) from pg_stat_activity where datname = 'tovarin' and "
                            "application_name = 'pg_restore' and wait_event_type = 'Lock'") == 1,
            30000);
    }

private slots:
    // A class submitted, validated, reopened and a grade corrected by the
    // tool, with the window's rules: only an ADMINISTRATOR validates, on a
    // server only a login role in tovarin_registrar; the history keeps the
    // correction's reason and approver.
    void finalGradesByTheTool() {
        tovarin::test::TestFolder f;
        f.exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values ('1101', 'ALGORITMA', "
               "3, '1')");
        f.exec("insert into Mahasiswa (NIM, NamaMhs, Kelas) values ('2601001', 'ANI', 'MI1A')");
        f.exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, Total, "
               "Grade, Ket) values ('MI1A', '1101', '2601001', 'ANI', 80, 80, 80, 80, 80, 'B', "
               "'BAIK')");
        f.addOperator("RINA", "rahasia", "ADMINISTRATOR");
        f.addOperator("SITI", "rahasia", "OPERATOR");
        QString output;
        QCOMPARE(run({"period", "add", "20262", "2026/2027 Genap", "2027-02-01", "2027-07-31",
                      "--dir", f.path()}),
                 0);
        QCOMPARE(run({"period", "--dir", f.path()}, {}, &output), 0);
        QVERIFY2(output.contains("  20262\t2026/2027 Genap\t2027-02-01\t2027-07-31"),
                 qPrintable(output));
        const QStringList cls{"--kodemk", "1101", "--kelas", "mi1a", "--dir", f.path()};
        QCOMPARE(run(QStringList{"submit"} + cls, {}, &output), 0);
        QVERIFY2(output.endsWith(": Diajukan\n"), qPrintable(output));
        QCOMPARE(run(QStringList{"validate"} + cls, {}, &output), 1);
        QCOMPARE(run(QStringList{"validate", "--operator", "siti"} + cls, {}, &output), 1);
        QVERIFY2(output.contains("bukan ADMINISTRATOR"), qPrintable(output));
        if (tovarin::test::TestFolder::onServer()) {
            // The clerks' login role is refused by the server's own check.
            QCOMPARE(run(QStringList{"validate", "--operator", "rina"} + cls, {}, &output), 1);
            QVERIFY2(output.contains("tovarin_registrar"), qPrintable(output));
            f.loginAsRegistrar();
        }
        QCOMPARE(run(QStringList{"validate", "--operator", "rina"} + cls, {}, &output), 0);
        QVERIFY2(output.endsWith(": Final\n"), qPrintable(output));
        const QStringList correction{"correct", "--nim",   "2601001",     "--kodemk",
                                     "1101",    "--marks", "90,90,90,90", "--operator",
                                     "rina",    "--dir",   f.path()};
        QCOMPARE(run(correction, {}, &output), 1);
        QVERIFY2(output.contains("Alasan perbaikan nilai harus diisi"), qPrintable(output));
        QCOMPARE(run(correction + QStringList{"--reason", "salah ketik"}, {}, &output), 0);
        QCOMPARE(tovarin::test::rows(f, "select Grade, Ket from Nilai"),
                 QStringList{"A|MEMUASKAN"});
        QCOMPARE(tovarin::test::rows(f, "select NamaOpr, Operasi, Alasan, Pengesah from "
                                        "RiwayatNilai where Alasan is not null"),
                 QStringList{"RINA|tovarin-admin correct|salah ketik|RINA"});
        QCOMPARE(run(QStringList{"reopen", "--operator", "rina"} + cls, {}, &output), 1);
        QCOMPARE(run(QStringList{"reopen", "--operator", "rina", "--reason", "UAS ulang"} + cls, {},
                     &output),
                 0);
        QVERIFY2(output.endsWith(": Draf\n"), qPrintable(output));
    }

    // A server is copied by pg_dump and read back; a restore waits for
    // everyone to close the program, keeps the database as it was first and
    // brings back what the copy held.
    void serverBackupAndRestore() {
        if (!tovarin::test::TestFolder::onServer())
            QSKIP("server only: pg_dump and pg_restore");
        tovarin::test::TestFolder f;
        QCOMPARE(run({"demo", "--dir", f.path()}), 0);
        QTemporaryDir copies;
        const QString copy = copies.filePath("nilai.dump");
        QString output;
        QCOMPARE(run({"backup", copy, "--dir", f.ownerPath()}, {}, &output), 0);
        QVERIFY2(output.contains("dibaca kembali dan diperiksa: baik"), qPrintable(output));
        f.exec("delete from Nilai");
        {
            Connection clerk;
            clerk.Open(f.connectionString());
            QCOMPARE(run({"restore", copy, "--dir", f.ownerPath()}, {}, &output), 1);
            QVERIFY2(output.contains("koneksi lain"), qPrintable(output));
        }
        // The sessions this program keeps after closing its connections go
        // as the program's end would take them.
        tovarin::data::engine::closeIdleSessions();
        QCOMPARE(run({"restore", copy, "--dir", f.ownerPath()}, {}, &output), 0);
        QVERIFY2(output.contains("yang lama disimpan di"), qPrintable(output));
        Connection c;
        c.Open(f.connectionString());
        Recordset rs;
        rs.Open("select count(*) from Nilai", c);
        QVERIFY(rs.Value(0).toLongLong() > 0);
        // The clerk's rights came back with it.
        QVERIFY_THROWS_EXCEPTION(tovarin::data::DbError, c.Execute("delete from RiwayatNilai"));
        QCOMPARE(run({"restore", copies.filePath("nothing.dump"), "--dir", f.ownerPath()}), 1);
    }

    // A scheduled job runs in its user's home: a relative name and --auto
    // land in the application folder, the folders made, each copy readable
    // by its owner alone.
    void backupsLandInTheApplicationFolder() {
        TestFolder f;
        const QString dir = f.ownerPath();
        const QString ending = TestFolder::onServer() ? ".dump" : ".mdb";
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        const auto back = qScopeGuard([before] { QDir::setCurrent(before); });
        QCOMPARE(run({"backup", "malam/salinan" + ending, "--dir", dir}), 0);
        QCOMPARE(run({"backup", "--auto", "--dir", dir}), 0);
        QCOMPARE(run({"backup", "--auto", "--dir", dir}), 0); // the day's copy again
        const QString scheduled = QString("%1/backup/DBNILAI-%2%3")
                                      .arg(dir, QDate::currentDate().toString(Qt::ISODate), ending);
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ReadUser | QFileDevice::WriteUser;
        for (const QString& file : {dir + "/malam/salinan" + ending, scheduled})
            QVERIFY2(QFile::permissions(file) == ownerOnly, qPrintable(file));
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        QCOMPARE(QDir(dir + "/backup").entryList(QDir::Files).size(), 1);
        QCOMPARE(run({"backup", "--auto", "salinan" + ending, "--dir", dir}), 2);
        // The server records each one, for the login of any PC.
        if (TestFolder::onServer()) {
            Connection c;
            c.Open(f.connectionString());
            Recordset rs;
            rs.Open("select count(*), min(Berkas) from CadanganServer", c);
            QCOMPARE(rs.Value(0).toInt(), 3);
            QCOMPARE(rs.Value(1).toString(), scheduled);
        }
    }

    // An office's file copied to the server: every table's rows, the history
    // as it was and nothing more; a row the server refuses leaves it empty.
    void migrateCopiesEveryRowOrNothing_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("every row") << false;
        QTest::newRow("a total that is no number") << true;
    }
    void migrateCopiesEveryRowOrNothing() {
        QFETCH(bool, refused);
        if (!tovarin::test::TestFolder::onServer())
            QSKIP("server only: the copy goes into a server database");
        tovarin::test::TestFolder f;
        QTemporaryDir office;
        const QString file = office.filePath("DBNILAI.mdb");
        QCOMPARE(run({"init", "--dir", office.path()}), 0);
        QCOMPARE(run({"demo", "--dir", office.path()}), 0);
        {
            // A copy printed before the move.
            Connection c;
            c.Open(tovarin::data::connectionStringFor(office.path()));
            c.Execute("insert into Cetakan (Kode, NIM, Nama, Isi) values ('AAAAAAAAAA', "
                      "'2501001', 'ANDI', '{}')");
        }
        if (refused) {
            Connection c;
            c.Open(tovarin::data::connectionStringFor(office.path()));
            c.Execute(
                "update Nilai set Total = 'tidak ada' where NIM = (select min(NIM) from Nilai)");
        }
        const QStringList before = rowCounts(f.connectionString());
        QString output;
        QCOMPARE(run({"migrate", file, "--dir", f.ownerPath()}, {}, &output), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(rowCounts(f.connectionString()), before);
            return;
        }
        QCOMPARE(rowCounts(f.connectionString()),
                 rowCounts(tovarin::data::connectionStringFor(office.path())));
        QVERIFY(output.contains("RiwayatNilai: "));
        // Grades saved after the copy are recorded on after the copied history.
        Connection c;
        c.Open(f.connectionString());
        c.Execute("update Nilai set UAS = UAS + 1 where NIM = (select min(NIM) from Nilai)");
        Recordset rs;
        rs.Open("select count(*) from RiwayatNilai where Aksi = 'UBAH' and Nomor > "
                "(select max(Nomor) - 100 from RiwayatNilai)",
                c);
        QVERIFY(rs.Value(0).toLongLong() >= 1);
    }

    // The administrator reads Indonesian, as in the windows; a wrong
    // command line has its own exit status and shows the usage.
    void usageIsIndonesian_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "(di server: BERKAS.dump)";
        QTest::newRow("no command") << QStringList{} << 2 << "perintah belum diberikan";
        QTest::newRow("unknown command")
            << QStringList{"salin"} << 2 << "perintah tidak dikenal: salin";
        QTest::newRow("unknown option")
            << QStringList{"check", "--folder", "x"} << 2 << "pilihan tidak dikenal: --folder";
        QTest::newRow("option without its value")
            << QStringList{"check", "--dir"} << 2 << "--dir memerlukan nilai";
    }
    void usageIsIndonesian() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, said);
        QString output;
        QCOMPARE(run(args, {}, &output), status);
        QVERIFY2(output.contains(said), qPrintable(output));
        QVERIFY2(output.contains("Pemakaian:\n  tovarin-admin init [--dir FOLDER]"),
                 qPrintable(output));
    }

    // A copy into the server is stored once it is committed, whatever then
    // happens to the analyse after it (a lock that refuses it, the server
    // killed meanwhile): the tool says what was stored. It analyses the
    // program's tables only, so the owner, who is no superuser, is not told
    // of the server's own that it may not analyse.
    void migrateStoredBeforeItsAnalyse_data() {
        QTest::addColumn<bool>("held");   // a transaction keeps a table from the analyse
        QTest::addColumn<bool>("killed"); // the server is killed while the analyse waits
        QTest::newRow("analysed") << false << false;
        QTest::newRow("analyse refused by a lock") << true << false;
        QTest::newRow("server killed during the analyse") << true << true;
    }
    void migrateStoredBeforeItsAnalyse() {
        QFETCH(bool, held);
        QFETCH(bool, killed);
        if (!TestFolder::onServer())
            QSKIP("server only: a server of the test's own");
        tovarin::test::OwnServer s;
        QTemporaryDir office;
        QCOMPARE(run({"init", "--dir", office.path()}), 0);
        QCOMPARE(run({"demo", "--dir", office.path()}), 0);
        if (held)
            s.exec("begin; lock table Mahasiswa in share update exclusive mode; prepare "
                   "transaction 'hold'");
        QProcess migrate;
        migrate.setProcessChannelMode(QProcess::MergedChannels);
        migrate.start(tool(), {"migrate", office.filePath("DBNILAI.mdb"), "--dir", s.folder()});
        if (killed) {
            QTRY_VERIFY_WITH_TIMEOUT(
                serverNumber(s, "select count(*) from pg_stat_activity where datname = 'tovarin' "
                                "and wait_event_type = 'Lock' and query ilike 'analyze%'") == 1,
                30000);
            s.crash();
        }
        QVERIFY(finished(migrate));
        const QString output = QString::fromUtf8(migrate.readAll());
        QVERIFY2(migrate.exitStatus() == QProcess::NormalExit && migrate.exitCode() == 0,
                 qPrintable(output));
        QVERIFY2(output.contains("jumlah barisnya sama") && output.contains("RiwayatNilai: "),
                 qPrintable(output));
        QVERIFY2(output.contains("analyze tidak selesai") == held, qPrintable(output));
        QVERIFY2(!output.contains("tidak ada yang disimpan") &&
                     !output.contains("only superuser can analyze"),
                 qPrintable(output));
        if (killed)
            s.restart();
        if (held)
            s.exec("rollback prepared 'hold'");
        QCOMPARE(rowCounts(connectionStringFor(s.folder())),
                 rowCounts(connectionStringFor(office.path())));
        if (!held) {
            Connection c;
            c.Open(connectionStringFor(s.folder()));
            Recordset rs;
            rs.Open("select count(*) from pg_stat_user_tables where relname = 'nilai' and "
                    "last_analyze is not null",
                    c);
            QCOMPARE(rs.Value(0).toLongLong(), 1);
        }
    }

    // While a restore of the server is under way, the check has nothing
    // sound to read: it is busy, as under a lock, never the database damaged,
    // for a clerk and for the superuser whose storage check (amcheck) would
    // otherwise meet the indexes the restore replaced while it waited.
    void checkDuringAServerRestoreIsBusy() {
        if (!TestFolder::onServer())
            QSKIP("server only: a restore by pg_restore");
        tovarin::test::OwnServer s;
        s.exec("create extension amcheck");
        QTemporaryDir copies;
        QProcess restore;
        startHeldRestore(s, s.superuserFolder(), copies.filePath("nilai.dump"), restore);
        if (QTest::currentTestFailed())
            return;
        QString output;
        QCOMPARE(run({"check", "--dir", s.clerkFolder()}, {}, &output), 3);
        QVERIFY2(output.contains("sedang sibuk") && !output.contains("rusak"), qPrintable(output));
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(tool(), {"check", "--dir", s.superuserFolder()});
        // Did it read on, it would wait for a table the restore holds, and
        // the restore end while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(
            check.state() == QProcess::NotRunning ||
                serverNumber(s, "select count(*) from pg_stat_activity where datname = 'tovarin' "
                                "and application_name <> 'pg_restore' and wait_event_type = "
                                "'Lock'") == 1,
            30000);
        s.exec("commit prepared 'hold'");
        QVERIFY(finished(check));
        output = QString::fromUtf8(check.readAll());
        QVERIFY2(check.exitCode() == 3 && output.contains("sedang dipulihkan"), qPrintable(output));
        QVERIFY2(!output.contains("rusak") && !output.contains("GAGAL"), qPrintable(output));
        QVERIFY(finished(restore));
        QVERIFY2(restore.exitCode() == 0, restore.readAll().constData());
        QCOMPARE(run({"check", "--dir", s.superuserFolder()}, {}, &output), 0);
        QVERIFY2(output.contains("pemeriksaan keutuhan: baik (amcheck") &&
                     output.contains("tidak ada temuan"),
                 qPrintable(output));
        Connection c;
        c.Open(connectionStringFor(s.superuserFolder()));
        Recordset rs;
        rs.Open("select count(*) from Nilai", c);
        QVERIFY(rs.Value(0).toLongLong() > 0);
    }

    // The storage check's extension, made by the server's superuser as the
    // README says, is the server's: a restore by the database's owner, who
    // may not drop it, leaves it in place and brings the copy back.
    void serverRestoreByTheOwnerKeepsTheServersExtensions() {
        if (!TestFolder::onServer())
            QSKIP("server only: a restore by pg_restore");
        tovarin::test::OwnServer s;
        s.exec("create extension amcheck");
        QTemporaryDir copies;
        const QString copy = copies.filePath("nilai.dump");
        QCOMPARE(run({"demo", "--dir", s.folder()}), 0);
        QCOMPARE(run({"backup", copy, "--dir", s.folder()}), 0);
        s.exec("delete from Nilai");
        QString output;
        QCOMPARE(run({"restore", copy, "--dir", s.folder()}, {}, &output), 0);
        Connection c;
        c.Open(connectionStringFor(s.folder()));
        Recordset rs;
        rs.Open("select count(*) from Nilai", c);
        QVERIFY(rs.Value(0).toLongLong() > 0);
        QCOMPARE(run({"check", "--dir", s.superuserFolder()}, {}, &output), 0);
        QVERIFY2(output.contains("pemeriksaan keutuhan: baik (amcheck"), qPrintable(output));
    }

    // A restore killed in its middle takes its pg_restore along: the
    // server's database stays as it was, and nothing goes on restoring
    // behind the administrator's back.
    void killedServerRestoreLeavesNothingRunning() {
        if (!TestFolder::onServer())
            QSKIP("server only: a restore by pg_restore");
        tovarin::test::OwnServer s;
        QTemporaryDir copies;
        QProcess restore;
        startHeldRestore(s, s.folder(), copies.filePath("nilai.dump"), restore);
        if (QTest::currentTestFailed())
            return;
        restore.kill();
        QVERIFY(finished(restore));
        // Its session waits for the table until the hold ends, and then finds
        // its client gone, or, were pg_restore still there, restores.
        s.exec("rollback prepared 'hold'");
        QTRY_VERIFY_WITH_TIMEOUT(serverNumber(s, "select count(*) from pg_stat_activity where "
                                                 "application_name = 'pg_restore'") == 0,
                                 30000);
        Connection c;
        c.Open(connectionStringFor(s.folder()));
        Recordset rs;
        rs.Open("select count(*) from Nilai", c);
        QCOMPARE(rs.Value(0).toLongLong(), 0);
    }

    void initMakesEveryTableAndNeverOverwrites() {
        tovarin::test::TestFolder f("Kantor Akademik", false);
        QCOMPARE(run({"init", "--dir", f.path()}), 0);
        Connection c;
        c.Open(f.connectionString());
        Recordset rs;
        rs.Open("select count(*) as N from sqlite_master where type = 'table' and name not in "
                "('RiwayatNilai', 'KunciKerja', 'AkunDosen', 'Periode', 'StatusNilai', "
                "'Cetakan', 'tv_izin')",
                c);
        QCOMPARE(rs.Field("N").toInt(), 14);
        for (const char* table : {"RiwayatNilai", "KunciKerja", "AkunDosen"}) {
            rs.Open("select name from sqlite_master where name = ?", c, {table});
            QVERIFY(!rs.Eof());
        }
        c.Execute("insert into Dosen values ('D1', 'TETAP')");
        QString output;
        QVERIFY(run({"init", "--dir", f.path()}, {}, &output) != 0);
        QVERIFY(output.contains("sudah ada"));
        rs.Open("select count(*) as N from Dosen", c);
        QCOMPARE(rs.Field("N").toInt(), 1);
    }

    void operatorsAreStoredHashed() {
        tovarin::test::TestFolder f;
        // The password comes from the input, ended by a line feed. Name and password are typed in
        // lower case on purpose, because both are taken in upper case: the name is read back as
        // ADMIN and the password is verified as RAHASIA.
        QCOMPARE(run({"operator", "add", "admin", "--status", "ADMINISTRATOR", "--dir", f.path()},
                     "rahasia\n"),
                 0);
        // ADMIN is the operator added above in another case, and the next password has 14 letters.
        // Both calls must fail without leaving a row, which the count of 1 below confirms.
        QVERIFY(run({"operator", "add", "ADMIN", "--status", "X", "--dir", f.path()}, "x\n") != 0);
        QVERIFY(run({"operator", "add", "LAIN", "--status", "X", "--dir", f.path()},
                    "terlalupanjang\n") != 0);
        Connection c;
        c.Open(f.connectionString());
        Recordset rs;
        rs.Open("select * from Operator", c);
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Text("NamaOpr"), QString("ADMIN"));
        const QString stored = rs.Text("PasswordOpr");
        // The search ignores case because the password is taken in upper case: stored as plain
        // text it would read RAHASIA, which a search for the lower-case word would miss.
        QVERIFY(!stored.contains("rahasia", Qt::CaseInsensitive));
        QVERIFY(verifyPassword(stored, "RAHASIA"));

        QCOMPARE(run({"operator", "passwd", "Admin", "--dir", f.path()}, "baru\n"), 0);
        // The password was changed by another process, so the row read earlier still holds the
        // former hash until the query is run again.
        rs.Requery();
        QVERIFY(verifyPassword(rs.Text("PasswordOpr"), "BARU"));

        QString listing;
        QCOMPARE(run({"operator", "list", "--dir", f.path()}, {}, &listing), 0);
        // The listing separates name and status by a tab. An Argon2 hash in its usual text form
        // begins with "$argon2", so its absence shows that the stored hash is not printed.
        QVERIFY(listing.contains("ADMIN\tADMINISTRATOR"));
        QVERIFY(!listing.contains("$argon2"));
    }

    // An operator is removed as the window removes one, by the same rule:
    // never the last administrator.
    void removingAnOperator_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("administrators"); // besides BUDI, OPERATOR
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("a restricted operator")
            << "budi" << QStringList{"ADMIN"} << 0 << "Operator BUDI sudah dihapus."
            << QStringList{"ADMIN ADMINISTRATOR"};
        QTest::newRow("one of two administrators")
            << "SITI" << QStringList{"ADMIN", "SITI"} << 0 << "Operator SITI sudah dihapus."
            << QStringList{"ADMIN ADMINISTRATOR", "BUDI OPERATOR"};
        QTest::newRow("the last administrator")
            << "admin" << QStringList{"ADMIN"} << 1 << "ADMIN adalah administrator terakhir"
            << QStringList{"ADMIN ADMINISTRATOR", "BUDI OPERATOR"};
        QTest::newRow("nobody of that name")
            << "ANI" << QStringList{"ADMIN"} << 1 << "Operator ANI tidak ada"
            << QStringList{"ADMIN ADMINISTRATOR", "BUDI OPERATOR"};
    }
    void removingAnOperator() {
        QFETCH(QString, name);
        QFETCH(QStringList, administrators);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(QStringList, left);
        TestFolder f;
        for (const QString& a : administrators)
            f.addOperator(a, "RAHASIA", "ADMINISTRATOR");
        f.addOperator("BUDI", "RAHASIA", "OPERATOR");
        QString output;
        QCOMPARE(run({"operator", "remove", name, "--dir", f.path()}, {}, &output), status);
        QVERIFY2(output.contains(said), qPrintable(output));
        QCOMPARE(tovarin::test::rows(f, "select NamaOpr, Status from Operator order by NamaOpr", {},
                                     QLatin1Char(' ')),
                 left);
    }

    // On a server a clerk's PC cannot make, change or remove an operator:
    // the tool says in Indonesian that the owner's login is needed, and
    // nothing changes; with owner_user it works.
    void operatorChangesNeedTheOwner_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("add an administrator")
            << QStringList{"operator", "add", "EVIL", "--status", "ADMINISTRATOR"};
        QTest::newRow("set a password") << QStringList{"operator", "passwd", "BUDI"};
        QTest::newRow("remove an operator") << QStringList{"operator", "remove", "BUDI"};
    }
    void operatorChangesNeedTheOwner() {
        QFETCH(QStringList, args);
        if (!TestFolder::onServer())
            QSKIP("server only: the database file has no roles");
        TestFolder f;
        f.addOperator("ADMIN", "RAHASIA", "ADMINISTRATOR");
        f.addOperator("BUDI", "RAHASIA", "OPERATOR");
        const auto operators = [&] {
            Connection c;
            c.Open(connectionStringFor(f.ownerPath()));
            Recordset rs;
            rs.Open("select NamaOpr, Status, PasswordOpr from Operator order by NamaOpr", c);
            QStringList all;
            for (; !rs.Eof(); rs.MoveNext())
                all << rs.Text("NamaOpr") + " " + rs.Text("Status") + " " +
                           (verifyPassword(rs.Text("PasswordOpr"), "BARU") ? "BARU" : "RAHASIA");
            return all;
        };
        const QStringList before = operators();
        QString output;
        QCOMPARE(run(args + QStringList{"--dir", f.loginRole("tovarin_program")}, "BARU\nBARU\n",
                     &output),
                 1);
        QVERIFY2(output.contains("hanya dapat diubah dengan login pemilik database"),
                 qPrintable(output));
        QCOMPARE(operators(), before);
        // The folder's own setting names the owner as owner_user.
        QCOMPARE(run(args + QStringList{"--dir", f.path()}, "BARU\nBARU\n", &output), 0);
        QVERIFY(operators() != before);
    }

    void statusStoredUpperCase_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("role");
        QTest::newRow("administrator typed in lower case") << "administrator"
                                                           << "ADMINISTRATOR"
                                                           << "administrator, membuka semua menu";
        QTest::newRow("operator") << "Operator"
                                  << "OPERATOR"
                                  << "operator terbatas";
    }
    void statusStoredUpperCase() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, role);
        tovarin::test::TestFolder f;
        QString output;
        QCOMPARE(
            run({"operator", "add", "siti", "--status", typed, "--dir", f.path()}, "pw\n", &output),
            0);
        QVERIFY2(output.contains("status " + stored + ": " + role), qPrintable(output));
        Connection c;
        c.Open(f.connectionString());
        Recordset rs;
        rs.Open("select Status from Operator", c);
        QCOMPARE(rs.Field("Status").toString(), stored);
    }

    // Ctrl-C at the password prompt gives the terminal its echo back.
    void interruptedPromptRestoresEcho() {
        tovarin::test::TestFolder f;
        // Both strings are made before the fork and outlive it, so the child has nothing left to
        // do but start the program. execl takes plain bytes, hence the local encoding.
        const QByteArray program = tool().toLocal8Bit();
        const QByteArray folder = f.path().toLocal8Bit();
        int master = -1;
        termios before{};
        // Echo and Ctrl-C belong to a terminal, so the tool cannot be run here as in the other
        // tests. forkpty gives the child a terminal of its own as its standard input and output,
        // and the test holds the other end as master.
        const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
        QVERIFY(child >= 0);
        if (child == 0) {
            // The second argument is the name the program sees as its own, and the list must end
            // with a null pointer. execl comes back only when the program could not be started;
            // _exit then ends the child at once, without running the clean-up of the test process
            // it was copied from.
            execl(program.constData(), "tovarin-admin", "operator", "add", "X", "--status",
                  "OPERATOR", "--dir", folder.constData(), nullptr);
            _exit(127);
        }
        QByteArray seen;
        char buffer[256];
        // The prompt may arrive in several pieces, so they are gathered until it is complete. The
        // limit of 200 reads keeps the loop from running on when the child has ended and read
        // returns errors.
        for (int i = 0; i < 200 && !seen.contains("Password: "); ++i) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0)
                seen.append(buffer, n);
        }
        QVERIFY2(seen.contains("Password: "), seen.constData());
        // The prompt can be seen a moment before or after the echo is switched off, so the
        // settings are asked for repeatedly. Interrupting while the echo is still on would prove
        // nothing about giving it back.
        QTRY_VERIFY(tcgetattr(master, &before) == 0 && !(before.c_lflag & ECHO));
        const char interrupt = 3; // Ctrl-C
        // The byte is written as if typed. The terminal itself turns it into SIGINT for the
        // program in its foreground.
        QCOMPARE(write(master, &interrupt, 1), ssize_t(1));
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // The tool must end by the signal and not by an ordinary exit, so that a shell which
        // started it can tell that it was interrupted.
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
        termios after{};
        // The settings belong to the terminal and not to the ended program. They can still be read
        // because master is open, so it is closed only after this.
        QCOMPARE(tcgetattr(master, &after), 0);
        QVERIFY(after.c_lflag & ECHO);
        close(master);
    }

    void restoreRefusesAndKeepsTheDatabase_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << QByteArray("NIM;Nama\n") << "bukan database SQLite";
        QTest::newRow("truncated") << QByteArray("truncated") << "tidak lolos pemeriksaan keutuhan";
        QTest::newRow("other program") << QByteArray("other") << "tidak memiliki tabel Nilai";
    }
    void restoreRefusesAndKeepsTheDatabase() {
        TOVARIN_SQLITE_ONLY("backup and restore of the database file");
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        tovarin::test::TestFolder f;
        QCOMPARE(run({"demo", "--dir", f.path()}), 0);
        const QString file = QDir(f.path()).filePath("masuk.mdb");
        if (content == "truncated") {
            QVERIFY(QFile::copy(f.databasePath(), file));
            QFile(file).resize(QFileInfo(file).size() / 2);
        } else if (content == "other") {
            tovarin::test::TestFolder other;
            other.exec("drop table Nilai");
            QVERIFY(QFile::copy(other.databasePath(), file));
        } else {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        QFile db(f.databasePath());
        QVERIFY(db.open(QIODevice::ReadOnly));
        const QByteArray before = db.readAll();
        db.close();
        QString output;
        QCOMPARE(run({"restore", file, "--dir", f.path()}, {}, &output), 1);
        QVERIFY2(output.contains(reason), qPrintable(output));
        QVERIFY(db.open(QIODevice::ReadOnly));
        QVERIFY(db.readAll() == before);
    }

    void restoreKeepsTheDatabaseItReplaces() {
        TOVARIN_SQLITE_ONLY("backup and restore of the database file");
        tovarin::test::TestFolder f;
        f.exec("insert into Dosen values ('D1', 'DISIMPAN')");
        const QString copy = QDir(f.path()).filePath("copy.mdb");
        QCOMPARE(run({"backup", copy, "--dir", f.path()}), 0);
        // The name now differs between the copy (DISIMPAN) and the database (DIUBAH). After the
        // restore the two must have changed places: DISIMPAN in the database, DIUBAH in the file
        // kept under backup.
        f.exec("update Dosen set NamaDsn = 'DIUBAH'");
        QString output;
        QCOMPARE(run({"restore", copy, "--dir", f.path()}, {}, &output), 0);
        Connection c;
        c.Open(f.connectionString());
        Recordset rs;
        rs.Open("select NamaDsn from Dosen", c);
        QCOMPARE(rs.Text("NamaDsn"), QString("DISIMPAN"));
        // The end of the kept file's name varies, so it is found by pattern. Exactly one must
        // match, since a single restore was made.
        const QStringList kept =
            QDir(f.path() + "/backup").entryList({"DBNILAI-before-restore-*.mdb"});
        QCOMPARE(kept.size(), 1);
        Connection old;
        // The kept file is not at the place a folder's database has, so it is opened by a
        // connection string that names it directly.
        old.Open("PROVIDER=SQLite;Data Source=" + f.path() + "/backup/" + kept[0]);
        rs.Open("select NamaDsn from Dosen", old);
        QCOMPARE(rs.Text("NamaDsn"), QString("DIUBAH"));
    }

    // A damaged database is replaced by the copy and kept as it was.
    void restoreReplacesADamagedDatabase_data() {
        QTest::addColumn<bool>("header");
        QTest::newRow("damaged page") << false;
        QTest::newRow("damaged header") << true;
    }
    void restoreReplacesADamagedDatabase() {
        TOVARIN_SQLITE_ONLY("backup and restore of the database file");
        QFETCH(bool, header);
        tovarin::test::TestFolder f;
        QCOMPARE(run({"demo", "--dir", f.path()}), 0);
        const QString copy = QDir(f.path()).filePath("copy.mdb");
        QCOMPARE(run({"backup", copy, "--dir", f.path()}), 0);
        QFile db(f.databasePath());
        QVERIFY(db.open(QIODevice::ReadWrite));
        db.seek(header ? 0 : db.size() / 2 / 4096 * 4096 + 100);
        db.write(QByteArray(300, '\xff'));
        db.seek(0);
        const QByteArray damaged = db.readAll();
        db.close();
        QString output;
        QCOMPARE(run({"check", "--dir", f.path()}, {}, &output), 1);
        QCOMPARE(run({"restore", copy, "--dir", f.path()}, {}, &output), 0);
        QVERIFY2(output.contains("database rusak"), qPrintable(output));
        QCOMPARE(run({"check", "--dir", f.path()}, {}, &output), 0);
        QVERIFY2(output.contains("dalam keadaan baik: tidak ada temuan"), qPrintable(output));
        const QStringList kept =
            QDir(f.path() + "/backup").entryList({"DBNILAI-before-restore-*.mdb"});
        QCOMPARE(kept.size(), 1);
        QFile old(f.path() + "/backup/" + kept[0]);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QVERIFY(old.readAll() == damaged);
    }

    void checkFindsWhatTheSchemaCannotEnforce() {
        tovarin::test::TestFolder f;
        QCOMPARE(run({"demo", "--dir", f.path()}), 0);
        QString output;
        QCOMPARE(run({"check", "--dir", f.path()}, {}, &output), 0);
        QVERIFY2(output.contains("dalam keadaan baik: tidak ada temuan"), qPrintable(output));
        f.exec("delete from Mahasiswa where NIM = '2501001'");
        f.exec("update Nilai set Total = Total + 1 where NIM = '2502001' and KodeMK = '2101'");
        // As the owner, whom a server lets run its own storage check.
        QCOMPARE(run({"check", "--dir", f.ownerPath()}, {}, &output), 1);
        QVERIFY2(output.contains("pemeriksaan keutuhan: baik"), qPrintable(output));
        QVERIFY(output.contains(
            "Nilai: NIM 2501001, KodeMK 1101, Kelas MI1A: mahasiswa tidak ada di tabel Mahasiswa"));
        QVERIFY(output.contains("Nilai: NIM 2502001, KodeMK 2101, Kelas KA1A: Total"));
        QVERIFY(!output.contains("NIM 2502002"));
    }

    // The administrator sees who holds what, whether its program still runs,
    // and clears a hold by its number.
    void holdsListedAndCleared() {
        tovarin::test::TestFolder f;
        QString output;
        QCOMPARE(run({"holds", "--dir", f.path()}, {}, &output), 0);
        QVERIFY2(output.contains("tidak ada kunci kerja"), qPrintable(output));
        tovarin::test::holdElsewhere(f, "Kelas MI1A");
        tovarin::test::holdElsewhere(f, "Nilai her", 600);
        tovarin::test::holdOfAKilledProgram(f, "Data dosen");
        QCOMPARE(run({"holds", "--dir", f.path()}, {}, &output), 0);
        const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].contains("Kelas MI1A  SITI  TU-PC3") && lines[0].endsWith("aktif"),
                 qPrintable(output));
        QVERIFY2(lines[1].contains("Nilai her") && lines[1].endsWith("usang"), qPrintable(output));
        // Its program killed a moment ago: its heartbeat is recent, its mark gone.
        QVERIFY2(lines[2].contains("Data dosen") && lines[2].endsWith("usang"), qPrintable(output));
        const QString nomor = lines[1].section(' ', 0, 0);
        QCOMPARE(run({"holds", "--clear", nomor, "--dir", f.path()}, {}, &output), 0);
        QCOMPARE(run({"holds", "--clear", nomor, "--dir", f.path()}, {}, &output), 1);
        QCOMPARE(run({"holds", "--clear", "MI1A", "--dir", f.path()}, {}, &output), 1);
        QCOMPARE(run({"holds", "--dir", f.path()}, {}, &output), 0);
        QVERIFY(output.contains("Kelas MI1A") && !output.contains("Nilai her"));
    }

    // On a shared folder the commands that write the file are refused while
    // another PC's program has it, naming it, with the busy status, and
    // change nothing; the reading ones run. Once that program stopped beating
    // its lock is taken over, and let go when the command ends.
    void writingCommandsRespectTheLockOfASharedFolder_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("writes");
        QTest::newRow("demo") << QStringList{"demo"} << true;
        QTest::newRow("import-students") << QStringList{"import-students", "mhs.csv"} << true;
        QTest::newRow("import-marks")
            << QStringList{"import-marks", "nilai.csv", "--kodemk", "MK01", "--kelas", "MI1A"}
            << true;
        QTest::newRow("restore") << QStringList{"restore", "salinan.mdb"} << true;
        QTest::newRow("operator add")
            << QStringList{"operator", "add", "BARU", "--status", "OPERATOR"} << true;
        QTest::newRow("holds --clear") << QStringList{"holds", "--clear", "1"} << true;
        QTest::newRow("check") << QStringList{"check"} << false;
        QTest::newRow("backup") << QStringList{"backup", "cadangan.mdb"} << false;
        QTest::newRow("history") << QStringList{"history"} << false;
        QTest::newRow("operator list") << QStringList{"operator", "list"} << false;
    }
    void writingCommandsRespectTheLockOfASharedFolder() {
        TOVARIN_SQLITE_ONLY("the lock file of a database file on a share; a server locks itself");
        QFETCH(QStringList, args);
        QFETCH(bool, writes);
        qputenv("TOVARIN_SHARE_BEAT_MS", "100");
        TestFolder f;
        QDir dir(f.path());
        for (QString& a : args)
            if (a.endsWith(".csv") || a.endsWith(".mdb"))
                a = dir.filePath(a);
        QCOMPARE(run({"backup", dir.filePath("salinan.mdb"), "--dir", f.path()}), 0);
        for (const auto& [name, text] :
             {std::pair{"mhs.csv", "MI;ANDI\n"}, std::pair{"nilai.csv", "2501001;80;80;80;80\n"}}) {
            QFile csv(dir.filePath(name));
            QVERIFY(csv.open(QIODevice::WriteOnly));
            csv.write(text);
        }
        tovarin::test::declareShared(f);
        const QByteArray before = [&] {
            QFile db(f.databasePath());
            return db.open(QIODevice::ReadOnly) ? db.readAll() : QByteArray();
        }();
        auto other = std::make_unique<tovarin::test::OtherPcOnShare>(f);
        QString output;
        const int status = run(args + QStringList{"--dir", f.path()}, "rahasia\n", &output);
        if (!writes) {
            QVERIFY2(status == 0 || (args[0] == "check" && status == 1), qPrintable(output));
            return;
        }
        QCOMPARE(status, 3);
        QVERIFY2(output.contains("dipakai oleh SITI di TU-PC3 sejak 2026-12-21 14:05"),
                 qPrintable(output));
        QVERIFY2(output.contains("Database sedang dipakai oleh SITI di TU-PC3 sejak 14:05."),
                 qPrintable(output));
        QFile db(f.databasePath());
        QVERIFY(db.open(QIODevice::ReadOnly));
        QVERIFY(db.readAll() == before);
        QCOMPARE(tovarin::test::lockHolder(f).computer, QString("TU-PC3"));

        other->stopBeating();
        QVERIFY(run(args + QStringList{"--dir", f.path()}, "rahasia\n", &output) != 3);
        QVERIFY(!QFileInfo::exists(sharelock::lockFileFor(f.databasePath())));
    }

    // The administrator sees the lock of a shared folder, whether its
    // program still beats, and clears it only once it is stale.
    void theLockOfASharedFolderListedAndCleared() {
        TOVARIN_SQLITE_ONLY("the lock file of a database file on a share; a server locks itself");
        qputenv("TOVARIN_SHARE_BEAT_MS", "100");
        TestFolder f;
        QString output;
        QCOMPARE(run({"holds", "--clear", "lock", "--dir", f.path()}, {}, &output), 1);
        QVERIFY2(output.contains("tidak berada di folder bersama"), qPrintable(output));
        tovarin::test::declareShared(f);
        QCOMPARE(run({"holds", "--dir", f.path()}, {}, &output), 0);
        QVERIFY2(output.contains("tidak ada yang memakai database bersama"), qPrintable(output));
        tovarin::test::OtherPcOnShare other(f, "2099-01-01 03:00");
        QCOMPARE(run({"holds", "--dir", f.path()}, {}, &output), 0);
        QVERIFY2(output.contains("kunci  SITI di TU-PC3 sejak 2099-01-01 03:00 (menurut jam PC "
                                 "itu)  aktif"),
                 qPrintable(output));
        QCOMPARE(run({"holds", "--clear", "lock", "--dir", f.path()}, {}, &output), 3);
        QVERIFY(QFileInfo::exists(sharelock::lockFileFor(f.databasePath())));
        other.stopBeating();
        QCOMPARE(run({"holds", "--dir", f.path()}, {}, &output), 0);
        QVERIFY2(output.contains("sejak 2099-01-01 03:00 (menurut jam PC itu)  usang"),
                 qPrintable(output));
        QCOMPARE(run({"holds", "--clear", "lock", "--dir", f.path()}, {}, &output), 0);
        QVERIFY(!QFileInfo::exists(sharelock::lockFileFor(f.databasePath())));
    }

    // Two students with one NIM would share grades, transcripts and remedial
    // records.
    // The grades are checked a page at a time (the check holds one page, not
    // the college): a total that disagrees is found on every page, and told
    // in the order of NIM and course.
    void totalsCheckedOnEveryPage() {
        tovarin::test::TestFolder f;
        f.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 4001) "
               "insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) select 1000 + i, 'MK', 3, 1 "
               "from n");
        f.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 5) "
               "insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas) select 2501000 + i, 'M', "
               "'MANAJEMEN INFORMATIKA', 'MI1A' from n");
        f.exec("insert into Nilai (NIM, KodeMK, Kelas, Absen, Tugas, UTS, UAS, Total) select "
               "m.NIM, k.KodeMK, 'MI1A', 80, 80, 80, 80, 80 from Mahasiswa m, MataKuliah k");
        // The first and the last grade written, whichever way the pairs
        // went, and one between.
        f.exec("update Nilai set Total = 70 where (NIM = '2501005' and KodeMK = '5001') or (NIM "
               "= '2501003' and KodeMK = '3000') or (NIM = '2501001' and KodeMK = '1001')");
        QString output;
        QCOMPARE(run({"check", "--dir", f.path()}, {}, &output), 1);
        const QStringList expected{"Nilai: NIM 2501001, KodeMK 1001, Kelas MI1A: Total 70",
                                   "Nilai: NIM 2501003, KodeMK 3000, Kelas MI1A: Total 70",
                                   "Nilai: NIM 2501005, KodeMK 5001, Kelas MI1A: Total 70"};
        QStringList found;
        for (const QString& line : output.split('\n'))
            if (line.contains("Nilai: NIM"))
                found << line.trimmed().section(" ", 0, 8);
        QCOMPARE(found.size(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(found[i].startsWith(expected[i].section(" ", 0, 8)), qPrintable(output));
    }

    void checkNamesADuplicatedStudentNumber() {
        tovarin::test::TestFolder f;
        // A file made before the numbers were unique.
        f.exec("drop index Mahasiswa_NIM");
        f.exec("insert into Mahasiswa (NIM, NamaMhs) values ('2501001', 'ANDI'), "
               "('2501001', 'BUDI'), ('2501002', 'CITRA')");
        QString output;
        QCOMPARE(run({"check", "--dir", f.path()}, {}, &output), 1);
        QVERIFY2(output.contains("Mahasiswa: NIM 2501001 dipakai 2 mahasiswa (ANDI, BUDI)"),
                 qPrintable(output));
        QVERIFY(!output.contains("2501002"));
    }

    // A database made before the holds and the unique student numbers is
    // brought up to date as its owner (the clerks' role may not change the
    // schema); the index waits while a number is held twice, naming it.
    void upgradeAddsWhatAnOlderDatabaseLacks() {
        TestFolder f;
        {
            Connection owner;
            owner.Open(tovarin::data::connectionStringFor(f.ownerPath()));
            owner.handle()->runScript(
                "drop table KunciKerja; drop index Mahasiswa_NIM; create index Mahasiswa_NIM on "
                "Mahasiswa (NIM); insert into Mahasiswa (NIM, NamaMhs) values ('2501001', "
                "'ANDI'), ('2501001', 'BUDI'), ('2501002', 'CITRA')");
            if (TestFolder::onServer())
                owner.handle()->runScript("drop index nilai_tv_key");
        }
        QString output;
        if (TestFolder::onServer()) {
            // As the clerks' role: refused, nothing changed, the owner named.
            QTemporaryDir clerkFolder;
            QFile setting(f.path() + "/DBNILAI.server");
            QVERIFY(setting.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(setting.readAll());
            text.remove(QRegularExpression("owner_user[^\n]*\n"));
            QFile clerkSetting(clerkFolder.filePath("DBNILAI.server"));
            QVERIFY(clerkSetting.open(QIODevice::WriteOnly));
            clerkSetting.write(text.toUtf8());
            clerkSetting.close();
            QCOMPARE(run({"upgrade", "--dir", clerkFolder.path()}, {}, &output), 1);
            QVERIFY2(
                output.contains("berjalan sebagai pemilik database: sebutkan peran itu sebagai "
                                "owner_user"),
                qPrintable(output));
            Connection clerk;
            clerk.Open(f.connectionString());
            QVERIFY(!holds::available(clerk));
        }
        QCOMPARE(run({"upgrade", "--dir", f.path()}, {}, &output), 1);
        QVERIFY2(output.contains("Mahasiswa: NIM 2501001 dipakai 2 mahasiswa (ANDI, BUDI)"),
                 qPrintable(output));
        QVERIFY2(output.contains("belum mutakhir"), qPrintable(output));
        // A server's grid reads a page by its hidden key's index again.
        QCOMPARE(output.contains("indeks kunci baris"), TestFolder::onServer());
        // The holds are there all the same, and the clerks' role may keep them.
        {
            Connection clerk;
            clerk.Open(f.connectionString());
            QVERIFY(holds::available(clerk));
            QVERIFY(!holds::take(clerk, "Kelas MI1A"));
            QVERIFY(!holds::all(clerk).isEmpty());
        }
        f.exec("delete from Mahasiswa where NamaMhs = 'BUDI'");
        QCOMPARE(run({"upgrade", "--dir", f.path()}, {}, &output), 0);
        QVERIFY2(output.contains("sudah mutakhir"), qPrintable(output));
        QVERIFY2(output.contains(
                     QString("versi skema database: %1 (terbaru: %1)").arg(newestSchemaVersion())),
                 qPrintable(output));
        QVERIFY_THROWS_EXCEPTION(
            DbError, f.exec("insert into Mahasiswa (NIM, NamaMhs) values ('2501002', 'DEDI')"));
        QCOMPARE(run({"upgrade", "--dir", f.path()}, {}, &output), 0);
        QVERIFY2(!output.contains("ditambahkan"), qPrintable(output));
    }

    // On a server the check runs the server's own check of its storage
    // (amcheck) where the role may, and says in one line how to enable it
    // where it may not.
    void checkRunsTheServersStorageCheck() {
        if (!TestFolder::onServer())
            QSKIP("server only: the file's own integrity check is tested above");
        TestFolder f;
        QCOMPARE(run({"demo", "--dir", f.path()}), 0);
        const auto integrityLines = [](const QString& output) {
            QStringList lines;
            for (const QString& line : output.split('\n'))
                if (line.startsWith("pemeriksaan keutuhan: "))
                    lines << line;
            return lines;
        };
        QString output;
        // The clerks' role can neither make the extension nor run it.
        QCOMPARE(run({"check", "--dir", f.path()}, {}, &output), 0);
        QStringList lines = integrityLines(output);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains("tidak tersedia") &&
                     lines[0].contains("create extension amcheck"),
                 qPrintable(output));
        QVERIFY(output.contains("dalam keadaan baik: tidak ada temuan"));
        // The superuser makes it and checks every index and table.
        QCOMPARE(run({"check", "--dir", f.ownerPath()}, {}, &output), 0);
        lines = integrityLines(output);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("pemeriksaan keutuhan: baik (amcheck: "), qPrintable(output));
        // The office's fourteen, the history, the holds and the schema's version.
        // ... and the academic periods, the states of the grades and the
        // permission of a correction, and the record of printed copies.
        QVERIFY2(lines[0].contains("24 tabel"), qPrintable(output));
        QCOMPARE(run({"check", "--dir", f.path()}, {}, &output), 0);
        lines = integrityLines(output);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains("grant execute on function bt_index_check") &&
                     lines[0].contains("tovarin_clerk"),
                 qPrintable(output));
        // An index that no longer agrees with its table's rows.
        {
            Connection owner;
            owner.Open(tovarin::data::connectionStringFor(f.ownerPath()));
            owner.handle()->runScript(
                "create function tv_test_key(text) returns text immutable language sql as "
                "'select $1'; create index Mahasiswa_test on Mahasiswa (tv_test_key(NIM)); "
                "create or replace function tv_test_key(text) returns text immutable language "
                "sql as 'select reverse($1)'");
        }
        QCOMPARE(run({"check", "--dir", f.ownerPath()}, {}, &output), 1);
        QVERIFY2(output.contains("pemeriksaan keutuhan: GAGAL"), qPrintable(output));
        QVERIFY2(output.contains("mahasiswa, indeks mahasiswa_test: ") &&
                     output.contains("lacks matching index tuple"),
                 qPrintable(output));
    }

    // A server that cannot be reached is told at once, and nothing is done.
    void unreachableServerIsTold() {
        TestFolder f(QString(), false);
        QFile setting(f.path() + "/DBNILAI.server");
        QVERIFY(setting.open(QIODevice::WriteOnly));
        // A host that begins with a slash is taken by PostgreSQL's client library as the directory
        // of a local socket. This one does not exist, so the connection fails at once, without a
        // network or a time-out.
        setting.write(
            QStringLiteral("host = %1/tidak-ada\ndbname = tovarin\n").arg(f.path()).toUtf8());
        setting.close();
        QString output;
        QCOMPARE(run({"check", "--dir", f.path()}, {}, &output), 1);
        QVERIFY2(output.contains("Server database tidak dapat dihubungi."), qPrintable(output));
    }

    // While another program holds a lock, nothing can be checked: the tool
    // says so with its own exit status, and never calls the file damaged.
    void checkUnderAHeldLockIsBusyNotDamaged() {
        TOVARIN_SQLITE_ONLY("a lock on the whole file; the server's readers never wait");
        tovarin::test::TestFolder f;
        std::atomic<bool> held = false;
        std::thread other([path = f.databasePath().toUtf8(), &held] {
            sqlite3* db = nullptr;
            sqlite3_open(path.constData(), &db);
            sqlite3_exec(db, "begin exclusive", nullptr, nullptr, nullptr);
            held = true;
            std::this_thread::sleep_for(std::chrono::seconds(6));
            sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        while (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QString output;
        const int status = run({"check", "--dir", f.path()}, {}, &output);
        other.join();
        QCOMPARE(status, 3);
        QVERIFY2(output.contains("sedang sibuk") && output.contains("coba lagi nanti"),
                 qPrintable(output));
        QVERIFY2(output.contains("Tunggu sebentar, lalu coba lagi."), qPrintable(output));
        QVERIFY2(!output.contains("rusak") && !output.contains("GAGAL"), qPrintable(output));
        QCOMPARE(run({"check", "--dir", f.path()}, {}, &output), 0);
    }

    // A copy has a database's name and never replaces a file of the
    // application folder other than a former copy.
    // The name a copy of the database has on each engine.
    static QString copyEnding() { return TestFolder::onServer() ? ".dump" : ".mdb"; }

    void backupNeverOverwritesOtherFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // copyEnding stands among the slots but returns a string, so Qt Test does not run it as a
        // test. The first two rows fail by their name alone. The third has the right ending and is
        // refused for its content, which is not a database.
        const QString named = "harus bernama *" + copyEnding();
        QTest::newRow("letterhead") << "kop.txt" << named;
        QTest::newRow("report file") << "KPU.rpt" << named;
        QTest::newRow("a text named as a copy") << "catatan" + copyEnding() << "bukan";
    }
    void backupNeverOverwritesOtherFiles() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        tovarin::test::TestFolder f;
        const QString file = QDir(f.path()).filePath(name);
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("MAJU JAYA\n");
        }
        QString output;
        QCOMPARE(run({"backup", file, "--dir", f.path()}, {}, &output), 1);
        QVERIFY2(output.contains(reason), qPrintable(output));
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("MAJU JAYA\n"));
        // The refusal must not leave a half-made copy beside the file either.
        QCOMPARE(QDir(f.path()).entryList({"*.part*"}), QStringList());
        // A former copy is replaced.
        const QString copy = QDir(f.path()).filePath("copy" + copyEnding());
        QCOMPARE(run({"backup", copy, "--dir", f.path()}), 0);
        // The row is added between the two copies to tell them apart: the first holds no lecturer,
        // so a count of 1 at the end shows that the second took its place.
        f.exec("insert into Dosen values ('D1', 'BARU')");
        QCOMPARE(run({"backup", copy, "--dir", f.path()}), 0);
        if (TestFolder::onServer())
            return; // the dump was read back by the tool before it took its name
        Connection c;
        c.Open("PROVIDER=SQLite;Data Source=" + copy);
        Recordset rs;
        rs.Open("select count(*) as N from Dosen", c);
        QCOMPARE(rs.Field("N").toInt(), 1);
    }

    // Copies killed in the middle left their pieces beside the target: the
    // next copy to the same target removes them, whatever their age.
    void backupRemovesThePiecesOfKilledCopies() {
        TOVARIN_SQLITE_ONLY("the pieces of a copy of the file; a server's dump removes its own "
                            "piece when it starts");
        tovarin::test::TestFolder f;
        const QDir dir(f.path());
        // Pieces with and without a journal are given, from three different runs. The one added in
        // the loop below belongs to another target, lain.mdb, and is the only one that may remain.
        const QStringList pieces{"copy.mdb.4001.part", "copy.mdb.4001.part-journal",
                                 "copy.mdb.4002.part", "copy.mdb.4003.part",
                                 "copy.mdb.4003.part-journal"};
        for (const QString& name : pieces + QStringList{"lain.mdb.4004.part"}) {
            QFile piece(dir.filePath(name));
            QVERIFY(piece.open(QIODevice::WriteOnly));
            piece.write(QByteArray(8192, 'x'));
        }
        QCOMPARE(run({"backup", dir.filePath("copy.mdb"), "--dir", f.path()}), 0);
        QCOMPARE(dir.entryList({"*.part*"}), QStringList{"lain.mdb.4004.part"});
    }

    // A save cut off in the middle leaves its journal beside the file: the
    // file is sound once the save is undone, as every program opening it does.
    void checkAfterASaveThatWasCutOff() {
        TOVARIN_SQLITE_ONLY("a save cut off in the file's journal");
        tovarin::test::TestFolder f;
        QCOMPARE(run({"demo", "--dir", f.path()}), 0);
        tovarin::test::TestFolder crashed(QString(), false);
        sqlite3* saving = nullptr;
        QCOMPARE(sqlite3_open(f.databasePath().toUtf8().constData(), &saving), SQLITE_OK);
        // A small cache makes the save write its pages into the file early.
        QCOMPARE(sqlite3_exec(saving,
                              "pragma cache_size = 2; begin; update Nilai set NamaMhs = NamaMhs "
                              "|| ' DENGAN NAMA YANG SANGAT PANJANG SEKALI'",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        const QString database = QDir(crashed.path()).filePath("DBNILAI.mdb");
        QVERIFY(QFile::copy(f.databasePath(), database));
        QVERIFY(QFile::copy(f.databasePath() + "-journal", database + "-journal"));
        sqlite3_exec(saving, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(saving);
        QString output;
        QCOMPARE(run({"check", "--dir", crashed.path()}, {}, &output), 0);
        QVERIFY2(output.contains("dalam keadaan baik: tidak ada temuan"), qPrintable(output));
        Connection c;
        c.Open(crashed.connectionString());
        Recordset rs;
        rs.Open("select count(*) as N from Nilai where NamaMhs like '%PANJANG%'", c);
        QCOMPARE(rs.Field("N").toInt(), 0);
    }

    void historyNewestFirst() {
        tovarin::test::TestFolder f;
        f.exec("insert into Nilai (Kelas, KodeMK, NIM, UAS, Ket) values ('MI1A', '1101', "
               "'2501001', 70, 'CUKUP')");
        f.exec("update Nilai set UAS = 95, Ket = 'BAIK'");
        f.exec("insert into Nilai (Kelas, KodeMK, NIM, UAS) values ('MI1A', '1101', '2501002', 1)");
        QString output;
        QCOMPARE(run({"history", "--nim", "2501001", "--dir", f.path()}, {}, &output), 0);
        const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith("Waktu"));
        QVERIFY2(lines[0].contains(" Login "), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains("UBAH") && lines[1].contains("- - - 70 - - CUKUP") &&
                     lines[1].contains("- - - 95 - - BAIK"),
                 qPrintable(lines[1]));
        // The login the change came through: the owner's role on the server,
        // the computer's user on the file.
        const QString login =
            TestFolder::onServer() ? QString("postgres") : history::computerLogin();
        QVERIFY2(lines[1].contains(" " + login + " "), qPrintable(lines[1]));
        QVERIFY(lines[2].contains("TAMBAH"));
        QVERIFY(!output.contains("2501002"));
    }

    void demoFillsEveryScreen() {
        tovarin::test::TestFolder f;
        QString output;
        QCOMPARE(run({"demo", "--dir", f.path()}, {}, &output), 0);
        Connection c;
        c.Open(f.connectionString());
        Recordset rs;
        for (const char* table : {"Mahasiswa", "MataKuliah", "Dosen", "DETAILDOSEN", "Master",
                                  "TransNilai", "Nilai", "PesertaHer", "NilaiHer"}) {
            rs.Open(QStringLiteral("select count(*) as N from %1").arg(table), c);
            QVERIFY2(rs.Field("N").toInt() > 0, table);
        }
        // Totals below 60 are needed for the remedial screens, which would otherwise have nobody
        // to offer.
        rs.Open("select count(*) as N from Nilai where Total < 60", c);
        QVERIFY(rs.Field("N").toInt() > 0);
        rs.Open("select count(distinct Jurusan) as N from Mahasiswa", c);
        QCOMPARE(rs.Field("N").toInt(), 4);
        // The examples go into an empty database only, so a second run is refused.
        QVERIFY(run({"demo", "--dir", f.path()}) != 0);
    }

    // Each remedial mark of the demo is folded into its stored grade: the
    // total lies between mark x 0.7 (from a total of 0) and 60 x 0.3 +
    // mark x 0.7 (from just below the pass mark), and the student registered
    // for the course.
    void demoRemedialMarksAgreeWithGrades() {
        tovarin::test::TestFolder f;
        QCOMPARE(run({"demo", "--dir", f.path()}), 0);
        Connection c;
        c.Open(f.connectionString());
        Recordset rs;
        // The left join keeps a remedial mark that has no grade, so that the checks below can fail
        // on it. An inner join would drop such a row without a word.
        rs.Open("select h.NIM, h.KodeMK, h.Nilai, n.Total, n.Grade, n.Ket, (select count(*) from "
                "PesertaHer p where p.Nim = h.NIM and p.KodeMK = h.KodeMK) as Registered "
                "from NilaiHer h left join Nilai n on n.NIM = h.NIM and n.KodeMK = h.KodeMK",
                c);
        // Without a first row the loop would not run and the test would pass having checked
        // nothing.
        QVERIFY(!rs.Eof());
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString row = rs.Text("NIM") + " " + rs.Text("KodeMK");
            const double share = rs.Number("Nilai") * 0.7;
            const double total = rs.Number("Total");
            // A remedial mark of 80 gives a share of 56, so the total must lie from 56 to just
            // under 74. The tiny allowance is for rounding, as 0.7 has no exact binary form.
            QVERIFY2(total >= share - 1e-9 && total < 18 + share, qPrintable(row));
            QVERIFY2(rs.Field("Registered").toInt() > 0, qPrintable(row));
            // The grade follows the new total and not the remedial mark: a total of 74 is a C, 75
            // a B and 85 an A.
            const char* grade = total < 60 ? "D" : total < 75 ? "C" : total < 85 ? "B" : "A";
            QVERIFY2(rs.Text("Grade") == grade, qPrintable(row));
        }
    }
};

// Makes a main function with an application object that has no graphical side, so the tests run
// without a display. The moc file is included after it because the class with Q_OBJECT is declared
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAdminTool)
#include "test_admintool.moc"
