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
        rs.Open("select count(*) as N from sqlite_master where type = 'table'", c);
        QCOMPARE(rs.Field("N").toInt(), 14);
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
        rs.Open("select h.NIM, h.KodeMK, h.Nilai, n.Total, n.Grade, n.Ket, (select count(*) from "
                "PesertaHer p where p.Nim = h.NIM and p.KodeMK = h.KodeMK) as Registered "
                "from NilaiHer h left join Nilai n on n.NIM = h.NIM and n.KodeMK = h.KodeMK",
                c);
        QVERIFY(!rs.Eof());
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString row = rs.Text("NIM") + " " + rs.Text("KodeMK");
            const double share = rs.Number("Nilai") * 0.7;
            const double total = rs.Number("Total");
            QVERIFY2(total >= share - 1e-9 && total < 18 + share, qPrintable(row));
            QVERIFY2(rs.Field("Registered").toInt() > 0, qPrintable(row));
            const char* grade = total < 60 ? "D" : total < 75 ? "C" : total < 85 ? "B" : "A";
            QVERIFY2(rs.Text("Grade") == grade, qPrintable(row));
        }
    }
};

QTEST_GUILESS_MAIN(TestAdminTool)
#include "test_admintool.moc"
