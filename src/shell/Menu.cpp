/*
 * Builds the main window from one menu table and turns each menu click into a screen opened by
 * name, a report preview or the end of the program. The constructor creates the status bar and the
 * menus first, because the calls that follow a login write into them: setOperator fills the panels
 * and opens or closes the administrator's menus, and keepShareLock takes over the lock the login
 * obtained. After that the window mostly reacts to events: regaining activation rereads the
 * period, a timer watches the lock, and Escape ends the program.
 */
#include "Menu.h"

#include "MenuBackground.h"
#include "data/AppFolder.h"
#include "data/DbError.h"
#include "grades/GradeLifecycle.h"
#include "printing/preview/ReportControl.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/Keyboard.h"
#include "toolkit/MenuBarKeys.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Program.h"
#include "toolkit/ScreenRegistry.h"
#include "toolkit/StatusBar.h"
#include "toolkit/Window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

namespace {
struct Item {
    const char* name;
    const char* caption;
};
// A top entry of the menu bar. Its name becomes the object name, and for a command without items
// it is also what buildMenus dispatches on.
struct Entry {
    const char* name;
    const char* caption;
    QList<Item> items; // empty: a command on the menu bar itself
};

// The menu tree in display order; the items are the names the screens are
// registered under (ScreenRegistry).
const QList<Entry>& menuTree() {
    // Built on the first call and kept for the whole run, so references into it stay valid. Names
    // and captions are read as Latin-1 later, so text outside that set would come out garbled.
    static const QList<Entry> tree{
        {"mnmaster",
         "Master",
         {{"mnpemakai", "Pemakai"},
          {"mnmahasiswa", "Mahasiswa"},
          {"mnmtkl", "Mata Kuliah"},
          {"mndosen", "Dosen"}}},
        {"mnupdating",
         "Updating",
         {{"mnupdatemaster", "Update Data Master"}, {"mntransmhs", "Transfer Data Mahasiswa"}}},
        {"mnawal", "Cetak Berkas Awal", {}},
        {"mnnilai",
         "Nilai Semester",
         {{"mnolahnilai", "Entri Nilai"},
          {"mnnilaismt", "Cetak Nilai Semester"},
          {"mnwajibremed", "Mahasiswa wajib Remedial"}}},
        {"mndataher",
         "Remedial",
         {{"mndaftarher", "Pendaftaran Ujian Remedial"},
          {"mncetakberkasher", "Cetak Berkas Ujian Remedial"},
          {"mnentrinilaiher", "Entri Nilai Remedial"},
          {"mncetaknilaiher", "Cetak Nilai Remedial"}}},
        {"Mncetaknilai", "Transkrip", {}},
        {"mnalat",
         "Alat",
         {{"mnimpormhs", "Impor Data Mahasiswa"},
          {"mnimpornilai", "Impor Nilai"},
          {"mncadangan", "Cadangan dan Pemulihan"},
          {"mnperiksadb", "Periksa Database"},
          {"mnriwayatnilai", "Riwayat Nilai"},
          {"mnoperator", "Data Operator"},
          {"mnakunweb", "Akun Web Dosen"},
          {"mnakunwebmhs", "Akun Web Mahasiswa"},
          {"mnperiode", "Periode Akademik"},
          {"mnpengesahan", "Pengesahan Nilai"},
          {"mnperbaikan", "Perbaikan Nilai"}}},
        {"mnkeluar", "Keluar", {}},
    };
    return tree;
}
} // namespace

Menu::Menu(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Menu"));
    setWindowTitle(QStringLiteral("Menu Utama"));
    tovarin::ui::installKeyboard();

    Toolbar1 = tovarin::ui::named(new QToolBar(this), "Toolbar1");
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setMinimumHeight(30);
    // With this action disabled the toolbar can't be hidden through it.
    Toolbar1->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    // QMainWindow's own context menu would offer to show or hide toolbars; this policy keeps it
    // from appearing.
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::StrongFocus);

    STBAR = tovarin::ui::named(new tovarin::ui::StatusBar(3, this), "STBAR");
    setStatusBar(STBAR);
    // Which version the office runs, for a call to whoever looks after it.
    auto* version = tovarin::ui::newLabel(STBAR, "LblVersi",
                                          QStringLiteral(" Tovarin versi ") +
                                              tovarin::data::programVersion() + QLatin1Char(' '));
    STBAR->addPermanentWidget(version);
    LblPeriode = tovarin::ui::newLabel(STBAR, "LblPeriode");
    STBAR->addPermanentWidget(LblPeriode);

    CR = tovarin::ui::named(new tovarin::printing::ReportControl(this), "CR");

    setCentralWidget(new MenuBackground(this));
    // Must come before setOperator is called, since it sets the three menu pointers used there.
    buildMenus();
    // F10 or Alt alone opens the first menu; the captions carry no letters.
    tovarin::ui::MenuBarKeys::install(this);
    resize(960, 640);
    tovarin::ui::centerOnScreen(this);
}

