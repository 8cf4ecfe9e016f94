/*
 * Works widgets through QtTest's key and mouse events and, where an outcome takes time, polls for
 * it while the event loop keeps running. Typed keys go to the widget that has the focus, so the
 * focus has to be set first. Messages are drained and not just read: newMessages() empties the
 * shared record, so each text reaches one caller.
 */
#include "Drive.h"

#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QtTest>

using tovarin::ui::MessageBox;

namespace drive {

namespace {
template <typename Condition> bool waitFor(Condition condition, int ms) {
    QDeadlineTimer deadline(ms);
    // The condition is tested before the deadline, so one that already holds costs no wait.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}
} // namespace

void pause(int ms) {
    QTest::qWait(ms);
}

bool show(QWidget* w) {
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w, 3000);
}

bool focus(QWidget* w, int ms) {
    w->setFocus();
    return waitFor([w] { return w->hasFocus(); }, ms);
}

bool pick(QComboBox* box, int index) {
    if (index < 0 || index >= box->count())
        return false;
    if (!focus(box))
        return false;
    // Starts one entry above, so that the Down key makes the final change; index 0 starts from -1,
    // which is no selection.
    box->setCurrentIndex(index - 1);
    QTest::keyClick(box, Qt::Key_Down);
    return box->currentIndex() == index;
}

int entryStartingWith(const QComboBox* box, const QString& prefix) {
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(prefix))
            return i;
    return -1;
}

void type(const QString& text) {
    // Looks up the focus for each character, since a key can move it.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(),
                            c == '\r' ? Qt::Key_Return : Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

bool typeCell(tovarin::ui::DataGrid* grid, int row, int column, const QString& text) {
    if (!focus(grid))
        return false;
    grid->setCurrentIndex(grid->model()->index(row, column));
    // The first character opens the editor, and the rest goes to the editor, which has the focus
    // by then. `text` must not be empty.
    QTest::keyClick(grid, text[0].toLatin1());
    if (!grid->isEditing())
        return false;
    QTest::keyClicks(grid->focusWidget(), text.mid(1));
    QTest::keyClick(grid->focusWidget(), Qt::Key_Return);
    return waitFor([grid] { return !grid->isEditing(); }, 2000);
}

QString cell(const tovarin::ui::DataGrid* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

void click(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList newMessages() {
    QStringList texts;
    for (const MessageBox::Message& m : MessageBox::messages())
        texts << m.text;
    MessageBox::clearMessages();
    return texts;
}

} // namespace drive
