#include "data/Connection.h"
#include "data/ForwardQuery.h"
#include "data/JoinedTransaction.h"
#include "data/Recordset.h"
#include "support/Rows.h"
#include "support/TestFolder.h"

#include <QtTest>

#include <optional>

using namespace tovarin::data;
using namespace tovarin::test;
using tovarin::data::engine::rowsPerBatch;

namespace {

// `n` lecturers D10000, D10001, ... whose names change from one batch of
// rows to the next: "DOSEN 0" for the first rowsPerBatch, "DOSEN 1" for the
// next.
void addLecturers(Connection& c, int n) {
    if (n == 0)
        return;
    c.Execute(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where "
                             "i < %1) insert into Dosen (KodeDsn, NamaDsn) select 'D' || (10000 + "
                             "i), 'DOSEN ' || (i / %2) from n")
                  .arg(n - 1)
                  .arg(rowsPerBatch));
}

QStringList lecturers(int n) {
    QStringList codes;
    for (int i = 0; i < n; ++i)
        codes << QStringLiteral("D%1").arg(10000 + i);
    return codes;
}

QStringList lecturerNames(int n) {
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("DOSEN %1").arg(i / rowsPerBatch);
    return names;
}

const QString byCode = QStringLiteral("select KodeDsn, NamaDsn from Dosen order by KodeDsn");

// The rest of a read's codes, from its current row on.
QStringList readOn(ForwardQuery& q) {
    QStringList codes;
    for (; !q.Eof(); q.MoveNext())
        codes << q.Value(0).toString();
    return codes;
}

} // namespace

// A query read forward hands on every row of its result in order, on a
// server fetched a batch at a time: inside a transaction and outside, with
// other statements run on the connection while it is open (a write outside
// a transaction stored at once, as ever), and a read cut off by the server
// is an error, never a result that ends early.
class TestForwardQuery : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;
    Connection c;

    void verifyFails(ForwardQuery& q, int before) {
        int read = 0;
        try {
            for (; !q.Eof(); q.MoveNext())
                ++read;
        } catch (const DbError& e) {
            QCOMPARE(e.cause(), DbError::Cause::ConnectionLost);
            QVERIFY(read < before);
            return;
        }
        QFAIL(qPrintable(QStringLiteral("the read ended after %1 rows").arg(read)));
    }