void Menu::buildMenus() {
    QMenuBar* bar = menuBar();
    for (const Entry& entry : menuTree()) {
        const QString name = QString::fromLatin1(entry.name);
        const QString caption = QString::fromLatin1(entry.caption);
        // "Cetak Berkas Awal" has no items, for example, so a click on the bar opens the screen
        // registered as mnawal; "Master" has four and becomes a drop-down menu.
        if (entry.items.isEmpty()) {
            QAction* command = bar->addAction(caption);
            command->setObjectName(name);
            if (name == QLatin1String("mnkeluar"))
                connect(command, &QAction::triggered, this, [] { tovarin::ui::Program::end(); });
            else
                connect(command, &QAction::triggered, this,
                        [name] { tovarin::ui::ScreenRegistry::instance().open(name); });
            continue;
        }
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(name);
        // The menu and the action that stands for it on the bar are separate objects, so both get
        // the name and either can be found by it.
        menu->menuAction()->setObjectName(name);
        for (const Item& item : entry.items) {
            const QString itemName = QString::fromLatin1(item.name);
            QAction* action = menu->addAction(QString::fromLatin1(item.caption));
            action->setObjectName(itemName);
            if (itemName == QLatin1String("mnwajibremed"))
                connect(action, &QAction::triggered, this, &Menu::mnwajibremed_Click);
            else
                connect(action, &QAction::triggered, this,
                        [itemName] { tovarin::ui::ScreenRegistry::instance().open(itemName); });
        }
        // These names must match the table: setOperator uses all three pointers without a null
        // check, so renaming an entry there means changing it here too.
        if (name == QLatin1String("mnmaster"))
            mnmaster = menu;
        else if (name == QLatin1String("mnupdating"))
            mnupdating = menu;
        else if (name == QLatin1String("mnalat"))
            mnalat = menu;
    }
}

// Called by the login once the password is accepted. The comparison is exact and case-sensitive:
// "ADMINISTRATOR" enables the three menus, while "Administrator" or an empty status disables them.
void Menu::setOperator(const QString& name, const QString& status) {
    STBAR->setPanelText(2, name);
    STBAR->setPanelText(3, status);
    showPeriod();
    const bool administrator = status == QLatin1String("ADMINISTRATOR");
    for (QMenu* menu : {mnmaster, mnupdating, mnalat}) {
        menu->menuAction()->setEnabled(administrator);
        menu->setEnabled(administrator);
        // Items are switched one by one as well, so an action doesn't stay enabled on its own when
        // its menu is closed to the operator.
        for (QAction* action : menu->actions())
            action->setEnabled(administrator);
    }
}

// Takes sole ownership of the lock, so the login no longer has it. The lock may arrive without
// being held, as when the database isn't on a share; then no watch is started.
void Menu::keepShareLock(std::unique_ptr<tovarin::data::sharelock::ShareLock> lock) {
    m_shareLock = std::move(lock);
    // The program may end without this window being destroyed first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_shareLock.reset(); });
    if (!m_shareLock || !m_shareLock->held())
        return;
    // A program whose heartbeat stalled (the PC asleep) may find its lock
    // taken over by another PC: the clerk is told once to close it.
    auto* watch = new QTimer(this);
    // count() drops the unit and setInterval reads the bare number as milliseconds, so the loss is
    // looked for once per beat.
    watch->setInterval(int(tovarin::data::sharelock::beatInterval().count()));
    connect(watch, &QTimer::timeout, this, [this, watch] {
        if (!m_shareLock || !m_shareLock->lost())
            return;
        // Stopped before the message opens; otherwise the timer could fire again while the box
        // waits for an answer and stack up further messages.
        watch->stop();
        tovarin::ui::MessageBox::ok(this, m_shareLock->lostMessage());
    });
    watch->start();
}

// Runs at login and each time the window becomes active. A DbError leaves the label with its
// previous text and doesn't disturb the operator.
void Menu::showPeriod() {
    // Shown once the program is connected; nothing to show before.
    if (!Module1::Conn || !Module1::Conn->IsOpen())
        return;
    try {
        LblPeriode->setText(QStringLiteral(" Periode: ") +
                            tovarin::grades::lifecycle::periodCaption(*Module1::Conn) +
                            QLatin1Char(' '));
    } catch (const tovarin::data::DbError&) {
        // (a step that waits for another program's lock: shown next time)
    }
}

void Menu::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // ActivationChange arrives on losing activation too, hence the second test. Coming back from
    // another window thus picks up a period changed there.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showPeriod();
}

void Menu::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        tovarin::ui::Program::end();
        return;
    }
    // Other keys are marked as not handled here, leaving them to Qt's normal propagation.
    event->ignore();
}

void Menu::mnwajibremed_Click() {
    tovarin::ui::guarded(this, [this] {
        // The second argument selects by Nilai.Ket: a row with 'Kurang' or 'Gagal' matches, any
        // other value doesn't. The doubled backslash in the source is a single one in the file
        // name.
        CR->openInPreview(QStringLiteral("\\wajib remedial.rpt"),
                          QStringLiteral("{Nilai.Ket}='Kurang' OR {Nilai.Ket}='Gagal'"));
    });
}
