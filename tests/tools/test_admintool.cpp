#include "data/Connection.h"
#include "data/Password.h"
#include "data/Recordset.h"
#include "support/TestFolder.h"

#include <QProcess>
#include <QtTest>

using namespace tovarin::data;

class TestAdminTool : public QObject {
    Q_OBJECT

    QString tool() const { return qEnvironmentVariable("TOVARIN_APP_DIR") + "/tovarin-admin"; }

    int run(const QStringList& args, const QByteArray& input = {}, QString* output = nullptr) {
        QProcess p;
        p.start(tool(), args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private slots:
    void initMakesEveryTableAndNeverOverwrites() {
        tovarin::test::TestFolder f("Kantor Akademik", false);
        QCOMPARE(run({"init", "--dir", f.path()}), 0);
        Connection c;
        c.Open(f.connectionString());
        Recordset rs;
        rs.Open("select count(*) as N from sqlite_master where type = 'table' and name <> "
                "'RiwayatNilai'",
                c);
        QCOMPARE(rs.Field("N").toInt(), 14);
        rs.Open("select name from sqlite_master where name = 'RiwayatNilai'", c);
        QVERIFY(!rs.Eof());
        c.Execute("insert into Dosen values ('D1', 'TETAP')");
        QString output;
        QVERIFY(run({"init", "--dir", f.path()}, {}, &output) != 0);
        QVERIFY(output.contains("already exists"));
        rs.Open("select count(*) as N from Dosen", c);
        QCOMPARE(rs.Field("N").toInt(), 1);
    }

    void operatorsAreStoredHashed() {
        tovarin::test::TestFolder f;
        QCOMPARE(run({"operator", "add", "admin", "--status", "ADMINISTRATOR", "--dir", f.path()},
                     "rahasia\n"),
                 0);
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
        QVERIFY(!stored.contains("rahasia", Qt::CaseInsensitive));
        QVERIFY(verifyPassword(stored, "RAHASIA"));

        QCOMPARE(run({"operator", "passwd", "Admin", "--dir", f.path()}, "baru\n"), 0);
        rs.Requery();
        QVERIFY(verifyPassword(rs.Text("PasswordOpr"), "BARU"));

        QString listing;
        QCOMPARE(run({"operator", "list", "--dir", f.path()}, {}, &listing), 0);
        QVERIFY(listing.contains("ADMIN\tADMINISTRATOR"));
        QVERIFY(!listing.contains("$argon2"));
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
        rs.Open("select count(*) as N from Nilai where Total < 60", c);
        QVERIFY(rs.Field("N").toInt() > 0);
        rs.Open("select count(distinct Jurusan) as N from Mahasiswa", c);
        QCOMPARE(rs.Field("N").toInt(), 4);
        QVERIFY(run({"demo", "--dir", f.path()}) != 0);
    }
};

QTEST_GUILESS_MAIN(TestAdminTool)
#include "test_admintool.moc"
