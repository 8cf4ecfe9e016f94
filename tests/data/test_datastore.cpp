/*
 * Runs the data layer against a real database and checks what is stored, what is refused and what
 * the user is told. A typical test makes its own TestFolder, opens one or more Connections on it,
 * executes statements, perhaps inside a Transaction, and reads the result back through a
 * Recordset, often on a separate connection so that committed data alone counts. The same tests
 * run on a database file or on a server, as TestFolder::onServer() tells, and those that make
 * sense on one of them skip on the other. The busy limit, the wait observer and the operator of
 * the history belong to the whole process, so a test that changes one sets it back for the tests
 * after it.
 */
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/ConnectionString.h"
#include "data/Department.h"
#include "data/Dialect.h"
#include "data/History.h"
#include "data/Holds.h"
#include "data/JoinedTransaction.h"
#include "data/Password.h"
#include "data/Recordset.h"
#include "data/Schema.h"
#include "data/ServerSetting.h"
#include "data/Waiting.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/Waiting.h"

#include <QFile>
#include <QtTest>

#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tovarin::data;
using tovarin::test::HeldElsewhere;
using tovarin::test::TestFolder;

// QtTest runs the private slots as tests. A slot whose name ends in _data runs before its namesake
// and fills the table that QFETCH reads, and the namesake then runs once per row, so column names
// and types must agree between the two.
class TestDatastore : public QObject {
    Q_OBJECT

private:
    // Used on closed connections and also on ones that are still open, since the tests of reopened
    // sessions call it twice on the same Connection.
    static void open(Connection& c, const TestFolder& f) { c.Open(f.connectionString()); }

private slots:
    // A row another clerk holds past the wait: told in Indonesian, and the
    // waiting save stores nothing.
    void lockWaitPastItsLimit() {
        TestFolder f;
        f.exec("insert into Kasir (KodeKsr, NamaKsr) values ('K0001', 'ANI')");
        Connection holder;
        holder.Open(f.connectionString());
        // Stays uncommitted while the second connection tries, which is what keeps the row held.
        // Committing or leaving this scope earlier would let the other save through.
        Transaction held(holder);
        holder.Execute("update Kasir set NamaKsr = 'ANI S' where KodeKsr = 'K0001'");
        // The limit is a static setting for the process. It is lowered just around this opening
        // and back at 3000 before the statement that is meant to fail, so the exception cannot
        // leave 100 ms behind for later tests.
        Connection::setBusyTimeoutMs(100);
        Connection waiting;
        waiting.Open(f.connectionString());
        Connection::setBusyTimeoutMs(3000);
        // The Transaction is made inside the try because on the database file the write lock is
        // taken when it starts, so the refusal can come from its constructor as well as from the
        // update.
        try {
            Transaction t(waiting);
            waiting.Execute("update Kasir set NamaKsr = 'ANI B' where KodeKsr = 'K0001'");
            t.commit();
            QFAIL("no error");
        } catch (const DbError& e) {
            QCOMPARE(e.cause(), DbError::Cause::Busy);
            QVERIFY2(e.message().startsWith("Database sedang dipakai program lain"),
                     qPrintable(e.message()));
        }
        // The holder commits after the refusal, and the row is then read through the connection
        // that was refused. ANI S shows that the holder's value won and that the refused
        // connection can still be used.
        held.commit();
        Recordset rs;
        rs.Open("select NamaKsr from Kasir", waiting);
        QCOMPARE(rs.Text("NamaKsr"), QString("ANI S"));
    }

    // A statement that waits for another PC tells the process's observer
    // once it has waited a moment, then again at every step, and always that
    // the wait ended, whether the lock went or the limit ran out; a short
    // wait is not told. A save past the limit says nothing was stored.
    void waitsAreTold_data() {
        // The 200 ms row has to end before the observer is first told, and the 1600 ms row after
        // that but inside the busy limit. With -1 the hold outlasts the save and ends when
        // release() is called, so that row expects a refusal. Changing the limit or the first
        // moment of telling means choosing these numbers again.
        QTest::addColumn<int>("releaseAfterMs");
        QTest::addColumn<bool>("told");
        QTest::addColumn<bool>("stored");
        QTest::newRow("a short wait") << 200 << false << true;
        QTest::newRow("a long wait") << 1600 << true << true;
        QTest::newRow("past the limit") << -1 << true << false;
    }
    void waitsAreTold() {
        QFETCH(int, releaseAfterMs);
        QFETCH(bool, told);
        QFETCH(bool, stored);
        // Registers itself when made and takes itself out when destroyed, so a check that returns
        // early leaves no pointer to a dead local behind. It is declared before the folder and the
        // connection, hence destroyed after them, and a wait during their closing still finds a
        // live observer.
        struct Recorder : waiting::Observer {
            QStringList calls; // what begin() was told, then "end"
            int steps = 0;
            void begin(const QString& what) override { calls << what; }
            void still() override { ++steps; }
            void end() override { calls << "end"; }
            Recorder() { waiting::setObserver(this); }
            ~Recorder() override { waiting::setObserver(nullptr); }
        } recorder;
        TestFolder f;
        Connection c;
        c.Open(f.connectionString());
        QString failure;
        {
            // The block bounds the life of the other holder, so the hold is gone before the checks
            // below read the table.
            HeldElsewhere other(f, "Kasir", HeldElsewhere::How::Writing, releaseAfterMs);
            // A refusal may come from starting the transaction, from the insert or from the
            // commit. Whichever it is, the text is kept for the checks after the hold has ended.
            try {
                Transaction t(c);
                c.Execute("insert into Kasir (KodeKsr, NamaKsr) values ('K0009', 'ANI')");
                t.commit();
            } catch (const DbError& e) {
                QCOMPARE(e.cause(), DbError::Cause::Busy);
                QVERIFY(e.nothingStored());
                failure = e.message();
            }
            // Ends the hold in the row with -1, where nothing else does so before the save has
            // given up.
            other.release();
        }
        if (told) {
            // The size is checked first because a failed QCOMPARE returns from the test, so the
            // two list accesses below cannot run past the end. Two entries mean one begin and one
            // end for the whole wait, however many steps lay between.
            QCOMPARE(recorder.calls.size(), 2);
            QVERIFY2(recorder.calls[0].startsWith("Menunggu ") &&
                         recorder.calls[0].endsWith(" selesai memakai database ..."),
                     qPrintable(recorder.calls[0]));
            QCOMPARE(recorder.calls[1], QString("end"));
            QVERIFY(recorder.steps > 0);
        } else {
            QCOMPARE(recorder.calls, QStringList());
        }
        // The text stays empty unless a DbError was caught, so an empty text must go together with
        // a stored row.
        QCOMPARE(failure.isEmpty(), stored);
        if (!stored)
            QVERIFY2(failure.startsWith("Database sedang dipakai program lain (terkunci). Tidak "
                                        "ada yang disimpan.\r"),
                     qPrintable(failure));
        Recordset rs;
        // Counts in the table itself, so a save that reported success without storing, or a
        // refusal that stored after all, is found here.
        rs.Open("select count(*) as Ada from Kasir where KodeKsr = 'K0009'", c);
        QCOMPARE(rs.Field("Ada").toInt(), stored ? 1 : 0);
    }

    // Two clerks number a new student from the same highest NIM at once: one
    // is stored, the other is refused (the file's lock, the server's
    // serialisation) and can try again.
    void twoTransactionsNumberingAtOnce() {
        TestFolder f;
        f.exec("insert into Mahasiswa (NIM, NamaMhs) values ('2501001', 'ANI')");
        // Adds one to the highest number found: 2501001 gives 2501002. A row must exist, because
        // reading a field with no current row throws. Ordering by NIM as text gives the highest
        // number as long as the numbers have the same length.
        const auto next = [](Connection& c) {
            Recordset rs;
            rs.Open("select NIM from Mahasiswa order by NIM desc", c);
            return QString::number(rs.Text("NIM").toLongLong() + 1);
        };
        // Both connections open under the short limit, so the one that has to wait on the file
        // gives up quickly.
        Connection::setBusyTimeoutMs(100);
        Connection a, b;
        a.Open(f.connectionString());
        b.Open(f.connectionString());
        Connection::setBusyTimeoutMs(3000);
        // This transaction starts and reads first. On the file it then holds the write lock and
        // the second one is refused as Busy. On the server both read 2501001, the second stores
        // 2501002 and commits, and the insert of the first is refused.
        Transaction ta(a);
        const QString first = next(a);
        int refused = 0;
        try {
            Transaction tb(b);
            const QString second = next(b);
            b.Execute("insert into Mahasiswa (NIM, NamaMhs) values (?, 'BUDI')", {second});
            tb.commit();
        } catch (const DbError& e) {
            QVERIFY2(e.cause() == DbError::Cause::Busy, qPrintable(e.message()));
            ++refused;
        }
        // Reached on both kinds of database. On the file this insert succeeds, because the second
        // transaction has already given up. On the server it is the one expected to fail, as a
        // serialisation failure and not as some other error.
        try {
            a.Execute("insert into Mahasiswa (NIM, NamaMhs) values (?, 'CICI')", {first});
            ta.commit();
        } catch (const DbError& e) {
            QVERIFY2(e.cause() == DbError::Cause::Serialization, qPrintable(e.message()));
            QVERIFY(e.message().startsWith("Data yang sama diubah pengguna lain"));
            ++refused;
        }
        // Zero would mean that both were let through with the same number, and two that neither
        // student was stored.
        QCOMPARE(refused, 1);
        Connection check;
        check.Open(f.connectionString());
        Recordset rs;
        rs.Open("select count(*) from Mahasiswa where NIM = '2501002'", check);
        // The count has no name of its own, so it is read by position. The expected value is built
        // as a qlonglong so that both variants hold the same type.
        QCOMPARE(rs.Value(0), QVariant(qlonglong(1)));
    }

