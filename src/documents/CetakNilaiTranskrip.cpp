/*
 * Builds a small fixed-size window that turns a department, a period and a final-only tick into
 * one selection formula and opens a report with it in the preview. The constructor creates the
 * controls; Form_Load opens the connection and fills the two lists, so until then Combo1 shows
 * only its caption. Command1_Click reads the controls afresh at each click and keeps nothing
 * between prints.
 */
#include "CetakNilaiTranskrip.h"

#include "PrintCommand.h"
#include "printing/preview/ReportControl.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

using tovarin::ui::MessageBox;
namespace pw = tovarin::printwindows;

CetakNilaiTranskrip::CetakNilaiTranskrip(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("CetakNilaiTranskrip"));
    setWindowTitle(QStringLiteral("Nilai Transkrip"));

    Frame2 = tovarin::ui::named(new QFrame(this), "Frame2");
    Frame2->setFrameShape(QFrame::StyledPanel);
    Frame2->setFrameShadow(QFrame::Sunken);
    Combo1 = tovarin::ui::newListBox(Frame2, "Combo1", 30);
    CboPeriode = tovarin::ui::newComboBox(Frame2, "CboPeriode");
    ChkFinal = tovarin::ui::named(
        new QCheckBox(QStringLiteral("Hanya nilai yang sudah final"), Frame2), "ChkFinal");
    Command1 =
        tovarin::ui::newCommandButton(Frame2, "Command1", QStringLiteral("Cetak Nilai Transkrip"));

    CR = tovarin::ui::named(new tovarin::printing::ReportControl(this), "CR");

    auto* grid = new QGridLayout(Frame2);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(Combo1, 0, 0);
    grid->addWidget(Command1, 0, 1);
    grid->addWidget(CboPeriode, 1, 0);
    grid->addWidget(ChkFinal, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    setTabOrder(Combo1, CboPeriode);
    setTabOrder(CboPeriode, ChkFinal);
    setTabOrder(ChkFinal, Command1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(Frame2);

    connect(Command1, &QPushButton::clicked, this, &CetakNilaiTranskrip::Command1_Click);

    pw::showText(Combo1, QStringLiteral("Jurusan"));
    setFixedSize(sizeHint());
    tovarin::ui::centerOnScreen(this);
    tovarin::ui::closeOnEscape(this);
    Combo1->setFocus();
}

void CetakNilaiTranskrip::Form_Load() {
    Module1::BukaKoneksi();
    pw::addDepartments({Combo1});
    // With true the box stays on its first entry, which adds no period condition to the formula.
    pw::addPeriods(CboPeriode, true);
    // Filling an empty QComboBox makes its first entry current, so the caption is put back here;
    // otherwise the first department would look chosen without a pick.
    pw::showText(Combo1, QStringLiteral("Jurusan"));
}

void CetakNilaiTranskrip::Command1_Click() {
    const QString department = Combo1->currentText();
    // The untouched caption and an emptied box get their own message here; picked then deals with
    // any other text that was not picked from the list.
    if (department == QLatin1String("Jurusan") || department.isEmpty()) {
        MessageBox::ok(this, QStringLiteral("Pilih Jurusannya"));
        pw::focusBox(Combo1);
        return;
    }
    if (!pw::picked(this, {{Combo1, "Jurusan"}}))
        return;
    tovarin::ui::guarded(this, [&] {
        // The department part has to come first, since the other two are either empty or begin
        // with " and ". Department Akuntansi, period 20261 and the box ticked give
        // {Mahasiswa.Jurusan}='Akuntansi' and {Nilai.Periode}='20261' and
        // {StatusNilai.Status}='Final'.
        CR->openInPreview(QStringLiteral("\\Nilai Transkrip.rpt"),
                          pw::departmentFormula(department) + pw::periodFormula(CboPeriode) +
                              pw::finalOnlyFormula(ChkFinal));
    });
}
