/*
 * Looks up the screen's widgets by object name, reads back the recorded message texts, and opens
 * and closes the window under test. showScreen has to run before box, button, enter or
 * verifyButtonsAtRest, because those lookups go through the screen pointer it sets.
 */
#include "ScreenTest.h"

#include "toolkit/MessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using tovarin::ui::MessageBox;

namespace mdtest {

QLineEdit* ScreenTest::box(const char* name) const {
    return screen->findChild<QLineEdit*>(name);
}

QPushButton* ScreenTest::button(const char* name) const {
    return screen->findChild<QPushButton*>(name);
}

void ScreenTest::enter(const char* name, const QString& text) {
    QTest::keyClicks(box(name), text);
    // Enter follows as its own key event, so a handler that reacts to it finds the whole text in
    // the box.
    QTest::keyClick(box(name), Qt::Key_Return);
}

QStringList ScreenTest::messages() {
    QStringList texts;
    for (const MessageBox::Message& m : MessageBox::messages())
        texts << m.text;
    return texts;
}

QString ScreenTest::lastMessage() {
    return MessageBox::messages().isEmpty() ? QString() : MessageBox::messages().last().text;
}

void ScreenTest::showScreen(QWidget* w) {
    screen = w;
    screen->show();
    screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(screen));
}

void ScreenTest::closeScreen() {
    // The pointer becomes null when the window has already been deleted, and the delete then does
    // nothing.
    delete screen;
    folder.reset();
}

void ScreenTest::verifyButtonsAtRest() const {
    QCOMPARE(button("Command1")->text(), QString("&Input"));
    QCOMPARE(button("Command2")->text(), QString("&Edit"));
    QCOMPARE(button("Command3")->text(), QString("&Hapus"));
    QCOMPARE(button("Command4")->text(), QString("&Tutup"));
    for (const char* b : {"Command1", "Command2", "Command3", "Command4"})
        QVERIFY(button(b)->isEnabled());
}

} // namespace mdtest
