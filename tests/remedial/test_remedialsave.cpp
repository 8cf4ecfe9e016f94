/*
 * Checks the remedial save and the remedial registration against a test database that is built
 * anew for each case. A test seeds grade rows, runs the save over a connection of its own and
 * reads the stored columns back. The save records the mark in NilaiHer, makes the new total from
 * 30 percent of the stored total and 70 percent of the mark, then regrades the rows that count as
 * failing. The later tests cover waiting for another writer, what registration leaves out, and the
 * undoing of a save that fails part way.
 */
#include "Fixture.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Recordset.h"
#include "remedial/RemedialSave.h"
#include "support/Rows.h"
#include "support/Waiting.h"

#include <QtTest>

#include <memory>

using namespace remedialtest;
using namespace tovarin::test;
using tovarin::data::Connection;
using tovarin::data::DbError;
using tovarin::data::Recordset;
using tovarin::remedial::RemedialMark;
using tovarin::remedial::saveRemedialMarks;
using tovarin::test::TestFolder;

class TestRemedialSave : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;

    // Each call opens and drops its own connection, so a later call works from what an earlier one
    // stored, and a call made during another connection's transaction acts as a second PC.
    void save(const QString& code, const std::vector<RemedialMark>& marks) {
        Connection c;
        c.Open(folder->connectionString());
        Recordset lookup;
        saveRemedialMarks(c, lookup, code, marks);
    }
    // The column is joined into the SQL because a bound parameter can stand only for a value, so
    // it must be a column name of Nilai. NIM and code are bound.
    QVariant stored(const QString& column, const QString& nim, const QString& code = "1101") {
        return scalar(*folder, "select " + column + " from Nilai where NIM = ? and KodeMK = ?",
                      {nim, code});
    }

