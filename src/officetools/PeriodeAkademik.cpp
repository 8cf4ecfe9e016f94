/*
 * Edits the list of academic periods and picks the current one, with the four text boxes as the
 * working copy. Form_Load opens the shared connection Module1::Conn, which Tampil and both command
 * handlers dereference, so it has to run before them. Picking a row copies it into the boxes, and
 * the commands read the boxes, never the selected row. After a successful command the list is read
 * again from the database through Tampil, and only then is the success message shown.
 */
#include "PeriodeAkademik.h"

#include "ResultTable.h"

#include "grades/GradeLifecycle.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace tovarin;
using ui::MessageBox;
namespace lifecycle = tovarin::grades::lifecycle;

PeriodeAkademik::PeriodeAkademik(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("PeriodeAkademik"));
    setWindowTitle(QStringLiteral("Periode Akademik"));

    LblBerjalan = ui::newLabel(this, "LblBerjalan");
    // The first four columns stand in the order of the boxes; Tampil fills them and
    // TblPeriode_RowChanged reads them by position, so a moved column must be moved in all three
    // places.
    TblPeriode = officetools::newResultTable(this, "TblPeriode",
                                             {QStringLiteral("Kode"), QStringLiteral("Nama"),
                                              QStringLiteral("Mulai"), QStringLiteral("Selesai"),
                                              QStringLiteral("Berjalan")});
    TxtKode = ui::newCodeBox(this, "TxtKode", 5);
    TxtNama = ui::newTextBox(this, "TxtNama");
    TxtNama->setMaxLength(40);
    TxtNama->setMinimumWidth(260);
    TxtMulai = ui::newCodeBox(this, "TxtMulai", 10);
    TxtSelesai = ui::newCodeBox(this, "TxtSelesai", 10);
    CmdSimpan = ui::newCommandButton(this, "CmdSimpan", QStringLiteral("&Simpan"));
    CmdBerjalan = ui::newCommandButton(this, "CmdBerjalan", QStringLiteral("Jadikan &Berjalan"));
    CmdTutup = ui::newCommandButton(this, "CmdTutup", QStringLiteral("&Tutup"));

    auto* fields = new QGridLayout;
    const auto field = [&](int row, const char* name, const QString& caption, QLineEdit* box) {
        fields->addWidget(ui::newLabel(this, name, caption), row, 0);
        fields->addWidget(box, row, 1);
    };
    field(0, "LblKode", QStringLiteral("Kode (tahun, 1 Ganjil / 2 Genap)"), TxtKode);
    field(1, "LblNama", QStringLiteral("Nama"), TxtNama);
    field(2, "LblMulai", QStringLiteral("Mulai (tttt-bb-hh)"), TxtMulai);
    field(3, "LblSelesai", QStringLiteral("Selesai (tttt-bb-hh)"), TxtSelesai);
    // Column 2 holds no widget and takes the spare width, which keeps the boxes from being
    // stretched.
    fields->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblBerjalan);
    layout->addWidget(TblPeriode, 1);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdSimpan);
    buttons->addWidget(CmdBerjalan);
    buttons->addWidget(CmdTutup);
    layout->addLayout(buttons);
    resize(640, 460);
    ui::centerOnScreen(this);
    ui::closeOnEscape(this);
    // Each neighbouring pair is linked, so the loop ends one short of the last entry: eight
    // widgets make seven setTabOrder calls.
    QWidget* order[] = {TxtKode,   TxtNama,     TxtMulai, TxtSelesai,
                        CmdSimpan, CmdBerjalan, CmdTutup, TblPeriode};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    TxtKode->setFocus();

    connect(TblPeriode, &QTableWidget::currentCellChanged, this,
            &PeriodeAkademik::TblPeriode_RowChanged);
    connect(CmdSimpan, &QPushButton::clicked, this, &PeriodeAkademik::CmdSimpan_Click);
    connect(CmdBerjalan, &QPushButton::clicked, this, &PeriodeAkademik::CmdBerjalan_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &QWidget::close);
    // Enter moves from box to box and stores from the last.
    for (QLineEdit* box : {TxtKode, TxtNama, TxtMulai})
        connect(box, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(TxtSelesai, &QLineEdit::returnPressed, this, &PeriodeAkademik::CmdSimpan_Click);
}

void PeriodeAkademik::Form_Load() {
    Module1::BukaKoneksi();
    Tampil();
}

void PeriodeAkademik::Tampil() {
    // Emptying and refilling the table can change its current cell. With signals on,
    // TblPeriode_RowChanged would then overwrite what is typed in the boxes.
    TblPeriode->blockSignals(true);
    officetools::clearRows(TblPeriode);
    ui::guarded(this, [&] {
        for (const lifecycle::Period& p : lifecycle::periods(*Module1::Conn))
            officetools::addRow(TblPeriode, {p.kode, p.nama, p.mulai, p.selesai,
                                             p.aktif ? QStringLiteral("ya") : QString()});
        // Read inside the same guarded call because the caption comes from the database too; if
        // reading fails before this point, the label keeps its former text.
        LblBerjalan->setText(QStringLiteral("Periode berjalan: ") +
                             lifecycle::periodCaption(*Module1::Conn));
    });
    officetools::fitColumns(TblPeriode);
    // Placed after the guarded call, so an error caught there does not leave the table without its
    // signals.
    TblPeriode->blockSignals(false);
}

void PeriodeAkademik::TblPeriode_RowChanged() {
    // currentRow() is -1 when no row is current. Fewer than four texts cannot fill the boxes,
    // which then stay as they are. The fifth cell, the "ya" mark, is left out because only
    // "Jadikan Berjalan" changes it.
    const QStringList row = officetools::rowTexts(TblPeriode, TblPeriode->currentRow());
    if (row.size() < 4)
        return;
    TxtKode->setText(row[0]);
    TxtNama->setText(row[1]);
    TxtMulai->setText(row[2]);
    TxtSelesai->setText(row[3]);
}

void PeriodeAkademik::CmdSimpan_Click() {
    // The braces fill the members of Period by position, so the order here must follow the struct.
    // The dates are handed on as typed text.
    const lifecycle::Period p{TxtKode->text().trimmed(), TxtNama->text().trimmed(),
                              TxtMulai->text().trimmed(), TxtSelesai->text().trimmed()};
    // On failure the handler ends before the reload and the message, and the boxes keep the input
    // for another try.
    if (!ui::guarded(this, [&] { lifecycle::savePeriod(*Module1::Conn, p); }))
        return;
    Tampil();
    MessageBox::ok(this, QStringLiteral("Periode %1 sudah disimpan").arg(p.kode));
}

// Only the typed code counts: with row 20261 selected and 20262 typed, 20262 is passed on. A name
// or date changed in the other boxes is not stored by this command; that takes "Simpan".
void PeriodeAkademik::CmdBerjalan_Click() {
    const QString kode = TxtKode->text().trimmed();
    if (!ui::guarded(this, [&] { lifecycle::makeCurrent(*Module1::Conn, kode); }))
        return;
    // The reload brings both the "ya" column and the caption above the list in line with the
    // database.
    Tampil();
    MessageBox::ok(this, QStringLiteral("Periode %1 sekarang periode berjalan: nilai yang "
                                        "disimpan mulai sekarang tercatat pada periode ini")
                             .arg(kode));
}
