#include "data/Connection.h"
#include "data/Recordset.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace tovarin::data;
using tovarin::test::TestFolder;

namespace {
QString tool() {
    return qEnvironmentVariable("TOVARIN_APP_DIR") + "/tovarin-admin";
}

int run(const QStringList& args, QString* output = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TOVARIN_TODAY", "2026-08-17"); // students register in 2026
    p.setProcessEnvironment(env);
    p.start(tool(), args);
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString writeCsv(const TestFolder& f, const QByteArray& bytes) {
    const QString path = f.path() + "/in.csv";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Every student as "NIM|NamaMhs|Jurusan|Kelas|SMT1", in NIM order.
QStringList students(const TestFolder& f) {
    Connection c;
    c.Open(f.connectionString());
    Recordset rs;
    rs.Open("select * from Mahasiswa order by NIM", c);
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext())
        out << QStringList{rs.Text("NIM"), rs.Text("NamaMhs"), rs.Text("Jurusan"),
                           rs.Text("Kelas"), rs.Text("SMT1")}
                   .join('|');
    return out;
}
} // namespace

// Students come in from a spreadsheet numbered and placed as the student
// screen numbers and places them, all or nothing.
class TestImport : public QObject {
    Q_OBJECT

private slots:
    void spreadsheetDialectsGiveTheSameStudents_data() {
        QTest::addColumn<QByteArray>("csv");
        const QByteArray bom("\xEF\xBB\xBF");
        QTest::newRow("comma") << QByteArray("MI,andi\nKA,O'NEIL\nMI,\"SITI, NUR\"\n");
        QTest::newRow("semicolon, CRLF, BOM, header")
            << bom + "Jurusan;Nama\r\nMI;andi\r\nKA;O'NEIL\r\nMI;SITI, NUR\r\n";
        QTest::newRow("quoted, full names")
            << QByteArray("\"Jurusan\",\"Nama Mahasiswa\"\r\n\"manajemen informatika\",\"andi\"\r\n"
                          "\"KOMPUTER AKUNTANSI\",\"O'NEIL\"\r\n\"MI\",\"SITI, NUR\"\r\n");
    }
    void spreadsheetDialectsGiveTheSameStudents() {
        QFETCH(QByteArray, csv);
        TestFolder f;
        QString output;
        QCOMPARE(run({"import-students", writeCsv(f, csv), "--dir", f.path()}, &output), 0);
        const QString year = "26";
        QCOMPARE(students(f),
                 QStringList({year + "01001|ANDI|MANAJEMEN INFORMATIKA|MI1A|1",
                              year + "01002|SITI, NUR|MANAJEMEN INFORMATIKA|MI1A|1",
                              year + "02001|O'NEIL|KOMPUTER AKUNTANSI|KA1A|1"}));
    }

    void numbersAndClassesFollowTheStoredStudents() {
        TestFolder f;
        // Five students already in MI: the sixth goes to group B.
        for (int i = 1; i <= 5; ++i)
            f.exec("insert into Mahasiswa values (?, 'X', 'MANAJEMEN INFORMATIKA', 'MI1A', 1, 0, 0, "
                   "0, 0, 0)",
                   {QString("24010%1").arg(i, 2, 10, QChar('0'))});
        QCOMPARE(run({"import-students", writeCsv(f, "MI;BARU\n"), "--dir", f.path()}), 0);
        const QString year = "26";
        QCOMPARE(students(f).last(), year + "01006|BARU|MANAJEMEN INFORMATIKA|MI1B|1");
    }

    void everyBadLineIsNamedAndNothingIsStored_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("unknown department, empty name, too long")
            << QByteArray("MI;ANDI\nXX;BUDI\nKA;\nTK;" + QByteArray(31, 'A') + "\nMI;CITRA\n")
            << QStringList{"line 2: unknown department", "line 3: empty name",
                           "line 4: name longer than 30"};
        QTest::newRow("numbers used up") << QByteArray("HT;ANDI\n")
                                         << QStringList{"line 1: the numbers of KARANTINA"};
    }
    void everyBadLineIsNamedAndNothingIsStored() {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, named);
        TestFolder f;
        f.exec("insert into Mahasiswa values ('2504999', 'X', 'KARANTINA HEWAN DAN TUMBUHAN', "
               "'HT1C', 1, 0, 0, 0, 0, 0)");
        QString output;
        QCOMPARE(run({"import-students", writeCsv(f, csv), "--dir", f.path()}, &output), 1);
        for (const QString& n : named)
            QVERIFY2(output.contains(n), qPrintable(output));
        QCOMPARE(students(f).size(), 1);
    }

    void checkShowsWhatWouldBeMadeAndStoresNothing() {
        TestFolder f;
        QString output;
        QCOMPARE(run({"import-students", writeCsv(f, "MI;ANDI\n"), "--check", "--dir", f.path()},
                     &output),
                 0);
        QVERIFY(output.contains("MI1A\tANDI"));
        QVERIFY(students(f).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