    // Another PC changes the row a transaction has read before the
    // transaction writes it: on the server the write fails as a
    // serialisation failure, and the transaction runs again from its start,
    // reading the other PC's value, until it gets through or has tried
    // transactionAttempts times. Inside the caller's transaction it runs once.
    void aTransactionThatMetAnotherIsRunAgain_data() {
        QTest::addColumn<int>("collisions");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("stored");
        // The first run reads ANI, the other PC writes ANI1 and the own write fails. The second
        // run reads ANI1 and stores ANI1+, which makes two attempts. The plus sign marks a value
        // written by the transaction itself.
        QTest::newRow("once") << 1 << false << 2 << "ANI1+";
        QTest::newRow("up to the last attempt")
            << transactionAttempts - 1 << false << transactionAttempts
            << QString("ANI%1+").arg(transactionAttempts - 1);
        // 100 collisions stand for more than the attempts there are, so each run collides. What
        // remains is the other PC's last value, with no plus sign, and the failure reaches the
        // caller.
        QTest::newRow("every time")
            << 100 << false << transactionAttempts << QString("ANI%1").arg(transactionAttempts);
        // Part of a larger transaction cannot be repeated alone, because what the caller read
        // before it would stay out of date. The single collision therefore ends in a failure after
        // one run, and ANI1 stays.
        QTest::newRow("inside the caller's") << 1 << true << 1 << "ANI1";
    }
    void aTransactionThatMetAnotherIsRunAgain() {
        if (!TestFolder::onServer())
            QSKIP("server only: on the file a writing transaction holds the write lock from "
                  "its start, so another PC's write waits instead of colliding");
        QFETCH(int, collisions);
        QFETCH(bool, joined);
        QFETCH(int, attempts);
        QFETCH(QString, stored);
        TestFolder f;
        f.exec("insert into Kasir (KodeKsr, NamaKsr) values ('K0001', 'ANI')");
        Connection mine, other;
        open(mine, f);
        open(other, f);
        // Reads through the connection it is given, so inside a transaction it returns what that
        // transaction sees, and on a fresh connection what has been committed.
        const auto name = [](Connection& c) {
            Recordset rs;
            rs.Open("select NamaKsr from Kasir where KodeKsr = 'K0001'", c);
            return rs.Text("NamaKsr");
        };
        int ran = 0;
        QString failure;
        try {
            // Holds the caller's transaction in the joined row and stays empty otherwise. Because
            // it lives inside the try, an exception destroys it uncommitted before the catch block
            // runs.
            std::optional<Transaction> caller;
            if (joined)
                caller.emplace(mine);
            inTransaction(mine, [&] {
                // Counts the runs of the body, not the successes, so a run that ends in an
                // exception is included.
                ++ran;
                const QString read = name(mine);
                // The other connection writes between the own read and the own write, which is
                // what makes the two collide. It has no transaction open, so its update is stored
                // at once. Moving it before the read would take the collision away.
                if (ran <= collisions)
                    other.Execute("update Kasir set NamaKsr = ? where KodeKsr = 'K0001'",
                                  {QString("ANI%1").arg(ran)});
                mine.Execute("update Kasir set NamaKsr = ? where KodeKsr = 'K0001'", {read + "+"});
            });
            // Work joined to a caller's transaction is stored by the caller's commit. In the
            // joined row the collision throws first, so this line is passed over.
            if (caller)
                caller->commit();
        } catch (const DbError& e) {
            QCOMPARE(e.cause(), DbError::Cause::Serialization);
            failure = e.message();
        }
        QCOMPARE(ran, attempts);
        // Ties the two outcomes together: a value ending in a plus sign means the transaction got
        // through, and a value without it means a failure was reported.
        QCOMPARE(failure.isEmpty(), stored.endsWith('+'));
        if (!failure.isEmpty())
            QVERIFY2(failure.startsWith("Data yang sama diubah pengguna lain"),
                     qPrintable(failure));
        Connection check;
        open(check, f);
        QCOMPARE(name(check), stored);
    }

    // The server ends the clerk's connection (restarted, or the network
    // broke): the next step says so, and the transaction stored nothing.
    void lostServerConnection() {
        if (!TestFolder::onServer())
            QSKIP("server only: the file has no connection to lose");
        TestFolder f;
        Connection c;
        c.Open(f.connectionString());
        Recordset rs;
        // The process number has to be read before the transaction starts, while the session is
        // still alive, since it is what the server is told to end.
        rs.Open("select pg_backend_pid() as P", c);
        const qlonglong pid = rs.Field("P").toLongLong();
        try {
            Transaction t(c);
            c.Execute("insert into Kasir (KodeKsr, NamaKsr) values ('K0001', 'ANI')");
            // Ends the session while its transaction is open and one insert has already succeeded,
            // so the next Execute is the step that meets the broken link.
            f.exec("select pg_terminate_backend(?)", {pid});
            c.Execute("insert into Kasir (KodeKsr, NamaKsr) values ('K0002', 'BUDI')");
            t.commit();
            QFAIL("no error");
        } catch (const DbError& e) {
            QCOMPARE(e.cause(), DbError::Cause::ConnectionLost);
            QVERIFY2(e.message().startsWith("Hubungan ke server database terputus"),
                     qPrintable(e.message()));
        }
        // A new connection is needed, as the old one has lost its session. The count of 0 shows
        // that the first insert, though it had succeeded, went with the transaction.
        Connection check;
        check.Open(f.connectionString());
        rs.Open("select count(*) from Kasir", check);
        QCOMPARE(rs.Value(0), QVariant(qlonglong(0)));
    }

    // Closing a connection and opening it again (as every screen's
    // BukaKoneksi does) takes up the same server session, which records the
    // operator and the operation of the new opening, and names it.
    void reopenedConnectionRecordsItsNewOperator() {
        TestFolder f;
        // Leaves just the student's number and name as parameters, so the two inserts differ in
        // nothing else that could explain a difference in the recorded history.
        const QString insert =
            "insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, Total, "
            "Grade, Ket) values ('MI1A', '1101', ?, ?, 80, 80, 80, 80, 80, 'C', 'CUKUP')";
        // Returns the server process behind the connection and the name that process shows in
        // pg_stat_activity. The same process number before and after means the same session.
        const auto backend = [](Connection& c) {
            Recordset rs;
            rs.Open("select pg_backend_pid() as P, application_name as A from pg_stat_activity "
                    "where pid = pg_backend_pid()",
                    c);
            return QStringList{rs.Text("P"), rs.Text("A")};
        };
        // Emptied first, because the rows checked at the end must carry the texts given to
        // setOperation.
        history::setOperationSource({});
        history::setOperator("BUDI");
        history::setOperation("Entri Nilai");
        Connection c;
        open(c, f);
        QStringList first;
        if (TestFolder::onServer())
            first = backend(c);
        c.Execute(insert, {"2501001", "ANDI"});
        // Set before the second opening, which is the moment when the session has to take them up.
        // The connection is opened again here without a Close in between.
        history::setOperator("SITI");
        history::setOperation("Nilai Her");
        open(c, f);
        if (TestFolder::onServer()) {
            const QStringList again = backend(c);
            // An equal process number shows that the session was taken up again, and the name
            // checked next shows that it was also told of the new operator. Either one alone would
            // miss a session that goes on under the old name.
            QCOMPARE(again[0], first[0]);
            QVERIFY2(again[1].startsWith("Tovarin SITI@"), qPrintable(again[1]));
        }
        c.Execute(insert, {"2501002", "CITRA"});
        c.Close();
        Recordset rs;
        Connection check;
        open(check, f);
        // The test does not write to RiwayatNilai itself: one row there is expected for each of
        // the two inserts into Nilai, with the operator and operation in force when the connection
        // was opened.
        rs.Open("select NIM, NamaOpr, Operasi from RiwayatNilai order by NIM", check);
        QStringList recorded;
        for (; !rs.Eof(); rs.MoveNext())
            recorded << rs.Text("NIM") + " " + rs.Text("NamaOpr") + " " + rs.Text("Operasi");
        QCOMPARE(recorded, QStringList({"2501001 BUDI Entri Nilai", "2501002 SITI Nilai Her"}));
        // Operator and operation outlive this test, so they are emptied for the ones that follow.
        history::setOperator(QString());
        history::setOperation(QString());
    }

