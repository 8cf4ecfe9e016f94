#include "grades/OlahNilai2.h"
#include "masterdata/Mahasiswa.h"
#include "masterdata/MahasiswaNumbering.h"
#include "remedial/DaftarHer.h"
#include "support/Outage.h"
#include "support/Rows.h"
#include "support/WindowTest.h"
#include "support/Windows.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/MessageBox.h"
#include "toolkit/WorkHold.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using tovarin::test::TestFolder;
using tovarin::ui::MessageBox;
using namespace tovarin::test;

namespace {
enum MarkColumn { Absen = 3 };
}

// The database goes away between two steps of a clerk's work and comes back
// (on the server: the server is stopped and started again; on the file:
// another program holds it locked meanwhile). A step tried meanwhile says so
// and leaves the window as it was, with what the clerk typed; once the
// database is back, the next step works, in the same window, without a word.
class TestOutage : public WindowTest {
    Q_OBJECT

    std::unique_ptr<Outage> outage;

    QComboBox* combo(const char* name) const { return window->findChild<QComboBox*>(name); }
    // Picks an entry of a box's list with the arrow key, as the clerk does.
    void pick(const char* name, const QString& entry) {
        QComboBox* box = combo(name);
        const int index = box->findText(entry, Qt::MatchStartsWith);
        QVERIFY2(index >= 0, qPrintable(entry));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->setCurrentIndex(index - 1);
        QTest::keyClick(box, Qt::Key_Down);
    }
    // D01's course 1101 for class MI1A, in "Pengolahan Nilai".
    void chooseClass() {
        pick("Combo1", "D01");
        pick("Combo2", "1101");
        pick("Combo3", "MI1A");
    }
    void open(QWidget* w) {
        w->setAttribute(Qt::WA_DeleteOnClose);
        showWindow(w);
    }
    void interrupt() {
        outage->interrupt(*folder);
        MessageBox::clearMessages();
    }
    // Every message while the database is away says, in Indonesian, to try
    // again (none is the pass-on-to-the-administrator kind).
    static void verifyEachSaysTryAgain() {
        for (const QString& m : messages())
            QVERIFY2(m.contains("coba lagi"), qPrintable(m));
    }
    // What a step tried while the database is away is told.
    void verifyToldToTryAgain() {
        QVERIFY2(!messages().isEmpty(), "no message");
        verifyEachSaysTryAgain();
    }
    void resume() {
        outage->resume();
        MessageBox::clearMessages();
    }
    // The class's hold is renewed by its heartbeat (on a connection of its own).
    void verifyHeartbeat() {
        folder->exec("update KunciKerja set Denyut = 'lama'");
        window->findChild<tovarin::ui::WorkHold*>()->beat();
        QTRY_VERIFY(scalar(*folder, "select Denyut from KunciKerja").toString() != "lama");
    }
    void verifyNoMessage() { QVERIFY2(messages().isEmpty(), qPrintable(messages().join("\n"))); }
    // Closed, the database away: whatever could not be stored was told.
    void verifyClosed() {
        QTRY_VERIFY(!window);
        verifyEachSaysTryAgain();
    }

private slots:
    void initTestCase() {
        MessageBox::setRecording(true);
        outage = std::make_unique<Outage>();
    }
    void cleanupTestCase() { outage.reset(); }
    void init() {
        folder = std::make_unique<TestFolder>();
        tovarin::masterdata::setClock([] { return QDate(2026, 3, 2); });
        MessageBox::clearMessages();
    }
    void cleanup() {
        if (outage->interrupted())
            outage->resume();
        closeWindow();
        tovarin::masterdata::setClock({});
    }

