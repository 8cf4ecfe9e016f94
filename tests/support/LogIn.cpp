/*
 * Plays the operator at the login window. openLogin() comes first and ties the given pointer to
 * the window's menuOpened signal; logIn() types and then waits for that pointer, so both need the
 * same variable, and it must outlive the login window.
 */
#include "LogIn.h"

#include "shell/Login.h"
#include "shell/Menu.h"

#include <QLineEdit>
#include <QTest>

namespace tovarin::test {

Login* openLogin(QPointer<Menu>& menu) {
    auto* login = new Login;
    login->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(login, &Login::menuOpened, login, [&menu](Menu* m) { menu = m; });
    login->show();
    login->activateWindow();
    if (!QTest::qWaitForWindowActive(login))
        return nullptr;
    auto* name = login->findChild<QLineEdit*>("TxtNamaOpr");
    return name && QTest::qWaitFor([name] { return name->hasFocus(); }) ? login : nullptr;
}

bool logIn(Login* login, const QString& name, const QString& password, const QPointer<Menu>& menu) {
    auto* nameBox = login->findChild<QLineEdit*>("TxtNamaOpr");
    auto* passwordBox = login->findChild<QLineEdit*>("TxtPasswordOpr");
    if (!nameBox || !passwordBox)
        return false;
    QTest::keyClicks(nameBox, name);
    QTest::keyClick(nameBox, Qt::Key_Return);
    // Enter moves the focus by itself; the password is typed only after it has arrived.
    if (!QTest::qWaitFor([passwordBox] { return passwordBox->hasFocus(); }))
        return false;
    QTest::keyClicks(passwordBox, password);
    QTest::keyClick(passwordBox, Qt::Key_Return);
    return QTest::qWaitFor([&menu] { return !menu.isNull(); });
}

} // namespace tovarin::test
