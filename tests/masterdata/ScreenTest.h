#pragma once

#include "support/TestFolder.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;

namespace mdtest {

// What the master-data screen tests share: a fresh application folder per
// test, the screen under test and the ways to reach its controls by object
// name and to read the messages it gave.
class ScreenTest : public QObject {
protected:
    std::unique_ptr<tovarin::test::TestFolder> folder;
    QPointer<QWidget> screen;

    QLineEdit* box(const char* name) const;
    QPushButton* button(const char* name) const;
    // Types `text` into the box named `name` and presses Enter.
    void enter(const char* name, const QString& text);
    static QStringList messages();
    static QString lastMessage();

    // Shows `w` as the screen under test and waits until it is active.
    void showScreen(QWidget* w);
    // Deletes the screen, then the folder.
    void closeScreen();
    // Command1 to Command4 read "&Input", "&Edit", "&Hapus" and "&Tutup", all enabled.
    void verifyButtonsAtRest() const;
};

} // namespace mdtest