    // A kept session whose server process has ended (the server restarted,
    // or an administrator ended it) is replaced on the next opening without
    // a word to the caller.
    void endedSessionIsReplacedSilently() {
        if (!TestFolder::onServer())
            QSKIP("server only: the file has no session to end");
        TestFolder f;
        const auto pid = [](Connection& c) {
            Recordset rs;
            rs.Open("select pg_backend_pid() as P", c);
            return rs.Field("P").toLongLong();
        };
        Connection c;
        open(c, f);
        const qlonglong ended = pid(c);
        // The connection is closed before its server process is ended, so the session dies while
        // nobody is using it and the loss first shows at the next opening.
        c.Close();
        f.exec("select pg_terminate_backend(?)", {ended});
        Connection owner;
        owner.OpenAsOwner(f.connectionString());
        // pg_terminate_backend only sends a signal, so the process may live a little longer. The
        // loop asks every 10 ms until it is gone from pg_stat_activity and gives up after 200
        // tries, about two seconds. Opening sooner could find the old session still alive.
        for (int tries = 0;; ++tries) {
            Recordset rs;
            rs.Open("select count(*) from pg_stat_activity where pid = ?", owner, {ended});
            if (rs.Value(0).toLongLong() == 0)
                break;
            QVERIFY(tries < 200);
            QTest::qWait(10);
        }
        open(c, f);
        // A different process number shows that a new session was made. The insert after it shows
        // that the session is usable at once, with no error told to the caller.
        QVERIFY(pid(c) != ended);
        c.Execute("insert into Kasir (KodeKsr, NamaKsr) values ('K0001', 'ANI')");
        QCOMPARE(c.Changes(), 1);
    }

