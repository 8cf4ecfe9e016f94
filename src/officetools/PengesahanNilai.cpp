/*
 * Lists the classes of the current period and moves the picked one through submission, validation
 * and reopening. Tampil() reads the period and its classes and keeps the period's code in Periode,
 * which the three commands then pass on. Each command goes through onPicked(), which finds the
 * class in the selected row, runs the change in the error boundary, and reads the list again
 * before confirming. Whether a change is allowed is decided by grades::lifecycle, not here.
 */
#include "PengesahanNilai.h"

#include "ResultTable.h"

#include "data/History.h"
#include "grades/GradeLifecycle.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace tovarin;
using ui::MessageBox;
namespace lifecycle = tovarin::grades::lifecycle;

namespace {
// Positions of the first three columns of TblKelas. onPicked() reads the course and class by them,
// so they must follow both the headings and the cells added in Tampil().
enum Column { KodeMK, NamaMK, Kelas };
}

PengesahanNilai::PengesahanNilai(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("PengesahanNilai"));
    setWindowTitle(QStringLiteral("Pengesahan Nilai"));

    LblPeriode = ui::newLabel(this, "LblPeriode");
    TblKelas = officetools::newResultTable(
        this, "TblKelas",
        {QStringLiteral("Kode MK"), QStringLiteral("Mata Kuliah"), QStringLiteral("Kelas"),
         QStringLiteral("Dosen"), QStringLiteral("Mahasiswa"), QStringLiteral("Belum Diisi"),
         QStringLiteral("Status"), QStringLiteral("Diajukan"), QStringLiteral("Disahkan")});
    TxtAlasan = ui::newTextBox(this, "TxtAlasan");
    TxtAlasan->setMaxLength(120);
    CmdAjukan = ui::newCommandButton(this, "CmdAjukan", QStringLiteral("&Ajukan"));
    CmdSahkan = ui::newCommandButton(this, "CmdSahkan", QStringLiteral("&Sahkan"));
    CmdBuka = ui::newCommandButton(this, "CmdBuka", QStringLiteral("&Buka Kembali"));
    CmdTutup = ui::newCommandButton(this, "CmdTutup", QStringLiteral("&Tutup"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblPeriode);
    layout->addWidget(TblKelas, 1);
    auto* reason = new QHBoxLayout;
    reason->addWidget(ui::newLabel(this, "LblAlasan", QStringLiteral("Alasan membuka kembali")));
    reason->addWidget(TxtAlasan, 1);
    layout->addLayout(reason);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CmdAjukan, CmdSahkan, CmdBuka, CmdTutup})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(1100, 560);
    ui::centerOnScreen(this);
    ui::closeOnEscape(this);
    // The reason box comes before "Buka Kembali", the one command that needs it. Six widgets make
    // five pairs, hence the i + 1 in the loop's condition.
    QWidget* order[] = {TblKelas, CmdAjukan, CmdSahkan, TxtAlasan, CmdBuka, CmdTutup};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    TblKelas->setFocus();

    connect(CmdAjukan, &QPushButton::clicked, this, &PengesahanNilai::CmdAjukan_Click);
    connect(CmdSahkan, &QPushButton::clicked, this, &PengesahanNilai::CmdSahkan_Click);
    connect(CmdBuka, &QPushButton::clicked, this, &PengesahanNilai::CmdBuka_Click);
    // Enter in the reason box acts as "Buka Kembali".
    connect(TxtAlasan, &QLineEdit::returnPressed, this, &PengesahanNilai::CmdBuka_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &QWidget::close);
}

void PengesahanNilai::Form_Load() {
    Module1::BukaKoneksi();
    Tampil();
}

