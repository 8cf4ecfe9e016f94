#include "Login.h"

#include "Menu.h"
#include "core/Module1.h"
#include "data/AppFolder.h"
#include "data/Backup.h"
#include "data/History.h"
#include "data/Password.h"
#include "data/Schema.h"
#include "toolkit/BusyWork.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/KeyPressFilter.h"
#include "toolkit/Keys.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Program.h"
#include "toolkit/TextBox.h"
#include "toolkit/Window.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

using tovarin::ui::MessageBox;
namespace key = tovarin::ui::key;
namespace backup = tovarin::data::backup;

namespace {
// The window a grade change is made from: the modal screen in front, or the
// active window; its caption is what the history records.
QString currentWindow() {
    if (QThread::currentThread() != qApp->thread())
        return QString();
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (!window)
        return QString();
    return window->windowTitle().isEmpty() ? window->objectName() : window->windowTitle();
}
} // namespace

Login::Login(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("Login"));
    setWindowTitle(QStringLiteral("Login"));

    Frame1 = tovarin::ui::named(new QFrame(this), "Frame1");
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setFrameShadow(QFrame::Sunken);

    Label1 = tovarin::ui::newLabel(Frame1, "Label1", QStringLiteral(" Nama"));
    TxtNamaOpr = tovarin::ui::newTextBox(Frame1, "TxtNamaOpr");
    Label2 = tovarin::ui::newLabel(Frame1, "Label2", QStringLiteral(" Password"));
    TxtPasswordOpr = tovarin::ui::newTextBox(Frame1, "TxtPasswordOpr");

    auto* grid = new QGridLayout(Frame1);
    grid->setContentsMargins(18, 18, 18, 18);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(TxtNamaOpr, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(TxtPasswordOpr, 1, 1);
    grid->setColumnStretch(1, 1);
    TxtNamaOpr->setMinimumWidth(220);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(Frame1);
    setFixedSize(sizeHint());
    tovarin::ui::centerOnScreen(this);

    // Form_Load: the limits, the mask, and the password box waits for a name.
    tovarin::ui::setMaxLength(TxtNamaOpr, 30);
    tovarin::ui::setMaxLength(TxtPasswordOpr, 10);
    tovarin::ui::setPasswordMask(TxtPasswordOpr);
    TxtPasswordOpr->setEnabled(false);
    setTabOrder(TxtNamaOpr, TxtPasswordOpr);
    TxtNamaOpr->setFocus();

    tovarin::ui::onKeyPress(TxtNamaOpr, [this](int& k) { TxtNamaOpr_KeyPress(k); });
    tovarin::ui::onKeyPress(TxtPasswordOpr, [this](int& k) { TxtPasswordOpr_KeyPress(k); });
}

// Both boxes: letters in upper case, Escape ends the program, Enter checks.
void Login::boxKeyPress(int& KeyAscii, void (Login::*check)()) {
    tovarin::ui::keys::upperCase(KeyAscii);
    if (KeyAscii == key::Escape) {
        KeyAscii = 0;
        tovarin::ui::Program::end();
    } else if (KeyAscii == key::Enter) {
        KeyAscii = 0;
        (this->*check)();
    }
}

void Login::TxtNamaOpr_KeyPress(int& KeyAscii) {
    boxKeyPress(KeyAscii, &Login::checkName);
}

void Login::TxtPasswordOpr_KeyPress(int& KeyAscii) {
    boxKeyPress(KeyAscii, &Login::checkPassword);
}

// On a network share the program takes the file for itself before it opens
// it; another PC's live program refuses it with who and since when.
bool Login::takeShareLock() {
    if (!m_shareLock)
        m_shareLock = std::make_unique<tovarin::data::sharelock::ShareLock>();
    const QString folder = tovarin::data::applicationFolder();
    if (tovarin::data::sharelock::sharedDatabaseIn(folder).isEmpty())
        return true; // a folder of this PC's own disk, or a server: nothing to take
    bool taken = false;
    {
        // Judging a lock file left there takes a few seconds.
        tovarin::ui::BusyWork busy(
            this, QStringLiteral("Memeriksa apakah database sedang dipakai program lain..."));
        taken = m_shareLock->take(folder, TxtNamaOpr->text(),
                                  [&](int done, int total) { busy.progress(done, total); });
    }
    if (!taken)
        MessageBox::ok(this, m_shareLock->refusal().message());
    return taken;
}

