/*
 * Draws the screen that gives an empty data folder its database and carries out the way chosen:
 * make a new file, copy in an existing one, or point to a server. The radio buttons decide which
 * page of the stack is shown and enabled, and "Lanjut" reads the same buttons to run one of three
 * steps. Each step checks its boxes first, then tries its work on something that can be thrown
 * away, and returns true only when the folder is ready. The signal databaseReady follows a true
 * result alone; after a false one the user can correct the boxes and try again.
 */
#include "FirstStart.h"

#include "data/AppFolder.h"
#include "data/Backup.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Operator.h"
#include "data/PasswordFile.h"
#include "data/Recordset.h"
#include "data/Schema.h"
#include "data/ServerSetting.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/KeyPressFilter.h"
#include "toolkit/Keys.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Program.h"
#include "toolkit/TextBox.h"
#include "toolkit/Window.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <stdexcept>
#include <tuple>

using tovarin::ui::MessageBox;
using tovarin::ui::named;
using tovarin::ui::newButton;
using tovarin::ui::newCodeBox;
using tovarin::ui::newLabel;
using tovarin::ui::newTextBox;
namespace key = tovarin::ui::key;
namespace backup = tovarin::data::backup;

namespace {
// Doubles the quotes inside the text and puts one pair around it, so Akademi "Maju" becomes
// "Akademi ""Maju""". An empty text gives a pair of quotes with nothing between.
QString quoted(QString text) {
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QLabel* label(const QString& text, QWidget* parent) {
    return newLabel(parent, "", text);
}

// The grid of a page's labelled boxes.
QGridLayout* pageGrid(QFrame* page) {
    // The layout is made with the page as its parent, which is what lets addRows find the page
    // again through parentWidget().
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    return grid;
}

// A row of `grid` for each label and box, the box `narrow` as wide as it is
// rather than the column; returns the number of rows.
int addRows(QGridLayout* grid, const QList<QPair<QString, QLineEdit*>>& rows,
            QLineEdit* narrow = nullptr) {
    // New labels need the page as their parent, and the grid must therefore already be installed
    // on it.
    QWidget* page = grid->parentWidget();
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(label(rows[row].first, page), row, 0);
        QLineEdit* box = rows[row].second;
        // Without a `narrow` argument the pointer is null and equals no box, so the boxes all fill
        // the column.
        if (box == narrow)
            grid->addWidget(box, row, 1, Qt::AlignLeft);
        else
            grid->addWidget(box, row, 1);
    }
    // Rows count from 0, so the count is also the index of the first free row; the server page
    // puts its note there.
    return int(rows.size());
}

// Writes the whole file or leaves the old one: the reason it failed, or
// empty.
QString writeWhole(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the real one only at commit(). If opening,
    // writing or committing fails, the destructor drops the temporary file and the old contents
    // stay.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    // Callers test the result with isEmpty(), so an empty string has to mean success.
    return {};
}
} // namespace

