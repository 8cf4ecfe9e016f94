/*
 * Shows the state of students' web accounts and gives out new first passwords. Tampilkan fills
 * TblAkun from the department and class boxes; the two password buttons then take their NIMs from
 * that table, not from the boxes. After the operator confirms, the NIMs go to Berikan, which has
 * the passwords stored over an owner connection, refreshes the table and opens the letters in CR.
 * The passwords reach the report as a vector turned into an in-memory table.
 */
#include "AkunWebMahasiswa.h"

#include "ResultTable.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/Department.h"
#include "data/Recordset.h"
#include "data/StudentAccount.h"
#include "printing/Engine.h"
#include "printing/preview/ReportControl.h"
#include "shell/core/Module1.h"
#include "toolkit/BusyWork.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

using namespace tovarin;

namespace {

// The letters' data, in memory only: the passwords are never stored.
printing::MemoryTable letters(const std::vector<data::student::FirstPassword>& given) {
    printing::MemoryTable table;
    table.name = QStringLiteral("SandiMahasiswa");
    table.columns =
        QStringList{QStringLiteral("NIM"), QStringLiteral("NamaMhs"), QStringLiteral("Jurusan"),
                    QStringLiteral("Kelas"), QStringLiteral("Sandi")};
    // The values of a row stand in the order of the columns above, so a new column needs its value
    // at the same position here.
    for (const data::student::FirstPassword& p : given)
        table.rows.push_back({p.nim, p.namaMhs, p.jurusan, p.kelas, p.password});
    return table;
}

} // namespace

AkunWebMahasiswa::AkunWebMahasiswa(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("AkunWebMahasiswa"));
    setWindowTitle(QStringLiteral("Akun Web Mahasiswa"));
    CboJurusan = ui::newComboBox(this, "CboJurusan");
    // The blank first entry means no department is chosen, which lets the operator list by class
    // alone.
    CboJurusan->addItem(QString());
    for (const data::Department& d : data::departments())
        CboJurusan->addItem(d.fullName);
    TxtKelas = ui::newTextBox(this, "TxtKelas");
    TxtKelas->setMaxLength(10);
    CmdTampil = ui::newCommandButton(this, "CmdTampil", QStringLiteral("T&ampilkan"));
    TblAkun = officetools::newResultTable(this, "TblAkun",
                                          {QStringLiteral("NIM"), QStringLiteral("Nama Mahasiswa"),
                                           QStringLiteral("Kelas"), QStringLiteral("Akun Web")});
    TblAkun->setSelectionBehavior(QAbstractItemView::SelectRows);
    TblAkun->setSelectionMode(QAbstractItemView::SingleSelection);
    CmdBuat = ui::newCommandButton(this, "CmdBuat", QStringLiteral("&Buat Sandi Pertama"));
    CmdSetel = ui::newCommandButton(this, "CmdSetel", QStringLiteral("&Setel Ulang Sandi"));
    CmdTutup = ui::newCommandButton(this, "CmdTutup", QStringLiteral("&Tutup"));
    CR = ui::named(new printing::ReportControl(this), "CR");

    auto* layout = new QVBoxLayout(this);
    auto* choice = new QFormLayout;
    // A row added with a text makes the field the label's buddy, so Alt+J and Alt+K reach the
    // boxes; the buttons use the other letters A, B, S and T.
    choice->addRow(QStringLiteral("&Jurusan"), CboJurusan);
    choice->addRow(QStringLiteral("&Kelas"), TxtKelas);
    layout->addLayout(choice);
    auto* show = new QHBoxLayout;
    show->addStretch();
    show->addWidget(CmdTampil);
    layout->addLayout(show);
    layout->addWidget(TblAkun);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdBuat);
    buttons->addWidget(CmdSetel);
    buttons->addWidget(CmdTutup);
    layout->addLayout(buttons);
    resize(720, 480);
    ui::centerOnScreen(this);
    ui::closeOnEscape(this);
    setTabOrder(CboJurusan, TxtKelas);
    setTabOrder(TxtKelas, CmdTampil);
    setTabOrder(CmdTampil, TblAkun);
    setTabOrder(TblAkun, CmdBuat);
    setTabOrder(CmdBuat, CmdSetel);
    setTabOrder(CmdSetel, CmdTutup);
    CboJurusan->setFocus();

    connect(CmdTampil, &QPushButton::clicked, this, &AkunWebMahasiswa::Tampilkan);
    connect(TxtKelas, &QLineEdit::returnPressed, this, &AkunWebMahasiswa::Tampilkan);
    connect(CmdBuat, &QPushButton::clicked, this, &AkunWebMahasiswa::CmdBuat_Click);
    connect(CmdSetel, &QPushButton::clicked, this, &AkunWebMahasiswa::CmdSetel_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &QWidget::close);
}

// Both boxes are still blank here, so Tampilkan returns early and the window opens with an empty
// list.
void AkunWebMahasiswa::Form_Load() {
    Tampilkan();
}

