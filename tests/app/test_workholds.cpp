#include "data/Holds.h"
#include "masterdata/Dosen.h"
#include "remedial/DaftarHer.h"
#include "remedial/EntriNilaiHer.h"
#include "semester/TransferMhs.h"
#include "semester/UpdateMaster.h"
#include "support/Holds.h"
#include "support/Rows.h"
#include "support/WindowTest.h"
#include "support/Windows.h"
#include "toolkit/Adodc.h"
#include "toolkit/MessageBox.h"

#include <QLineEdit>
#include <QtTest>

#include <functional>

using tovarin::test::TestFolder;
using tovarin::ui::MessageBox;
using namespace tovarin::test;

namespace {
using Make = std::function<QWidget*()>;
}
Q_DECLARE_METATYPE(Make)

// Work that every PC shares is done by one PC at a time, and nobody's work is
// wiped by another PC.
class TestWorkHolds : public WindowTest {
    Q_OBJECT

    QStringList holders() const {
        return rows(*folder, "select Apa, Program from KunciKerja order by Apa");
    }
    void open(const Make& make) {
        window = make();
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->activateWindow();
    }

private slots:
    void initTestCase() { MessageBox::setRecording(true); }
    void init() {
        folder = std::make_unique<TestFolder>();
        MessageBox::clearMessages();
    }
    void cleanup() { closeWindow(); }

    // Each PC keeps rows of its own in a screen's working table: opening the
    // screen neither shows nor wipes those of a program that runs elsewhere;
    // the rows of a program that ended (killed, its PC off) and rows kept by
    // none go. Nobody holds the screen itself.
    void ownWorkingRows_data() {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("numbered");
        QTest::newRow("Dosen") << Make([] { return new Dosen; }) << "TRDosen" << 10;
        QTest::newRow("DaftarHer") << Make([] { return new DaftarHer; }) << "TRDaftarher" << 15;
        QTest::newRow("EntriNilaiHer")
            << Make([] { return new EntriNilaiHer; }) << "TRNilaiHer" << 15;
    }
    void ownWorkingRows() {
        QFETCH(Make, make);
        QFETCH(QString, table);
        QFETCH(int, numbered);
        otherProgramRuns(*folder);
        folder->exec(QString("insert into %1 (Nomor, Sesi) values (77, 'program lain'), "
                             "(78, 'program mati'), (79, null)")
                         .arg(table));
        const QString whose =
            QString("select Nomor from %1 where Sesi = ? order by Nomor").arg(table);
        open(make);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY2(messages().isEmpty(), qPrintable(lastMessage()));
        auto* source = window->findChild<tovarin::ui::Adodc*>("Adodc1");
        QCOMPARE(source->RecordCount(), numbered);
        QCOMPARE(rows(*folder, whose, {"program lain"}), QStringList{"77"});
        QCOMPARE(rows(*folder, whose, {tovarin::data::holds::instanceId()}).size(), numbered);
        QCOMPARE(count(*folder, table), numbered + 1);
        QCOMPARE(holders(), QStringList());
        window->close();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(rows(*folder, whose, {"program lain"}), QStringList{"77"});
    }

    // Remedial work is held per course: a course whose registrations or
    // marks another PC is typing is refused, saying who and what to do;
    // another course goes on.
    void remedialWorkPerCourse_data() {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("inGrid"); // the course typed into the grid, or into its box
        QTest::newRow("registration")
            << Make([] { return new DaftarHer; }) << "Pendaftaran her" << true;
        QTest::newRow("remedial marks")
            << Make([] { return new EntriNilaiHer; }) << "Nilai her" << false;
    }
    void remedialWorkPerCourse() {
        QFETCH(Make, make);
        QFETCH(QString, what);
        QFETCH(bool, inGrid);
        folder->exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values ('1101', "
                     "'ALGORITMA', 3, '1'), ('1102', 'BASIS DATA', 2, '1')");
        // A failing total of each course, for the list of the marks window.
        folder->exec("insert into Mahasiswa (NIM, NamaMhs, Kelas) values ('2501001', 'AGUS', "
                     "'MI1A')");
        folder->exec("insert into Nilai (Kelas, KodeMK, NIM, Total) values ('MI1A', '1101', "
                     "'2501001', 40), ('MI1A', '1102', '2501001', 40)");
        holdElsewhere(*folder, what + " 1101");
        open(make);
        QVERIFY(QTest::qWaitForWindowActive(window));
        const auto enter = [&](const QString& code) {
            if (inGrid) {
                typeCell(grid(), 0, 1, code);
                return;
            }
            QLineEdit* kode = box("TxtKodeMK");
            kode->setFocus();
            kode->clear();
            QTest::keyClicks(kode, code);
            QTest::keyClick(kode, Qt::Key_Return);
        };
        enter("1101");
        QCOMPARE(messages().size(), 1);
        QVERIFY2(messages()[0].startsWith(heldRefusalStart(what + " 1101")),
                 qPrintable(messages()[0]));
        if (inGrid)
            QCOMPARE(cellText(grid(), 0, 1), QString());
        enter("1102");
        QCOMPARE(messages().size(), 1);
        QCOMPARE(holders(), (QStringList{what + " 1101|program lain",
                                         what + " 1102|" + tovarin::data::holds::instanceId()}));
        window->close();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(holders(), QStringList{what + " 1101|program lain"});
    }

