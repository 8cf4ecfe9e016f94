/*
 * Drives the toolkit's widgets with Qt key, mouse, clipboard, drag and input-method events and
 * checks the text, signals, focus and messages that come out. The one-time setup puts message
 * boxes in recording mode and installs the button and keyboard handling, and the tests after it
 * rely on that. Data functions pass key filters as function pointers and ways of entering text as
 * enum values; a helper turns such a value into the events that a real paste, drop or input method
 * would cause. The same rows are then run against a text box, an open grid cell and an editable
 * combo box, so a change to shared key handling shows up in each holder.
 */
#include "data/DbError.h"
#include "toolkit/Adodc.h"
#include "toolkit/ComboBox.h"
#include "toolkit/DataGrid.h"
#include "toolkit/EnterClicksButton.h"
#include "toolkit/Guard.h"
#include "toolkit/KeyPressFilter.h"
#include "toolkit/Keyboard.h"
#include "toolkit/Keys.h"
#include "toolkit/MessageBox.h"
#include "toolkit/QtTexts.h"
#include "toolkit/Screen.h"
#include "toolkit/TextBox.h"

#include "support/TestFolder.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>

using namespace tovarin::ui;

namespace {
// A text box that counts the key presses it receives.
class CountingBox : public QLineEdit {
public:
    int presses = 0;

protected:
    // Counts first and then lets QLineEdit act, so a delivered key counts even if it changes no
    // text. A press that an event filter on the box consumes does not get here and leaves the
    // counter as it was.
    void keyPressEvent(QKeyEvent* e) override {
        ++presses;
        QLineEdit::keyPressEvent(e);
    }
};

// Counts how often the base class calls its load and activate hooks, and can make loading fail
// with a database error.
class ProbeScreen : public Screen {
public:
    int loads = 0;
    int activations = 0;
    // Has to be set before the window is shown, because loading happens as part of showing it.
    bool failLoad = false;

protected:
    void Form_Load() override {
        // Counted before the throw, so a failed load is still counted as a load.
        ++loads;
        if (failLoad)
            throw tovarin::data::DbError(tovarin::data::DbError::Kind::Open, "/x/DBNILAI.mdb",
                                         "locked");
    }
    void Form_Activate() override { ++activations; }
};

using Filter = void (*)(int&);

// Ways text gets into a box or a grid cell other than typing it key by key.
enum class InputPath { CtrlV, ShiftInsert, ContextMenu, Drop, CtrlAlt, InputMethod, ReadOnlyOff };

// Keys and input-method text go to `target` (the focus widget: the box, or a
// combo box holding it), the rest to the box.
void putIn(QLineEdit* box, InputPath path, const QString& text, QWidget* target = nullptr) {
    // Without a target the box takes the keys itself; the plain box and the grid cell's editor are
    // called this way.
    if (!target)
        target = box;
    switch (path) {
    // The paste shortcuts read the clipboard, so the text must be there before the key is sent.
    // Whatever the clipboard held before is overwritten.
    case InputPath::CtrlV:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        break;
    case InputPath::ShiftInsert:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case InputPath::ContextMenu: {
        QGuiApplication::clipboard()->setText(text);
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                    box->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(box, &menuEvent);
        // The menu opens without blocking, so the test waits for it to become the active popup. A
        // failed check leaves only this helper, not the test that called it, which goes on to its
        // own comparisons.
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Paste is found by its translated label, so this works in whatever language is installed.
        // Only the start is compared because the label can be followed by the shortcut.
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QLineEdit::tr("&Paste")))
                action->trigger();
        menu->close();
        break;
    }
    case InputPath::Drop: {
        QMimeData data;
        data.setText(text);
        // The drop lands near the right edge of the box. The enter event is sent before it, as in
        // a real drag, and both point at the data on the stack, which is enough because sendEvent
        // returns only after handling.
        QDropEvent drop(QPointF(box->width() - 2, 2), Qt::CopyAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        QCoreApplication::sendEvent(box, &drop);
        break;
    }
    // Each character becomes a key press of its own with both modifiers, the way AltGr is
    // reported. The conversion limits this path to Latin-1 text.
    case InputPath::CtrlAlt:
        for (const QChar c : text)
            QTest::keyClick(target, c.toLatin1(), Qt::ControlModifier | Qt::AltModifier);
        break;
    // Turning read-only off makes QLineEdit enable its input-method attribute again. A box with a
    // key handler has to end up with it disabled all the same, and so does the combo box around
    // it. The committed text then follows as in the next case.
    case InputPath::ReadOnlyOff:
        box->setReadOnly(true);
        box->setReadOnly(false);
        QVERIFY(!box->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(!target->testAttribute(Qt::WA_InputMethodEnabled));
        [[fallthrough]];
    case InputPath::InputMethod: {
        // The event is sent directly to the widget, so it arrives even while the input-method
        // attribute is off, and the handler still has to filter its text.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(target, &commit);
        break;
    }
    }
}
} // namespace

