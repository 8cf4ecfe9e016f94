#include "printing/preview/ReportControl.h"
#include "shell/Menu.h"
#include "support/TestFolder.h"
#include "support/Windows.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Program.h"
#include "toolkit/ScreenRegistry.h"
#include "toolkit/StatusBar.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QtTest>

#include <memory>

using tovarin::printing::ReportControl;
using namespace tovarin::test;
using tovarin::ui::MessageBox;
using tovarin::ui::Program;
using tovarin::ui::ScreenRegistry;

namespace {
// Keeps the order of the list. An action without an object name gives an empty text, so a stray
// entry in a menu still breaks the comparison.
QStringList names(const QList<QAction*>& actions) {
    QStringList list;
    for (QAction* a : actions)
        list << a->objectName();
    return list;
}
} // namespace

class TestMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;
    // Guarded, because Escape on the main window may delete it; the pointer then reads null and
    // the delete in cleanup() does nothing.
    QPointer<Menu> menu;
    // Factory runs since init(). Together with the window count it tells a reused window from a
    // newly built one.
    int made = 0;

    // Searches the window's whole object tree, so items inside submenus are found as well as
    // entries on the bar. The match is case-sensitive ("Mncetaknilai" has a capital), and callers
    // use the result unchecked, so the name has to exist.
    QAction* action(const char* name) const { return menu->findChild<QAction*>(name); }
    // A stand-in screen for a menu item.
    void registerScreen(const QString& item, bool modal) {
        // The factory runs later, when the item is chosen, so it holds its own copy of the item
        // name. It also holds this test object for the counter. The "screen_" prefix is what
        // cleanup() looks for to find leftover windows.
        ScreenRegistry::instance().add(
            item,
            [this, item] {
                ++made;
                auto* w = new QWidget;
                w->setObjectName(QStringLiteral("screen_") + item);
                return w;
            },
            modal);
    }

