/*
 * Runs the real main window over a fresh test folder and checks what its menus open and for whom.
 * One table, menuItems(), says what each item should open; it feeds the test that triggers every
 * item under both roles and the one that compares the menus with the registry of screens. Each
 * test builds its window through openMenu after preparing any data that window must show, and
 * cleanup takes the windows down before the folder. Message boxes are recorded, so an unexpected
 * message fails a test and its text can be shown.
 */
#include "app/RegisterScreens.h"
#include "printing/preview/PreviewWindow.h"
#include "printing/preview/ReportControl.h"
#include "shell/Menu.h"
#include "shell/core/Module1.h"
#include "support/TestFolder.h"
#include "support/Windows.h"
#include "toolkit/MessageBox.h"
#include "toolkit/ScreenRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

#include <memory>

using tovarin::printing::ReportControl;
using namespace tovarin::test;
using tovarin::ui::MessageBox;
using tovarin::ui::ScreenRegistry;

namespace {
// The expected result of choosing one menu item, compared field by field in
// everyItemOpensItsWindow.
struct Opens {
    // Both the QAction's object name and the key of its screen in ScreenRegistry. The match is
    // case-sensitive, so "Mncetaknilai" keeps its capital.
    const char* item;
    const char* className;
    const char* caption;
    // True expects Qt::ApplicationModal, false Qt::NonModal; a window-modal one would fail either
    // way.
    bool modal;
    // True means the item must be disabled for the status OPERATOR.
    bool administratorOnly;
};

// What each item of the main window opens, in the order of the menus.
const QList<Opens>& menuItems() {
    // An item added to the menus needs a row here, or everyMenuItemHasAScreen fails; that row then
    // also gets its test under both roles.
    static const QList<Opens> items{
        {"mnpemakai", "Pemakai", "Data Pemakai Aplikasi", true, true},
        {"mnmahasiswa", "Mahasiswa", "Data Mahasiswa", true, true},
        {"mnmtkl", "MataKuliah", "Data Mata Kuliah", true, true},
        {"mndosen", "Dosen", "Data Dosen", true, true},
        {"mnupdatemaster", "UpdateMaster", "Updating Tabel Master", false, true},
        {"mntransmhs", "TransferMhs", "Transfer Data Mahasiswa", true, true},
        {"mnawal", "CetakBerkas", "Cetak Berkas", true, false},
        {"mnolahnilai", "OlahNilai2", "Pengolahan Nilai", true, false},
        {"mnnilaismt", "CetakNilaiSemester", "Nilai Semester", false, false},
        {"mndaftarher", "DaftarHer", "Pendaftaran Ujian Her", false, false},
        {"mncetakberkasher", "CetakDataHer", "Cetak Data Her", false, false},
        {"mnentrinilaiher", "EntriNilaiHer", "Entri Nilai Her", true, false},
        {"mncetaknilaiher", "CetakNilaiHer", "Cetak Nilai Her", false, false},
        {"Mncetaknilai", "CetakNilaiTranskrip", "Nilai Transkrip", true, false},
        {"mnimpormhs", "ImporMahasiswa", "Impor Data Mahasiswa", true, true},
        {"mnimpornilai", "ImporNilai", "Impor Nilai", true, true},
        {"mncadangan", "Cadangan", "Cadangan dan Pemulihan", true, true},
        {"mnperiksadb", "PeriksaDatabase", "Periksa Database", false, true},
        {"mnriwayatnilai", "RiwayatNilai", "Riwayat Nilai", false, true},
        {"mnoperator", "DataOperator", "Data Operator", true, true},
        {"mnakunweb", "AkunWebDosen", "Akun Web Dosen", true, true},
        {"mnakunwebmhs", "AkunWebMahasiswa", "Akun Web Mahasiswa", true, true},
        {"mnperiode", "PeriodeAkademik", "Periode Akademik", true, true},
        {"mnpengesahan", "PengesahanNilai", "Pengesahan Nilai", false, true},
        {"mnperbaikan", "PerbaikanNilai", "Perbaikan Nilai", true, true},
    };
    return items;
}

} // namespace

// The main window with the program's own table of screens: every item opens
// the window it names, modal or not, and an operator who is not ADMINISTRATOR
// cannot reach anything under "Master", "Updating" and "Alat".
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;
    // QPointer becomes null if the window is destroyed elsewhere, so the delete in cleanup can't
    // free it twice.
    QPointer<Menu> menu;

    // The status decides which items are enabled, so it is set before the window shows. Waiting
    // until the window is active gives the tests that follow activation, such as the one on the
    // status bar, a known start.
    void openMenu(const QString& status) {
        menu = new Menu;
        menu->setOperator(QStringLiteral("BUDI"), status);
        menu->show();
        menu->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(menu));
    }

