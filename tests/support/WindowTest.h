#pragma once

#include "support/TestFolder.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tovarin::ui {
class DataGrid;
}

namespace tovarin::test {

// What the screen tests share: a fresh application folder per test, the
// window under test, the ways to reach its controls by object name and to
// read the messages it gave.
class WindowTest : public QObject {
protected:
    std::unique_ptr<TestFolder> folder;
    QPointer<QWidget> window;

    QLineEdit* box(const char* name) const;
    QPushButton* button(const char* name) const;
    QString label(const char* name) const;
    ui::DataGrid* grid() const; // DataGrid1
    QListWidget* list() const;  // List1
    // Types `text` into the box named `name` and presses Enter.
    void enter(const char* name, const QString& text);
    // Clicks the button named `name` with the mouse.
    void click(const char* name);
    static QStringList messages();
    static QString lastMessage();

    // Shows `w` as the window under test and waits until it is active; when
    // `focusBox` is given, gives that box the focus.
    void showWindow(QWidget* w, const char* focusBox = nullptr);
    // Deletes the window, then the folder.
    void closeWindow();

    // The four mode buttons read "&Input", "&Edit", "&Hapus" and "&Tutup",
    // all enabled.
    using ModeButtons = std::array<const char*, 4>;
    static constexpr ModeButtons commandButtons{"Command1", "Command2", "Command3", "Command4"};
    void verifyButtonsAtRest(const ModeButtons& names = commandButtons) const;
};

} // namespace tovarin::test
