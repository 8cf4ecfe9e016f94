#include "data/Holds.h"
#include "masterdata/Dosen.h"
#include "remedial/DaftarHer.h"
#include "remedial/EntriNilaiHer.h"
#include "semester/TransferMhs.h"
#include "semester/UpdateMaster.h"
#include "support/Holds.h"
#include "support/Rows.h"
#include "support/WindowTest.h"
#include "toolkit/MessageBox.h"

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

    // A screen whose working table is one for every PC: while another PC has
    // it open, opening it says who has it and closes again, leaving the
    // other clerk's rows as they are. A hold whose program is gone (killed:
    // at once; its PC off: once its heartbeat is late) is taken over;
    // closing the screen lets go of it.
    void sharedWorkingTable_data() {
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
    void sharedWorkingTable() {
        QFETCH(Make, make);
        QFETCH(QString, what);
        QFETCH(QString, table);
        QFETCH(bool, live);
        QFETCH(bool, killed);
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