    // A working table that is one for every PC (a server database not yet
    // brought up to date): while another PC has it open, opening it says who
    // has it and closes again, leaving the other clerk's rows as they are. A hold whose program is
    // gone (killed: at once; its PC off: once its heartbeat is late) is taken over; closing the
    // screen lets go of it.
    void workingTableForEveryPc_data() {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("live");
        const struct {
            const char* name;
            Make make;
            const char* what;
            const char* table;
        } screens[]{
            {"Dosen", [] { return new Dosen; }, "Data dosen", "TRDosen"},
            {"DaftarHer", [] { return new DaftarHer; }, "Pendaftaran her", "TRDaftarher"},
            {"EntriNilaiHer", [] { return new EntriNilaiHer; }, "Nilai her", "TRNilaiHer"},
        };
        QTest::addColumn<bool>("killed");
        for (const auto& s : screens) {
            QTest::addRow("%s, held elsewhere", s.name)
                << s.make << s.what << s.table << true << false;
            QTest::addRow("%s, its program gone", s.name)
                << s.make << s.what << s.table << false << false;
            QTest::addRow("%s, its program killed a moment ago", s.name)
                << s.make << s.what << s.table << false << true;
        }
    }
    void workingTableForEveryPc() {
        QFETCH(Make, make);
        QFETCH(QString, what);
        QFETCH(QString, table);
        QFETCH(bool, live);
        QFETCH(bool, killed);
        folder->exec(QString("alter table %1 drop column Sesi").arg(table));
        if (killed)
            holdOfAKilledProgram(*folder, what);
        else
            holdElsewhere(*folder, what, live ? 5 : 2 * tovarin::data::holds::staleAfterSeconds());
        folder->exec(QString("insert into %1 (Nomor) values (77)").arg(table));
        const QString typed = QString("select Nomor from %1 where Nomor = 77").arg(table);
        open(make);
        if (live) {
            QTRY_VERIFY(window.isNull());
            QCOMPARE(messages().size(), 1);
            QVERIFY2(messages()[0].startsWith(heldRefusalStart(what)), qPrintable(messages()[0]));
            QCOMPARE(rows(*folder, typed), QStringList{"77"});
            QCOMPARE(holders(), QStringList{what + "|program lain"});
            return;
        }
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY2(messages().isEmpty(), qPrintable(lastMessage()));
        QCOMPARE(rows(*folder, typed), QStringList());
        QCOMPARE(holders(), QStringList{what + "|" + tovarin::data::holds::instanceId()});
        window->close();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(holders(), QStringList());
    }

    // The rebuild and the transfer change what grade and remedial work on
    // other PCs has open: they refuse and name who is busy, and change
    // nothing; work whose program is gone does not stop them.
    void semesterWorkWaitsForGradeWork_data() {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("doing");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("live");
        const Make rebuild = [] { return new UpdateMaster; };
        const Make transfer = [] { return new TransferMhs; };
        QTest::newRow("rebuild, a class") << rebuild << "Update Tabel Master"
                                          << "Kelas MI1A" << true;
        QTest::newRow("rebuild, remedial marks") << rebuild << "Update Tabel Master"
                                                 << "Nilai her" << true;
        QTest::newRow("transfer, a class") << transfer << "Transfer Data Mahasiswa"
                                           << "Kelas MI1A" << true;
        QTest::newRow("transfer, registrations") << transfer << "Transfer Data Mahasiswa"
                                                 << "Pendaftaran her" << true;
        QTest::newRow("transfer, its program gone") << transfer << "Transfer Data Mahasiswa"
                                                    << "Kelas MI1A" << false;
    }
    void semesterWorkWaitsForGradeWork() {
        QFETCH(Make, make);
        QFETCH(QString, doing);
        QFETCH(QString, what);
        QFETCH(bool, live);
        folder->exec("insert into Mahasiswa (NIM, NamaMhs, Kelas) values ('2501001', 'AGUS', "
                     "'MI1A')");
        folder->exec("insert into MataKuliah (KodeMK) values ('1101')");
        folder->exec("insert into TransNilai (NIM, NamaMhs, Kelas, UAS) values ('2501001', "
                     "'AGUS', 'MI1A', 80)");
        holdElsewhere(*folder, what, live ? 5 : 2 * tovarin::data::holds::staleAfterSeconds());
        open(make);
        QVERIFY(QTest::qWaitForWindowActive(window));
        click("Command1");
        if (!live) {
            QCOMPARE(messages().size(), 1); // the work's own "done"
            QCOMPARE(rows(*folder, "select UAS from TransNilai"), QStringList{"0"});
            return;
        }
        QCOMPARE(messages(),
                 QStringList{doing + " tidak dapat dijalankan sekarang:\r" + heldMessage(what) +
                             "\rTunggu sampai pekerjaan itu selesai dan "
                             "jendelanya ditutup."});
        QCOMPARE(rows(*folder, "select UAS from TransNilai"), QStringList{"80"});
        QCOMPARE(rows(*folder, "select count(*) from Master"), QStringList{"0"});
    }

    // A server database made before the holds has no table of them: the
    // screens and the transfer work there as they did before.
    void aDatabaseWithoutHolds() {
        if (!TestFolder::onServer())
            QSKIP("server only: an older file gets the table when it is opened");
        folder->exec("drop table KunciKerja");
        open([] { return new Dosen; });
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY2(messages().isEmpty(), qPrintable(lastMessage()));
        QCOMPARE(count(*folder, "TRDosen"), 10);
        window->close();
        QTRY_VERIFY(window.isNull());
        open([] { return new TransferMhs; });
        QVERIFY(QTest::qWaitForWindowActive(window));
        click("Command1");
        QCOMPARE(messages(), QStringList{"Transfer Data Mahasiswa sukses"});
    }
};

QTEST_MAIN(TestWorkHolds)
#include "test_workholds.moc"
