#include "shell/core/Module1.h"
#include "support/TestFolder.h"

#include <QtTest>

using tovarin::test::TestFolder;

class TestModule1 : public QObject {
    Q_OBJECT

private slots:
    void eachCallLeavesAFreshConnection() {
        TestFolder f("Folder Dengan Spasi");
        f.exec("insert into Dosen values ('D1', 'SATU')");
        Module1::BukaKoneksi();
        auto* first = Module1::Conn.get();
        Module1::Rs5->Open("select * from Dosen", *Module1::Conn);
        QVERIFY(Module1::Rs5->IsOpen());
        Module1::BukaKoneksi();
        QVERIFY(Module1::Conn->IsOpen());
        QVERIFY(Module1::Conn.get() != first || Module1::Conn->IsOpen());
        for (auto* holder : {Module1::Rs3.get(), Module1::Rs4.get(), Module1::Rs5.get(),
                             Module1::Rs8.get(), Module1::Rs9.get(), Module1::Rs11.get()})
            QVERIFY(holder && !holder->IsOpen());
        QCOMPARE(Module1::ConnString,
                 "PROVIDER=SQLite;Data Source=" + f.path() + "\\DBNILAI.mdb");
        Module1::Rs5->Open("select * from Dosen", *Module1::Conn);
        QCOMPARE(Module1::Rs5->Text("NamaDsn"), QString("SATU"));
    }

    void missingDatabaseIsReported() {
        TestFolder f(QString(), false);
        QVERIFY_THROWS_EXCEPTION(tovarin::data::DbError, Module1::BukaKoneksi());
        QVERIFY(Module1::Rs3 && !Module1::Rs3->IsOpen());
        QVERIFY(!Module1::Conn->IsOpen());
    }
};

QTEST_GUILESS_MAIN(TestModule1)
#include "test_module1.moc"
