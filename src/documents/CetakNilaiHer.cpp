#include "CetakNilaiHer.h"

#include "PrintCommand.h"
#include "data/Recordset.h"
#include "printing/preview/ReportControl.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/Window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace pw = tovarin::printwindows;

CetakNilaiHer::CetakNilaiHer(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("CetakNilaiHer"));
    setWindowTitle(QStringLiteral("Cetak Nilai Her"));

    Combo1 = tovarin::ui::newListBox(this, "Combo1", 30, [this] { Combo1_Click(); });
    Combo2 = tovarin::ui::newListBox(this, "Combo2", 8);
    Command1 = tovarin::ui::newCommandButton(this, "Command1", QStringLiteral("Cetak Nilai Her"));
    // The department digit, set by picking a department; never shown.
    Label1 = tovarin::ui::newLabel(this, "Label1");
    Label1->hide();

    CR = tovarin::ui::named(new tovarin::printing::ReportControl(this), "CR");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(Combo1, 0, 0);
    grid->addWidget(Combo2, 1, 0, Qt::AlignLeft);
    grid->addWidget(Command1, 1, 1);

    setTabOrder(Combo1, Combo2);
    setTabOrder(Combo2, Command1);

    connect(Command1, &QPushButton::clicked, this, &CetakNilaiHer::Command1_Click);

    pw::showText(Combo1, QStringLiteral("Jurusan"));
    pw::showText(Combo2, QStringLiteral("Semester"));
    setFixedSize(sizeHint());
    tovarin::ui::centerOnScreen(this);
    tovarin::ui::closeOnEscape(this);
    Combo1->setFocus();
}

void CetakNilaiHer::Form_Load() {
    Module1::BukaKoneksi();
    pw::addDepartments({Combo1});
    tovarin::data::Recordset semesters;
    semesters.Open(QStringLiteral("select Distinct smt from matakuliah"), *Module1::Conn);
    semesters.Requery();
    pw::addRows(semesters, QStringLiteral("smt"), {Combo2});
    pw::showText(Combo1, QStringLiteral("Jurusan"));
    pw::showText(Combo2, QStringLiteral("Semester"));
}

void CetakNilaiHer::Combo1_Click() {
    if (const auto digit = pw::departmentDigit(Combo1->currentText()))
        Label1->setText(*digit);
}

void CetakNilaiHer::Command1_Click() {
    if (!pw::remedialChoiceMade(this, Combo1, Combo2, Label1->text()))
        return;
    tovarin::ui::guarded(this, [this] {
        CR->openInPreview(QStringLiteral("\\nilai her.rpt"),
                          pw::departmentSemesterFormula(Combo1->currentText(), Label1->text(),
                                                        Combo2->currentText()));
    });
}