private slots:
    // QtTest runs this before each test and also before each data row of newTotal, so no case sees
    // rows of another. Courses and grades are left to the tests that need them.
    void init() {
        folder = std::make_unique<TestFolder>();
        addStudent(*folder, "2501001", "ANDI");
        addStudent(*folder, "2501002", "BUDI");
    }
    void cleanup() { folder.reset(); }

    // Totals from the stored total and the remedial mark, with the grades of
    // the remedial bands; sums that binary fractions put just below a bound
    // reach it.
    void newTotal_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("ket");
        // 0.3 * 50 + 0.7 * 80 = 15 + 56 = 71, inside the C band, which starts at 60 and ends below
        // 75.
        QTest::newRow("worked example") << 50.0 << "80" << 71.0 << "C"
                                        << "CUKUP";
        // 3.3 + 56.7 = 60, the lowest C. A sum left a hair under 60 would be graded D and GAGAL
        // instead.
        QTest::newRow("11 and 81") << 11.0 << "81" << 60.0 << "C"
                                   << "CUKUP";
        QTest::newRow("18 and 78") << 18.0 << "78" << 60.0 << "C"
                                   << "CUKUP";
        // 7.8 + 67.2 = 75, the lowest B.
        QTest::newRow("26 and 96") << 26.0 << "96" << 75.0 << "B"
                                   << "BAIK";
        QTest::newRow("46 and 66") << 46.0 << "66" << 60.0 << "C"
                                   << "CUKUP";
        QTest::newRow("53 and 63") << 53.0 << "63" << 60.0 << "C"
                                   << "CUKUP";
        // 17.1 + 67.9 = 85, the lowest A.
        QTest::newRow("57 and 97") << 57.0 << "97" << 85.0 << "A"
                                   << "MEMUASKAN";
        // 15 + 105 = 120: neither the mark nor the total is capped at 100.
        QTest::newRow("mark above 100") << 50.0 << "150" << 120.0 << "A"
                                        << "MEMUASKAN";
        QTest::newRow("still failed") << 30.0 << "40" << 37.0 << "D"
                                      << "GAGAL";
        // E and D share the Ket GAGAL, so only the grade tells this row from the one above.
        QTest::newRow("zero") << 0.0 << "0" << 0.0 << "E"
                              << "GAGAL";
        // 14.25 + 41.3 = 55.55: the total keeps its decimals and is not rounded up towards 60.
        QTest::newRow("fraction kept") << 47.5 << "59" << 55.55 << "D"
                                       << "GAGAL";
    }
    void newTotal() {
        QFETCH(double, total);
        QFETCH(QString, mark);
        QFETCH(double, expected);
        QFETCH(QString, grade);
        QFETCH(QString, ket);
        addGrade(*folder, "2501001", "1101", total);
        save("1101", {{"2501001", mark}});
        const double stored_ = stored("Total", "2501001").toDouble();
        // Compared with == on purpose: QCOMPARE treats nearly equal doubles as equal and would
        // accept a total just below 60. The 17 digits in the failure text are enough to tell any
        // two doubles apart.
        QVERIFY2(stored_ == expected, qPrintable(QString::number(stored_, 'g', 17)));
        QCOMPARE(stored("Grade", "2501001").toString(), grade);
        QCOMPARE(stored("Ket", "2501001").toString(), ket);
        QCOMPARE(scalar(*folder, "select Nilai from NilaiHer where NIM = '2501001' and "
                                 "KodeMK = '1101'")
                     .toString(),
                 mark);
    }

    // A second save weights the recomputed total again; the grade of a row
    // that no longer fails stays.
    void secondSaveWeightsAgain() {
        addGrade(*folder, "2501001", "1101", 50);
        save("1101", {{"2501001", "80"}});
        save("1101", {{"2501001", "80"}});
        // The first save gives 71, the second 0.3 * 71 + 56 = 77.3. That lies in the B band, but
        // the row stopped failing at 71, so its grade remains C.
        QCOMPARE(stored("Total", "2501001").toDouble(), 77.3);
        QCOMPARE(stored("Grade", "2501001").toString(), QString("C"));
        // Saving the same NIM and code again replaces the mark in NilaiHer and adds no second row.
        QCOMPARE(scalar(*folder, "select count(*) from NilaiHer").toInt(), 1);
        save("1101", {{"2501001", "90"}});
        QCOMPARE(scalar(*folder, "select Nilai from NilaiHer").toInt(), 90);
    }

    // Every failing row is regraded, whoever sat the examination; rows
    // without a NIM or a mark change nothing.
    void regradesEveryFailingRow() {
        addCourse(*folder, "1102", "STATISTIKA");
        addGrade(*folder, "2501001", "1101", 50);
        addGrade(*folder, "2501002", "1101", 45);
        addGrade(*folder, "2501001", "1102", 45);
        addGrade(*folder, "2501002", "1102", 83);
        // A row whose Ket is 'kurang' counts as failing too: it is regraded from its total of 45
        // to D and GAGAL, though 1102 is not the course being saved.
        folder->exec("update Nilai set Ket = 'kurang' where NIM = '2501001' and KodeMK = '1102'");
        // The two incomplete entries come first, so the test also shows that skipping them does
        // not end the save before the complete one.
        save("1101", {{"", "70"}, {"2501002", ""}, {"2501001", "80"}});
        QCOMPARE(stored("Total", "2501002").toDouble(), 45.0);
        QCOMPARE(scalar(*folder, "select count(*) from NilaiHer where NIM = '2501002'").toInt(), 0);
        QCOMPARE(stored("Ket", "2501002").toString(), QString("GAGAL"));
        QCOMPARE(stored("Grade", "2501001", "1102").toString(), QString("D"));
        QCOMPARE(stored("Ket", "2501001", "1102").toString(), QString("GAGAL"));
        QCOMPARE(stored("Grade", "2501002", "1102").toString(), QString("B"));
        QCOMPARE(stored("Ket", "2501002", "1102").toString(), QString("BAIK"));
    }

    // Another PC's grade save is under way and changes a failing row of
    // another course: the remedial save waits for it, then folds and
    // regrades what that save stored, instead of failing on the row.
    void aGradeSaveUnderWayIsWaitedFor() {
        addCourse(*folder, "1102", "STATISTIKA");
        addGrade(*folder, "2501001", "1101", 50);
        addGrade(*folder, "2501002", "1102", 45);
        Connection grades;
        grades.Open(folder->connectionString());
        tovarin::data::Transaction saving(grades);
        grades.LockForWriting("Nilai");
        // Only Total changes, so the row still carries its failing Ket when the remedial save gets
        // to it. The new 62 stays uncommitted until the transaction ends.
        grades.Execute("update Nilai set Total = 62 where NIM = '2501002' and KodeMK = '1102'");
        // The save runs on its own connection while the transaction is held; the result tells
        // whether it had to wait and what error it met, if any.
        const OtherPc remedial = whileHeld(saving, [&] { save("1101", {{"2501001", "80"}}); });
        QVERIFY(remedial.waited);
        QVERIFY2(remedial.failure.isEmpty(), qPrintable(remedial.failure));
        QCOMPARE(stored("Total", "2501001").toDouble(), 71.0);
        QCOMPARE(stored("Ket", "2501001").toString(), QString("CUKUP"));
        // This student has no remedial mark, so 62 is not weighted. The grade C shows that the
        // regrading read the other save's total and not the earlier 45.
        QCOMPARE(stored("Total", "2501002", "1102").toDouble(), 62.0);
        QCOMPARE(stored("Grade", "2501002", "1102").toString(), QString("C"));
        QCOMPARE(stored("Ket", "2501002", "1102").toString(), QString("CUKUP"));
    }

    // A code that is no course, or any code of a NIM that is no student, is
    // left out; the rest is registered.
    void registrationLeavesOutWhatIsNotRegistered() {
        addCourse(*folder, "1101", "ALGORITMA");
        Connection c;
        c.Open(folder->connectionString());
        // The result lists the positions of the codes left out: 9999 stands at 0. The empty code
        // at 1 is skipped without being reported.
        QCOMPARE(tovarin::remedial::registerForRemedial(c, "2501001", {"9999", "", "1101"}),
                 QList<int>{0});
        // The course exists here, so it is the unknown NIM that puts position 0 in the list.
        QCOMPARE(tovarin::remedial::registerForRemedial(c, "2509999", {"1101"}), QList<int>{0});
        QCOMPARE(
            scalar(*folder, "select group_concat(Nim || ' ' || KodeMK) from PesertaHer").toString(),
            QString("2501001 1101"));
    }

    // A failing statement leaves nothing of the save behind.
    void failedSaveStoresNothing() {
        addGrade(*folder, "2501001", "1101", 50);
        // Refusing only updates of Grade makes the save fail at the regrading, so whatever it
        // wrote before that has to be undone.
        folder->failOn("Nilai", "update of Grade", "ditolak");
        QVERIFY_THROWS_EXCEPTION(DbError, save("1101", {{"2501001", "80"}}));
        QCOMPARE(scalar(*folder, "select count(*) from NilaiHer").toInt(), 0);
        // Still 50 and not 71: the new total goes together with the mark.
        QCOMPARE(stored("Total", "2501001").toDouble(), 50.0);

        addCourse(*folder, "1101", "ALGORITMA");
        addCourse(*folder, "1102", "STATISTIKA");
        // Only 1102 is refused, so 1101, which stands before it in the list, must not stay
        // registered on its own.
        folder->failOn("PesertaHer", "insert", "ditolak", "new.KodeMK = '1102'");
        Connection c;
        c.Open(folder->connectionString());
        QVERIFY_THROWS_EXCEPTION(
            DbError, tovarin::remedial::registerForRemedial(c, "2501001", {"1101", "", "1102"}));
        QCOMPARE(scalar(*folder, "select count(*) from PesertaHer").toInt(), 0);
    }
};

// The save needs no widgets, so the guiless main is enough. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRemedialSave)
#include "test_remedialsave.moc"
