#include "data/Connection.h"
#include "data/JoinedTransaction.h"
#include "support/Outage.h"
#include "support/Rows.h"
#include "support/TestFolder.h"

#include <QtTest>

#include <memory>

using tovarin::data::Connection;
using tovarin::data::DbError;
using tovarin::data::Transaction;
using namespace tovarin::test;

// A connection whose database went away and came back (the server stopped
// and started again; on the file, another program's lock meanwhile) serves
// the next statement: the broken link is let go of and a new one opened,
// a statement cut off is told and never taken as stored, and a transaction
// cut off stays lost until it is rolled back.
class TestReconnect : public QObject {
    Q_OBJECT

    std::unique_ptr<Outage> outage;
    std::unique_ptr<TestFolder> folder;

    void insert(Connection& c, const QString& code) {
        c.Execute("insert into Dosen (KodeDsn, NamaDsn) values (?, 'X')", {code});
    }
    QStringList stored() const {
        return column(*folder, "select KodeDsn from Dosen order by KodeDsn");
    }
    // `step` fails as a database out of reach fails, with nothing stored.
    template <typename Step> void verifyRefused(Step step) {
        try {
            step();
        } catch (const DbError& e) {
            QVERIFY2(e.unreachable(), e.what());
            QVERIFY2(e.message().contains("coba lagi"), qPrintable(e.message()));
            return;
        }
        QFAIL("the step did not fail");
    }

private slots:
    void initTestCase() { outage = std::make_unique<Outage>(); }
    void cleanupTestCase() { outage.reset(); }
    void init() { folder = std::make_unique<TestFolder>(); }
    void cleanup() {
        if (outage->interrupted())
            outage->resume();
        folder.reset();
    }

    void nextStatementAfterTheOutage_data() {
        QTest::addColumn<bool>("closed");    // closed before: its session kept for the next
        QTest::addColumn<bool>("meanwhile"); // a statement, or an opening, tried meanwhile
        QTest::addColumn<bool>("killed");    // the server stopped as a crash stops it
        QTest::newRow("open, nothing meanwhile") << false << false << false;
        QTest::newRow("open, a statement meanwhile") << false << true << false;
        QTest::newRow("closed, opened after") << true << false << false;
        QTest::newRow("closed, opened meanwhile") << true << true << false;
        QTest::newRow("open, killed, nothing meanwhile") << false << false << true;
        QTest::newRow("closed, killed, opened after") << true << false << true;
    }
    void nextStatementAfterTheOutage() {
        QFETCH(bool, closed);
        QFETCH(bool, meanwhile);
        QFETCH(bool, killed);
        Connection c;
        c.Open(folder->connectionString());
        insert(c, "D01");
        if (closed)
            c.Close();
        outage->interrupt(*folder, killed);
        if (meanwhile && closed)
            verifyRefused([&] { c.Open(folder->connectionString()); });
        else if (meanwhile)
            verifyRefused([&] { insert(c, "D02"); });
        outage->resume();
        if (closed && !meanwhile)
            c.Open(folder->connectionString());
        insert(c, "D03");
        QCOMPARE(stored(), QStringList({"D01", "D03"}));
    }

    void cutTransactionIsNeverHalfKept() {
        if (!TestFolder::onServer())
            QSKIP("server only: on the file another program's lock waits for the transaction "
                  "to end, it never cuts it off");
        Connection c;
        c.Open(folder->connectionString());
        {
            Transaction t(c);
            insert(c, "D01");
            outage->interrupt(*folder, true);
            outage->resume();
            // The transaction is lost, and nothing of its operation runs on
            // a new link without it, not even a part that joins it.
            QVERIFY(c.InTransaction());
            verifyRefused([&] { tovarin::data::inTransaction(c, [&] { insert(c, "D02"); }); });
            verifyRefused([&] { insert(c, "D02"); });
            try {
                t.commit();
                QFAIL("committed");
            } catch (const DbError& e) {
                QVERIFY(e.nothingStored());
            }
        }
        QVERIFY(!c.InTransaction());
        insert(c, "D03");
        QCOMPARE(stored(), QStringList{"D03"});
    }
};

QTEST_MAIN(TestReconnect)
#include "test_reconnect.moc"
