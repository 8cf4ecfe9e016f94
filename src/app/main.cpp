#include "RegisterScreens.h"
#include "shell/AppIcon.h"
#include "shell/Login.h"
#include "toolkit/EnterClicksButton.h"
#include "toolkit/QtTexts.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tovarin"));
    app.setWindowIcon(appIcon());
    tovarin::ui::installIndonesianTexts();
    tovarin::ui::EnterClicksButton::install();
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