void Login::checkName() {
    bool found = false;
    bool refused = false;
    if (!tovarin::ui::guarded(this, [&] {
            refused = !takeShareLock();
            if (refused)
                return;
            Module1::BukaKoneksi();
            Module1::Rs8->Open(QStringLiteral("select NamaOpr from Operator where NamaOpr = ?"),
                               *Module1::Conn, {TxtNamaOpr->text()});
            found = !Module1::Rs8->Eof();
        }))
        return; // the engine's message has been shown; the name was not judged
    if (refused) {
        TxtNamaOpr->setFocus(); // the name stays for another try later
        return;
    }
    if (found) {
        TxtNamaOpr->setEnabled(false);
        TxtPasswordOpr->setEnabled(true);
        TxtPasswordOpr->setFocus();
        return;
    }
    m_shareLock->release(); // held under a name that is no operator's
    ++m_nameAttempts;
    QString text = QStringLiteral("Kesempatan ke ") + QString::number(m_nameAttempts) +
                   QStringLiteral(" Salah\rNama '") + TxtNamaOpr->text() +
                   QStringLiteral("' tidak dikenal");
    if (m_nameAttempts < 3) {
        MessageBox::ok(this, text);
        TxtNamaOpr->clear();
        TxtNamaOpr->setFocus();
        return;
    }
    text += QStringLiteral("\rKesempatan habis, Ulangi dari awal");
    MessageBox::ok(this, text);
    tovarin::ui::Program::end();
}

void Login::checkPassword() {
    bool found = false;
    QString name;
    QString status;
    if (!tovarin::ui::guarded(this, [&] {
            Module1::BukaKoneksi();
            Module1::Rs8->Open(QStringLiteral("select * from Operator where NamaOpr = ?"),
                               *Module1::Conn, {TxtNamaOpr->text()});
            for (; !Module1::Rs8->Eof(); Module1::Rs8->MoveNext()) {
                if (tovarin::data::verifyPassword(Module1::Rs8->Text(QStringLiteral("PasswordOpr")),
                                                  TxtPasswordOpr->text())) {
                    found = true;
                    name = Module1::Rs8->Text(QStringLiteral("NamaOpr"));
                    status = Module1::Rs8->Text(QStringLiteral("Status"));
                    break;
                }
            }
        }))
        return;
    if (found) {
        openMenu(name, status);
        return;
    }
    ++m_passwordAttempts;
    MessageBox::ok(this, QStringLiteral("Kesempatan ke ") + QString::number(m_passwordAttempts) +
                             QStringLiteral(" Salah"));
    if (m_passwordAttempts < 3) {
        TxtPasswordOpr->clear();
        TxtPasswordOpr->setFocus();
        return;
    }
    tovarin::ui::Program::end();
}

void Login::openMenu(const QString& name, const QString& status) {
    // The main window is shown before this one closes, so that the program
    // never stands without a window in between.
    auto* menu = new Menu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->show();
    menu->activateWindow();
    menu->setOperator(name, status);
    menu->keepShareLock(std::move(m_shareLock));
    tovarin::data::history::setOperator(name);
    tovarin::data::history::setOperationSource(currentWindow);
    // The day's copy of the database is made beside the windows; a failure
    // is told once and the work goes on. A server's own copies are the
    // administrator's: only an administrator is reminded of them.
    auto* daily = new backup::DailyBackup(menu);
    connect(daily, &backup::DailyBackup::failed, menu,
            [menu](const QString& message) { MessageBox::ok(menu, message); });
    daily->start(tovarin::data::applicationFolder(), backup::today(),
                 status == QLatin1String("ADMINISTRATOR"));
    // A server database made by an earlier version is told of once; the
    // work goes on as before.
    QString advice;
    try {
        advice = tovarin::data::upgradeAdvice(*Module1::Conn);
    } catch (const tovarin::data::DbError&) {
        // Not knowing is no reason to keep the operator out.
    }
    if (!advice.isEmpty())
        QTimer::singleShot(0, menu, [menu, advice] { MessageBox::ok(menu, advice); });
    close();
    emit menuOpened(menu);
}