// addColumn and QFETCH identify a column's type through Qt's meta-type system, which this macro
// registers the type with. It has to stand outside a namespace, hence after the anonymous one has
// closed.
Q_DECLARE_METATYPE(InputPath)

Q_DECLARE_METATYPE(Filter)

class TestToolkit : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. With recording on, messages are kept for messages() instead
    // of opening a real box that would wait for an answer and stall the run.
    void initTestCase() {
        MessageBox::setRecording(true);
        EnterClicksButton::install();
        installKeyboard();
    }
    // Runs before each data row as well as each plain test, so a test that counts messages sees
    // only its own.
    void init() { MessageBox::clearMessages(); }

    void keyFilters_data() {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper case: letters") << Filter(keys::upperCase) << "budi s"
                                             << "BUDI S";
        QTest::newRow("upper case: others unchanged") << Filter(keys::upperCase) << "a1-b.'x"
                                                      << "A1-B.'X";
        // Of "12a3-4 ,5" the letter, the minus, the space and the comma are dropped, which leaves
        // 12345.
        QTest::newRow("digits: letters and signs discarded")
            << Filter(keys::digitsOnly) << "12a3-4 ,5"
            << "12345";
        QTest::newRow("digits or enter: letters discarded") << Filter(keys::digitsOrEnter) << "9x8"
                                                            << "98";
    }
    // The box is never shown: QTest hands the keys straight to the widget it is given, so neither
    // focus nor an active window is needed here.
    void keyFilters() {
        QFETCH(Filter, filter);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QLineEdit box;
        onKeyPress(&box, filter);
        QTest::keyClicks(&box, typed);
        QCOMPARE(box.text(), expected);
    }

    void backspaceAndEnterThroughDigitFilters_data() {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<bool>("enterPasses");
        QTest::newRow("digits only") << Filter(keys::digitsOnly) << false;
        QTest::newRow("digits or enter") << Filter(keys::digitsOrEnter) << true;
    }
    // Backspace has to work through both filters, turning 123 into 12. Enter differs: the
    // digits-only filter discards it, so returnPressed stays silent, while the other lets it
    // through once.
    void backspaceAndEnterThroughDigitFilters() {
        QFETCH(Filter, filter);
        QFETCH(bool, enterPasses);
        QLineEdit box;
        onKeyPress(&box, filter);
        QSignalSpy returns(&box, &QLineEdit::returnPressed);
        QTest::keyClicks(&box, "123");
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), QString("12"));
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(returns.count(), enterPasses ? 1 : 0);
    }

    // An empty text alone would not tell a key that was withheld from one that was typed and then
    // removed. The press counter and textEdited both staying at 0 show that the box never saw it;
    // the 7 then arrives exactly once.
    void discardedKeyNeverReachesTheBox() {
        CountingBox box;
        onKeyPress(&box, keys::digitsOnly);
        QSignalSpy edits(&box, &QLineEdit::textEdited);
        QTest::keyClicks(&box, "ab");
        QCOMPARE(box.presses, 0);
        QCOMPARE(edits.count(), 0);
        QTest::keyClicks(&box, "7");
        QCOMPARE(box.presses, 1);
        QCOMPARE(box.text(), QString("7"));
    }

    void handlerSeesCharactersEnterAndEscapeOnce() {
        QLineEdit box;
        QList<int> seen;
        onKeyPress(&box, [&](int& k) { seen << k; });
        QTest::keyClicks(&box, "a1");
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClick(&box, Qt::Key_Escape);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClick(&box, Qt::Key_Left);
        QTest::keyClick(&box, Qt::Key_Tab);
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        // The whole list is compared, so a key reported twice fails as well as a missing one.
        // Backspace reaches the handler, while Left, Tab and Ctrl+C pass it by.
        QCOMPARE(seen, QList<int>({'a', '1', key::Enter, key::Escape, key::Backspace}));
    }

    void handlerCanReplaceAKey() {
        QLineEdit box;
        // The handler gets the key by reference, and what it leaves there is what the box types:
        // the comma of "1,5" comes out as a point.
        onKeyPress(&box, [](int& k) {
            if (k == ',')
                k = '.';
        });
        QTest::keyClicks(&box, "1,5");
        QCOMPARE(box.text(), QString("1.5"));
    }

    void textBoxLimitsAndPasswordMask() {
        QLineEdit box;
        setMaxLength(&box, 10);
        setPasswordMask(&box);
        // Fourteen characters are typed into a box limited to ten, so the last four are lost. The
        // mask changes only what is displayed; text() still returns the real characters.
        QTest::keyClicks(&box, "rahasia1234567");
        QCOMPARE(box.text(), QString("rahasia123"));
        QCOMPARE(box.displayText(), QString(10, QLatin1Char('X')));
    }

    void enterClicksTheFocusedButton() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QPushButton("&Simpan", &window);
        auto* second = new QPushButton("&Tutup", &window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy firstClicks(first, &QPushButton::clicked);
        QSignalSpy secondClicks(second, &QPushButton::clicked);
        // The second button gets the focus so that an Enter going to the first button of the
        // window instead would be noticed.
        second->setFocus();
        QTRY_VERIFY(second->hasFocus());
        QTest::keyClick(second, Qt::Key_Return);
        // The keypad's Enter is a different key code from Return and has to click too. With Space,
        // which QPushButton handles itself, that makes three clicks.
        QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(second, Qt::Key_Space);
        QCOMPARE(secondClicks.count(), 3);
        QCOMPARE(firstClicks.count(), 0);
        // A disabled button must ignore Enter, so the count stays at 3.
        second->setEnabled(false);
        QTest::keyClick(second, Qt::Key_Return);
        QCOMPARE(secondClicks.count(), 3);
    }

    // Alt with a letter reaches an accelerator or nothing: it never types,
    // in a plain box, a box with a key handler or a combo box. Ctrl+Alt
    // (AltGr) still types.
    void altLetterTypesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain box") << "plain";
        QTest::newRow("box with a key handler") << "handler";
        QTest::newRow("combo box") << "combo";
    }
    void altLetterTypesNothing() {
        QFETCH(QString, kind);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton("&Input", &window); // Alt+I is taken
        layout->addWidget(button);
        QWidget* target = nullptr;
        QLineEdit* box = nullptr;
        // For a combo box the layout and the focus call need the combo itself, while the keys and
        // the text check use the line edit inside it.
        if (kind == "combo") {
            auto* combo = new QComboBox(&window);
            combo->setEditable(true);
            target = combo;
            box = combo->lineEdit();
        } else {
            box = new QLineEdit(&window);
            target = box;
            if (kind == "handler")
                onKeyPress(box, keys::upperCase);
        }
        layout->addWidget(target);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy clicks(button, &QPushButton::clicked);
        target->setFocus();
        // The line edit of an editable combo box has the combo as its focus proxy, so it reports
        // the focus while the combo holds it. One check therefore serves all three kinds.
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, "b");
        QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
        QTest::keyClick(box, Qt::Key_1, Qt::AltModifier);
        QTest::keyClick(box, Qt::Key_I, Qt::AltModifier);
        QTest::keyClick(box, 'e', Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(box->text(), kind == "handler" ? QString("BE") : QString("be"));
        QTRY_COMPARE(clicks.count(), 1); // the accelerator clicks after its animation
    }

    // A focus move made by the program shows the focus as Tab does; one made
    // by the mouse leaves that to the style.
    void programFocusMoveShowsTheFocus() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit(&window);
        auto* button = new QPushButton("Simpan", &window);
        layout->addWidget(box);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Starts from a mouse focus with the window's keyboard-focus mark cleared; a mark left
        // over from earlier would let the final check pass by itself.
        box->setFocus(Qt::MouseFocusReason);
        window.setAttribute(Qt::WA_KeyboardFocusChange, false);
        onKeyPress(box, [button](int& k) {
            if (k == key::Enter)
                button->setFocus();
        });
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(button->hasFocus());
        QStyleOptionButton option;
        // initFrom copies the window's keyboard-focus mark into the option's state, so this reads
        // what the style would be given when it draws the button.
        option.initFrom(button);
        QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
    }

    void qtStandardTextsAreIndonesian() {
        installIndonesianTexts();
        // Made after the texts are installed, so that its buttons take their labels from them.
        // Nothing here undoes the installation, so later tests can run with these texts too.
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QString("OK"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("Batal"));
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), QString("&Ya"));
        QCOMPARE(box.button(QDialogButtonBox::No)->text(), QString("&Tidak"));
    }

    // Every way in goes through the key handler as typed characters; Enter
    // inside pasted text is not acted on.
    void textThatIsNotTypedGoesThroughTheKeyHandler_data() {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<InputPath>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // This filter lets a typed Enter through, so a line break that reached it as Enter could
        // fire returnPressed. The rows with \r or \n in their text show that this does not happen.
        const Filter digits = keys::digitsOrEnter;
        const Filter upper = keys::upperCase;
        QTest::newRow("Ctrl+V: digits") << digits << InputPath::CtrlV << "12a3\r\n4"
                                        << "1234";
        // The line break disappears and is not turned into a space: the one space in "BUDI S" is
        // the one that follows the break in the pasted text.
        QTest::newRow("Shift+Insert: upper case") << upper << InputPath::ShiftInsert << "budi\r\n s"
                                                  << "BUDI S";
        QTest::newRow("context menu: digits") << digits << InputPath::ContextMenu << "9x\r-9"
                                              << "99";
        QTest::newRow("drop: upper case") << upper << InputPath::Drop << "an\ndi"
                                          << "ANDI";
        QTest::newRow("Ctrl+Alt: digits") << digits << InputPath::CtrlAlt << "a1b"
                                          << "1";
        QTest::newRow("Ctrl+Alt: upper case") << upper << InputPath::CtrlAlt << "e"
                                              << "E";
        QTest::newRow("input method: digits") << digits << InputPath::InputMethod << "1b2"
                                              << "12";
        QTest::newRow("input method after read-only: upper case")
            << upper << InputPath::ReadOnlyOff << "abc"
            << "ABC";
    }
    // Runs each row through three holders in turn, each with the same filter: a text box, an open
    // grid cell and an editable combo box.
    void textThatIsNotTypedGoesThroughTheKeyHandler() {
        QFETCH(Filter, filter);
        QFETCH(InputPath, path);
        QFETCH(QString, text);
        QFETCH(QString, expected);

        // A text box with the handler.
        QWidget window;
        auto* box = new QLineEdit(&window);
        QList<int> seen;
        onKeyPress(box, [&](int& k) {
            // Recorded before the filter runs, because the filter may change the key through the
            // reference.
            seen << k;
            filter(k);
        });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QSignalSpy returns(box, &QLineEdit::returnPressed);
        putIn(box, path, text);
        QCOMPARE(box->text(), expected);
        QCOMPARE(returns.count(), 0);
        // Enter must not even be offered to the handler, which is stricter than returnPressed
        // staying silent.
        QVERIFY(!seen.contains(key::Enter));

        // An open cell of a grid with the same handler.
        tovarin::test::TestFolder folder;
        // The name is stored empty so that the opened cell holds nothing but the text put in, and
        // can be compared with the expected text directly.
        folder.exec("insert into Mahasiswa (NIM, NamaMhs) values ('2401001', '')");
        Adodc source;
        source.setConnectionString(folder.connectionString());
        source.setRecordSource("Mahasiswa");
        source.Refresh();
        DataGrid grid;
        grid.setDataSource(&source);
        grid.setColumns({{"Nama", "NamaMhs", false, 200}});
        grid.setKeyPressHandler(filter);
        grid.show();
        grid.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.setFocus();
        // F2 opens the current cell, so the cell has to be made current first.
        grid.setCurrentIndex(grid.model()->index(0, 0));
        QTest::keyClick(&grid, Qt::Key_F2);
        QVERIFY(grid.isEditing());
        // While a cell is open, the grid's focus widget is its editor. The check that follows
        // stops the test if that is not a line edit, before the pointer is used.
        auto* editor = qobject_cast<QLineEdit*>(grid.focusWidget());
        QVERIFY(editor);
        QSignalSpy edits(&grid, &DataGrid::afterColEdit);
        putIn(editor, path, text);
        QCOMPARE(editor->text(), expected);
        // A line break in the text must not commit the cell as Enter would: it stays open and
        // after-edit has not run. Only the real Enter below carries the value into the source.
        QVERIFY(grid.isEditing());
        QCOMPARE(edits.count(), 0);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(source.Text("NamaMhs"), expected);

        // An editable combo box of the screens (its line edit has no menu).
        if (path == InputPath::ContextMenu)
            return;
        QWidget comboWindow;
        auto* combo = new QComboBox(&comboWindow);
        int picks = 0;
        setupCombo(
            combo, [&] { ++picks; }, filter);
        comboWindow.show();
        comboWindow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&comboWindow));
        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());
        // Shortcuts and input-method text go to the combo box, which holds the focus, while a drop
        // goes to the line edit inside it.
        putIn(combo->lineEdit(), path, text, combo);
        QCOMPARE(combo->currentText(), expected);
        // Text put in this way is not a pick, so the callback given to setupCombo stays uncalled.
        QCOMPARE(picks, 0);
    }

    void comboBoxTakesTypedTextOnlyAsKeys() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QComboBox(&window);
        auto* next = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        box->addItems({"MI", "KA", "TK", "HT"});
        int picks = 0;
        QList<int> keysSeen;
        setupCombo(
            box, [&] { ++picks; },
            [&](int& k) {
                keysSeen << k;
                keys::upperCase(k);
            });
        // Empties the box by selecting no entry. Done after setupCombo, and still not counted as a
        // pick, since the count is found to be 0 further down.
        box->setCurrentIndex(-1);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTRY_VERIFY(box->lineEdit()->hasFocus());

        // Typed as the office types: into the box, which holds the focus.
        QTest::keyClicks(box, "zz");
        QTest::keyClick(box, Qt::Key_Return);
        // By default an editable QComboBox adds the typed text to its list on Enter. The count
        // staying at 4 shows that this is turned off.
        QCOMPARE(box->count(), 4);
        QCOMPARE(box->currentText(), QString("ZZ"));
        // The keys appear in lower case because they are recorded before the filter changes them,
        // while the box shows ZZ.
        QCOMPARE(keysSeen, QList<int>({'z', 'z', key::Enter}));
        // Typed text that is an entry is not a pick either, on Enter or on leaving.
        box->lineEdit()->clear();
        // The filter makes this KA, the same as the second entry.
        QTest::keyClicks(box, "ka");
        QTest::keyClick(box, Qt::Key_Return);
        next->setFocus();
        QTRY_VERIFY(next->hasFocus());
        QCOMPARE(picks, 0);
        QCOMPARE(box->count(), 4);

        // A pick from the list, with the arrow keys or the mouse.
        box->setFocus();
        QTRY_VERIFY(box->lineEdit()->hasFocus());
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(picks, 1);
        box->showPopup();
        QAbstractItemView* list = box->view();
        // The list must be on screen before the place of an item in it can be asked for and
        // clicked.
        QTRY_VERIFY(list->isVisible());
        // Row 3 of MI, KA, TK, HT is HT. The rectangle is in viewport coordinates, so the click
        // goes to the viewport rather than to the view.
        const QRect item = list->visualRect(list->model()->index(3, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        QTRY_COMPARE(picks, 2);
        QCOMPARE(box->currentText(), QString("HT"));
        // The popup has to be gone and the window active again before the box can take the focus
        // below.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Made editable again, the box keeps all of this; keys given to its
        // line edit are seen once.
        box->setEditable(false);
        box->setEditable(true);
        QTRY_VERIFY(box->completer() == nullptr);
        box->setFocus();
        QTRY_VERIFY(box->lineEdit()->hasFocus());
        box->lineEdit()->clear();
        keysSeen.clear();
        // Here the keys go to the line edit and not to the combo box. Three entries for three keys
        // show that the handler does not run once for each of the two widgets.
        QTest::keyClicks(box->lineEdit(), "tk");
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(keysSeen, QList<int>({'t', 'k', key::Enter}));
        QCOMPARE(box->lineEdit()->text(), QString("TK"));
        QCOMPARE(picks, 2);
        QCOMPARE(box->count(), 4);
    }

    void screenLoadsOnceAndReportsEngineErrors() {
        ProbeScreen screen;
        screen.failLoad = true;
        screen.show();
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QCOMPARE(screen.loads, 1);
        // At least one activation rather than exactly one, since the window system may activate
        // the window more than once.
        QTRY_VERIFY(screen.activations >= 1);
        // The failed load is reported once, and the activations that follow add no message.
        QCOMPARE(MessageBox::messages().size(), 1);
        QVERIFY(MessageBox::messages()[0].text.contains("/x/DBNILAI.mdb"));
        // Showing the window again does not repeat the load, even though the first one failed; the
        // window also stays usable instead of being closed by the error.
        screen.hide();
        screen.show();
        QCOMPARE(screen.loads, 1);
        QVERIFY(screen.isVisible());
    }

    // What the operator reads when an operation fails: the engine's own
    // message for a database error, and for any other failure an Indonesian
    // sentence with the program's detail below it.
    void guardedShowsAFailureInIndonesian_data() {
        // 0 makes the operation throw a database error, 1 a standard exception.
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("shown");
        // Lines are separated by a bare \r. The sentences for the operator come first, then the
        // file and the engine's detail, each on a line of its own.
        QTest::newRow("database") << 0
                                  << QString("Database tidak dapat dibuka.\rSampaikan "
                                             "keterangan di bawah ini kepada administrator."
                                             "\r\rKeterangan untuk administrator:\r"
                                             "/x/DBNILAI.mdb\rlocked");
        QTest::newRow("other") << 1
                               << QString("Pekerjaan ini tidak dapat diselesaikan karena terjadi "
                                          "kesalahan pada program.\r\rKeterangan untuk "
                                          "administrator:\rvector::_M_range_check");
    }
    void guardedShowsAFailureInIndonesian() {
        QFETCH(int, failure);
        QFETCH(QString, shown);
        QWidget screen;
        // The exception does not leave guarded: it is turned into one message, and the false
        // result tells the caller that the operation did not finish.
        const bool done = guarded(&screen, [&] {
            if (failure == 0)
                throw tovarin::data::DbError(tovarin::data::DbError::Kind::Open, "/x/DBNILAI.mdb",
                                             "locked");
            throw std::out_of_range("vector::_M_range_check");
        });
        QVERIFY(!done);
        QCOMPARE(MessageBox::messages().size(), 1);
        QCOMPARE(MessageBox::messages()[0].text, shown);
    }

    void guardedOperationThatSucceedsShowsNothing() {
        QWidget screen;
        int runs = 0;
        // Success is reported as true, and the operation has run exactly once, without a retry.
        QVERIFY(guarded(&screen, [&] { ++runs; }));
        QCOMPARE(runs, 1);
        QVERIFY(MessageBox::messages().isEmpty());
    }
};

// Supplies main with a QApplication, which the widgets need, and runs the private slots in the
// order they are declared. The moc output is included afterwards because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(TestToolkit)
#include "test_toolkit.moc"
