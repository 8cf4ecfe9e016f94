/*
 * Tests two windows that each do one job at the click of a button: one rebuilds the student and
 * course pairs in Master, the other refills the worksheet TransNilai from the students. Each test
 * fills a fresh database, opens the window, clicks, and compares the whole table with the expected
 * rows. Whether the window closed itself is part of the result: it does so on success and stays
 * open after an engine error. Both jobs replace what the table held, so running one twice must
 * give the same rows.
 */
#include "data/Connection.h"
#include "data/Recordset.h"
#include "semester/TransferMhs.h"
#include "semester/UpdateMaster.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "toolkit/MessageBox.h"

#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using tovarin::test::TestFolder;
using tovarin::ui::MessageBox;

class TestSemester : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;

    // Opens a window, clicks its button and tells whether it closed itself.
    bool runWindow(QWidget* window) {
        // The window deletes itself on closing, and the guarded pointer turns null when that
        // happens, so the checks after the click never touch a dead object.
        QPointer<QWidget> w = window;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowExposed(w))
            return false;
        auto* button = w->findChild<QPushButton*>("Command1");
        QTest::mouseClick(button, Qt::LeftButton);
        // Deletion on close is deferred to the event loop, so a closed window may still exist
        // here, only hidden; either state counts as closed.
        const bool closed = !w || !w->isVisible();
        // Removes a window that stayed open, before cleanup takes away the database; on a null
        // pointer this does nothing.
        delete w;
        return closed;
    }

    // The rows of a query, each as its columns joined by "|".
    QStringList rows(const QString& query) const { return tovarin::test::rows(*folder, query); }
    QStringList master() const { return rows("select NIM, KodeMK from Master order by 1, 2"); }
    QStringList worksheet() const {
        return rows("select NIM, NamaMhs, Kelas, Absen, Tugas, UTS, UAS, Total, Grade, Ket "
                    "from TransNilai order by NIM");
    }

    void addStudent(const QString& nim, const QString& name, const QString& kelas) {
        folder->exec("insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas, SMT1) values "
                     "(?, ?, 'X', ?, 1)",
                     {nim, name, kelas});
    }
    void addCourse(const QString& code) {
        // The second digit of the code is used as SMT, so "1201" gets 2.
        folder->exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values (?, 'MK', 3, ?)",
                     {code, code.mid(1, 1)});
    }
    // Two students of department 1, one of 2 and one of 4; courses of 1, 2
    // and 4; department 3 has neither.
    void college() {
        addStudent("2501001", "ANDI", "MI1A");
        // The apostrophe would end an SQL string early if a name were ever pasted into a
        // statement, so this student checks that names are passed whole.
        addStudent("2501002", "MA'RUF", "MI1A");
        addStudent("2502001", "CITRA", "KA1A");
        addStudent("2504001", "DEWI", "HT1A");
        for (const char* code : {"1101", "1201", "2101", "4101"})
            addCourse(code);
    }

