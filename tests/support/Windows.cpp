/*
 * Types into grid cells through the keyboard events an operator would cause, and reads back
 * recorded messages, cell texts and the shown windows. The cell helpers build on each other:
 * typeCell selects a cell and types over it, editCell opens it with F2 first. A failed check in a
 * helper leaves only that helper.
 */
#include "Windows.h"

#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/MessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

using tovarin::ui::MessageBox;

namespace tovarin::test {

QStringList messageTexts() {
    QStringList texts;
    for (const MessageBox::Message& m : MessageBox::messages())
        texts << m.text;
    return texts;
}

QString lastMessage() {
    return MessageBox::messages().isEmpty() ? QString() : MessageBox::messages().last().text;
}

void typeIntoCurrentCell(ui::DataGrid* grid, const QString& text) {
    QTRY_VERIFY(grid->hasFocus());
    // The first character goes to the grid, which opens the cell; the rest goes to the editor that
    // then has the focus. "BUDI" is sent as "B" and "UDI", so the text must not be empty.
    QTest::keyClick(grid, text[0].toLatin1());
    QVERIFY(grid->isEditing());
    QTest::keyClicks(grid->focusWidget(), text.mid(1));
    QTest::keyClick(grid->focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!grid->isEditing()); // the cell is committed after Enter
}

void typeCell(ui::DataGrid* grid, int row, int column, const QString& text) {
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    typeIntoCurrentCell(grid, text);
}

void typeIntoOpenedCell(ui::DataGrid* grid, int row, int column, const QString& text,
                        CellText how) {
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTRY_VERIFY(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(grid->isEditing());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // The focus must be on a line edit inside this grid, or the keys would go to some other box.
    QVERIFY(editor);
    QVERIFY(grid->isAncestorOf(editor));
    // F2 keeps the cell's text, so it is selected for the first key to replace it. "C" over
    // "CITRA" gives "C".
    if (how == CellText::Replace)
        editor->selectAll();
    QTest::keyClicks(editor, text);
}

void editCell(ui::DataGrid* grid, int row, int column, const QString& text, CellText how) {
    typeIntoOpenedCell(grid, row, column, text, how);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!grid->isEditing());
}

QString cellText(const ui::DataGrid* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

QList<QWidget*> visibleWindows() {
    QList<QWidget*> list;
    // Qt's list holds hidden top-level widgets too.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            list << w;
    return list;
}

int windowsNamed(const QString& name) {
    int n = 0;
    for (QWidget* w : visibleWindows())
        if (w->objectName() == name)
            ++n;
    return n;
}

void activateFromAnotherWindow(QWidget* window) {
    // An already active window gets no activation event, so another one has to take its place
    // first. This one lives until the function ends, after the window is active again.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace tovarin::test
