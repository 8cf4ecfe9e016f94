/*
 * Finds the controls of the window under test by object name and works them with simulated key
 * presses and mouse clicks. showWindow comes first, as every lookup goes through the window it
 * sets; closeWindow ends the test's use of both window and folder.
 */
#include "WindowTest.h"

#include "Windows.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace tovarin::test {

// Null when no line edit of that name is in the window; enter() and showWindow() use the result
// unchecked, so the name must exist.
QLineEdit* WindowTest::box(const char* name) const {
    return window->findChild<QLineEdit*>(name);
}

QPushButton* WindowTest::button(const char* name) const {
    return window->findChild<QPushButton*>(name);
}

QString WindowTest::label(const char* name) const {
    return window->findChild<QLabel*>(name)->text();
}

ui::DataGrid* WindowTest::grid() const {
    return window->findChild<ui::DataGrid*>("DataGrid1");
}

QListWidget* WindowTest::list() const {
    return window->findChild<QListWidget*>("List1");
}

void WindowTest::enter(const char* name, const QString& text) {
    QTest::keyClicks(box(name), text);
    QTest::keyClick(box(name), Qt::Key_Return);
}

void WindowTest::click(const char* name) {
    QTest::mouseClick(button(name), Qt::LeftButton);
}

QStringList WindowTest::messages() {
    return messageTexts();
}

QString WindowTest::lastMessage() {
    return test::lastMessage();
}

void WindowTest::showWindow(QWidget* w, const char* focusBox) {
    window = w;
    window->show();
    window->activateWindow();
    // Only an active window can give a box the focus. A failed check returns from this function
    // alone, not from the calling test.
    QVERIFY(QTest::qWaitForWindowActive(window));
    if (!focusBox)
        return;
    QLineEdit* focused = box(focusBox);
    focused->setFocus();
    QTRY_VERIFY(focused->hasFocus());
}

void WindowTest::closeWindow() {
    // The QPointer turns null by itself, and deleting is harmless if the window is already gone.
    delete window;
    folder.reset();
}

void WindowTest::verifyButtonsAtRest(const ModeButtons& names) const {
    // In the order of the names: the first button must read "&Input", the fourth "&Tutup".
    const std::array<const char*, 4> captions{"&Input", "&Edit", "&Hapus", "&Tutup"};
    for (size_t i = 0; i < names.size(); ++i) {
        QCOMPARE(button(names[i])->text(), QString(captions[i]));
        QVERIFY2(button(names[i])->isEnabled(), names[i]);
    }
}

} // namespace tovarin::test
