#include "RegisterScreens.h"
#include "shell/AppIcon.h"
#include "shell/Login.h"
#include "toolkit/Keyboard.h"
#include "toolkit/QtTexts.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The program reads no command-line argument: Qt is given only the
    // program's name, so that none of its own options (-reverse, -style,
    // -stylesheet, -platform ...) changes the windows.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    app.setApplicationName(QStringLiteral("Tovarin"));
    app.setWindowIcon(appIcon());
    tovarin::ui::installIndonesianTexts();
    tovarin::ui::installKeyboard();
    registerScreens();

    // The program ends when its last window closes. The login opens the main
    // window before it closes itself, so that hand-over never ends it.
    app.setQuitOnLastWindowClosed(true);
    auto* login = new Login;
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    // Takes the keyboard even where no window manager hands it over.
    login->activateWindow();
    return app.exec();
}