// Returns the letterhead text with the given entries set. The first line that holds a key is
// replaced where it stands, a key not found is added at the end, and other lines keep their text
// and order. Running it again on its own result replaces the same lines instead of adding new
// ones.
QString withLetterhead(const QString& kop, const QList<QPair<QString, QString>>& entries) {
    QStringList lines = kop.split(QLatin1Char('\n'));
    // A text that ends in a newline splits into one empty piece too many, and an empty text into a
    // single empty piece. Dropping it keeps added entries from following a blank line, since the
    // return puts the last newline back.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const auto& [key, value] : entries) {
        // Matches a line in either of two forms, without regard to case: the key, white space and
        // an opening quote, or the key alone. For the key nama, both nama "X" and a bare NAMA
        // match, while namalain "X" does not, and neither does nama X without a quote. The key is
        // escaped so that its characters are taken literally.
        const QRegularExpression entry(QStringLiteral("^(\\s*") + QRegularExpression::escape(key) +
                                           QStringLiteral(")(\\s+)\"|^(\\s*") +
                                           QRegularExpression::escape(key) +
                                           QStringLiteral(")\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
        // Pads the key to 8 columns, so nama gets four spaces before the quote and telepon gets
        // one. Keys must stay shorter than 8 characters: a longer one would touch its quote, and
        // the pattern above, which wants white space there, would not find the line the next time.
        const QString line = key.leftJustified(8) + quoted(value);
        bool found = false;
        for (QString& existing : lines) {
            if (entry.match(existing).hasMatch()) {
                existing = line;
                found = true;
                // Only the first matching line is changed; a later line with the same key stays as
                // it is.
                break;
            }
        }
        if (!found)
            lines << line;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The order of the calls matters. The make functions create the widgets that layOut places, and
// orderTabs and connectKeys use widgets from all of them, including the buttons and the page stack
// that layOut itself creates.
FirstStart::FirstStart(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("FirstStart"));
    setWindowTitle(QStringLiteral("Persiapan Tovarin"));
    makeChoices();
    makeNewDatabasePage();
    makeExistingDatabasePage();
    makeServerPage();
    layOut();
    tovarin::ui::orderTabs(
        {OptBaru,  OptBuka,         OptServer,   TxtNamaKampus, TxtAlamat,  TxtKota,   TxtTelepon,
         TxtEmail, TxtNamaAdmin,    TxtPassword, TxtUlangi,     TxtBerkas,  CmdCari,   TxtServer,
         TxtPort,  TxtNamaDatabase, TxtUser,     TxtSandi,      TxtService, CmdLanjut, CmdKeluar});
    connectKeys();
    // Two of the three buttons are enough: any change of choice switches "Baru" or "Server" on or
    // off, even when the new choice is "Buka". A change between those two calls chooseMode twice,
    // which does no harm because it only applies the current state.
    connect(OptBaru, &QRadioButton::toggled, this, &FirstStart::chooseMode);
    connect(OptServer, &QRadioButton::toggled, this, &FirstStart::chooseMode);
    connect(CmdCari, &QPushButton::clicked, this, &FirstStart::CmdCari_Click);
    connect(CmdLanjut, &QPushButton::clicked, this, &FirstStart::CmdLanjut_Click);
    connect(CmdKeluar, &QPushButton::clicked, this, [] { tovarin::ui::Program::end(); });
    // The first choice was checked before the signals were connected, so the matching page has to
    // be set up by hand once.
    chooseMode();
    TxtNamaKampus->setFocus();
}

// The folder's state and the three ways to start.
void FirstStart::makeChoices() {
    const QString folder = QDir::toNativeSeparators(tovarin::data::applicationFolder());
    LblFolder = newLabel(
        this, "LblFolder",
        QStringLiteral("Folder data %1 belum berisi database.\nPilih cara memulai:").arg(folder));
    // The three radio buttons share this window as their parent, and Qt therefore lets only one of
    // them be checked at a time.
    OptBaru = named(new QRadioButton(QStringLiteral("&Buat database baru"), this), "OptBaru");
    OptBuka =
        named(new QRadioButton(QStringLiteral("Buka database yang &sudah ada"), this), "OptBuka");
    OptServer =
        named(new QRadioButton(QStringLiteral("&Hubungkan ke server database"), this), "OptServer");
    OptBaru->setChecked(true);
}

// A new database: the college's letterhead and its first administrator.
void FirstStart::makeNewDatabasePage() {
    // The page starts without a parent; the stacked widget takes ownership when layOut adds it.
    FrameBaru = tovarin::ui::newSunkenPanel(nullptr, "FrameBaru");
    TxtNamaKampus = newTextBox(FrameBaru, "TxtNamaKampus");
    TxtAlamat = newTextBox(FrameBaru, "TxtAlamat");
    TxtKota = newTextBox(FrameBaru, "TxtKota");
    TxtTelepon = newTextBox(FrameBaru, "TxtTelepon");
    TxtEmail = newTextBox(FrameBaru, "TxtEmail");
    TxtNamaAdmin = newTextBox(FrameBaru, "TxtNamaAdmin");
    TxtPassword = newTextBox(FrameBaru, "TxtPassword");
    TxtUlangi = newTextBox(FrameBaru, "TxtUlangi");
    QGridLayout* baru = pageGrid(FrameBaru);
    addRows(baru, {{QStringLiteral(" Nama kampus"), TxtNamaKampus},
                   {QStringLiteral(" Alamat"), TxtAlamat},
                   {QStringLiteral(" Kota"), TxtKota},
                   {QStringLiteral(" Telepon"), TxtTelepon},
                   {QStringLiteral(" Email"), TxtEmail},
                   {QStringLiteral(" Nama administrator"), TxtNamaAdmin},
                   {QStringLiteral(" Password"), TxtPassword},
                   {QStringLiteral(" Ulangi password"), TxtUlangi}});
    baru->setColumnStretch(1, 1);
    TxtNamaKampus->setMinimumWidth(380);
    tovarin::ui::setMaxLength(TxtNamaKampus, 100);
    tovarin::ui::setMaxLength(TxtAlamat, 100);
    tovarin::ui::setMaxLength(TxtKota, 50);
    tovarin::ui::setMaxLength(TxtTelepon, 30);
    tovarin::ui::setMaxLength(TxtEmail, 60);
    // The login's limits: a name of 30 characters, a password of 10.
    tovarin::ui::setMaxLength(TxtNamaAdmin, 30);
    // Both boxes need the same limit, as makeDatabase compares their texts exactly.
    tovarin::ui::setMaxLength(TxtPassword, 10);
    tovarin::ui::setMaxLength(TxtUlangi, 10);
    tovarin::ui::setPasswordMask(TxtPassword);
    tovarin::ui::setPasswordMask(TxtUlangi);
}

// An existing database file, checked and then copied in.
void FirstStart::makeExistingDatabasePage() {
    FrameBuka = tovarin::ui::newSunkenPanel(nullptr, "FrameBuka");
    TxtBerkas = newTextBox(FrameBuka, "TxtBerkas");
    CmdCari = newButton(FrameBuka, "CmdCari", QStringLiteral("&Cari..."));
    auto* buka = new QGridLayout(FrameBuka);
    buka->setContentsMargins(18, 14, 18, 14);
    buka->setHorizontalSpacing(12);
    buka->addWidget(label(QStringLiteral(" Berkas DBNILAI.mdb"), FrameBuka), 0, 0);
    buka->addWidget(TxtBerkas, 0, 1);
    buka->addWidget(CmdCari, 0, 2);
    buka->addWidget(
        label(QStringLiteral(" Berkas diperiksa dulu, lalu disalin ke folder data."), FrameBuka), 1,
        0, 1, 3);
    // The empty row below takes up the spare height, which keeps the box and its note together at
    // the top of the page.
    buka->setRowStretch(2, 1);
    buka->setColumnStretch(1, 1);
}

// A database server and how to reach it.
void FirstStart::makeServerPage() {
    FrameServer = tovarin::ui::newSunkenPanel(nullptr, "FrameServer");
    TxtServer = newTextBox(FrameServer, "TxtServer");
    TxtPort = newCodeBox(FrameServer, "TxtPort", 5);
    // 5432 is the usual port of PostgreSQL. The value stays in the box even when no host is typed,
    // which is why connectServer leaves the port out in that case.
    TxtPort->setText(QStringLiteral("5432"));
    TxtNamaDatabase = newTextBox(FrameServer, "TxtNamaDatabase");
    TxtUser = newTextBox(FrameServer, "TxtUser");
    TxtSandi = newTextBox(FrameServer, "TxtSandi");
    tovarin::ui::setPasswordMask(TxtSandi);
    TxtService = newTextBox(FrameServer, "TxtService");
    tovarin::ui::setMaxLength(TxtServer, 100);
    tovarin::ui::setMaxLength(TxtNamaDatabase, 63);
    tovarin::ui::setMaxLength(TxtUser, 63);
    tovarin::ui::setMaxLength(TxtSandi, 100);
    tovarin::ui::setMaxLength(TxtService, 63);
    QGridLayout* server = pageGrid(FrameServer);
    // With six boxes in rows 0 to 5, the note below lands in row 6 and the stretch in row 7.
    // Another box added to the list moves both down by itself.
    const int rows = addRows(server,
                             {{QStringLiteral(" Server"), TxtServer},
                              {QStringLiteral(" Port"), TxtPort},
                              {QStringLiteral(" Nama database"), TxtNamaDatabase},
                              {QStringLiteral(" Pengguna"), TxtUser},
                              {QStringLiteral(" Password"), TxtSandi},
                              {QStringLiteral(" Atau nama layanan"), TxtService}},
                             TxtPort);
    server->addWidget(
        label(QStringLiteral(" Password disimpan di berkas password PC ini (hanya dapat dibaca\n"
                             " pemakai komputer ini), tidak di folder program."),
              FrameServer),
        rows, 0, 1, 2);
    server->setRowStretch(rows + 1, 1);
    server->setColumnStretch(1, 1);
}

// The choices above the page of the one chosen, the buttons below.
void FirstStart::layOut() {
    // The stack's size hint covers its largest page, so the window size fixed at the end of this
    // function suits all three choices.
    Halaman = named(new QStackedWidget(this), "Halaman");
    Halaman->addWidget(FrameBaru);
    Halaman->addWidget(FrameBuka);
    Halaman->addWidget(FrameServer);

    CmdLanjut = newButton(this, "CmdLanjut", QStringLiteral("&Lanjut"));
    CmdKeluar = newButton(this, "CmdKeluar", QStringLiteral("&Keluar"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdLanjut);
    buttons->addWidget(CmdKeluar);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(8);
    outer->addWidget(LblFolder);
    outer->addWidget(OptBaru);
    outer->addWidget(OptBuka);
    outer->addWidget(OptServer);
    outer->addWidget(Halaman);
    outer->addLayout(buttons);
    // Has to come after the layouts are filled, because the hint is worked out from their
    // contents, and before centring, which depends on the size.
    setFixedSize(sizeHint());
    tovarin::ui::centerOnScreen(this);
}

// Enter moves on to the next box of a page; in the last one it goes on as
// "Lanjut". Enter on a choice goes to its page.
void FirstStart::connectKeys() {
    // Links the boxes of one list in the order given: Enter in a box goes to the following one,
    // and the last box gets a null `next`, which boxKeyPress takes as "Lanjut". The lists should
    // follow the tab order set in the constructor so that Enter and Tab agree.
    const auto movesOn = [this](const QList<QLineEdit*>& boxes) {
        for (int row = 0; row < boxes.size(); ++row) {
            QLineEdit* box = boxes[row];
            QWidget* next = row + 1 < boxes.size() ? boxes[row + 1] : nullptr;
            // The administrator's name and both password boxes turn typed letters into capitals.
            // The server's password in TxtSandi is left out, so its letters keep the case they
            // were typed in.
            const bool letters = box == TxtNamaAdmin || box == TxtPassword || box == TxtUlangi;
            tovarin::ui::onKeyPress(box, [this, next, letters](int& k) {
                if (letters)
                    tovarin::ui::keys::upperCase(k);
                boxKeyPress(k, next);
            });
        }
    };
    movesOn({TxtNamaKampus, TxtAlamat, TxtKota, TxtTelepon, TxtEmail, TxtNamaAdmin, TxtPassword,
             TxtUlangi});
    // A list of one: Enter after the file name goes straight on as "Lanjut" and passes over the
    // search button.
    movesOn({TxtBerkas});
    movesOn({TxtServer, TxtPort, TxtNamaDatabase, TxtUser, TxtSandi, TxtService});
    for (QRadioButton* option : {OptBaru, OptBuka, OptServer})
        tovarin::ui::onKeyPress(option, [this](int& k) { boxKeyPress(k, Halaman); });
}

// Handles Escape and Enter for the boxes and the choices; other keys pass through unchanged. The
// meaning of Enter lies in `next`: the page stack stands for the first box of the page chosen,
// another widget is simply given the focus, and null starts the work of "Lanjut".
void FirstStart::boxKeyPress(int& KeyAscii, QWidget* next) {
    if (KeyAscii == key::Escape) {
        KeyAscii = 0;
        tovarin::ui::Program::end();
    } else if (KeyAscii == key::Enter) {
        KeyAscii = 0;
        if (next == Halaman)
            (OptBaru->isChecked()     ? TxtNamaKampus
             : OptServer->isChecked() ? TxtServer
                                      : TxtBerkas)
                ->setFocus(Qt::TabFocusReason);
        else if (next)
            next->setFocus(Qt::TabFocusReason);
        else
            CmdLanjut_Click();
    }
}

// Shows the page of the checked choice and enables it alone. It depends on nothing but the radio
// buttons, so it can be called at any time and more than once.
void FirstStart::chooseMode() {
    QFrame* page = OptBaru->isChecked()     ? FrameBaru
                   : OptServer->isChecked() ? FrameServer
                                            : FrameBuka;
    Halaman->setCurrentWidget(page);
    // The boxes of the other choices are left out of the tab order.
    for (QFrame* frame : {FrameBaru, FrameBuka, FrameServer})
        frame->setEnabled(frame == page);
}

void FirstStart::CmdCari_Click() {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Pilih DBNILAI.mdb"), TxtBerkas->text(),
        QStringLiteral("Database Tovarin (*.mdb *.MDB);;Semua berkas (*)"));
    // A cancelled dialog returns an empty name, and the path already in the box is then kept.
    if (!file.isEmpty())
        TxtBerkas->setText(QDir::toNativeSeparators(file));
    TxtBerkas->setFocus(Qt::TabFocusReason);
}

// Runs the step of the checked choice. Reached both from the button and from Enter in the last box
// of a page, so the checks belong in the steps and not in the key handling.
void FirstStart::CmdLanjut_Click() {
    const bool done = OptBaru->isChecked()     ? makeDatabase()
                      : OptServer->isChecked() ? connectServer()
                                               : bringDatabase();
    if (done)
        emit databaseReady();
}

// Tells the user what is wrong and puts the cursor in the box with its text selected, so typing
// replaces it. The result is always false, which lets a step end with "return refuse(...)". The
// box must not be null.
bool FirstStart::refuse(QLineEdit* box, const QString& message) {
    MessageBox::ok(this, message);
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    return false;
}

// Makes the database in a temporary folder, writes the letterhead and then moves the database into
// place. Only the college's name, the administrator's name and the password are required; other
// boxes left empty are written to the letterhead as empty values, also over an older value.
bool FirstStart::makeDatabase() {
    if (TxtNamaKampus->text().trimmed().isEmpty())
        return refuse(TxtNamaKampus, QStringLiteral("Nama kampus harus diisi"));
    if (TxtNamaAdmin->text().trimmed().isEmpty())
        return refuse(TxtNamaAdmin, QStringLiteral("Nama administrator harus diisi"));
    // The password is not trimmed, unlike the names: spaces count as part of it and are stored as
    // typed.
    if (TxtPassword->text().isEmpty())
        return refuse(TxtPassword, QStringLiteral("Password harus diisi"));
    if (TxtPassword->text() != TxtUlangi->text()) {
        TxtUlangi->clear();
        return refuse(TxtPassword, QStringLiteral("Password dan ulangannya tidak sama"));
    }
    const QString folder = tovarin::data::applicationFolder();
    return tovarin::ui::guarded(this, [&] {
        // The database is made beside its place and moved in only once it has
        // its administrator, so a failed step never leaves one nobody can
        // log in to; the letterhead is written before it.
        QTemporaryDir staging(folder + QStringLiteral("/.database-baru-XXXXXX"));
        // The temporary folder lies inside the data folder, so the move at the end stays on one
        // file system. Failing to create it is also the first sign that the data folder cannot be
        // written to. It is removed with whatever is left in it when this block ends, by success
        // or by an exception.
        if (!staging.isValid())
            throw std::runtime_error(QStringLiteral("Folder %1 tidak dapat ditulis")
                                         .arg(QDir::toNativeSeparators(folder))
                                         .toStdString());
        const QString made = staging.filePath(QStringLiteral("DBNILAI.mdb"));
        tovarin::data::createDatabase(made);
        {
            // The inner block ends the life of the connection before the database file is moved.
            tovarin::data::Connection c;
            c.Open(tovarin::data::connectionStringFor(staging.path()));
            tovarin::data::addOperator(c, TxtNamaAdmin->text().trimmed(), TxtPassword->text(),
                                       QStringLiteral("ADMINISTRATOR"));
        }

        const QString kopPath = QDir(folder).filePath(QStringLiteral("kop.txt"));
        QFile old(kopPath);
        // A missing or unreadable letterhead counts as an empty one, and the result then holds
        // just the five entries.
        const QString kop =
            old.open(QIODevice::ReadOnly) ? QString::fromUtf8(old.readAll()) : QString();
        const QByteArray text =
            withLetterhead(kop, {{QStringLiteral("nama"), TxtNamaKampus->text().trimmed()},
                                 {QStringLiteral("alamat"), TxtAlamat->text().trimmed()},
                                 {QStringLiteral("kota"), TxtKota->text().trimmed()},
                                 {QStringLiteral("telepon"), TxtTelepon->text().trimmed()},
                                 {QStringLiteral("email"), TxtEmail->text().trimmed()}})
                .toUtf8();
        // Problems are thrown here instead of shown, so that this block has one way to fail and
        // the move below is not reached.
        if (const QString why = writeWhole(kopPath, text); !why.isEmpty())
            throw std::runtime_error(QStringLiteral("Berkas %1 tidak dapat ditulis: %2")
                                         .arg(QDir::toNativeSeparators(kopPath), why)
                                         .toStdString());

        const QString target = backup::databaseIn(folder);
        // QFile::rename does not overwrite: if a database has appeared at the target in the
        // meantime, the move fails and that file is left alone.
        if (!QFile::rename(made, target))
            throw std::runtime_error(QStringLiteral("Database %1 tidak dapat dibuat")
                                         .arg(QDir::toNativeSeparators(target))
                                         .toStdString());
    });
}

// Checks the chosen file, copies it into the data folder and accepts the copy only if it can be
// read and has at least one operator. A copy that does not pass is deleted, and the file chosen by
// the user is not touched by that.
bool FirstStart::bringDatabase() {
    const QString file = TxtBerkas->text().trimmed();
    if (file.isEmpty())
        return refuse(TxtBerkas, QStringLiteral("Nama berkas harus diisi"));
    if (!QFileInfo(file).isFile())
        return refuse(TxtBerkas, QStringLiteral("Berkas %1 tidak ada").arg(file));
    // Checked before copying, so a file that is refused here puts nothing into the data folder.
    if (const QString why = backup::whatIsWrong(file); !why.isEmpty())
        return refuse(TxtBerkas, QStringLiteral("Berkas ini tidak dapat dipakai:\r") + why);
    // The checked copy is looked at, never the office's own file: opening a
    // database may bring its tables up to date.
    const QString target = backup::databaseIn(tovarin::data::applicationFolder());
    try {
        backup::copyDatabase(file, target);
    } catch (const backup::BackupError& e) {
        MessageBox::ok(this, e.message());
        return false;
    }
    bool hasOperator = false;
    const bool read = tovarin::ui::guarded(this, [&] {
        tovarin::data::Connection c;
        c.Open(tovarin::data::connectionStringFor(tovarin::data::applicationFolder()));
        tovarin::data::Recordset rs;
        rs.Open(QStringLiteral("select NamaOpr from Operator"), c);
        // Being at the end directly after opening means that the table has no rows; one operator
        // is enough.
        hasOperator = !rs.Eof();
    });
    // `read` and `hasOperator` are kept apart because the message about missing operators is true
    // only if the table could be read. In both cases the copy is removed, and the connection that
    // used it ended with the block above.
    if (!read || !hasOperator) {
        QFile::remove(target);
        if (read)
            return refuse(TxtBerkas, QStringLiteral("Database ini belum berisi operator: "
                                                    "tidak seorang pun dapat login"));
        return false;
    }
    return true;
}

// Builds the server setting from the boxes, tries it from a temporary folder and keeps it only
// after the server was reached and found to have tables and an operator. The password never enters
// the setting's text; it goes through a password file.
bool FirstStart::connectServer() {
    const QString host = TxtServer->text().trimmed();
    const QString port = TxtPort->text().trimmed();
    const QString dbname = TxtNamaDatabase->text().trimmed();
    const QString user = TxtUser->text().trimmed();
    const QString service = TxtService->text().trimmed();
    // A service of the PC's pg_service.conf may name everything itself; the
    // boxes filled beside it take the place of its values.
    if (service.isEmpty()) {
        if (host.isEmpty())
            return refuse(TxtServer, QStringLiteral("Server harus diisi (atau nama layanan)"));
        if (dbname.isEmpty())
            return refuse(TxtNamaDatabase, QStringLiteral("Nama database harus diisi"));
        if (user.isEmpty())
            return refuse(TxtUser, QStringLiteral("Pengguna harus diisi"));
    }
    bool number = false;
    const int portNumber = port.toInt(&number);
    // The port matters only together with a host. Text that is no number, an empty box, 0 and
    // 65536 are all refused, while 1 and 65535 pass.
    if (!host.isEmpty() && (!number || portNumber < 1 || portNumber > 65535))
        return refuse(TxtPort, QStringLiteral("Port harus berupa angka 1 sampai 65535"));

    // The setting, as it will be written; a "#" would begin a comment in it.
    QString text;
    // Remembers the first filled box, where the cursor goes when the server as a whole is refused.
    // It cannot stay null: without a service name the checks above demand a host, and with one the
    // service box is filled.
    QLineEdit* first = nullptr;
    const QList<std::tuple<const char*, QString, QLineEdit*>> entries{
        {"service", service, TxtService},
        {"host", host, TxtServer},
        {"port", host.isEmpty() ? QString() : port, TxtPort},
        {"dbname", dbname, TxtNamaDatabase},
        {"user", user, TxtUser}};
    for (const auto& [keyword, value, box] : entries) {
        if (value.isEmpty())
            continue;
        if (value.contains(QLatin1Char('#')))
            return refuse(box, QStringLiteral("Tanda # tidak boleh dipakai di sini"));
        text += QString::fromLatin1(keyword) + QStringLiteral(" = ") + value + QLatin1Char('\n');
        if (!first)
            first = box;
    }

    // Tried first with exactly these values, from a setting of its own, so a
    // server that cannot be reached or has no tables leaves nothing behind;
    // the trial gives up on a silent address after a while instead of
    // holding the window for minutes. A password typed is tried from a
    // password file of the trial's own, and kept in the PC's only once the
    // server took it.
    const QString folder = tovarin::data::applicationFolder();
    const QString name = QString::fromLatin1(tovarin::data::ServerSetting::fileName);
    const QString password = TxtSandi->text();
    // Holds the trial setting and the trial password file, and deletes both when the function
    // returns, whatever the outcome.
    QTemporaryDir trial;
    QString why;
    bool hasTables = false;
    bool hasOperator = false;
    using Outcome = tovarin::data::passwordfile::Probe::Outcome;
    tovarin::data::passwordfile::Probe probe;
    // The block reports through the variables declared above it and returns early once the outcome
    // is known. The messages come after it, in the same order as the tests inside.
    const bool tried = tovarin::ui::guarded(this, [&] {
        // Added to the trial's copy only. libpq counts connect_timeout in seconds, and `text`,
        // which is saved at the end, has neither this line nor the passfile line.
        QString trialText = text + QStringLiteral("connect_timeout = 10\n");
        if (!password.isEmpty()) {
            const QString passfile = QDir(trial.path()).filePath(QStringLiteral("pgpass"));
            tovarin::data::passwordfile::writeTrial(passfile, password);
            trialText += QStringLiteral("passfile = ") + passfile + QLatin1Char('\n');
        }
        const QString trialPath = QDir(trial.path()).filePath(name);
        if (const QString failed = writeWhole(trialPath, trialText.toUtf8()); !failed.isEmpty())
            throw std::runtime_error(QStringLiteral("Berkas %1 tidak dapat ditulis: %2")
                                         .arg(QDir::toNativeSeparators(trialPath), failed)
                                         .toStdString());
        // Reads back the file just written, so the trial runs on the setting as it is understood
        // from disk and not on the boxes.
        const auto setting = tovarin::data::ServerSetting::find(trial.path());
        probe = tovarin::data::passwordfile::probe(*setting);
        // A missing or wrong password is no exception here but an outcome, which lets the code
        // below send the user to the password box.
        if (probe.outcome == Outcome::NeedsPassword || probe.outcome == Outcome::WrongPassword)
            return;
        // An unreachable server's message says so already.
        if (probe.outcome == Outcome::Failed) {
            why = tovarin::data::passwordfile::failure(*setting, probe).message();
            return;
        }
        tovarin::data::Connection c;
        try {
            c.Open(tovarin::data::connectionStringFor(trial.path()));
        } catch (const tovarin::data::DbError& e) {
            // A connection lost while opening is shown with its own message; other errors first
            // get a line saying that the server could not be reached.
            why = e.kind() == tovarin::data::DbError::Kind::Open &&
                          e.cause() == tovarin::data::DbError::Cause::ConnectionLost
                      ? e.message()
                      : QStringLiteral("Server database tidak dapat dihubungi:\r") + e.message();
            return;
        }
        // Compared without regard to case, as PostgreSQL folds unquoted names to lower case: a
        // table listed as "operator" counts too. Without the table the query below would fail with
        // a database error instead of the clearer message about missing tables.
        hasTables = c.TableNames().contains(QStringLiteral("Operator"), Qt::CaseInsensitive);
        if (!hasTables)
            return;
        tovarin::data::Recordset rs;
        rs.Open(QStringLiteral("select NamaOpr from Operator"), c);
        hasOperator = !rs.Eof();
    });
    if (!tried)
        return false;
    // The order of these tests matters. `hasTables` and `hasOperator` are also false when the
    // trial stopped earlier, so the password outcomes and `why` must be ruled out before either
    // flag means anything.
    if (probe.outcome == Outcome::NeedsPassword)
        return refuse(TxtSandi, QStringLiteral("Server meminta password untuk pengguna ini: "
                                               "isi Password"));
    if (probe.outcome == Outcome::WrongPassword)
        return refuse(TxtSandi, QStringLiteral("Server tidak menerima pengguna dan password ini"));
    if (!why.isEmpty())
        return refuse(first, why);
    if (!hasTables)
        return refuse(first, QStringLiteral("Database di server ini belum berisi tabel Tovarin: "
                                            "jalankan tovarin-admin init --server"));
    if (!hasOperator)
        return refuse(first, QStringLiteral("Database di server ini belum berisi operator: "
                                            "tambahkan dengan tovarin-admin operator add"));

    // An empty password box stores nothing, and the connection then relies on what the trial
    // managed without it. The password is filed under the target the probe found, and before the
    // setting is written, so that a failure here leaves no setting whose password is missing.
    if (!password.isEmpty()) {
        const QString passfile = tovarin::data::passwordfile::defaultPath();
        try {
            tovarin::data::passwordfile::store(passfile, probe.target, password);
        } catch (const tovarin::data::DbError& e) {
            MessageBox::ok(this, QStringLiteral("Berkas password %1 tidak dapat ditulis: %2")
                                     .arg(QDir::toNativeSeparators(passfile), e.engineMessage()));
            return false;
        }
    }
    // The last step, since this file is what makes the folder refer to the server. It is written
    // from `text`, the values that passed the trial.
    const QString path = QDir(folder).filePath(name);
    if (const QString failed = writeWhole(path, text.toUtf8()); !failed.isEmpty()) {
        MessageBox::ok(this, QStringLiteral("Berkas %1 tidak dapat ditulis: %2")
                                 .arg(QDir::toNativeSeparators(path), failed));
        return false;
    }
    return true;
}