private slots:
    // Switched on once for the whole run; init() empties the record before each test.
    void initTestCase() { MessageBox::setRecording(true); }

    void init() {
        folder = std::make_unique<TestFolder>();
        MessageBox::clearMessages();
        Program::resetEndCount();
        ScreenRegistry::instance().clear();
        made = 0;
        menu = new Menu;
        menu->show();
        menu->activateWindow();
        // The keyboard tests need an active window. If it does not become active in time, the
        // failure here skips the test body.
        QVERIFY(QTest::qWaitForWindowActive(menu));
    }

    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith("screen_"))
                delete w;
        // The window goes before the folder, the reverse of the order in init().
        delete menu;
        ScreenRegistry::instance().clear();
        folder.reset();
    }

    void menuTreeInDisplayOrder() {
        QCOMPARE(menu->windowTitle(), QString("Menu Utama"));
        // A submenu and its entry on the bar carry the same object name, so this list of actions
        // and the QMenu lookups below use the same names; the type asked for tells the two apart.
        QCOMPARE(names(menu->menuBar()->actions()),
                 QStringList({"mnmaster", "mnupdating", "mnawal", "mnnilai", "mndataher",
                              "Mncetaknilai", "mnalat", "mnkeluar"}));
        QStringList captions;
        for (QAction* a : menu->menuBar()->actions())
            captions << a->text();
        QCOMPARE(captions, QStringList({"Master", "Updating", "Cetak Berkas Awal", "Nilai Semester",
                                        "Remedial", "Transkrip", "Alat", "Keluar"}));
        QCOMPARE(names(menu->findChild<QMenu*>("mnmaster")->actions()),
                 QStringList({"mnpemakai", "mnmahasiswa", "mnmtkl", "mndosen"}));
        QCOMPARE(names(menu->findChild<QMenu*>("mnupdating")->actions()),
                 QStringList({"mnupdatemaster", "mntransmhs"}));
        QCOMPARE(names(menu->findChild<QMenu*>("mnalat")->actions()),
                 QStringList({"mnimpormhs", "mnimpornilai", "mncadangan", "mnperiksadb",
                              "mnriwayatnilai", "mnoperator", "mnakunweb", "mnakunwebmhs",
                              "mnperiode", "mnpengesahan", "mnperbaikan"}));
        QStringList toolCaptions;
        for (QAction* a : menu->findChild<QMenu*>("mnalat")->actions())
            toolCaptions << a->text();
        QCOMPARE(toolCaptions,
                 QStringList({"Impor Data Mahasiswa", "Impor Nilai", "Cadangan dan Pemulihan",
                              "Periksa Database", "Riwayat Nilai", "Data Operator",
                              "Akun Web Dosen", "Akun Web Mahasiswa", "Periode Akademik",
                              "Pengesahan Nilai", "Perbaikan Nilai"}));
        QCOMPARE(names(menu->findChild<QMenu*>("mnnilai")->actions()),
                 QStringList({"mnolahnilai", "mnnilaismt", "mnwajibremed"}));
        QCOMPARE(
            names(menu->findChild<QMenu*>("mndataher")->actions()),
            QStringList({"mndaftarher", "mncetakberkasher", "mnentrinilaiher", "mncetaknilaiher"}));
        QCOMPARE(action("mnwajibremed")->text(), QString("Mahasiswa wajib Remedial"));
        QVERIFY(menu->findChild<QToolBar*>("Toolbar1"));
        QCOMPARE(menu->STBAR->panelCount(), 3);
        // Panels are numbered from 1. All three are blank until setOperator() fills panel 2 with
        // the name and panel 3 with the status.
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(menu->STBAR->panelText(i), QString());
    }

    void restrictedOperator_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("administrator");
        QTest::newRow("administrator") << "ADMINISTRATOR" << true;
        QTest::newRow("restricted") << "OPERATOR" << false;
    }
    void restrictedOperator() {
        QFETCH(QString, status);
        QFETCH(bool, administrator);
        // The first two items lie in menus closed to a restricted operator, the other four are
        // open to both. All six get a screen, so a missing window can only come from the disabled
        // action.
        for (const char* item : {"mnpemakai", "mnupdatemaster", "mnawal", "mnolahnilai",
                                 "mndaftarher", "Mncetaknilai"})
            registerScreen(item, false);
        menu->setOperator("BUDI", status);
        QCOMPARE(menu->STBAR->panelText(2), QString("BUDI"));
        QCOMPARE(menu->STBAR->panelText(3), status);
        // Disabling a submenu's entry on the bar does not disable the actions inside it, and those
        // could still be triggered directly. So the entry and every action below it are checked
        // separately.
        for (const char* name : {"mnmaster", "mnupdating", "mnalat"}) {
            auto* sub = menu->findChild<QMenu*>(name);
            QCOMPARE(sub->menuAction()->isEnabled(), administrator);
            for (QAction* a : sub->actions())
                QCOMPARE(a->isEnabled(), administrator);
        }
        for (const char* name : {"mnawal", "mnnilai", "mndataher", "Mncetaknilai", "mnkeluar"})
            QVERIFY(action(name)->isEnabled());

        // Triggering what is greyed out opens nothing; the rest still opens.
        action("mnpemakai")->trigger();
        action("mnupdatemaster")->trigger();
        QCOMPARE(windowsNamed("screen_mnpemakai"), administrator ? 1 : 0);
        QCOMPARE(windowsNamed("screen_mnupdatemaster"), administrator ? 1 : 0);
        for (const char* item : {"mnawal", "mnolahnilai", "mndaftarher", "Mncetaknilai"}) {
            action(item)->trigger();
            QCOMPARE(windowsNamed(QStringLiteral("screen_") + item), 1);
        }
    }

    void nonModalScreenOpensOnce() {
        registerScreen("mnupdatemaster", false);
        action("mnupdatemaster")->trigger();
        // Kept to compare after the second trigger: the same pointer and a count of 1 show that
        // the open window was reused, not rebuilt.
        QWidget* first = ScreenRegistry::instance().window("mnupdatemaster");
        QVERIFY(first);
        QCOMPARE(first->windowModality(), Qt::NonModal);
        action("mnupdatemaster")->trigger();
        QCOMPARE(made, 1);
        QCOMPARE(windowsNamed("screen_mnupdatemaster"), 1);
        QCOMPARE(ScreenRegistry::instance().window("mnupdatemaster"), first);

        // Once closed, the next choice opens a new window.
        QPointer<QWidget> closed = first;
        first->close();
        // The closed window has to be destroyed, not just hidden, and that may take a pass of the
        // event loop, hence the retrying check.
        QTRY_VERIFY(!closed);
        action("mnupdatemaster")->trigger();
        // Two built but one present: the new window replaced the closed one.
        QCOMPARE(made, 2);
        QCOMPARE(windowsNamed("screen_mnupdatemaster"), 1);
    }

    void modalScreenBlocksTheOthers() {
        registerScreen("mnpemakai", true);
        action("mnpemakai")->trigger();
        // This line is reached with the screen still open, so trigger() must show a modal screen
        // without waiting for it to close.
        QWidget* w = ScreenRegistry::instance().window("mnpemakai");
        QVERIFY(w);
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        // The modality set on a widget only takes effect once it is shown; this confirms that it
        // is really blocking the other windows.
        QVERIFY(QApplication::activeModalWidget() == w);
    }

    void itemWithoutScreenOpensNothingAndWarns() {
        const int windows = int(QApplication::topLevelWidgets().size());
        // Turns any warning with text into a failure, except the two announced next. Those two are
        // also required: an announced message that does not arrive fails the test.
        QTest::failOnWarning(QRegularExpression("."));
        QTest::ignoreMessage(QtWarningMsg, "ScreenRegistry: no screen is registered for menu item "
                                           "\"mncetaknilaiher\"");
        QTest::ignoreMessage(QtWarningMsg,
                             "ScreenRegistry: no screen is registered for menu item \"mnawal\"");
        action("mncetaknilaiher")->trigger();
        action("mnawal")->trigger();
        // Nothing was opened under any name, and the operator gets no message box either; the
        // warning goes to the log alone.
        QCOMPARE(int(QApplication::topLevelWidgets().size()), windows);
        QVERIFY(MessageBox::messages().isEmpty());
        QVERIFY(menu->isVisible());
    }

    void escapeEndsOnlyOnTheMainWindow() {
        registerScreen("mndaftarher", false);
        action("mndaftarher")->trigger();
        QWidget* other = ScreenRegistry::instance().window("mndaftarher");
        QVERIFY(other);
        // Sent to the other screen while it is open, so an end count of 0 shows that Escape is
        // handled by the main window and not for the whole application. The letter key below rules
        // out that any key ends the program.
        QTest::keyClick(other, Qt::Key_Escape);
        QCOMPARE(Program::endCount(), 0);
        QVERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_A);
        QCOMPARE(Program::endCount(), 0);

        QTest::keyClick(menu, Qt::Key_Escape);
        QCOMPARE(Program::endCount(), 1);
        // Both outcomes of ending are accepted, deleted or merely hidden, so the null test has to
        // come first.
        QVERIFY(!menu || !menu->isVisible());
        // Ending from the main window also takes the screen that was still open out of the
        // registry.
        QVERIFY(!ScreenRegistry::instance().window("mndaftarher"));
    }

    // F10 or Alt pressed and released alone opens the first menu that can be
    // used; the arrows and Enter choose from there, Escape closes it first.
    void menusFromTheKeyboard_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("status");
        // Both openers are crossed with both statuses, because the status decides whether the
        // first usable entry is a submenu or a command.
        QTest::newRow("F10") << "F10"
                             << "ADMINISTRATOR";
        QTest::newRow("Alt alone") << "Alt"
                                   << "ADMINISTRATOR";
        QTest::newRow("F10, restricted") << "F10"
                                         << "OPERATOR";
        QTest::newRow("Alt alone, restricted") << "Alt"
                                               << "OPERATOR";
    }
    void menusFromTheKeyboard() {
        QFETCH(QString, opener);
        QFETCH(QString, status);
        const bool administrator = status == "ADMINISTRATOR";
        for (const char* item : {"mnmahasiswa", "mnawal", "mnolahnilai"})
            registerScreen(item, false);
        menu->setOperator("BUDI", status);
        QMenuBar* bar = menu->menuBar();
        auto open = [&] {
            if (opener == "F10") {
                QTest::keyClick(menu, Qt::Key_F10);
            } else {
                // The press carries the Alt modifier and the release does not, as on a real
                // keyboard, where Alt is already up when the release arrives.
                QTest::keyPress(menu, Qt::Key_Alt, Qt::AltModifier);
                QTest::keyRelease(menu, Qt::Key_Alt);
            }
        };
        auto popup = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
        auto marked = [&] { return bar->activeAction() ? bar->activeAction()->objectName() : ""; };
        // QTest delivers a key straight to the widget it is given, so the choice between popup and
        // window is made here, anew for each key. With an entry only marked on the bar, the main
        // window gets the key and has to pass it on.
        auto key = [&](Qt::Key k) {
            QWidget* to = popup() ? static_cast<QWidget*>(popup()) : menu.data();
            QTest::keyClick(to, k);
        };

        // Alt held for a chord opens nothing.
        QTest::keyPress(menu, Qt::Key_Alt, Qt::AltModifier);
        // The X between press and release turns Alt into a chord, so the release must neither open
        // a menu nor leave a mark on the bar.
        QTest::keyClick(menu, Qt::Key_X, Qt::AltModifier);
        QTest::keyRelease(menu, Qt::Key_Alt);
        QVERIFY(!popup());
        QVERIFY(!bar->activeAction());

        open();
        if (administrator) {
            QTRY_VERIFY(popup());
            QCOMPARE(popup()->objectName(), QString("mnmaster"));
            QCOMPARE(popup()->activeAction()->objectName(), QString("mnpemakai"));
            key(Qt::Key_Down);
            QCOMPARE(popup()->activeAction()->objectName(), QString("mnmahasiswa"));
            // Escape closes the menu and leaves the program running.
            key(Qt::Key_Escape);
            QTRY_VERIFY(!popup());
            QCOMPARE(Program::endCount(), 0);
            // Reopening starts again at the first item, so one Down reaches "mnmahasiswa" whatever
            // was chosen before Escape.
            open();
            QTRY_VERIFY(popup());
            key(Qt::Key_Down);
            key(Qt::Key_Return);
            QTRY_COMPARE(windowsNamed("screen_mnmahasiswa"), 1);
            QVERIFY(!popup());
            ScreenRegistry::instance().window("mnmahasiswa")->close();
            // The screen took the activation; the main window needs it back before the opener is
            // pressed again.
            menu->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(menu));
            open();
            QTRY_VERIFY(popup());
            // Right goes across the menu bar: "Updating", then the command.
            key(Qt::Key_Right);
            QTRY_COMPARE(popup()->objectName(), QString("mnupdating"));
            key(Qt::Key_Right);
            QTRY_VERIFY(!popup());
        }
        // Without the two menus the first entry is the command "Cetak Berkas
        // Awal", marked on the bar.
        QCOMPARE(marked(), QString("mnawal"));
        QVERIFY(!popup());
        // Right from a command onto a submenu opens it with its first item active, and Left closes
        // it again, leaving only the mark.
        key(Qt::Key_Right);
        QTRY_VERIFY(popup());
        QCOMPARE(popup()->objectName(), QString("mnnilai"));
        QCOMPARE(popup()->activeAction()->objectName(), QString("mnolahnilai"));
        key(Qt::Key_Left);
        QTRY_VERIFY(!popup());
        QCOMPARE(marked(), QString("mnawal"));
        // With only a mark on the bar, the first Escape is used up by removing it, so the end
        // count stays 0.
        key(Qt::Key_Escape);
        QVERIFY(!bar->activeAction());
        QCOMPARE(Program::endCount(), 0);
        open();
        if (administrator) {
            // Left from the first menu goes round to the last entry, "Keluar".
            QTRY_VERIFY(popup());
            key(Qt::Key_Left);
            QTRY_VERIFY(!popup());
            QCOMPARE(marked(), QString("mnkeluar"));
            // Three steps from the last entry: round to "mnmaster", then "mnupdating", then
            // "mnawal". The restricted operator is already there after open().
            key(Qt::Key_Right);
            key(Qt::Key_Right);
            key(Qt::Key_Right);
        }
        QTRY_COMPARE(marked(), QString("mnawal"));
        // Return on a marked command runs it and clears the mark, leaving the keyboard with the
        // window again.
        key(Qt::Key_Return);
        QCOMPARE(windowsNamed("screen_mnawal"), 1);
        QVERIFY(!bar->activeAction());
        QCOMPARE(windowsNamed("screen_mnmahasiswa"), 0);

        // With the menus closed, Escape on the main window still ends the program.
        ScreenRegistry::instance().window("mnawal")->close();
        menu->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(menu));
        QTest::keyClick(menu, Qt::Key_Escape);
        QCOMPARE(Program::endCount(), 1);
    }

    void keluarEndsTheProgram() {
        action("mnkeluar")->trigger();
        QCOMPARE(Program::endCount(), 1);
    }

    void remedialListRunsTheReportEachTime() {
        const QString formula = "{Nilai.Ket}='Kurang' OR {Nilai.Ket}='Gagal'";
        for (int run = 0; run < 2; ++run) {
            // Each run first spoils the formula and the window state, so the second one passes
            // only if the action sets both again.
            menu->CR->setSelectionFormula("{Nilai.Ket}='Baik'");
            menu->CR->setWindowState(ReportControl::Normal);
            action("mnwajibremed")->trigger();
            QCOMPARE(menu->CR->selectionFormula(), formula);
            QCOMPARE(menu->CR->reportFileName(), folder->path() + "\\wajib remedial.rpt");
            QCOMPARE(menu->CR->windowState(), ReportControl::Maximized);
            // Closes the windows the run left visible, so that the next run starts with the main
            // window alone.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != menu && w->isVisible())
                    w->close();
        }
        QVERIFY(menu->isVisible());
    }
};

// The test class is declared in a source file, so the output of moc for it is included right
// after.
QTEST_MAIN(TestMenu)
#include "test_menu.moc"
