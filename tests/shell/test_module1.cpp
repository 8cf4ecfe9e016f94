/*
 * Checks that Module1::BukaKoneksi closes and reopens the shared connection and recordsets while
 * keeping the same objects, and that it refuses during a transaction or without a database. Each
 * test first creates a TestFolder, which makes itself the application folder, and then calls
 * BukaKoneksi. The Module1 members are static and outlive a test, so that call is also what puts
 * them in a known state.
 */
#include "shell/core/Module1.h"
#include "support/TestFolder.h"

#include <QtTest>

using tovarin::test::TestFolder;

class TestModule1 : public QObject {
    Q_OBJECT

private slots:
    void eachCallLeavesAFreshConnection() {
        // The subfolder has spaces in its name, so the path must get through the connection string
        // unharmed.
        TestFolder f("Folder Dengan Spasi");
        f.exec("insert into Dosen values ('D1', 'SATU')");
        Module1::BukaKoneksi();
        auto* first = Module1::Conn.get();
        const auto firstHandle = Module1::Conn->handle();
        // Left open on purpose: the next call has to close it.
        Module1::Rs5->Open("select * from Dosen", *Module1::Conn);
        QVERIFY(Module1::Rs5->IsOpen());
        Module1::BukaKoneksi();
        QVERIFY(Module1::Conn->IsOpen());
        // The same object, holding a connection opened anew.
        QCOMPARE(Module1::Conn.get(), first);
        QVERIFY(Module1::Conn->handle());
        QVERIFY(Module1::Conn->handle() != firstHandle);
        // All six recordsets must exist and be closed, whether or not they were used before.
        for (auto* holder : {Module1::Rs3.get(), Module1::Rs4.get(), Module1::Rs5.get(),
                             Module1::Rs8.get(), Module1::Rs9.get(), Module1::Rs11.get()})
            QVERIFY(holder && !holder->IsOpen());
        QCOMPARE(Module1::ConnString, "PROVIDER=SQLite;Data Source=" + f.path() + "\\DBNILAI.mdb");
        Module1::Rs5->Open("select * from Dosen", *Module1::Conn);
        QCOMPARE(Module1::Rs5->Text("NamaDsn"), QString("SATU"));
    }

    void reopensTheSameObjectsInPlace() {
        TestFolder f;
        Module1::BukaKoneksi();
        tovarin::data::Connection* conn = Module1::Conn.get();
        tovarin::data::Recordset* rs3 = Module1::Rs3.get();
        Module1::Rs3->Open("select * from Mahasiswa", *Module1::Conn);
        Module1::BukaKoneksi();
        QCOMPARE(Module1::Conn.get(), conn);
        QCOMPARE(Module1::Rs3.get(), rs3);
        QVERIFY(conn->IsOpen());
        QVERIFY(!rs3->IsOpen());
        // Works through the raw pointers taken before the second call, as code that kept them
        // would. The table is still empty, so the count is 0.
        rs3->Open("select count(*) as n from Mahasiswa", *conn);
        QCOMPARE(rs3->Field("n").toInt(), 0);
    }

    void refusesWhileATransactionIsOpen() {
        TestFolder f;
        Module1::BukaKoneksi();
        {
            // The inner block ends the transaction object's life before BukaKoneksi is called
            // again.
            tovarin::data::Transaction transaction(*Module1::Conn);
            Module1::Conn->Execute("insert into Dosen values ('D1', 'SATU')");
            Module1::Rs5->Open("select * from Dosen", *Module1::Conn);
            QVERIFY_THROWS_EXCEPTION(tovarin::data::DbError, Module1::BukaKoneksi());
            // Nothing was touched: the transaction and its look-up go on.
            QVERIFY(Module1::Rs5->IsOpen());
            QVERIFY(Module1::Conn->InTransaction());
            Module1::Conn->Execute("insert into Dosen values ('D2', 'DUA')");
            transaction.commit();
        }
        Module1::BukaKoneksi();
        Module1::Rs5->Open("select count(*) as n from Dosen", *Module1::Conn);
        // D1 was inserted before the refusal and D2 after it; finding both shows that the
        // transaction survived and was committed whole.
        QCOMPARE(Module1::Rs5->Field("n").toInt(), 2);
    }

    void missingDatabaseIsReported() {
        // The second argument leaves the folder without a database. The objects must still exist
        // afterwards, only closed.
        TestFolder f(QString(), false);
        QVERIFY_THROWS_EXCEPTION(tovarin::data::DbError, Module1::BukaKoneksi());
        QVERIFY(Module1::Rs3 && !Module1::Rs3->IsOpen());
        QVERIFY(!Module1::Conn->IsOpen());
    }
};

QTEST_GUILESS_MAIN(TestModule1)
#include "test_module1.moc"