    // "Data Mahasiswa" in input mode, a department picked and a name typed.
    void newStudent_data() {
        QTest::addColumn<QString>("away"); // the button clicked while the database is away
        QTest::newRow("nothing done meanwhile") << "";
        QTest::newRow("Simpan meanwhile") << "Command1";
        QTest::newRow("Batal meanwhile") << "Command4";
    }
    void newStudent() {
        QFETCH(QString, away);
        open(new Mahasiswa);
        click("Command1");
        pick("CBJurusan", "MI");
        box("TNama")->setFocus();
        QTest::keyClicks(box("TNama"), "andi");
        const QString nim = box("TNIM")->text();
        QCOMPARE(nim, QString("2601001"));
        interrupt();
        if (away == "Command1") {
            // Nothing is stored, and the window stays as it was.
            click("Command1");
            verifyToldToTryAgain();
            QCOMPARE(button("Command1")->text(), QString("Simpan"));
            QCOMPARE(button("Command4")->text(), QString("&Batal"));
            QCOMPARE(box("TNama")->text(), QString("ANDI"));
            QCOMPARE(box("TNIM")->text(), nim);
            QCOMPARE(label("LBKelas"), QString("MI1A"));
            QVERIFY(box("TNama")->isEnabled());
            QVERIFY(combo("CBJurusan")->isEnabled());
        } else if (away == "Command4") {
            // Cancelled: the window is back at rest, whole.
            click("Command4");
            verifyButtonsAtRest();
            QCOMPARE(box("TNama")->text(), QString());
            QCOMPARE(box("TNIM")->text(), QString());
            QVERIFY(!box("TNama")->isEnabled());
        }
        resume();
        if (away == "Command4") {
            click("Command1");
            pick("CBJurusan", "MI");
            box("TNama")->setFocus();
            QTest::keyClicks(box("TNama"), "andi");
        }
        click("Command1");
        verifyNoMessage();
        QCOMPARE(rows(*folder, "select NIM, NamaMhs, Kelas from Mahasiswa"),
                 QStringList{nim + "|ANDI|MI1A"});
        verifyButtonsAtRest();
        QCOMPARE(box("TNama")->text(), QString());
        QCOMPARE(grid()->model()->rowCount(), 1);
        QCOMPARE(label("LBMI"), QString("1"));
    }

    // A department picked while the database is away gives no number; once
    // it is back, Batal and a new input work on the connection that could
    // not be opened.
    void departmentPickedMeanwhile() {
        open(new Mahasiswa);
        click("Command1");
        interrupt();
        pick("CBJurusan", "MI");
        verifyToldToTryAgain();
        QCOMPARE(box("TNIM")->text(), QString());
        resume();
        click("Command4");
        verifyNoMessage();
        verifyButtonsAtRest();
        click("Command1");
        pick("CBJurusan", "MI");
        box("TNama")->setFocus();
        QTest::keyClicks(box("TNama"), "andi");
        click("Command1");
        verifyNoMessage();
        QCOMPARE(rows(*folder, "select NIM, NamaMhs from Mahasiswa"), QStringList{"2601001|ANDI"});
    }

