/*
 * Fills a table with one row per lecturer and replaces the web password of the selected one.
 * Loading the screen runs Tampilkan, and CmdSetel_Click takes the code, name and account state
 * back from the cells of the current row, so the table is the only data kept between the two. Both
 * open a local owner connection within ui::guarded, which goes out of scope when the guarded block
 * ends. After a password is stored, Tampilkan runs again so the state column is read afresh.
 */
#include "AkunWebDosen.h"

#include "ResultTable.h"

#include "data/Connection.h"
#include "data/LecturerAccount.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace tovarin;

AkunWebDosen::AkunWebDosen(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("AkunWebDosen"));
    setWindowTitle(QStringLiteral("Akun Web Dosen"));
    // CmdSetel_Click reads these columns by position: 0 the code, 1 the name, 2 the account state.
    // A change of order here must be made there and in Tampilkan too.
    TblAkun = officetools::newResultTable(
        this, "TblAkun",
        {QStringLiteral("Kode"), QStringLiteral("Nama Dosen"), QStringLiteral("Akun Web")});
    TblAkun->setSelectionBehavior(QAbstractItemView::SelectRows);
    TblAkun->setSelectionMode(QAbstractItemView::SingleSelection);
    CmdSetel = ui::newCommandButton(this, "CmdSetel", QStringLiteral("&Setel Sandi Pertama"));
    CmdTutup = ui::newCommandButton(this, "CmdTutup", QStringLiteral("&Tutup"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TblAkun);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdSetel);
    buttons->addWidget(CmdTutup);
    layout->addLayout(buttons);
    resize(640, 420);
    ui::centerOnScreen(this);
    ui::closeOnEscape(this);
    setTabOrder(TblAkun, CmdSetel);
    setTabOrder(CmdSetel, CmdTutup);
    TblAkun->setFocus();

    connect(CmdSetel, &QPushButton::clicked, this, &AkunWebDosen::CmdSetel_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &QWidget::close);
}

void AkunWebDosen::Form_Load() {
    Tampilkan();
}

void AkunWebDosen::Tampilkan() {
    // Taken before the rows are cleared, since the selection goes with them; -1 when no row is
    // current.
    const int row = TblAkun->currentRow();
    officetools::clearRows(TblAkun);
    ui::guarded(this, [&] {
        // The accounts' table is the owner's and the web's: a clerk's role
        // does not read it.
        Module1::BukaKoneksi();
        data::Connection owner;
        owner.OpenAsOwner(Module1::ConnString);
        for (const data::lecturer::Account& a : data::lecturer::accounts(owner))
            officetools::addRow(
                TblAkun,
                {a.key, a.name, data::webaccount::stateText(a, QDateTime::currentDateTimeUtc())});
    });
    officetools::fitColumns(TblAkun);
    // Keeps the position, not the lecturer: with three rows left, a former row 4 becomes 2, and -1
    // becomes 0. An empty table is skipped because the clamp's upper bound would be -1, below its
    // lower one.
    if (TblAkun->rowCount())
        TblAkun->selectRow(std::clamp(row, 0, TblAkun->rowCount() - 1));
}

void AkunWebDosen::CmdSetel_Click() {
    const int row = TblAkun->currentRow();
    if (row < 0 || !TblAkun->item(row, 0)) {
        ui::MessageBox::ok(this, QStringLiteral("Pilih dosen lebih dahulu"));
        return;
    }
    const QString kode = TblAkun->item(row, 0)->text();
    const QString nama = TblAkun->item(row, 1)->text();
    // Compares the displayed text, so this literal must match the wording of
    // data::webaccount::stateText; otherwise the question also appears for a lecturer without an
    // account.
    if (TblAkun->item(row, 2)->text() != QLatin1String("belum ada") &&
        !ui::MessageBox::yesNo(this, QStringLiteral("Sandi web dosen %1 (%2) diganti dengan sandi "
                                                    "pertama yang baru?")
                                         .arg(kode, nama)))
        return;
    // Made outside the guarded block because the message after it still needs the plain text.
    const QString password = data::lecturer::randomPassword();
    const bool done = ui::guarded(this, [&] {
        Module1::BukaKoneksi();
        data::Connection owner;
        owner.OpenAsOwner(Module1::ConnString);
        data::lecturer::setFirstPassword(owner, kode, password);
    });
    // Stops here on failure, so a password that was not stored is not handed out.
    if (!done)
        return;
    ui::MessageBox::ok(this, QStringLiteral("Sandi pertama dosen %1 (%2): %3\rBerikan kepada "
                                            "dosen itu. Sandi ini hanya ditampilkan sekali dan "
                                            "harus diganti saat dosen pertama kali masuk.")
                                 .arg(kode, nama, password));
    Tampilkan();
}
