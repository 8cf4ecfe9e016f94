/*
 * Finds the controls of the window under test by object name, reads or clicks them, and handles
 * showing and closing that window.
 */
#include "WindowTest.h"

#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using tovarin::ui::MessageBox;

namespace remedialtest {

tovarin::ui::DataGrid* WindowTest::grid() const {
    return window->findChild<tovarin::ui::DataGrid*>("DataGrid1");
}

QListWidget* WindowTest::list() const {
    return window->findChild<QListWidget*>("List1");
}

QString WindowTest::label(const char* name) const {
    // The name must belong to an existing label, since the result of the search is used at once.
    return window->findChild<QLabel*>(name)->text();
}

void WindowTest::click(const char* button) {
    window->findChild<QPushButton*>(button)->click();
}

QString WindowTest::lastMessage() {
    return MessageBox::messages().isEmpty() ? QString() : MessageBox::messages().last().text;
}

void WindowTest::showWindow(QWidget* screen, const char* box) {
    window = screen;
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QLineEdit* focused = window->findChild<QLineEdit*>(box);
    // Focus is set after the window is active, because an inactive window cannot hold keyboard
    // focus.
    focused->setFocus();
    QTRY_VERIFY(focused->hasFocus());
}

void WindowTest::closeWindow() {
    // Deleting through the QPointer also resets it to null.
    delete window;
    folder.reset();
}

} // namespace remedialtest