// Rebuilds the list from the database and puts the selection back at the same row number, not at
// the same class.
void PengesahanNilai::Tampil() {
    // Read before the rows are cleared. With nothing selected currentRow() is -1, which becomes 0.
    const int row = std::max(TblKelas->currentRow(), 0);
    officetools::clearRows(TblKelas);
    ui::guarded(this, [&] {
        const std::optional<lifecycle::Period> period = lifecycle::currentPeriod(*Module1::Conn);
        // Without a current period the code is empty, and onPicked() then refuses to act.
        Periode = period ? period->kode : QString();
        LblPeriode->setText(QStringLiteral("Periode: ") + lifecycle::periodCaption(*Module1::Conn));
        // Leaves just the guarded block, after the caption has been set; the list stays empty.
        if (!period)
            return;
        for (const lifecycle::ClassLine& l : lifecycle::classesOf(*Module1::Conn, Periode)) {
            const lifecycle::ClassState& s = l.state;
            // Joins a name and a time as "name, time", or gives an empty cell when nobody has
            // taken that step yet.
            const auto byWhen = [](const QString& who, const QString& when) {
                return who.isEmpty() ? QString() : who + QStringLiteral(", ") + when;
            };
            officetools::addRow(TblKelas,
                                {l.kodeMK, l.namaMK, l.kelas, l.dosen, QString::number(l.mahasiswa),
                                 QString::number(l.kosong), lifecycle::stateText(s.state),
                                 byWhen(s.diajukanOleh, s.diajukanPada),
                                 byWhen(s.disahkanOleh, s.disahkanPada)});
        }
    });
    officetools::fitColumns(TblKelas);
    // The list may have become shorter: if row 4 was selected and three rows are left, min(4, 2)
    // selects row 2, the last. An empty list gets no selection.
    if (TblKelas->rowCount())
        TblKelas->setCurrentCell(std::min(row, TblKelas->rowCount() - 1), 0);
}

template <typename Act> bool PengesahanNilai::onPicked(const QString& done, Act act) {
    // The texts are copied out of the table now, so the closing message can still name the class
    // after Tampil() has rebuilt the rows.
    const QStringList row = officetools::rowTexts(TblKelas, TblKelas->currentRow());
    // Kelas is 2, so a row needs at least three texts before it may be indexed; this also catches
    // an empty list.
    if (Periode.isEmpty() || row.size() <= Kelas) {
        MessageBox::ok(this, QStringLiteral("Pilih dulu mata kuliah dan kelasnya di daftar"));
        TblKelas->setFocus();
        return false;
    }
    const QString who = data::history::currentOperator();
    // On a refusal the list and selection stay as they were, and the false result tells the caller
    // that nothing was done.
    if (!ui::guarded(this, [&] { act(row[KodeMK], row[Kelas], who); }))
        return false;
    // The list is renewed before the message opens, so the new state is already visible behind it.
    Tampil();
    MessageBox::ok(
        this,
        QStringLiteral("Nilai mata kuliah %1 kelas %2 %3").arg(row[KodeMK], row[Kelas], done));
    TblKelas->setFocus();
    return true;
}

void PengesahanNilai::CmdAjukan_Click() {
    onPicked(QStringLiteral("sudah diajukan"),
             [this](const QString& kodeMK, const QString& kelas, const QString& who) {
                 lifecycle::submit(*Module1::Conn, Periode, kodeMK, kelas, who);
             });
}

// Same path as submitting, with another rule of the lifecycle and a text telling that the grades
// are now locked.
void PengesahanNilai::CmdSahkan_Click() {
    onPicked(QStringLiteral("sudah disahkan: nilainya final dan dikunci"),
             [this](const QString& kodeMK, const QString& kelas, const QString& who) {
                 lifecycle::validate(*Module1::Conn, Periode, kodeMK, kelas, who);
             });
}

void PengesahanNilai::CmdBuka_Click() {
    // Trimmed first, so a reason of blanks counts as missing and is refused before the class is
    // looked at.
    const QString reason = TxtAlasan->text().trimmed();
    if (reason.isEmpty()) {
        MessageBox::ok(this, QStringLiteral("Tulis dulu alasan membuka kembali"));
        TxtAlasan->setFocus();
        return;
    }
    // The reason is cleared only after success; when reopening is refused the text stays for
    // another try.
    if (onPicked(QStringLiteral("dibuka kembali (draf)"),
                 [this, reason](const QString& kodeMK, const QString& kelas, const QString& who) {
                     lifecycle::reopen(*Module1::Conn, Periode, kodeMK, kelas, who, reason);
                 }))
        TxtAlasan->clear();
}
