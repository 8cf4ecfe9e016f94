#include "RegisterScreens.h"
#include "data/AppFolder.h"
#include "data/Backup.h"
#include "shell/AppIcon.h"
#include "shell/FirstStart.h"
#include "shell/Login.h"
#include "toolkit/Keyboard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/QtTexts.h"
#include "toolkit/WaitNotice.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A session started without a login manager (startx, a bare X server) has no
// XDG_RUNTIME_DIR, and Qt would say so at every start before falling back to
// a private folder of the temporary folder. The program makes that folder
// itself (the user's alone, mode 0700) and names it; a folder of that name
// that is not the user's own is left alone, and Qt's warning then stands.
void provideRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray folder =
        QFile::encodeName(QDir::tempPath()) + "/runtime-" + QByteArray::number(uint(getuid()));
    if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat info {};
    if (lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != getuid() || (info.st_mode & 0777) != 0700)
        return;
    qputenv("XDG_RUNTIME_DIR", folder);
}

void openLogin() {
    auto* login = new Login;
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    // Takes the keyboard even where no window manager hands it over.
    login->activateWindow();
}

} // namespace

int main(int argc, char** argv) {
    provideRuntimeFolder();
    // The program reads no command-line argument: Qt is given only the
    // program's name, so that none of its own options (-reverse, -style,
    // -stylesheet, -platform ...) changes the windows.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    app.setApplicationName(QStringLiteral("Tovarin"));
    app.setApplicationVersion(tovarin::data::programVersion());
    app.setWindowIcon(appIcon());
    tovarin::ui::installIndonesianTexts();
    tovarin::ui::installKeyboard();
    tovarin::ui::installWaitNotice();
    registerScreens();

    // Installed, the program keeps its report files and letterhead in the
    // data folder, where the office may edit them: the shipped ones missing
    // there (all of them on the first start) are copied in.
    const QString folder = tovarin::data::applicationFolder();
    if (const QString shipped = tovarin::data::shippedFilesFolder(); !shipped.isEmpty()) {
        try {
            tovarin::data::provideShippedFiles(shipped, folder);
        } catch (const std::exception& e) {
            tovarin::ui::MessageBox::ok(nullptr, QString::fromUtf8(e.what()));
            return 1;
        }
    }

    // The program ends when its last window closes. Each window opens the
    // next one before it closes itself, so that hand-over never ends it.
    app.setQuitOnLastWindowClosed(true);
    if (tovarin::data::backup::hasDatabase(folder)) {
        openLogin();
    } else {
        // No database yet: the office makes one or brings its own first.
        auto* firstStart = new FirstStart;
        firstStart->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(firstStart, &FirstStart::databaseReady, firstStart, [firstStart] {
            openLogin();
            firstStart->close();
        });
        firstStart->show();
        firstStart->activateWindow();
    }
    return app.exec();
}