    // Sessions are taken up again only by openings of their own kind: a
    // report's stays read-only, a clerk's stays writable.
    void sessionsKeepTheirKind() {
        if (!TestFolder::onServer())
            QSKIP("server only: the file has no read-only role or session");
        TestFolder f;
        // Asks the session for its own default, so the answer comes from the server and not from
        // what the program believes about the connection.
        const auto readOnly = [](Connection& c) {
            Recordset rs;
            rs.Open("select current_setting('default_transaction_read_only') as R", c);
            return rs.Text("R");
        };
        // The first round may have to make its sessions, while the second finds those that the
        // first one left behind. A mix-up of kinds would show then. The rounds store K0000 and
        // K0001, so the count at the end is 2.
        for (int round = 0; round < 2; ++round) {
            Connection report;
            report.OpenForReports(f.connectionString());
            QCOMPARE(readOnly(report), QString("on"));
            report.Close();
            Connection clerk;
            open(clerk, f);
            QCOMPARE(readOnly(clerk), QString("off"));
            clerk.Execute("insert into Kasir (KodeKsr, NamaKsr) values (?, 'ANI')",
                          {QString("K000%1").arg(round)});
            clerk.Close();
            // Opened right after the clerk's writable session was given back, which is the moment
            // when a report could most easily be handed the wrong one.
            report.OpenForReports(f.connectionString());
            QCOMPARE(readOnly(report), QString("on"));
            // K0000 exists in both rounds, so the refusal is about the right to write and not
            // about a missing row.
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     report.Execute("delete from Kasir where KodeKsr = 'K0000'"));
        }
        Connection check;
        open(check, f);
        Recordset rs;
        rs.Open("select count(*) from Kasir", check);
        QCOMPARE(rs.Value(0), QVariant(qlonglong(2)));
    }

    // A clerk's login role may read the operators (the login does) but never
    // make, change or remove one; a report's may read neither password.
    // Plain SQL, as a client that goes around the program would send it.
    void rolesKeepToTheirRights_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("allowed");
        const QString clerk = "tovarin_program";
        const QString report = "tovarin_report";
        QTest::newRow("clerk adds an administrator")
            << clerk
            << "insert into Operator (NamaOpr, PasswordOpr, Status) values ('EVIL', 'X', "
               "'ADMINISTRATOR')"
            << false;
        QTest::newRow("clerk promotes an operator")
            << clerk << "update Operator set Status = 'ADMINISTRATOR'" << false;
        QTest::newRow("clerk sets a password")
            << clerk << "update Operator set PasswordOpr = 'X'" << false;
        QTest::newRow("clerk removes the operators") << clerk << "delete from Operator" << false;
        // PostgreSQL has a right of its own for truncate, apart from the one for delete, so the
        // row above does not cover it.
        QTest::newRow("clerk empties the operators") << clerk << "truncate Operator" << false;
        QTest::newRow("clerk reads what the login reads")
            << clerk << "select NamaOpr, PasswordOpr, Status from Operator" << true;
        // The server checks the right to a statement whether or not a row matches, so this passes
        // although the test stores no K0001.
        QTest::newRow("clerk keeps the users")
            << clerk << "update Kasir set NamaKsr = 'ANI' where KodeKsr = 'K0001'" << true;
        QTest::newRow("report reads operator passwords")
            << report << "select PasswordOpr from Operator" << false;
        // The star takes in the password column, and one column without the right refuses the
        // whole statement. Naming just the permitted columns, as a row further down does, is
        // allowed.
        QTest::newRow("report reads operators whole")
            << report << "select * from Operator" << false;
        QTest::newRow("report reads user passwords")
            << report << "select PasswordKsr from Kasir" << false;
        QTest::newRow("report reads operators by name")
            << report << "select NamaOpr, Status from Operator" << true;
        QTest::newRow("report reads users by name")
            << report << "select KodeKsr, NamaKsr from Kasir" << true;
        QTest::newRow("report reads grades") << report << "select NIM, Total from Nilai" << true;
        QTest::newRow("clerk changes the letterhead")
            << clerk << "insert into KopSurat (Isi) values ('nama \"X\"')" << false;
        // The clerk may give the file name alone. The next two rows also give Oleh or Waktu and
        // must be refused, so who made a backup and when cannot be supplied by the client.
        QTest::newRow("clerk records a backup")
            << clerk << "insert into CadanganServer (Berkas) values ('a.dump')" << true;
        QTest::newRow("clerk records a backup under another name")
            << clerk << "insert into CadanganServer (Berkas, Oleh) values ('a.dump', 'ADMIN')"
            << false;
        QTest::newRow("clerk dates a backup")
            << clerk << "insert into CadanganServer (Berkas, Waktu) values ('a.dump', now())"
            << false;
    }
    void rolesKeepToTheirRights() {
        QFETCH(QString, role);
        QFETCH(QString, statement);
        QFETCH(bool, allowed);
        if (!TestFolder::onServer())
            QSKIP("server only: the database file has no roles");
        TestFolder f;
        // Two operators with different states, so that a promotion, a removal or an addition would
        // each change the list compared at the end.
        f.addOperator("ADMIN", "RAHASIA", "ADMINISTRATOR");
        f.addOperator("BUDI", "RAHASIA", "OPERATOR");
        Connection c;
        c.Open(connectionStringFor(f.loginRole(role)));
        bool refused = false;
        try {
            // Goes to the handle directly instead of through Connection::Execute, so the server's
            // rights are what is tested and not something the program does on the way.
            c.handle()->runScript(statement);
        } catch (const DbError& e) {
            refused = true;
            // Only a refusal for lack of rights counts. A misspelt table or column would also
            // throw, and without this check it would pass as a refusal.
            QVERIFY2(e.cause() == DbError::Cause::Denied, qPrintable(e.message()));
        }
        QCOMPARE(refused, !allowed);
        // Checked after the permitted statements too, so no row of the table, refused or allowed,
        // may leave the operators changed.
        QCOMPARE(tovarin::test::rows(f, "select NamaOpr, Status from Operator order by NamaOpr"),
                 QStringList({"ADMIN|ADMINISTRATOR", "BUDI|OPERATOR"}));
    }

    // A connection closed in the middle of a transaction (open, or failed)
    // stores nothing of it, and the next opening starts outside any
    // transaction.
    void closedTransactionNeverLeaks_data() {
        QTest::addColumn<bool>("failed");
        QTest::newRow("transaction open") << false;
        QTest::newRow("transaction failed") << true;
    }
    void closedTransactionNeverLeaks() {
        QFETCH(bool, failed);
        TestFolder f;
        Connection c;
        open(c, f);
        // Begun by hand and not with a Transaction object, since that object would end the
        // transaction at its own scope and Close would find nothing open.
        c.BeginTrans();
        c.Execute("insert into Kasir (KodeKsr, NamaKsr) values ('K0001', 'ANI')");
        // On PostgreSQL an error inside a transaction leaves it failed, and further statements are
        // refused until it is rolled back. This row makes sure that such a state does not survive
        // the closing either.
        if (failed)
            QVERIFY_THROWS_EXCEPTION(DbError, c.Execute("insert into TidakAda values (1)"));
        c.Close();
        open(c, f);
        QVERIFY(!c.InTransaction());
        // Runs with no transaction of its own, so it has to be stored at once. Were the old
        // transaction still open, this row would be lost with the Close that follows, and the
        // final check would not find K0002.
        c.Execute("insert into Kasir (KodeKsr, NamaKsr) values ('K0002', 'BUDI')");
        c.Close();
        Connection check;
        open(check, f);
        Recordset rs;
        rs.Open("select KodeKsr from Kasir order by KodeKsr", check);
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Text("KodeKsr"), QString("K0002"));
    }

    // A server that cannot be reached is told as such, in Indonesian, and
    // never leaves the program hanging at its start: a folder where no
    // server's socket is fails at once, an address that takes the
    // connection and never answers after the connect timeout of every
    // connection.
    void unreachableServer_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("no server at the socket folder") << false;
        QTest::newRow("an address that never answers") << true;
    }
    void unreachableServer() {
        QFETCH(bool, silent);
        if (silent && TestFolder::onServer())
            QSKIP("the same connection on either run: waited for once, on the file's run");
        QTemporaryDir folder;
        // libpq takes a host that begins with a slash as the folder of a Unix socket. The
        // subfolder kosong is never made, so there is nothing to connect to and the attempt fails
        // at once.
        QString host = QStringLiteral("host = %1\n").arg(folder.filePath("kosong"));
        int listener = -1;
        if (silent) {
            // Taken by the kernel's backlog, never accepted, never answered.
            listener = ::socket(AF_INET, SOCK_STREAM, 0);
            // Zeroed, so the port is 0 and the kernel chooses a free one at bind. That way the
            // test cannot clash with a port already in use.
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0);
            QVERIFY(::listen(listener, 4) == 0);
            // Reads back the port the kernel chose. It is in network byte order, which is why
            // ntohs is applied before it is written into the setting.
            QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
            host = QStringLiteral("host = 127.0.0.1\nport = %1\n").arg(ntohs(address.sin_port));
        }
        // The setting is written into the folder under the name the program looks for, and
        // connectionStringFor is then given nothing but the folder. The file is closed before
        // that, so its text is complete on disk.
        QFile setting(folder.filePath(ServerSetting::fileName));
        QVERIFY(setting.open(QIODevice::WriteOnly));
        setting.write((host + "dbname = tovarin\nuser = tu1\n").toUtf8());
        setting.close();
        try {
            Connection c;
            c.Open(connectionStringFor(folder.path()));
            QFAIL("connected");
        } catch (const DbError& e) {
            // Kind and cause tell two things apart: the failure happened while opening, and the
            // reason was an unreachable server and not, for example, a damaged file.
            QCOMPARE(e.kind(), DbError::Kind::Open);
            QCOMPARE(e.cause(), DbError::Cause::ConnectionLost);
            QVERIFY2(e.message().startsWith("Server database tidak dapat dihubungi.\rPeriksa "
                                            "jaringan"),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains("tovarin on "), qPrintable(e.message()));
            // Without this a connection refused at once would pass as well. The word shows that
            // the attempt really waited and was ended by the connect timeout.
            if (silent)
                QVERIFY2(e.message().contains("timeout"), qPrintable(e.message()));
        }
        // Still -1 in the row without a listener, where there is nothing to close.
        if (listener >= 0)
            ::close(listener);
    }

    // The server setting names a connection and never holds a password.
    void serverSetting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("conninfo"); // empty: refused
        QTest::addColumn<QString>("refusal");
        // The line that starts with # is dropped, the values come out in quotes, and a
        // connect_timeout of 10 is added because the text gives none.
        QTest::newRow("host, database, user")
            << "# kantor\nhost = 192.168.1.10\ndbname = tovarin\nuser = tu1\n"
            << "host='192.168.1.10' dbname='tovarin' user='tu1' connect_timeout='10'"
            << "";
        // Lines may end in \r\n, and blanks around the equals sign may be there or not. The
        // report_user is the program's own key, so it is kept apart and does not appear in the
        // conninfo, where libpq would reject it.
        QTest::newRow("service, report user") << "service=tovarin\r\nreport_user = laporan\r\n"
                                              << "service='tovarin' connect_timeout='10'"
                                              << "";
        // In a quoted conninfo value an apostrophe has to be written with a backslash before it,
        // or the value would end at the o.
        QTest::newRow("a quote in a value") << "dbname = o'neil"
                                            << "dbname='o\\'neil' connect_timeout='10'"
                                            << "";
        QTest::newRow("owner for restores") << "host = x\nuser = tu1\nowner_user = pemilik\n"
                                            << "host='x' user='tu1' connect_timeout='10'"
                                            << "";
        // An unreachable server is told within seconds; the office's own
        // wait is kept.
        QTest::newRow("its own connect timeout") << "host = x\nconnect_timeout = 30\n"
                                                 << "host='x' connect_timeout='30'"
                                                 << "";
        // The key is written with a capital P and refused all the same, so the spelling of the key
        // is no way round the rule.
        QTest::newRow("a password") << "host = x\nPassword = rahasia"
                                    << ""
                                    << "kata sandi tidak boleh";
        QTest::newRow("an unknown key") << "hots = x"
                                        << ""
                                        << "tidak dikenal: hots";
        QTest::newRow("no equals sign") << "host x"
                                        << ""
                                        << "nama = nilai";
    }
    void serverSetting() {
        QFETCH(QString, text);
        QFETCH(QString, conninfo);
        QFETCH(QString, refusal);
        try {
            const ServerSetting s = ServerSetting::parse(text, "DBNILAI.server");
            // Reaching this line means the text was accepted, which is an error in the rows that
            // expect a refusal.
            QVERIFY2(refusal.isEmpty(), "accepted");
            QCOMPARE(s.conninfo(), conninfo);
            if (text.contains("report_user"))
                QCOMPARE(s.reportUser, QString("laporan"));
            // A restore runs as the owner: the user is replaced, nothing else.
            if (text.contains("owner_user"))
                QCOMPARE(s.conninfo(s.ownerUser),
                         QString("host='x' user='pemilik' connect_timeout='10'"));
        } catch (const DbError& e) {
            QVERIFY2(!refusal.isEmpty(), qPrintable(e.message()));
            // The expected words are looked for in the engine's part of the error, where the
            // refused key or rule is named.
            QVERIFY2(e.engineMessage().contains(refusal), qPrintable(e.engineMessage()));
            // The refusal may name the key but must not repeat its value, because messages are
            // shown on the screen.
            QVERIFY(!e.message().contains("rahasia"));
        }
    }

    // The clerk reads what happened and what to do; the statement or file and
    // the engine's own (often English) words come only below the line for the
    // administrator.
    void causesAreToldInIndonesian_data() {
        // Kind and cause travel through the table as int and are cast back to their enums in the
        // test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("begins");
        const int statement = int(DbError::Kind::Statement);
        QTest::newRow("serialisation") << statement << int(DbError::Cause::Serialization)
                                       << "Data yang sama diubah pengguna lain";
        QTest::newRow("connection lost") << statement << int(DbError::Cause::ConnectionLost)
                                         << "Hubungan ke server database terputus";
        QTest::newRow("busy") << statement << int(DbError::Cause::Busy)
                              << "Database sedang dipakai program lain (terkunci).";
        QTest::newRow("row changed elsewhere")
            << statement << int(DbError::Cause::ChangedElsewhere)
            << "Baris ini telah diubah atau dihapus di tempat lain; data dibaca ulang.\r";
        QTest::newRow("refused by the server's rights")
            << statement << int(DbError::Cause::Denied)
            << "Server database menolak perintah ini: login PC ini tidak berhak melakukannya.\r"
               "Mintalah administrator";
        QTest::newRow("other") << statement << int(DbError::Cause::Other)
                               << "Perintah database gagal.\r";
        QTest::newRow("not opened") << int(DbError::Kind::Open) << int(DbError::Cause::Other)
                                    << "Database tidak dapat dibuka.\r";
        // A misuse gets a heading of its own, chosen by the kind, although its cause is Other just
        // as in the two rows above it.
        QTest::newRow("misuse") << int(DbError::Kind::Usage) << int(DbError::Cause::Other)
                                << "Kesalahan database.\r";
    }
    void causesAreToldInIndonesian() {
        QFETCH(int, kind);
        QFETCH(int, cause);
        QFETCH(QString, begins);
        // Built by hand, so the wording for causes that are hard to bring about can be checked
        // without a database.
        const DbError e(DbError::Kind(kind), "update Nilai set Total = ?", "engine says",
                        DbError::Cause(cause));
        // The divider between the two parts of a message: a blank line, then the heading for the
        // administrator. The parts of a message are separated by \r, not \n.
        const QString admin = "\r\rKeterangan untuk administrator:\r";
        QVERIFY2(e.message().startsWith(begins), qPrintable(e.message()));
        QVERIFY2(e.message().endsWith(admin + "update Nilai set Total = ?\rengine says"),
                 qPrintable(e.message()));
        // Two dividers would mean that one finished message had been wrapped in another.
        QCOMPARE(e.message().count(admin), 1);
        // Takes the part before the divider, which is what the clerk reads. Neither the statement
        // nor the engine's words may appear in it.
        const QString clerks = e.message().section(admin, 0, 0);
        QVERIFY2(!clerks.contains("update") && !clerks.contains("engine"), qPrintable(clerks));
    }

    // Work stored before the failing operation is told instead of the word
    // that nothing was stored, whatever the cause.
    void whatWasStoredBeforeIsTold_data() {
        QTest::addColumn<int>("cause");
        QTest::newRow("busy") << int(DbError::Cause::Busy);
        QTest::newRow("serialisation") << int(DbError::Cause::Serialization);
        QTest::newRow("connection lost") << int(DbError::Cause::ConnectionLost);
        QTest::newRow("other") << int(DbError::Cause::Other);
    }
    void whatWasStoredBeforeIsTold() {
        QFETCH(int, cause);
        DbError e(DbError::Kind::Statement, "commit", "engine says", DbError::Cause(cause));
        // Set first on purpose: setStoredBefore below then has to replace this sentence, not stand
        // beside it. Telling both would contradict itself.
        e.setNothingStored();
        // The first letter is left out so that the words are found both at the start of a sentence
        // and inside one. For the cause Other the sentence is not required.
        QVERIFY(e.message().contains("idak ada yang disimpan") ||
                DbError::Cause(cause) == DbError::Cause::Other);
        e.setStoredBefore("Baris A tersimpan.");
        const QString clerks = e.message().section("\r\rKeterangan untuk administrator:", 0, 0);
        // The full stop before and the \r after show that the text follows a finished sentence and
        // closes its line.
        QVERIFY2(clerks.contains(". Baris A tersimpan.\r"), qPrintable(clerks));
        QVERIFY2(!clerks.contains("idak ada yang disimpan"), qPrintable(clerks));
    }

    // Work refused because another PC holds it is told in the refusal's own
    // words, whoever shows it.
    void aRefusalIsToldAsItIs() {
        const QString text = "Kelas MI1A sedang dikerjakan oleh SITI di TU-PC3";
        // The message equals the text exactly, with no heading before it and no part for the
        // administrator after it, unlike the other errors tested above.
        QCOMPARE(tovarin::data::holds::Refused(text).message(), text);
    }

    // Values given as parameters are not part of the SQL text, so quotes in them need no doubling.
    // The name holds a single apostrophe and a doubled one, and both must come back as they were:
    // halving the doubled one would be as wrong as failing on the single one.
    void apostropheStoredAndFound() {
        TestFolder f;
        Connection c;
        open(c, f);
        c.Execute("insert into Mahasiswa (NIM, NamaMhs) values (?, ?)",
                  {"0601001", "MA'RUF O''NEIL"});
        Recordset rs;
        rs.Open("select NamaMhs from Mahasiswa where NamaMhs = ?", c, {"MA'RUF O''NEIL"});
        QVERIFY(!rs.Eof());
        QCOMPARE(rs.Text("namamhs"), QString("MA'RUF O''NEIL"));
    }

    // Table names, column names and compared text ignore case, on the file as on the server. The
    // row is stored as BUDI in MI1A and found with budi and mi1a, yet the value read back keeps
    // the case it was stored in.
    void namesAndTextInAnyCase() {
        TestFolder f;
        Connection c;
        open(c, f);
        c.Execute("INSERT INTO mahasiswa (nim, NAMAMHS, Kelas) VALUES (?, ?, ?)",
                  {"0601001", "BUDI", "MI1A"});
        Recordset rs;
        rs.Open("select NAMAMHS from MAHASISWA where kelas = ? and namamhs = ?", c,
                {"mi1a", "budi"});
        QVERIFY(!rs.Eof());
        QCOMPARE(rs.Field("NamaMhs").toString(), QString("BUDI"));
        QCOMPARE(rs.Field("namamhs").toString(), QString("BUDI"));
        // Kelas is used in the condition but not selected, so it is no field of the result.
        QVERIFY(!rs.HasField("Kelas"));
    }

    // Text that spells a number is stored as a number in a numeric column, whether it is written
    // in the statement or passed as a string parameter. Comparisons and sums rely on this.
    void quotedDigitsBecomeNumbers() {
        TestFolder f;
        Connection c;
        open(c, f);
        c.Execute("insert into Nilai (NIM, Total, Absen) values ('0601001', '85', '70.5')");
        c.Execute("insert into Nilai (NIM, Total) values (?, ?)", {"0601002", QString("59.9")});
        c.Execute("insert into Nilai (NIM, Total) values (?, ?)", {"0601003", QString("60")});
        Recordset rs;
        rs.Open("select * from Nilai where NIM = '0601001'", c);
        // A whole number has to come back as a 64-bit integer and not as text or a double, so the
        // type is checked as well as the value.
        QCOMPARE(rs.Field("Total").typeId(), int(QMetaType::LongLong));
        QCOMPARE(rs.Field("Total").toLongLong(), 85);
        QCOMPARE(rs.Field("Absen").toDouble(), 70.5);
        c.Execute("update Nilai set Tugas = ? where NIM = '0601001'", {59.99999999999999});
        // Runs the same statement again. The rows held by the Recordset were read before the
        // update and would still show the old Tugas.
        rs.Requery();
        QCOMPARE(rs.Text("Tugas"), QString("59.99999999999999")); // never rounded for display
        // Of 85, 59.9 and 60 just 59.9 lies below 60. The value 60 itself tests the limit, where a
        // passing total must not be counted.
        rs.Open("select NIM from Nilai where TOTAL<60", c);
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Text("NIM"), QString("0601002"));
        rs.Open("select (Total*0.3) as T from Nilai where NIM = ?", c, {"0601001"});
        QCOMPARE(rs.Field("T").toDouble(), 25.5);
    }

    // A computed total is stored with the decimals it has, as the database
    // itself writes it out too: 9 + 17 + 24 + 35.2 is 85.2, not the
    // 85.200000000000003 of its seventeen digits; the program reads back
    // the same number.
    void computedNumbersStoredWithTheirDecimals() {
        TestFolder f;
        Connection c;
        open(c, f);
        const double total = 90 * 0.1 + 85 * 0.2 + 80 * 0.3 + 88 * 0.4;
        c.Execute("insert into Nilai (NIM, Total) values (?, ?)", {"0601001", total});
        Recordset rs;
        rs.Open("select Total, cast(Total as text) as T from Nilai", c);
        // QCOMPARE allows doubles a tiny difference, so this line alone would not notice a stray
        // last digit. The text compared next does.
        QCOMPARE(rs.Field("Total").toDouble(), total);
        QCOMPARE(rs.Text("T"), QString("85.2"));
    }

    // The number at the start of a text counts and what follows is ignored: 12abc gives 12 and
    // 59.9x gives 59.9. Blanks around it do not matter, and text without a number, empty text and
    // null give 0.
    void valFunction_data() {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<double>("expected");
        QTest::newRow("digits") << QVariant("85") << 85.0;
        QTest::newRow("leading number") << QVariant("12abc") << 12.0;
        QTest::newRow("no number") << QVariant("abc") << 0.0;
        QTest::newRow("empty") << QVariant("") << 0.0;
        QTest::newRow("blanks") << QVariant("  7 ") << 7.0;
        QTest::newRow("fraction") << QVariant("59.9x") << 59.9;
        QTest::newRow("negative") << QVariant("-3") << -3.0;
        QTest::newRow("number") << QVariant(42.5) << 42.5;
        QTest::newRow("null") << QVariant() << 0.0;
    }

    // The function exists twice, as val() inside SQL and as dialect::val in the program. Both are
    // given the same input and must agree, or a total worked out in a statement would differ from
    // one worked out on a screen.
    void valFunction() {
        QFETCH(QVariant, input);
        QFETCH(double, expected);
        TestFolder f;
        Connection c;
        open(c, f);
        Recordset rs;
        rs.Open("select val(?) as V", c, {input});
        QCOMPARE(rs.Field("V").toDouble(), expected);
        QCOMPARE(dialect::val(input).toDouble(), expected);
    }

    // Runs the functions left, right, mid and iif and the form delete * from on real rows, on
    // either engine. Statements are translated before they run, so it also checks what the
    // translation must leave alone: literals and comments.
    void dialectOnRealRows() {
        TestFolder f;
        Connection c;
        open(c, f);
        // The fourth digit of the NIM and the first of the course code agree in the three pairs: 1
        // and 1101, 2 and 2101, 1 and 1201. The first query below therefore finds 3 rows.
        for (const auto& [nim, kode] :
             {std::pair{"0601001", "1101"}, {"0602001", "2101"}, {"0601002", "1201"}})
            c.Execute("insert into Master (NIM, KodeMK) values (?, ?)", {nim, kode});
        Recordset rs;
        rs.Open(
            "select NIM, KodeMK from Master where mid(nim,4,1) = left(kodemk,1) order by nim desc",
            c);
        QCOMPARE(rs.RecordCount(), 3);
        QCOMPARE(rs.Text("NIM"), QString("0602001"));
        // The fourth digit is 1 in 0601001 and 0601002 but 2 in 0602001, hence 2.
        rs.Open("select count(NIM) as JMLMI from Master where mid(NIM, 4, 1) = '1'", c);
        QCOMPARE(rs.Field("jmlmi").toInt(), 2);
        // For 0602001 the course is 2101. Its first character is not 1, so iif gives its third
        // argument, and its last two characters are 01.
        rs.Open(
            "select iif(left(KodeMK,1)='1','MI','LAIN') as J, right(KodeMK, 2) as R from Master "
            "where NIM = ?",
            c, {"0602001"});
        QCOMPARE(rs.Text("J"), QString("LAIN"));
        QCOMPARE(rs.Text("R"), QString("01"));
        rs.Open("select distinct left(KodeMK, 1) as D from Master order by D", c);
        QCOMPARE(rs.RecordCount(), 2);
        // A literal that spells a dialect word is not rewritten.
        rs.Open("select 'left(x) delete * from' as S", c);
        QCOMPARE(rs.Text("S"), QString("left(x) delete * from"));
        // Comments are passed over: a quote inside one starts no literal.
        rs.Open("select /* ' */ 'left(1)' as S, left('abc', 1) as L /* it's */", c);
        QCOMPARE(rs.Text("S"), QString("left(1)"));
        QCOMPARE(rs.Text("L"), QString("a"));
        // The line comment ends at the newline, so the quote in it opens nothing and left() on the
        // next line is still translated.
        rs.Open("select -- it's\n left('abc', 2) as L", c);
        QCOMPARE(rs.Text("L"), QString("ab"));
        // Calls the translation directly, since an engine need not accept this text. A comment
        // without an end runs to the end of the statement and comes back unchanged.
        QCOMPARE(dialect::translate("select 1 /* left( unterminated"),
                 QString("select 1 /* left( unterminated"));
        c.Execute("delete * from Master");
        rs.Open("select * from Master", c);
        QVERIFY(rs.Eof());
    }

    // Tables listed with commas are combined with one another and narrowed by the condition. Both
    // students have a 1 as fourth digit and both courses begin with 1, so 2 times 2 gives 4 rows
    // in Master.
    void severalTablesInOneFrom() {
        TestFolder f;
        Connection c;
        open(c, f);
        c.Execute(
            "insert into Mahasiswa (NIM, Jurusan) values ('0601001', 'MANAJEMEN INFORMATIKA')");
        c.Execute(
            "insert into Mahasiswa (NIM, Jurusan) values ('0601002', 'MANAJEMEN INFORMATIKA')");
        c.Execute("insert into MataKuliah (KodeMK, NamaMK) values ('1101', 'ALGORITMA')");
        c.Execute("insert into MataKuliah (KodeMK, NamaMK) values ('1102', 'BASIS DATA')");
        c.Execute("insert into Master (NIM, KodeMK) select Mahasiswa.NIM, MataKuliah.KodeMK from "
                  "Mahasiswa, MataKuliah where mid(Mahasiswa.NIM,4,1) = left(MataKuliah.KodeMK,1)");
        Recordset rs;
        rs.Open("select count(*) as N from Master", c);
        QCOMPARE(rs.Field("N").toInt(), 4);
        rs.Open("select Mahasiswa.NIM, MataKuliah.NamaMK from Mahasiswa, MataKuliah, Master where "
                "Master.NIM = Mahasiswa.NIM and Master.KodeMK = MataKuliah.KodeMK order by "
                "MataKuliah.KodeMK",
                c);
        QCOMPARE(rs.RecordCount(), 4);
        // A field can be asked for by table and column together. Ordered by course code, the first
        // row belongs to 1101, which is ALGORITMA.
        QCOMPARE(rs.Text("MataKuliah.NamaMK"), QString("ALGORITMA"));
    }

    // Follows one Recordset through its moves. It opens on the first row, MoveNext past the last
    // sets Eof, where reading a field throws, and MoveFirst makes it readable again. Code that
    // loops must therefore test Eof before it reads.
    void cursorMovesAndRequery() {
        TestFolder f;
        Connection c;
        open(c, f);
        c.Execute("insert into Dosen values ('A1', 'SATU')");
        c.Execute("insert into Dosen values ('A2', 'DUA')");
        Recordset rs;
        rs.Open("select * from Dosen order by KodeDsn", c);
        QCOMPARE(rs.Text("KodeDsn"), QString("A1"));
        rs.MoveNext();
        QCOMPARE(rs.Text("KodeDsn"), QString("A2"));
        rs.MoveNext();
        QVERIFY(rs.Eof());
        QVERIFY_THROWS_EXCEPTION(DbError, rs.Field("KodeDsn"));
        rs.MoveFirst();
        QCOMPARE(rs.Text("KodeDsn"), QString("A1"));
        c.Execute("insert into Dosen values ('A0', 'NOL')");
        // The new row appears only after Requery, which also puts the cursor back on the first
        // row. A0 sorts before A1, so that is now the current one.
        rs.Requery();
        QCOMPARE(rs.RecordCount(), 3);
        QCOMPARE(rs.Text("KodeDsn"), QString("A0"));
        // Removes the current row from the table and leaves the cursor on the row that followed,
        // A1. A loop that deletes should not also move on, or it would pass over a row.
        rs.Delete();
        QCOMPARE(rs.Text("KodeDsn"), QString("A1"));
        Recordset check;
        check.Open("select * from dosen where kodedsn = 'A0'", c);
        QVERIFY(check.Eof());
        Recordset joined;
        // A count is worked out from many rows and corresponds to none of them, so there is
        // nothing that Delete could remove and it has to throw.
        joined.Open("select count(*) as N from Dosen", c);
        QVERIFY_THROWS_EXCEPTION(DbError, joined.Delete());
    }

    // An error carries the statement as the caller wrote it, with the question mark in place of
    // the value, and the engine's own words beside it.
    void rejectedStatementNamesItself() {
        TestFolder f;
        Connection c;
        open(c, f);
        try {
            c.Execute("insert into NoSuchTable values (?)", {"x"});
            QFAIL("no error");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::Statement);
            QCOMPARE(e.subject(), QString("insert into NoSuchTable values (?)"));
            // Compared without regard to case because PostgreSQL turns unquoted names into lower
            // case in its messages.
            QVERIFY(e.engineMessage().contains("NoSuchTable", Qt::CaseInsensitive));
            QVERIFY(e.message().contains("NoSuchTable", Qt::CaseInsensitive));
        }
    }

    // The two spellings of the file name differ in case and must lead to the same file. The last
    // row adds a nested folder with blanks in both parts of its path.
    void connectionStringForms_data() {
        QTest::addColumn<QString>("subfolder");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("as the shell spells it") << QString() << QString("\\DBNILAI.mdb");
        QTest::newRow("as the remedial grids spell it") << QString() << QString("\\DBnilai.mdb");
        QTest::newRow("folder with blanks")
            << QString("Data Akademik/Nilai 2026") << QString("\\DBnilai.mdb");
    }

    // The path is put together with a backslash and an .mdb name, as the strings in the table give
    // it, and must still reach the database that TestFolder made. The row written beforehand
    // through the folder shows that this very file was opened and not a new, empty one.
    void connectionStringForms() {
        TOVARIN_SQLITE_ONLY("the database file is found by its name");
        QFETCH(QString, subfolder);
        QFETCH(QString, fileName);
        TestFolder f(subfolder);
        f.exec("insert into Dosen values ('X1', 'SATU')");
        Connection c;
        c.Open("PROVIDER=SQLite;Data Source=" + f.path() + fileName, "", "");
        Recordset rs;
        rs.Open("select * from Dosen", c);
        QCOMPARE(rs.Text("NamaDsn"), QString("SATU"));
        // Resolves the path without opening anything, here with the keywords in lower case, so
        // they too are read without regard to case.
        QCOMPARE(ConnectionString::parse("provider=SQLite;data source=" + f.path() + fileName)
                     .resolvedPath(),
                 f.databasePath());
    }

    // An empty content with create false means that no file is written at all. The other two rows
    // write a file that exists and can be read but holds no database, one of them 4096 bytes long
    // and the other much shorter.
    void unusableFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("not a database") << QByteArray(4096, 'x') << true;
        QTest::newRow("empty text file") << QByteArray("hello world, this is not sqlite\n") << true;
    }

    // Opening must fail at once with the path in the message, not later at the first statement,
    // and must not leave the Connection looking open.
    void unusableFiles() {
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        // The false keeps TestFolder from making a database, so the path is free for the content
        // of the row or stays empty.
        TestFolder f(QString(), false);
        if (create) {
            // The file object ends with this block, which writes out and closes the file before
            // the connection opens it.
            QFile file(f.databasePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        Connection c;
        try {
            c.Open(f.connectionString());
            QFAIL("opened");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::Open);
            QCOMPARE(e.subject(), f.databasePath());
            QVERIFY(!e.engineMessage().isEmpty());
            QVERIFY(e.message().contains(f.databasePath()));
        }
        QVERIFY(!c.IsOpen());
    }

    // A second SQLite handle plays the other program. Its exclusive lock shuts out readers too, so
    // the opening itself fails. The same Connection must then open normally once the lock is gone,
    // which shows that a failed Open leaves nothing behind in it.
    void lockedDatabase() {
        TOVARIN_SQLITE_ONLY("another program locks the database file");
        TestFolder f;
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(f.databasePath().toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
        // Lowered before Open, because it is the opening that waits here, and put back right after
        // the expected failure.
        Connection::setBusyTimeoutMs(50);
        Connection c;
        QVERIFY_THROWS_EXCEPTION(DbError, c.Open(f.connectionString()));
        Connection::setBusyTimeoutMs(3000);
        sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        c.Open(f.connectionString());
        QVERIFY(c.IsOpen());
    }

    // A lock, a file that cannot be written and a full disk are told in
    // Indonesian with what to do; the engine's words stay below for the
    // administrator.
    void engineErrorsToldWithAdvice_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<QString>("engine");
        // An exclusive lock already stops the opening. The immediate lock in the next row still
        // lets others read, so there the opening gets through and the first insert is refused. The
        // advice is the same for both.
        QTest::newRow("locked while opening")
            << "exclusive" << int(DbError::Cause::Busy) << "Tunggu sebentar, lalu coba lagi."
            << "database is locked";
        QTest::newRow("locked while saving")
            << "immediate" << int(DbError::Cause::Busy) << "Tunggu sebentar, lalu coba lagi."
            << "database is locked";
        QTest::newRow("read-only")
            << "readonly" << int(DbError::Cause::ReadOnly) << "hak tulis folder database"
            << "attempt to write a readonly database";
        QTest::newRow("disk full")
            << "full" << int(DbError::Cause::Full) << "Kosongkan ruang disk, lalu coba lagi."
            << "database or disk is full";
    }
    void engineErrorsToldWithAdvice() {
        TOVARIN_SQLITE_ONLY("faults of the file: its lock, its rights, its disk (a server's "
                            "waits and lost links are told by lockWaitPastItsLimit and "
                            "causesAreToldInIndonesian)");
        QFETCH(QString, fault);
        QFETCH(int, cause);
        QFETCH(QString, advice);
        QFETCH(QString, engine);
        TestFolder f;
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(f.databasePath().toUtf8().constData(), &other), SQLITE_OK);
        // The words exclusive and immediate complete the begin statement. In the other two rows
        // this handle holds no lock and the fault is set on the connection under test.
        if (fault == "exclusive" || fault == "immediate")
            QCOMPARE(sqlite3_exec(other, ("begin " + fault.toUtf8()).constData(), nullptr, nullptr,
                                  nullptr),
                     SQLITE_OK);
        Connection::setBusyTimeoutMs(50);
        Connection c;
        try {
            c.Open(f.connectionString());
            // Makes SQLite refuse writes on this connection, so the message for a read-only
            // database comes up without changing the rights of a file.
            if (fault == "readonly")
                c.Execute("pragma query_only = 1");
            // Caps the size of the database so that it fills up without filling a disk. At
            // SQLite's usual page size of 4096 bytes, 40 pages are 163,840 bytes.
            if (fault == "full")
                c.Execute("pragma max_page_count = 40");
            // Up to 2000 rows of 200 characters, some 400,000 bytes, are more than the cap allows,
            // so the full row fails on the way. With the other faults the first insert already
            // throws, if Open has not.
            for (int i = 0; i < 2000; ++i)
                c.Execute("insert into Dosen values (?, ?)",
                          {QString::number(i), QString(200, QChar('D'))});
            QFAIL("stored");
        } catch (const DbError& e) {
            QCOMPARE(int(e.cause()), cause);
            // The layout checked here: the summary of the cause, the advice, an empty line at
            // index 2, the heading for the administrator, then the details with the engine's words
            // last.
            const QStringList lines = e.message().split('\r');
            QCOMPARE(lines.value(0), DbError::summary(e.cause()));
            QVERIFY2(lines.value(1).contains(advice), qPrintable(e.message()));
            QCOMPARE(lines.value(3), QString("Keterangan untuk administrator:"));
            QCOMPARE(lines.last(), engine);
        }
        Connection::setBusyTimeoutMs(3000);
        // Without a transaction SQLite reports an error for this rollback. The result is not
        // looked at, so the same ending serves the rows with a lock and those without.
        sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }

    // Three transactions on one connection: the first leaves its scope without commit, the second
    // fails after one good insert, and the third is committed. Only T3 may remain, and its success
    // also shows that the two before it left no transaction open.
    void uncommittedTransactionLeavesNothing() {
        TestFolder f;
        Connection c;
        open(c, f);
        {
            Transaction t(c);
            c.Execute("insert into Dosen values ('T1', 'SATU')");
        }
        try {
            Transaction t(c);
            c.Execute("insert into Dosen values ('T2', 'DUA')");
            // Dosen takes two values, so the three given here make the statement fail. The empty
            // catch is meant: the count at the end is what judges the outcome.
            c.Execute("insert into Dosen values (?, ?, ?)", {"too", "many", "values"});
            t.commit();
        } catch (const DbError&) {
        }
        {
            Transaction t(c);
            c.Execute("insert into Dosen values ('T3', 'TIGA')");
            t.commit();
        }
        Recordset rs;
        rs.Open("select KodeDsn from Dosen", c);
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Text("KodeDsn"), QString("T3"));
    }

    // Compares the tables of a new database with the list in tableNames(). Tables added for the
    // program's own use are taken out first, so a new one has to be added to that list here or the
    // count of 14 fails.
    void schemaHasFourteenTables() {
        TestFolder f;
        Connection c;
        open(c, f);
        QStringList tables = c.TableNames();
        // Besides the office's tables: the history, the holds on shared work,
        // the lecturers' web accounts, the academic periods and the states of
        // the grades, the record of printed copies, and on a server its
        // letterhead and the record of its backups.
        QStringList own{"RiwayatNilai", "KunciKerja",  "AkunDosen",
                        "Periode",      "StatusNilai", "Cetakan"};
        if (TestFolder::onServer())
            own << "KopSurat"
                << "CadanganServer";
        // Each name must be removed exactly once, so a missing table is noticed as well as a
        // surplus one. Case is ignored because a server may report the names in lower case.
        for (const QString& name : own)
            QVERIFY(tables.removeIf([&name](const QString& t) {
                return t.compare(name, Qt::CaseInsensitive) == 0;
            }) == 1);
        QCOMPARE(tables.size(), 14);
        QCOMPARE(tableNames().size(), 14);
        // Equal sizes alone would not show a wrong name, so each remaining table is also looked up
        // in the list.
        for (const QString& t : tables)
            QVERIFY(tableNames().contains(t, Qt::CaseInsensitive));
        // Making a database where one already exists must throw and not overwrite the data in it.
        if (!TestFolder::onServer())
            QVERIFY_THROWS_EXCEPTION(DbError, createDatabase(f.databasePath()));
    }

    // A grid reads its rows a page at a time by the hidden row key: every
    // table finds a row by its key without reading the whole table.
    void everyTableFindsARowByItsKey() {
        TestFolder f;
        Connection c;
        open(c, f);
        const bool server = TestFolder::onServer();
        if (server) // the tables are tiny: make the index the only choice left
            c.handle()->runScript("set enable_seqscan = off");
        for (const QString& table : c.TableNames()) {
            Recordset plan;
            // Asks the engine how it would run the query, without running it, so the tables may be
            // empty and the key 1 need not exist. RowKey() gives the name of the hidden key, which
            // differs between the engines.
            plan.Open(QString(server ? "explain select * from %1 where %2 = ?"
                                     : "explain query plan select * from %1 where %2 = ?")
                          .arg(table, c.RowKey()),
                      c, {1});
            // PostgreSQL gives the plan as text in its first column. SQLite's query plan has four
            // columns, with the description in the last, at index 3.
            const QString step = plan.Value(server ? 0 : 3).toString();
            // SQLite mentions the INTEGER PRIMARY KEY when it goes straight to a row by its key. A
            // plan that reads the whole table would say SCAN instead.
            QVERIFY2(step.contains(server ? "Index" : "INTEGER PRIMARY KEY"),
                     qPrintable(table + ": " + step));
        }
    }

    // A file made before student numbers were unique and before the holds
    // gets the holds' table when it is opened, and the unique index unless it
    // already holds a number twice (the check names those); its rows stay as
    // they were either way.
    void olderFileGetsUniqueStudentNumbers_data() {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("unique");
        QTest::newRow("every number once") << "2601002" << true;
        QTest::newRow("a number twice") << "2601001" << false;
    }
    void olderFileGetsUniqueStudentNumbers() {
        QFETCH(QString, second);
        QFETCH(bool, unique);
        TOVARIN_SQLITE_ONLY("the server's schema is made with the unique index");
        TestFolder f;
        // Turns a new database back into an older one: the table of holds is dropped, and the
        // unique index gives way to a plain one of the same name. The index has to go before the
        // insert, or the row that repeats a number would be refused.
        f.exec("drop table KunciKerja");
        f.exec("drop index Mahasiswa_NIM");
        f.exec("insert into Mahasiswa (NIM, NamaMhs) values ('2601001', 'ANI'), (?, 'BUDI')",
               {second});
        f.exec("create index Mahasiswa_NIM on Mahasiswa (NIM)");
        // This opening is the step under test, because it is what brings the file up to date.
        Connection c;
        open(c, f);
        Recordset rs;
        rs.Open("select sql from sqlite_master where name = 'Mahasiswa_NIM'", c);
        // SQLite keeps the statement that made an index, so its first words tell whether the plain
        // index has been replaced by a unique one.
        QCOMPARE(rs.Text("sql").startsWith("create unique index", Qt::CaseInsensitive), unique);
        rs.Open("select count(*) from Mahasiswa", c);
        QCOMPARE(rs.Value(0).toInt(), 2);
        // The table of holds on shared work comes with it either way.
        QVERIFY(c.TableNames().contains("KunciKerja", Qt::CaseInsensitive));
        // Tried only where the index is unique. In the other case the number is already there
        // twice and a third would be accepted.
        if (unique)
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     c.Execute("insert into Mahasiswa (NIM) values ('2601001')"));
    }

    // A hold lives while its program renews it: one left unrenewed past the
    // limit is stale and another program may take it over; the program's
    // own hold is its own to take again, and letting go frees it.
    void holdsLiveWhileRenewed() {
        TestFolder f;
        Connection c;
        open(c, f);
        // take() returns nothing when it succeeds and the hold that stands in the way when it does
        // not, so the negation means success. The second call shows that a program does not shut
        // itself out.
        QVERIFY(!holds::take(c, "Kelas MI1A"));
        QVERIFY(!holds::take(c, "Kelas MI1A"));
        // Written in UTC and in the form the Denyut column uses. Twice the limit puts it clearly
        // on the stale side, whatever time the test itself takes.
        const QString old = QDateTime::currentDateTimeUtc()
                                .addSecs(-2 * holds::staleAfterSeconds())
                                .toString("yyyy-MM-dd HH:mm:ss");
        c.Execute("update KunciKerja set Denyut = ?", {old});
        QVERIFY(holds::all(c).value(0).stale());
        holds::beat(c);
        QCOMPARE(holds::all(c).size(), 1);
        QVERIFY(!holds::all(c).value(0).stale());
        // Hands the row to another program by changing its owner, while the heartbeat stays the
        // fresh one that beat() has just written.
        c.Execute("update KunciKerja set Program = 'program lain'");
        Connection other; // that program, running
        open(other, f);
        // Without this mark the other program would count as ended and its hold as free, however
        // recent its heartbeat.
        other.HoldMark(holds::markOf("program lain"));
        // If the hold were granted by mistake, value_or supplies an empty Hold, so the comparison
        // fails in an orderly way instead of reading an empty optional.
        QCOMPARE(holds::take(c, "Kelas MI1A").value_or(holds::Hold{}).what, QString("Kelas MI1A"));
        holds::release(c, "Kelas MI1A"); // not this program's: stays
        QCOMPARE(holds::all(c).size(), 1);
        // The mark of the other program is still held, so here the old heartbeat alone is what
        // frees the hold for take().
        c.Execute("update KunciKerja set Denyut = ?", {old});
        QVERIFY(!holds::take(c, "Kelas MI1A"));
        holds::release(c, "Kelas MI1A");
        QVERIFY(holds::all(c).isEmpty());
    }

    // A hold lives with its program: while a connection of it holds the
    // program's mark and its heartbeat is recent. A program killed leaves
    // its rows but not its mark, and its holds are free at once; one frozen
    // keeps its mark but stops beating, and its holds go stale. Several
    // things are taken together or not at all.
    void aHoldLivesWithItsProgram_data() {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("beatSecondsAgo");
        QTest::addColumn<bool>("takenOver");
        const int stale = holds::staleAfterSeconds();
        // Mark and heartbeat are varied separately. A fresh beat without the mark is free at once,
        // the mark with a beat twice the limit old is free as well, and both together keep the
        // hold, even 5 seconds before the limit.
        QTest::newRow("running") << true << 5 << false;
        QTest::newRow("killed a moment ago") << false << 1 << true;
        QTest::newRow("frozen") << true << 2 * stale << true;
        QTest::newRow("running, its beat almost late") << true << stale - 5 << false;
    }
    void aHoldLivesWithItsProgram() {
        QFETCH(bool, running);
        QFETCH(int, beatSecondsAgo);
        QFETCH(bool, takenOver);
        TestFolder f;
        Connection other;
        open(other, f);
        if (running)
            other.HoldMark(holds::markOf("program lain"));
        const QString beat = QDateTime::currentDateTimeUtc()
                                 .addSecs(-beatSecondsAgo)
                                 .toString("yyyy-MM-dd HH:mm:ss");
        // Writes the other program's row by hand, so its heartbeat can have whatever age the table
        // asks for.
        other.Execute("insert into KunciKerja (Apa, NamaOpr, Komputer, Program, Sejak, Denyut) "
                      "values ('Kelas MI1A mata kuliah 1101', 'SITI', 'TU-PC3', 'program lain', "
                      "?, ?)",
                      {beat, beat});
        Connection c;
        open(c, f);
        // Stale covers both cases, the missing mark and the late heartbeat, so it must agree with
        // whether the hold can be taken over.
        QCOMPARE(holds::all(c).value(0).stale(), takenOver);
        // The first of the two things is free and the second is held. When the second is refused
        // the first must not stay taken, which the expected list below checks by holding the other
        // program's row alone.
        const auto refused = holds::take(c, {"Kelas MI1A", "Kelas MI1A mata kuliah 1101"});
        QCOMPARE(!refused, takenOver);
        const QStringList expected =
            takenOver ? QStringList{"Kelas MI1A|" + holds::instanceId(),
                                    "Kelas MI1A mata kuliah 1101|" + holds::instanceId()}
                      : QStringList{"Kelas MI1A mata kuliah 1101|program lain"};
        QStringList found;
        Recordset rs;
        rs.Open("select Apa, Program from KunciKerja order by Apa", c);
        for (; !rs.Eof(); rs.MoveNext())
            found << rs.Text("Apa") + "|" + rs.Text("Program");
        QCOMPARE(found, expected);
        if (refused) {
            QVERIFY2(
                refused->refusal().startsWith(
                    "Kelas MI1A mata kuliah 1101 sedang dikerjakan oleh SITI di TU-PC3 sejak ") &&
                    refused->refusal().contains(
                        "; tunggu sampai jendela itu ditutup; bila komputer itu mati, "
                        "pekerjaan ini bebas sendiri dalam "),
                qPrintable(refused->refusal()));
            // The time left is the limit less the age of the heartbeat: with a beat 5 seconds old
            // it is at most the limit minus 5. It must also be above zero, or the message would
            // promise a wait that is already over.
            QVERIFY2(refused->freeWithin > 0 &&
                         refused->freeWithin <= holds::staleAfterSeconds() - beatSecondsAgo,
                     qPrintable(QString::number(refused->freeWithin)));
            // The other program's end frees its holds.
            other.ReleaseMark(holds::markOf("program lain"));
            // The heartbeat has not aged noticeably, so it is the loss of the mark that frees the
            // hold at once.
            QVERIFY(!holds::take(c, "Kelas MI1A mata kuliah 1101"));
        }
        // The connection that took a hold holds this program's mark, as
        // another connection sees.
        Connection elsewhere;
        open(elsewhere, f);
        // Asked from a separate connection, since the question is whether others can see the mark.
        // This is what lets another PC tell that this program is running.
        QVERIFY(elsewhere.MarkHeldElsewhere(holds::markOf(holds::instanceId())));
    }

    // A save that must hold its work checks it in its own transaction: work
    // another program has taken over, or that was cleared, is refused and
    // says who has it now.
    void aSaveRequiresItsHold() {
        TestFolder f;
        Connection c;
        open(c, f);
        QVERIFY(!holds::take(c, {"Kelas MI1A", "Kelas MI1A mata kuliah 1101"}));
        // Returns without a word when the work is held. A refusal is an exception, so a save that
        // calls this inside its transaction is rolled back by it.
        holds::requireHeld(c, {"Kelas MI1A", "Kelas MI1A mata kuliah 1101"});
        // Gives one of the two holds to another program, as if it had been taken over while this
        // one was not beating.
        c.Execute("update KunciKerja set Program = 'program lain', NamaOpr = 'SITI', Komputer = "
                  "'TU-PC3' where Apa = 'Kelas MI1A mata kuliah 1101'");
        // The things are checked by name, so losing one hold does not affect work that needs just
        // the other.
        holds::requireHeld(c, {"Kelas MI1A"});
        QVERIFY_THROWS_EXCEPTION(holds::Refused,
                                 holds::requireHeld(c, {"Kelas MI1A mata kuliah 1101"}));
        try {
            // With one held and one lost, the message has to name the lost one and who has it now.
            holds::requireHeld(c, {"Kelas MI1A", "Kelas MI1A mata kuliah 1101"});
            QFAIL("not refused");
        } catch (const holds::Refused& e) {
            QVERIFY2(e.engineMessage().startsWith("Kelas MI1A mata kuliah 1101 kini dikerjakan "
                                                  "oleh SITI di TU-PC3 sejak "),
                     qPrintable(e.engineMessage()));
        }
        // With the row gone there is no new holder to name, so the refusal uses a different
        // sentence. Work that was cleared must not be saved as though it were still held.
        c.Execute("delete from KunciKerja where Apa = 'Kelas MI1A'");
        try {
            holds::requireHeld(c, {"Kelas MI1A"});
            QFAIL("not refused");
        } catch (const holds::Refused& e) {
            QVERIFY2(e.engineMessage().startsWith("Kelas MI1A tidak lagi dipegang komputer ini."),
                     qPrintable(e.engineMessage()));
        }
    }

    // A stored password can be checked but not read back. Upper and lower case count as the same,
    // and hashing the same word twice gives two different texts, so stored values must be compared
    // with verifyPassword and not with each other.
    void passwordsAreHashedAndCaseBlind() {
        const QString stored = hashPassword("rahasia");
        QVERIFY(stored != "rahasia" && stored != "RAHASIA");
        QVERIFY(looksLikePasswordHash(stored));
        QVERIFY(verifyPassword(stored, "RAHASIA"));
        QVERIFY(verifyPassword(stored, "rahasia"));
        QVERIFY(!verifyPassword(stored, "RAHASIA1"));
        QVERIFY(!verifyPassword("RAHASIA", "RAHASIA")); // a clear-text column never matches
        QVERIFY(hashPassword("rahasia") != stored);     // salted
    }

    // A department is found by its code, by a digit of the NIM or by a digit of the course code. A
    // digit that belongs to none gives a result that tests as false, so callers have to check
    // before using it. A department may also have no course digit, as HT shows.
    void departmentTable() {
        QCOMPARE(departmentByCode("TK")->fullName, QString("TEKNIK KOMPUTER"));
        QCOMPARE(departmentByNimDigit("2")->code, QString("KA"));
        QCOMPARE(departmentByCourseDigit("1")->fullName, QString("MANAJEMEN INFORMATIKA"));
        QVERIFY(!departmentByCourseDigit("4"));
        QVERIFY(departmentByCode("HT")->courseDigit.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDatastore)
#include "test_datastore.moc"