private slots:
    void initTestCase() { MessageBox::setRecording(true); }
    void init() {
        folder = std::make_unique<TestFolder>();
        MessageBox::clearMessages();
    }
    void cleanup() { folder.reset(); }

    void rebuildPairsEachStudentWithTheCoursesOfItsDepartment() {
        college();
        // A pair of no known student or course, which the rebuild has to remove.
        folder->exec("insert into Master (NIM, KodeMK) values ('9999999', '9999')");
        // Two students with two courses each and one with a single course make five pairs. 2504001
        // gets none, although course 4101 exists.
        const QStringList expected{"2501001|1101", "2501001|1201", "2501002|1101", "2501002|1201",
                                   "2502001|2101"};
        for (int run = 0; run < 2; ++run) {
            QVERIFY(runWindow(new UpdateMaster));
            QCOMPARE(master(), expected);
            // One message per run, as they add up within a test.
            QCOMPARE(MessageBox::messages().size(), run + 1);
            QCOMPARE(MessageBox::messages().last().text, QString("Updating Berhasil"));
        }
    }

    // A database made before student numbers were unique may hold one twice:
    // its pairs are written once, as the pairs' "select distinct" gives them.
    void aStudentNumberHeldTwicePairsOnce() {
        college();
        // The unique index would refuse the second 2501001.
        folder->exec("drop index Mahasiswa_NIM");
        // Name and class differ, so only the number is repeated. Without the distinct, 2501001
        // would give four pairs instead of two.
        addStudent("2501001", "ANDI KEDUA", "MI1B");
        QVERIFY(runWindow(new UpdateMaster));
        QCOMPARE(master(), QStringList({"2501001|1101", "2501001|1201", "2501002|1101",
                                        "2501002|1201", "2502001|2101"}));
    }

    // Each student gets a worksheet row with zero marks and dashes, 2504001 included, and the old
    // marks of 90 must not survive. The final marks in Nilai are compared before and after, as the
    // transfer may not touch them.
    void transferCopiesEveryStudentAndDropsWorksheetMarks() {
        college();
        folder->exec("insert into TransNilai (NIM, NamaMhs, Kelas, Absen, Tugas, UTS, UAS, Total, "
                     "Grade, Ket) values ('2501001', 'ANDI', 'MI1A', 90, 90, 90, 90, 90, 'A', "
                     "'MEMUASKAN')");
        folder->exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, "
                     "Total, Grade, Ket) values ('MI1A', '1101', '2501001', 'ANDI', 90, 90, 90, "
                     "90, 90, 'A', 'MEMUASKAN')");
        const QStringList nilai = rows("select * from Nilai");
        const QStringList expected{
            "2501001|ANDI|MI1A|0|0|0|0|0|-|-", "2501002|MA'RUF|MI1A|0|0|0|0|0|-|-",
            "2502001|CITRA|KA1A|0|0|0|0|0|-|-", "2504001|DEWI|HT1A|0|0|0|0|0|-|-"};
        for (int run = 0; run < 2; ++run) {
            QVERIFY(runWindow(new TransferMhs));
            QCOMPARE(worksheet(), expected);
            QCOMPARE(MessageBox::messages().last().text, QString("Transfer Data Mahasiswa sukses"));
        }
        QCOMPARE(rows("select * from Nilai"), nilai);
    }

    void emptyTablesStillEndWithSuccess_data() {
        QTest::addColumn<bool>("transfer");
        QTest::newRow("rebuild") << false;
        QTest::newRow("transfer") << true;
    }
    void emptyTablesStillEndWithSuccess() {
        QFETCH(bool, transfer);
        // Both target tables get an old row while there are no students or courses, so a success
        // that leaves the table empty shows that the old row was removed.
        folder->exec("insert into Master (NIM, KodeMK) values ('2501001', '1101')");
        folder->exec(
            "insert into TransNilai (NIM, NamaMhs, Kelas) values ('2501001', 'A', 'MI1A')");
        QVERIFY(runWindow(transfer ? static_cast<QWidget*>(new TransferMhs) : new UpdateMaster));
        QCOMPARE(MessageBox::messages().size(), 1);
        QCOMPARE(MessageBox::messages()[0].text, transfer
                                                     ? QString("Transfer Data Mahasiswa sukses")
                                                     : QString("Updating Berhasil"));
        QVERIFY((transfer ? worksheet() : master()).isEmpty());
    }

    // An engine error on a later row leaves the table as it was before the
    // click, says so, and the window stays open.
    void engineErrorPartWayLeavesTheTable_data() {
        QTest::addColumn<bool>("transfer");
        QTest::newRow("rebuild") << false;
        QTest::newRow("transfer") << true;
    }
    void engineErrorPartWayLeavesTheTable() {
        QFETCH(bool, transfer);
        college();
        // Old rows that the job would normally replace; they must be back after the error, so the
        // emptying has to be undone along with the inserts.
        folder->exec("insert into Master (NIM, KodeMK) values ('2401001', '1101')");
        folder->exec("insert into TransNilai (NIM, NamaMhs, Kelas, Absen) values "
                     "('2401001', 'LAMA', 'MI1A', 77)");
        const QString table = transfer ? "TransNilai" : "Master";
        // Only the insert for 2502001 is refused; rows of the other students are let through, so
        // the job can fail with part of its work done.
        folder->failOn(table, "insert", "disk penuh", "new.NIM = '2502001'");
        // Taken after the fault is set and before the click, so it holds just the old row.
        const QStringList before = transfer ? worksheet() : master();
        QVERIFY(!runWindow(transfer ? static_cast<QWidget*>(new TransferMhs) : new UpdateMaster));
        QCOMPARE(MessageBox::messages().size(), 1);
        QVERIFY(MessageBox::messages()[0].text.contains("disk penuh"));
        QCOMPARE(transfer ? worksheet() : master(), before);
    }
};

QTEST_MAIN(TestSemester)
#include "test_semester.moc"
