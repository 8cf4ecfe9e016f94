#pragma once

#include "data/ShareLock.h"

#include <QMainWindow>

#include <memory>

class QLabel;

class QMenu;
class QToolBar;

namespace tovarin::printing {
class ReportControl;
}
namespace tovarin::ui {
class StatusBar;
}

// The main window: the menu bar that opens every other screen, a toolbar
// strip, and a status bar whose panels 2 and 3 show the operator's name and
// role. An operator whose role is not exactly "ADMINISTRATOR" cannot open
// anything under "Master", "Updating" and "Alat". Escape or "Keluar" ends the program.
class Menu : public QMainWindow {
    Q_OBJECT
public:
    explicit Menu(QWidget* parent = nullptr);

    // Called once by the login: name into panel 2, role into panel 3, and the
    // menus the role may use.
    void setOperator(const QString& name, const QString& status);
    // Keeps the login's lock of a database on a network share for as long as
    // the program runs; it goes when this window does or the program ends.
    void keepShareLock(std::unique_ptr<tovarin::data::sharelock::ShareLock> lock);

    tovarin::ui::StatusBar* STBAR;
    // The current academic period, read again whenever the window becomes
    // active (an administrator may have changed it).
    QLabel* LblPeriode;
    void showPeriod();
    tovarin::printing::ReportControl* CR;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void mnwajibremed_Click();

    QToolBar* Toolbar1;
    QMenu* mnmaster = nullptr;
    QMenu* mnupdating = nullptr;
    QMenu* mnalat = nullptr;
    std::unique_ptr<tovarin::data::sharelock::ShareLock> m_shareLock;
};
