#pragma once

#include "support/TestFolder.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QListWidget;

namespace tovarin::ui {
class DataGrid;
}

namespace remedialtest {

// What the remedial window tests share: a fresh application folder per test,
// the window under test and the ways to reach its controls by object name.
class WindowTest : public QObject {
protected:
    std::unique_ptr<tovarin::test::TestFolder> folder;
    QPointer<QWidget> window;

    tovarin::ui::DataGrid* grid() const;
    QListWidget* list() const;
    QString label(const char* name) const;
    void click(const char* button);
    static QString lastMessage();

    // Shows `screen` as the window under test, waits until it is active and
    // gives the box named `box` the focus.
    void showWindow(QWidget* screen, const char* box);
    // Deletes the window, then the folder.
    void closeWindow();
};

} // namespace remedialtest