private slots:
    void initTestCase() {
        MessageBox::setRecording(true);
        // Once is enough: the registry is a single instance that all the tests share.
        registerScreens();
    }

    // Qt Test calls this before every data row, not only every test, so each row gets its own
    // folder and an empty list of messages.
    void init() {
        folder = std::make_unique<TestFolder>();
        MessageBox::clearMessages();
    }

    // The order matters: the other windows are closed first, then the main window is deleted, and
    // the folder goes last, when nothing is visible any more. QTRY_COMPARE keeps the event loop
    // running, which lets windows that close with a delay finish.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != menu.data())
                w->close();
        delete menu;
        QTRY_COMPARE(visibleWindows().size(), 0);
        folder.reset();
    }

    void everyItemOpensItsWindow_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("enabled");
        for (const char* status : {"ADMINISTRATOR", "OPERATOR"}) {
            const bool administrator = QLatin1String(status) == QLatin1String("ADMINISTRATOR");
            // Crosses each item with both roles. For OPERATOR, "mnpemakai" is administratorOnly
            // and gives enabled = false, while "mnawal" gives true; for ADMINISTRATOR both give
            // true.
            for (const Opens& o : menuItems())
                QTest::addRow("%s, %s", status, o.item)
                    << QString(status) << QString(o.item) << QString(o.className)
                    << QString(o.caption) << o.modal << (administrator || !o.administratorOnly);
        }
    }
    void everyItemOpensItsWindow() {
        QFETCH(QString, status);
        QFETCH(QString, item);
        QFETCH(QString, className);
        QFETCH(QString, caption);
        QFETCH(bool, modal);
        QFETCH(bool, enabled);
        openMenu(status);
        auto* action = menu->findChild<QAction*>(item);
        QVERIFY(action);
        QCOMPARE(action->isEnabled(), enabled);
        // On a disabled action trigger() does nothing, which the branch below relies on. On an
        // enabled one it has to return while the window is still open, modal ones included, or the
        // checks after it would not be reached in time.
        action->trigger();
        QWidget* w = ScreenRegistry::instance().window(item);
        if (!enabled) {
            QVERIFY(!w);
            // No window may appear under another name either: the main window is the only one
            // visible.
            QCOMPARE(visibleWindows(), QList<QWidget*>{menu.data()});
            return;
        }
        QVERIFY2(w, qPrintable(item + " opened no window"));
        // The meta-object gives the class the window was created as, though the pointer is only a
        // QWidget.
        QCOMPARE(QString(w->metaObject()->className()), className);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->windowModality(), modal ? Qt::ApplicationModal : Qt::NonModal);
        QVERIFY(w->isWindow());
        // Activation comes from the window system after the window is shown, so it is waited for.
        QTRY_VERIFY(w->isActiveWindow());
        // The main window and the one just opened.
        QCOMPARE(visibleWindows().size(), 2);
        QVERIFY2(MessageBox::messages().isEmpty(), qPrintable(messageTexts().join('|')));
        // Chosen again, the open window comes to the front: still one.
        action->trigger();
        // Calling trigger() in code is not held back by a modal window, so this also covers modal
        // items. The same pointer shows the window was reused, not closed and replaced.
        QCOMPARE(ScreenRegistry::instance().window(item), w);
        QCOMPARE(visibleWindows().size(), 2);
    }

    // The two menus of the administrator and everything under them, by role.
    void restrictedMenus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ADMINISTRATOR") << "ADMINISTRATOR" << true;
        QTest::newRow("OPERATOR") << "OPERATOR" << false;
        // The status is compared by exact case, so this spelling gets no more rights than
        // OPERATOR.
        QTest::newRow("lower case administrator") << "administrator" << false;
    }
    void restrictedMenus() {
        QFETCH(QString, status);
        QFETCH(bool, enabled);
        openMenu(status);
        for (QAction* top : menu->menuBar()->actions()) {
            const bool restricted = top->objectName() == QLatin1String("mnmaster") ||
                                    top->objectName() == QLatin1String("mnupdating") ||
                                    top->objectName() == QLatin1String("mnalat");
            // The role counts only for the restricted menus. As OPERATOR, "mnmaster" must be
            // disabled, and any menu outside the three must be enabled with all its entries.
            QCOMPARE(top->isEnabled(), restricted ? enabled : true);
            if (top->menu())
                for (QAction* a : top->menu()->actions())
                    QVERIFY2(a->isEnabled() == (restricted ? enabled : true),
                             qPrintable(a->objectName()));
        }
    }

    // Every item of the menus has its window, but the two the main window
    // runs itself: the list of students who must sit a remedial, and "Keluar".
    void everyMenuItemHasAScreen() {
        openMenu(QStringLiteral("ADMINISTRATOR"));
        QStringList items;
        for (QAction* top : menu->menuBar()->actions()) {
            // An entry of the menu bar without a menu of its own is an item itself.
            if (!top->menu()) {
                items << top->objectName();
                continue;
            }
            for (QAction* a : top->menu()->actions())
                items << a->objectName();
        }
        QStringList expected;
        for (const Opens& o : menuItems())
            expected << o.item;
        expected << "mnwajibremed"
                 << "mnkeluar";
        // Sorting leaves the order of the menus out of the comparison, but a missing, extra or
        // doubled item still makes the lists differ.
        std::sort(items.begin(), items.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(items, expected);
        for (const Opens& o : menuItems())
            QVERIFY2(ScreenRegistry::instance().contains(o.item), o.item);
        // These two must stay out of the registry, so that a screen registered under their names
        // is noticed.
        QVERIFY(!ScreenRegistry::instance().contains("mnwajibremed"));
        QVERIFY(!ScreenRegistry::instance().contains("mnkeluar"));
    }

    // The status bar shows the current academic period, read again when the
    // main window becomes active after another window changed it.
    void statusBarShowsTheCurrentPeriod() {
        // Changed before the main window is built, so the first text checked comes from this row:
        // name first, then the code in brackets.
        folder->exec("update Periode set Kode = '20261', Nama = '2026/2027 Ganjil' where Aktif = "
                     "1");
        Module1::BukaKoneksi();
        openMenu(QStringLiteral("ADMINISTRATOR"));
        QLabel* period = menu->findChild<QLabel*>("LblPeriode");
        QVERIFY(period);
        QCOMPARE(period->text().trimmed(), QString("Periode: 2026/2027 Ganjil (20261)"));
        folder->exec("insert into Periode (Kode, Nama, Mulai, Selesai, Aktif) values ('20262', "
                     "'2026/2027 Genap', '2027-02-01', '2027-07-31', 0)");
        // One statement moves the flag: 20262 gets 1 and every other period 0, so exactly one is
        // current.
        folder->exec("update Periode set Aktif = case when Kode = '20262' then 1 else 0 end");
        {
            // The inner block destroys this window before the main window is activated again.
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            // The database already names the new period, but the label must still show the old
            // one; this ties the later change to the main window's activation.
            QCOMPARE(period->text().trimmed(), QString("Periode: 2026/2027 Ganjil (20261)"));
        }
        menu->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(menu));
        QTRY_COMPARE(period->text().trimmed(), QString("Periode: 2026/2027 Genap (20262)"));
    }

    // The remedial list is a report shown in the preview beside the main window.
    void remedialListOpensThePreview() {
        const QDir reports(qEnvironmentVariable("TOVARIN_SOURCE_DIR") + "/reports");
        QVERIFY2(reports.exists("wajib remedial.rpt"), qPrintable(reports.path()));
        for (const QString& name : reports.entryList(QDir::Files))
            QVERIFY(QFile::copy(reports.filePath(name), folder->path() + "/" + name));
        // Opened as OPERATOR to show that the list does not need the administrator.
        openMenu(QStringLiteral("OPERATOR"));
        auto* action = menu->findChild<QAction*>("mnwajibremed");
        QVERIFY(action && action->isEnabled());
        action->trigger();
        QVERIFY2(MessageBox::messages().isEmpty(), qPrintable(messageTexts().join('|')));
        tovarin::printing::PreviewWindow* preview = menu->CR->preview();
        QVERIFY(preview);
        QVERIFY(preview->isVisible() && preview->isWindow());
        QVERIFY(preview->windowTitle().startsWith("Pratinjau - "));
        QCOMPARE(preview->windowModality(), Qt::NonModal);
        // The state is a set of flags, so only the maximized bit is tested.
        QVERIFY(preview->windowState() & Qt::WindowMaximized);
    }
};

// Supplies main() with a QApplication and runs the private slots in the order they are declared.
// The .moc include below is needed because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