void AkunWebMahasiswa::Tampilkan() {
    // Read before the rows are cleared, because clearing loses the current row that is chosen
    // again at the end.
    const int row = TblAkun->currentRow();
    officetools::clearRows(TblAkun);
    const QString jurusan = CboJurusan->currentText().trimmed();
    const QString kelas = TxtKelas->text().trimmed().toUpper();
    // One of the two is enough. With neither, the table stays empty and no connection is opened.
    if (jurusan.isEmpty() && kelas.isEmpty())
        return;
    ui::guarded(this, [&] {
        // The accounts' table is the owner's and the web's.
        Module1::BukaKoneksi();
        // Local to this block and declared before rs, which reads through it: rs is destroyed
        // first, then the connection.
        data::Connection owner;
        owner.OpenAsOwner(Module1::ConnString);
        const QStringList nims = data::student::studentsOf(owner, jurusan, kelas);
        // The student accounts are read once and looked up by NIM, instead of asking for them
        // again for each student in the loop below.
        QHash<QString, data::webaccount::Account> byNim;
        for (const data::webaccount::Account& a :
             data::webaccount::accounts(owner, data::student::kind))
            byNim.insert(a.key, a);
        data::Recordset rs;
        for (const QString& nim : nims) {
            rs.Open(QStringLiteral("select Kelas from Mahasiswa where NIM = ?"), owner, {nim});
            // A student without an account gets a default-constructed one, so the row is still
            // listed and stateText still has something to describe.
            const data::webaccount::Account a = byNim.value(nim);
            officetools::addRow(TblAkun,
                                {nim, a.name, rs.Text(QStringLiteral("Kelas")),
                                 data::webaccount::stateText(a, QDateTime::currentDateTimeUtc())});
        }
    });
    officetools::fitColumns(TblAkun);
    // Keeps the operator's place when the list is refilled: row 7 of a list that now has 5 rows
    // becomes row 4, and -1 (no row before) becomes row 0.
    if (TblAkun->rowCount())
        TblAkun->selectRow(std::clamp(row, 0, TblAkun->rowCount() - 1));
}

void AkunWebMahasiswa::CmdBuat_Click() {
    // Takes the students as listed, so a department or class changed since the last Tampilkan has
    // no effect on who gets a password.
    QStringList nims;
    for (int row = 0; row < TblAkun->rowCount(); ++row)
        nims << TblAkun->item(row, 0)->text();
    if (nims.isEmpty()) {
        ui::MessageBox::ok(this, QStringLiteral("Pilih jurusan atau kelas lalu klik Tampilkan"));
        return;
    }
    if (!ui::MessageBox::yesNo(this, QStringLiteral("Buat sandi pertama yang baru untuk %1 "
                                                    "mahasiswa? Sandi lama mereka tidak berlaku "
                                                    "lagi.")
                                         .arg(nims.size())))
        return;
    Berikan(nims);
}

void AkunWebMahasiswa::CmdSetel_Click() {
    const int row = TblAkun->currentRow();
    // currentRow is -1 when nothing is chosen, and item returns null for a cell that was never
    // filled.
    if (row < 0 || !TblAkun->item(row, 0)) {
        ui::MessageBox::ok(this, QStringLiteral("Pilih mahasiswa lebih dahulu"));
        return;
    }
    const QString nim = TblAkun->item(row, 0)->text();
    // Both values go into one arg call, which fills the places in a single pass: a percent sign
    // inside the name is not taken for a place.
    if (!ui::MessageBox::yesNo(this, QStringLiteral("Sandi web mahasiswa %1 (%2) diganti dengan "
                                                    "sandi pertama yang baru?")
                                         .arg(nim, TblAkun->item(row, 1)->text())))
        return;
    Berikan({nim});
}

// New first passwords for the students, stored as hashes in one transaction,
// then printed: the letters are the only place they appear.
void AkunWebMahasiswa::Berikan(const QStringList& nims) {
    std::vector<data::student::FirstPassword> given;
    bool gone = false;
    const bool done = ui::guarded(this, [&] {
        Module1::BukaKoneksi();
        data::Connection owner;
        owner.OpenAsOwner(Module1::ConnString);
        // Lives until the block ends, so it is gone before the message boxes and the preview
        // below.
        ui::BusyWork busy(this, QStringLiteral("Membuat sandi pertama ..."));
        try {
            given = data::student::setFirstPasswords(
                owner, nims, [&](int done, int total) { busy.progress(done, total); });
        } catch (const std::invalid_argument&) {
            // Caught here and kept as a flag, so that this case gets its own message and a fresh
            // list instead of the general error handling of guarded.
            gone = true; // (nothing stored)
        }
    });
    if (gone) {
        ui::MessageBox::ok(this, QStringLiteral("Daftar mahasiswa sudah berubah; tidak ada sandi "
                                                "yang dibuat. Klik Tampilkan lalu coba lagi."));
        Tampilkan();
        return;
    }
    // After another failure the assignment to given did not happen, so there are no letters to
    // print.
    if (!done)
        return;
    Tampilkan();
    // Must come before the passwords are blanked below; built afterwards, the letters would print
    // spaces.
    const printing::MemoryTable table = letters(given);
    // The passwords go: only the letters' pages hold them.
    for (data::student::FirstPassword& p : given)
        p.password.fill(QLatin1Char(' '));
    CR->setWindowState(printing::ReportControl::Maximized);
    CR->previewReport([&] {
        printing::ReportRequest request;
        // The layout is read from the application folder, while the rows come from the table in
        // memory.
        request.reportFile = data::applicationFolder() + QStringLiteral("/sandi web mahasiswa.rpt");
        request.databasePath = printing::reportDatabasePath();
        return printing::memoryReport(request, table);
    });
}
