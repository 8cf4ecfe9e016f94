/*
 * Checks how student numbers and classes are assigned, from plain calculations up to two
 * registrations that collide. The table-driven cases hand nimAfter and classFor their input
 * directly and need no database. The later cases fill a TestFolder and go through a Connection, so
 * there the highest number and the student count come from stored rows. The last case keeps a
 * transaction open on one connection while a second one registers under the same number.
 */
#include "data/Recordset.h"
#include "masterdata/MahasiswaNumbering.h"
#include "masterdata/MahasiswaStore.h"
#include "support/TestFolder.h"
#include "support/Waiting.h"

#include <QtTest>

using tovarin::data::Connection;
using tovarin::data::Department;
using tovarin::data::departmentByCode;
using namespace tovarin::masterdata;

class TestMahasiswaNumbering : public QObject {
    Q_OBJECT

private slots:
    // In the expected numbers two digits of the year come first, then two for the department and
    // three for a counter: 0604001 is 2006, HT, first student.
    void nextNumber_data() {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("highest");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of a department") << "HT"
                                               << "" << 2006 << "0604001";
        QTest::newRow("one more") << "TK"
                                  << "0503017" << 2005 << "0503018";
        // The year comes from the date and the counter from the highest number, so 0503017 in 2006
        // gives 06, 03 and 018; the counter does not restart at 001.
        QTest::newRow("year change keeps counting") << "TK"
                                                    << "0503017" << 2006 << "0603018";
        QTest::newRow("after 009") << "MI"
                                   << "2601009" << 2026 << "2601010";
        QTest::newRow("after 099") << "KA"
                                   << "2602099" << 2026 << "2602100";
        QTest::newRow("the last number") << "MI"
                                         << "2601998" << 2026 << "2601999";
        // The counter has three digits and a new year does not free any: the highest number is
        // from 2025, the date is in 2026, and still no number is left.
        QTest::newRow("used up after 999") << "MI"
                                           << "2501999" << 2026 << "";
        QTest::newRow("year 2000") << "KA"
                                   << "" << 2000 << "0002001";
        // A number changed in the grid: its last three characters as a number.
        QTest::newRow("not digits") << "MI"
                                    << "AB" << 2026 << "2601001";
    }
    void nextNumber() {
        QFETCH(QString, department);
        QFETCH(QString, highest);
        QFETCH(int, year);
        QFETCH(QString, expected);
        QCOMPARE(nimAfter(highest, *departmentByCode(department), QDate(year, 8, 17)), expected);
    }

    void placement_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("expected");
        // The count is of students already stored, so with 4 the fifth still joins TK1A and with 5
        // the sixth starts TK1B. From 10 on the class stays TK1C, even at 250.
        for (auto [stored, kelas] : {std::pair{0, "TK1A"},
                                     {4, "TK1A"},
                                     {5, "TK1B"},
                                     {6, "TK1B"},
                                     {9, "TK1B"},
                                     {10, "TK1C"},
                                     {11, "TK1C"},
                                     {250, "TK1C"}})
            QTest::addRow("%d stored", stored) << stored << QString(kelas);
    }
    void placement() {
        QFETCH(int, stored);
        QFETCH(QString, expected);
        QCOMPARE(classFor(*departmentByCode("TK"), stored), expected);
    }

    // The highest number of the department, compared as text over all years;
    // other departments' numbers do not count.
    void highestStoredNumberOfTheDepartment() {
        tovarin::test::TestFolder f;
        const QString insert = "insert into Mahasiswa (NIM, Jurusan) values (?, ?)";
        // The highest TK number is neither the first nor the last row inserted, and the MI number
        // 0601050 is greater as text than all of TK's, so neither insertion order nor a missing
        // department filter gives the right answer.
        f.exec(insert, {"0403020", "TEKNIK KOMPUTER"});
        f.exec(insert, {"0503017", "TEKNIK KOMPUTER"});
        f.exec(insert, {"0601050", "MANAJEMEN INFORMATIKA"});
        f.exec(insert, {"0503016", "TEKNIK KOMPUTER"});
        Connection c;
        c.Open(f.connectionString());
        const Department tk = *departmentByCode("TK");
        QCOMPARE(highestNim(c, tk), QString("0503017"));
        QCOMPARE(nextNim(c, tk, QDate(2006, 1, 2)), QString("0603018"));
        QCOMPARE(studentCount(c, tk), 3);
        QCOMPARE(nextNim(c, *departmentByCode("KA"), QDate(2006, 1, 2)), QString("0602001"));
        QCOMPARE(studentCount(c, *departmentByCode("KA")), 0);
    }

    // Two PCs save a student of one department under the same number at once:
    // the second waits for the first and gets the next number.
    void twoRegistrationsAtOnce() {
        tovarin::test::TestFolder f;
        const Department mi = *departmentByCode("MI");
        const QDate date(2026, 3, 2);
        Connection first;
        first.Open(f.connectionString());
        // Opened before the first registration, so that its locks are still held when whileHeld
        // starts the second one.
        tovarin::data::Transaction open(first);
        QCOMPARE(registerStudent(first, {"2601001", "ANI", mi.fullName, "MI1A"}, mi, date).nim,
                 QString("2601001"));
        NewStudent second;
        // The second registration opens its own Connection; on the first one it would run inside
        // the same transaction and have nothing to wait for.
        const tovarin::test::OtherPc other = tovarin::test::whileHeld(open, [&] {
            Connection c;
            c.Open(f.connectionString());
            // The number passed in is only a proposal. Both callers offer 2601001, and the
            // returned nim tells which number was really stored.
            second = registerStudent(c, {"2601001", "BUDI", mi.fullName, "MI1A"}, mi, date);
        });
        QVERIFY(other.waited);
        QVERIFY2(other.failure.isEmpty(), qPrintable(other.failure));
        QCOMPARE(second.nim, QString("2601002"));
        QCOMPARE(second.kelas, QString("MI1A"));
        tovarin::data::Recordset rs;
        rs.Open("select NIM, NamaMhs from Mahasiswa order by NIM", first);
        QStringList stored;
        for (; !rs.Eof(); rs.MoveNext())
            stored << rs.Text("NIM") + " " + rs.Text("NamaMhs");
        QCOMPARE(stored, (QStringList{"2601001 ANI", "2601002 BUDI"}));
    }
};

// No widgets are used here, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestMahasiswaNumbering)
#include "test_mahasiswanumbering.moc"
