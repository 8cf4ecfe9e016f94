#include "data/History.h"
#include "data/Holds.h"
#include "masterdata/Dosen.h"
#include "remedial/EntriNilaiHer.h"
#include "support/Rows.h"
#include "support/Waiting.h"
#include "support/WindowTest.h"
#include "support/Windows.h"
#include "toolkit/MessageBox.h"
#include "toolkit/WorkHold.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using tovarin::test::HeldElsewhere;
using tovarin::test::LookLater;
using tovarin::test::TestFolder;
using tovarin::ui::MessageBox;
using namespace tovarin::test;

// A window whose work meets another PC's lock shows that it waits, and for
// what, and stays painted; the heartbeat of its holds never stops it.
class TestWaiting : public WindowTest {
    Q_OBJECT

    // What the clerk sees at a moment.
    struct Seen {
        int cursor = -1; // the shape of the override cursor, -1 for none
        QString note;    // the waiting note's text, empty when none is shown
    };
    static Seen look() {
        Seen seen;
        if (const QCursor* c = QApplication::overrideCursor())
            seen.cursor = c->shape();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("LblMenunggu") && w->isVisible())
                seen.note = static_cast<QLabel*>(w)->text();
        return seen;
    }
    // The note of a wait for SITI's program on TU-PC3: on the server it names
    // her, on the file nobody can tell.
    static QString waitingNote() {
        if (TestFolder::onServer())
            return QStringLiteral("Menunggu SITI di TU-PC3 selesai memakai database ...");
        return QStringLiteral("Menunggu program lain selesai memakai database ...");
    }
    // Another PC holding `table`: SITI's program on TU-PC3.
    std::unique_ptr<HeldElsewhere> sitiHolds(const QString& table, HeldElsewhere::How how,
                                             int releaseAfterMs) const {
        tovarin::data::history::setOperator("SITI");
        tovarin::data::holds::setComputerName("TU-PC3");
        auto held = std::make_unique<HeldElsewhere>(*folder, table, how, releaseAfterMs);
        tovarin::data::history::setOperator(QString());
        tovarin::data::holds::setComputerName(QString());
        return held;
    }
    void typeNewLecturer() {
        click("Command1");
        QTRY_VERIFY(box("Text1")->hasFocus());
        enter("Text1", "d03");
        enter("Text2", "andi");
        typeIntoCurrentCell(grid(), "1101");
        typeIntoCurrentCell(grid(), "mi1a");
    }

