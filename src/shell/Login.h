#pragma once

#include "data/ShareLock.h"
#include "toolkit/Screen.h"

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;

class Menu;

// The first window of the program. The operator types a name, looked up in
// table Operator, then the password of that name. Names and passwords each
// have three attempts, counted separately; the third failure of either kind,
// or Escape, ends the program. A successful login opens the main window.
// A database on a network share is used by one program at a time: a name
// typed while another PC's program has it is refused, naming who and since when.
class Login : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit Login(QWidget* parent = nullptr);

signals:
    // The main window the login has just opened.
    void menuOpened(Menu* menu);

private:
    void TxtNamaOpr_KeyPress(int& KeyAscii);
    void TxtPasswordOpr_KeyPress(int& KeyAscii);
    void boxKeyPress(int& KeyAscii, void (Login::*check)());
    bool takeShareLock();
    void checkName();
    void checkPassword();
    void openMenu(const QString& name, const QString& status);

    QFrame* Frame1;
    QLabel* Label1;
    QLineEdit* TxtNamaOpr;
    QLabel* Label2;
    QLineEdit* TxtPasswordOpr;

    unsigned char m_nameAttempts = 0;
    unsigned char m_passwordAttempts = 0;
    std::unique_ptr<tovarin::data::sharelock::ShareLock> m_shareLock;
};