    // "Pengolahan Nilai" with a class open: the first student's mark typed
    // (and written as the grid moved on), the second's typed while the
    // database is away.
    void classMarks_data() {
        QTest::addColumn<QString>("away");
        QTest::newRow("nothing done meanwhile") << "";
        QTest::newRow("a mark typed meanwhile") << "mark";
        QTest::newRow("Simpan meanwhile") << "CmdSimpanData";
        QTest::newRow("Batal meanwhile") << "CmdBatal";
        QTest::newRow("Tutup meanwhile") << "CmdTutup";
    }
    void classMarks() {
        QFETCH(QString, away);
        folder->exec("insert into Dosen (KodeDsn, NamaDsn) values ('D01', 'ANDI WIJAYA')");
        folder->exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values "
                     "('1101', 'ALGORITMA', 3, '1')");
        folder->exec(
            "insert into DETAILDOSEN (KodeDsn, KodeMK, Kelas) values ('D01', '1101', 'MI1A')");
        for (const auto& [nim, name] :
             {std::pair{"2501001", "AGUS"}, {"2501002", "BUDI"}, {"2501003", "CITRA"}})
            folder->exec("insert into TransNilai (NIM, NamaMhs, Kelas) values (?, ?, 'MI1A')",
                         {nim, name});
        open(new OlahNilai2);
        chooseClass();
        QCOMPARE(grid()->model()->rowCount(), 3);
        verifyHeartbeat();
        typeCell(grid(), 0, Absen, "80");
        interrupt();
        if (!away.isEmpty()) {
            typeCell(grid(), 1, Absen, "70");
            verifyToldToTryAgain();
            QCOMPARE(cellText(grid(), 1, Absen), QString("70"));
        }
        if (away == "CmdTutup") {
            // The window closes, the database away or not.
            click("CmdTutup");
            verifyClosed();
            resume();
            QCOMPARE(count(*folder, "Nilai"), 0);
            return;
        }
        if (away == "CmdBatal") {
            // Cancelled: no class, no rows, no count.
            click("CmdBatal");
            for (const char* name : {"Combo1", "Combo2", "Combo3"})
                QCOMPARE(combo(name)->currentText(), QString());
            QCOMPARE(label("LBJumlah"), QString());
            QCOMPARE(grid()->model()->rowCount(), 0);
            resume();
            chooseClass();
            verifyNoMessage();
            QCOMPARE(cellText(grid(), 0, Absen), QString("80"));
            QCOMPARE(cellText(grid(), 1, Absen), QString("0"));
            typeCell(grid(), 1, Absen, "70");
        }
        if (away == "CmdSimpanData") {
            MessageBox::clearMessages();
            click("CmdSimpanData");
            verifyToldToTryAgain();
            QCOMPARE(cellText(grid(), 0, Absen), QString("80"));
            QCOMPARE(cellText(grid(), 1, Absen), QString("70"));
            QCOMPARE(combo("Combo3")->currentText(), QString("MI1A"));
        }
        if (away != "CmdBatal")
            resume();
        if (away.isEmpty())
            typeCell(grid(), 1, Absen, "70");
        verifyHeartbeat();
        click("CmdSimpanData");
        verifyNoMessage();
        QCOMPARE(rows(*folder, "select NIM, Absen from Nilai order by NIM"),
                 QStringList({"2501001|80", "2501002|70", "2501003|0"}));
        QCOMPARE(combo("Combo3")->currentText(), QString());
        QCOMPARE(count(*folder, "KunciKerja"), 0);
        // The class is let go of: it can be picked again.
        chooseClass();
        verifyNoMessage();
        QCOMPARE(cellText(grid(), 1, Absen), QString("70"));
        click("CmdTutup");
        QTRY_VERIFY(!window);
    }

    // "Pendaftaran Ujian Her": a student's NIM entered and one course code
    // typed into the grid (stored in its working table) before the database
    // goes away.
    void remedialRegistration_data() {
        QTest::addColumn<QString>("away");
        QTest::addColumn<QStringList>("registered"); // once Simpan has run after
        QTest::newRow("nothing done meanwhile") << "" << QStringList{"1101"};
        QTest::newRow("a code typed meanwhile") << "code" << QStringList{"1101", "1103"};
        QTest::newRow("Simpan meanwhile") << "CmdSimpan" << QStringList{"1101", "1103"};
        QTest::newRow("Batal meanwhile") << "CmdBatal" << QStringList{"1101"};
        QTest::newRow("Tutup meanwhile") << "CmdTutup" << QStringList{};
    }
    void remedialRegistration() {
        QFETCH(QString, away);
        QFETCH(QStringList, registered);
        folder->exec("insert into Mahasiswa values ('2501001', 'ANDI', 'MANAJEMEN INFORMATIKA', "
                     "'MI1A', 1, 0, 0, 0, 0, 0)");
        for (const auto& [code, name] : {std::pair{"1101", "ALGORITMA"}, {"1103", "MATEMATIKA"}}) {
            folder->exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values (?, ?, 3, '1')",
                         {code, name});
            folder->exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Total, Grade, Ket) "
                         "values ('MI1A', ?, '2501001', 'ANDI', 40, 'D', 'GAGAL')",
                         {code});
        }
        open(new DaftarHer);
        enter("TxtNIM", "2501001");
        typeCell(grid(), 0, 1, "1101");
        QCOMPARE(cellText(grid(), 0, 2), QString("ALGORITMA"));
        interrupt();
        if (away == "code" || away == "CmdSimpan") {
            typeCell(grid(), 1, 1, "1103");
            verifyToldToTryAgain();
            QCOMPARE(cellText(grid(), 1, 1), QString("1103"));
        }
        if (away == "CmdTutup") {
            click("CmdTutup");
            verifyClosed();
            resume();
            QCOMPARE(count(*folder, "PesertaHer"), 0);
            return;
        }
        if (away == "CmdSimpan" || away == "CmdBatal") {
            MessageBox::clearMessages();
            click(away.toLatin1().constData());
            verifyToldToTryAgain();
            // Nothing changed: the student and the codes stay for another try.
            QCOMPARE(box("TxtNIM")->text(), QString("2501001"));
            QCOMPARE(cellText(grid(), 0, 1), QString("1101"));
        }
        resume();
        // What the grid shows is what its working table holds.
        if (away == "CmdBatal")
            click("CmdBatal");
        else
            click("CmdSimpan");
        verifyNoMessage();
        QCOMPARE(column(*folder, "select KodeMK from PesertaHer order by KodeMK"),
                 away == "CmdBatal" ? QStringList{} : registered);
        QCOMPARE(box("TxtNIM")->text(), QString());
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            QCOMPARE(cellText(grid(), row, 1), QString());
        QCOMPARE(count(*folder, "TRDaftarher where Kode is not null and Kode <> ''"), 0);
        if (away != "CmdBatal")
            return;
        // Registered after the cancel, from the start.
        enter("TxtNIM", "2501001");
        typeCell(grid(), 0, 1, "1101");
        click("CmdSimpan");
        verifyNoMessage();
        QCOMPARE(column(*folder, "select KodeMK from PesertaHer"), registered);
    }
};

QTEST_MAIN(TestOutage)
#include "test_outage.moc"