private slots:
    void initTestCase() { MessageBox::setRecording(true); }
    void init() {
        folder = std::make_unique<TestFolder>();
        folder->exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values ('1101', "
                     "'ALGORITMA', 3, '1')");
        folder->exec("insert into Mahasiswa (NIM, NamaMhs, Kelas) values ('2501001', 'ANDI', "
                     "'MI1A')");
        folder->exec("insert into Dosen (KodeDsn, NamaDsn) values ('D01', 'BAMBANG'), "
                     "('D02', 'SRI')");
        MessageBox::clearMessages();
        showWindow(new Dosen);
    }
    void cleanup() { closeWindow(); }

    // A save that meets another PC's lock shows a busy cursor and what it
    // waits for once it has waited a moment, and takes both away when the
    // wait ends: stored when the other PC lets go in time; otherwise told
    // in Indonesian, with nothing of the save stored. What the clerk types
    // while it waits is dropped, and no timer runs. On the file a reader
    // in the middle of its rows holds up the save's commit the same way.
    void aSaveWaitsForAnotherPc_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("releaseAfterMs");
        QTest::addColumn<bool>("stored");
        const int writing = int(HeldElsewhere::How::Writing);
        const int reading = int(HeldElsewhere::How::Reading);
        QTest::newRow("a writer lets go in time") << writing << 1800 << true;
        QTest::newRow("a writer holds past the limit") << writing << -1 << false;
        QTest::newRow("a reader lets go in time") << reading << 1800 << true;
        QTest::newRow("a reader holds the commit past the limit") << reading << -1 << false;
    }
    void aSaveWaitsForAnotherPc() {
        QFETCH(int, how);
        QFETCH(int, releaseAfterMs);
        QFETCH(bool, stored);
        if (how == int(HeldElsewhere::How::Reading))
            TOVARIN_SQLITE_ONLY("on the server readers never hold up a writer");
        typeNewLecturer();
        Seen during;
        int ticks = 0, ticksBefore = -1, ticksDuring = -1;
        QTimer timer; // a window's timer: it waits with the save
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        {
            const auto other = sitiHolds("Dosen", HeldElsewhere::How(how), releaseAfterMs);
            const LookLater later(1400, [&] {
                during = look();
                ticksDuring = ticks;
                QTest::keyClicks(box("Text2"), "Z");
            });
            timer.start();
            ticksBefore = ticks;
            click("Command1");
            other->release();
        }
        QCoreApplication::sendPostedEvents();
        QCOMPARE(during.cursor, int(Qt::WaitCursor));
        QCOMPARE(during.note, waitingNote());
        QCOMPARE(ticksDuring, ticksBefore);
        const Seen after = look();
        QCOMPARE(after.cursor, -1);
        QCOMPARE(after.note, QString());
        const QStringList lecturer =
            rows(*folder, "select NamaDsn from Dosen where KodeDsn = 'D03'");
        const QStringList lines =
            rows(*folder, "select KodeMK, Kelas from DETAILDOSEN where KodeDsn = 'D03'");
        if (stored) {
            QVERIFY2(messages().isEmpty(), qPrintable(lastMessage()));
            QCOMPARE(lecturer, QStringList{"ANDI"});
            QCOMPARE(lines, QStringList{"1101|MI1A"});
            return;
        }
        QCOMPARE(box("Text2")->text(), QString("ANDI")); // typed while waiting: dropped
        QCOMPARE(messages().size(), 1);
        QVERIFY2(lastMessage().startsWith("Database sedang dipakai program lain (terkunci). "
                                          "Tidak ada yang disimpan.\rTunggu sebentar, lalu "
                                          "coba lagi.\r"),
                 qPrintable(lastMessage()));
        QCOMPARE(lecturer, QStringList());
        QCOMPARE(lines, QStringList());
    }

    // Opening a screen whose working table another PC is writing, and
    // taking a course's hold while another PC writes the table of holds,
    // wait the same visible way.
    void aScreenWaitsVisibly_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("course"); // entering a course, or opening the window
        QTest::newRow("a course, the table of holds") << "KunciKerja" << true;
        QTest::newRow("opening, the working table") << "TRNilaiHer" << false;
    }
    void aScreenWaitsVisibly() {
        QFETCH(QString, table);
        QFETCH(bool, course);
        delete window;
        // A failing total of the course, for its list.
        folder->exec("insert into Nilai (Kelas, KodeMK, NIM, Total) values ('MI1A', '1101', "
                     "'2501001', 40)");
        if (course)
            showWindow(new EntriNilaiHer, "TxtKodeMK");
        Seen during;
        {
            const auto other = sitiHolds(table, HeldElsewhere::How::Writing, 2000);
            const LookLater later(1400, [&] { during = look(); });
            if (course) {
                QTest::keyClicks(box("TxtKodeMK"), "1101");
                QTest::keyClick(box("TxtKodeMK"), Qt::Key_Return);
            } else {
                showWindow(new EntriNilaiHer);
            }
            other->release();
        }
        QCOMPARE(during.cursor, int(Qt::WaitCursor));
        QCOMPARE(during.note, waitingNote());
        QCOMPARE(look().cursor, -1);
        QVERIFY2(messages().isEmpty(), qPrintable(lastMessage()));
    }

    // A beat of the screen's hold that meets another PC's lock waits on a
    // thread of its own: the window's timers keep running, and the beat lands
    // once the lock goes.
    void theHeartbeatNeverStopsTheWindow() {
        auto* hold = window->findChild<tovarin::ui::WorkHold*>();
        QVERIFY(hold);
        QVERIFY(hold->take(folder->connectionString(), "Data dosen"));
        // A beat lands before the other program writes (the heartbeat's
        // first one may have come before this, or may come now: another is
        // asked for so that one surely comes after the stale time).
        folder->exec("update KunciKerja set Denyut = '2000-01-01 00:00:00'");
        QMetaObject::invokeMethod(hold, &tovarin::ui::WorkHold::beat, Qt::QueuedConnection);
        QTRY_VERIFY(rows(*folder, "select Denyut from KunciKerja") !=
                    QStringList{"2000-01-01 00:00:00"});
        folder->exec("update KunciKerja set Denyut = '2000-01-01 00:00:00'");
        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        {
            HeldElsewhere other(*folder, "KunciKerja", HeldElsewhere::How::Writing, -1);
            // Asked for inside the event loop, as the heartbeat's timer asks.
            QMetaObject::invokeMethod(hold, &tovarin::ui::WorkHold::beat, Qt::QueuedConnection);
            QTest::qWait(1500);
            QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks))); // of some 75
            QCOMPARE(rows(*folder, "select Denyut from KunciKerja"),
                     QStringList{"2000-01-01 00:00:00"});
        }
        QTRY_VERIFY(rows(*folder, "select Denyut from KunciKerja") !=
                    QStringList{"2000-01-01 00:00:00"});
    }
};

QTEST_MAIN(TestWaiting)
#include "test_waiting.moc"