private slots:
    void init() {
        folder = std::make_unique<TestFolder>();
        c.Open(folder->connectionString());
    }
    void cleanup() {
        c.Close();
        folder.reset();
    }

    void everyRowInOrder_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("inTransaction");
        for (const bool t : {false, true}) {
            const char* where = t ? "in a transaction" : "outside a transaction";
            QTest::addRow("none, %s", where) << 0 << t;
            QTest::addRow("one, %s", where) << 1 << t;
            QTest::addRow("one batch less one, %s", where) << rowsPerBatch - 1 << t;
            QTest::addRow("one batch, %s", where) << int(rowsPerBatch) << t;
            QTest::addRow("one batch and one, %s", where) << rowsPerBatch + 1 << t;
            QTest::addRow("two and a half batches, %s", where) << rowsPerBatch * 5 / 2 << t;
        }
    }
    void everyRowInOrder() {
        QFETCH(int, rows);
        QFETCH(bool, inTransaction);
        addLecturers(c, rows);
        std::optional<Transaction> t;
        if (inTransaction)
            t.emplace(c);
        ForwardQuery q(c, byCode);
        QCOMPARE(q.FieldIndex("namadsn"), 1);
        QStringList names;
        QStringList codes;
        for (; !q.Eof(); q.MoveNext()) {
            codes << q.Value(0).toString();
            names << q.Value(1).toString();
        }
        QCOMPARE(codes, lecturers(rows));
        QCOMPARE(names, lecturerNames(rows));
        QCOMPARE(c.InTransaction(), inTransaction);
        if (t)
            t->commit();
    }

    // A read in batches names its columns as a whole read does: the
    // file's spelling, also of a join.
    void columnsNamedAsAWholeRead() {
        addLecturers(c, 3);
        c.Execute("insert into TRDosen (Nomor, Kode, Nama, SKS, Kelas) values (1, 'D10001', "
                  "'ALGORITMA', 3, 'MI1A')");
        const QString joined = "select Dosen.KodeDsn, TRDosen.Nama, NamaDsn as Siapa, count(*) "
                               "as N from Dosen join TRDosen on TRDosen.Kode = Dosen.KodeDsn "
                               "group by Dosen.KodeDsn, TRDosen.Nama, NamaDsn";
        Recordset whole;
        whole.Open(joined, c);
        ForwardQuery q(c, joined);
        QCOMPARE(q.FieldCount(), whole.FieldCount());
        for (int i = 0; i < whole.FieldCount(); ++i)
            QCOMPARE(q.FieldIndex(whole.FieldNames()[i]), i);
        QCOMPARE(q.Value(1), whole.Value(1));
    }

    // Another statement while a read is open runs as it would alone, and
    // the read goes on with the rows it had not yet handed on.
    void anotherStatementWhileOpen_data() {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("inside");
        for (const bool t : {false, true}) {
            const char* where = t ? "in a transaction" : "outside a transaction";
            QTest::addRow("a select, %s", where) << "select" << t;
            QTest::addRow("a write, %s", where) << "write" << t;
            QTest::addRow("a second read, %s", where) << "read" << t;
            QTest::addRow("a mark held, %s", where) << "mark" << t;
            QTest::addRow("a joined transaction, %s", where) << "joined" << t;
        }
        QTest::newRow("a transaction, outside one") << "transaction" << false;
        QTest::newRow("the commit, in the transaction") << "commit" << true;
        QTest::newRow("the rollback, in the transaction") << "rollback" << true;
    }
    void anotherStatementWhileOpen() {
        QFETCH(QString, other);
        QFETCH(bool, inside);
        const int rows = rowsPerBatch * 5 / 2;
        addLecturers(c, rows);
        std::optional<Transaction> t;
        if (inside)
            t.emplace(c);
        ForwardQuery q(c, byCode);
        QStringList codes;
        // Past the first batch, the second's first row held.
        for (int i = 0; i <= rowsPerBatch; ++i, q.MoveNext())
            codes << q.Value(0).toString();
        // An operation that joins the connection's transaction has one of
        // its own: the read's is no transaction of the program's.
        QCOMPARE(c.InTransaction(), inside);
        const auto addCashier = [&] {
            c.Execute("insert into Kasir (KodeKsr, NamaKsr) values ('K0001', 'ANI')");
        };
        bool wrote = false;
        if (other == "select") {
            Recordset rs;
            rs.Open("select count(*) from Dosen", c);
            QCOMPARE(rs.Value(0).toInt(), rows);
        } else if (other == "write") {
            addCashier();
            wrote = true;
        } else if (other == "read") {
            ForwardQuery second(c, "select KodeDsn from Dosen order by KodeDsn desc");
            QCOMPARE(readOn(second).size(), rows);
        } else if (other == "mark") {
            c.HoldMark(4242);
            c.ReleaseMark(4242);
        } else if (other == "joined") {
            tovarin::data::inTransaction(c, addCashier);
            wrote = true;
        } else if (other == "transaction") {
            Transaction own(c);
            addCashier();
            own.commit();
            wrote = true;
        } else if (other == "commit") {
            addCashier();
            t->commit();
            t.reset();
            wrote = true;
        } else if (other == "rollback") {
            addCashier();
            t.reset();
        }
        // What is stored outside a transaction, or committed, the office
        // reads at once, while the read is still open.
        QCOMPARE(count(*folder, "Kasir"), wrote && !t ? 1 : 0);
        codes << readOn(q);
        QCOMPARE(codes, lecturers(rows));
        QCOMPARE(c.InTransaction(), t.has_value());
        if (t)
            t->commit();
        QCOMPARE(count(*folder, "Kasir"), wrote ? 1 : 0);
    }

    // The server ends the session in the middle of a read: the rows not yet
    // fetched are never told as the end, and the next statement outside a
    // transaction runs on a new link.
    void readCutOffIsAnError_data() {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("outside a transaction") << false;
        QTest::newRow("in a transaction") << true;
    }
    void readCutOffIsAnError() {
        if (!TestFolder::onServer())
            QSKIP("server only: the file's read has no link to lose");
        QFETCH(bool, inTransaction);
        const int rows = rowsPerBatch * 5 / 2;
        addLecturers(c, rows);
        {
            std::optional<Transaction> t;
            if (inTransaction)
                t.emplace(c);
            Recordset backend;
            backend.Open("select pg_backend_pid()", c);
            ForwardQuery q(c, byCode);
            folder->exec("select pg_terminate_backend(?)", {backend.Value(0)});
            // Gone before the read goes on, whatever the rows it holds.
            QTRY_COMPARE(scalar(*folder, "select count(*) from pg_stat_activity where pid = ?",
                                {backend.Value(0)})
                             .toInt(),
                         0);
            verifyFails(q, rows);
        }
        QVERIFY(!c.InTransaction());
        Recordset rs;
        rs.Open("select count(*) from Dosen", c);
        QCOMPARE(rs.Value(0).toInt(), rows);
    }

    // A read given up half-way leaves nothing open on the server.
    void abandonedReadEndsItsTransaction() {
        if (!TestFolder::onServer())
            QSKIP("server only: the file's statement lets go of its lock as it ends");
        addLecturers(c, rowsPerBatch * 2);
        Recordset backend;
        backend.Open("select pg_backend_pid()", c);
        const QString state = "select state from pg_stat_activity where pid = ?";
        {
            ForwardQuery q(c, byCode);
            q.MoveNext();
            QCOMPARE(scalar(*folder, state, {backend.Value(0)}).toString(),
                     QString("idle in transaction"));
        }
        QCOMPARE(scalar(*folder, state, {backend.Value(0)}).toString(), QString("idle"));
    }
};

QTEST_GUILESS_MAIN(TestForwardQuery)
#include "test_forwardquery.moc"
