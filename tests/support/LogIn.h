#pragma once

#include <QPointer>
#include <QString>

class Login;
class Menu;

namespace tovarin::test {

// The login window as the program opens it at its start (deleted when it
// closes); `menu` is set to the main window it opens. Returns the window
// once it is active with the focus in the name box, or null.
Login* openLogin(QPointer<Menu>& menu);

// Logs in as an operator does: the name and Enter, then, once its box has
// the focus, the password and Enter. True once `menu` is open.
bool logIn(Login* login, const QString& name, const QString& password, const QPointer<Menu>& menu);

} // namespace tovarin::test
