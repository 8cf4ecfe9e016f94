#include "CetakDataHer.h"

#include "PrintCommand.h"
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

CetakDataHer::CetakDataHer(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("CetakDataHer"));
    setWindowTitle(QStringLiteral("Cetak Data Her"));

    Combo1 = tovarin::ui::newListBox(this, "Combo1", 30, [this] { Combo1_Click(); });
    Combo2 = tovarin::ui::newListBox(this, "Combo2", 8);
    Command1 =
        tovarin::ui::newCommandButton(this, "Command1", QStringLiteral("Cetak Kartu Peserta HER"));
    Command2 =
        tovarin::ui::newCommandButton(this, "Command2", QStringLiteral("Cetak Absen Peserta HER"));
    // The department digit, set by picking a department; never shown.
    Label1 = tovarin::ui::newLabel(this, "Label1");
    Label1->hide();

    CR = tovarin::ui::named(new tovarin::printing::ReportControl(this), "CR");

    const int buttonWidth = std::max(Command1->minimumWidth(), Command2->minimumWidth());
    Command1->setFixedWidth(buttonWidth);
    Command2->setFixedWidth(buttonWidth);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(Combo1, 0, 0);
    grid->addWidget(Command1, 0, 1);
    grid->addWidget(Combo2, 1, 0, Qt::AlignLeft);
    grid->addWidget(Command2, 1, 1);

    setTabOrder(Combo1, Combo2);
    setTabOrder(Combo2, Command1);
    setTabOrder(Command1, Command2);

    connect(Command1, &QPushButton::clicked, this, &CetakDataHer::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &CetakDataHer::Command2_Click);

    pw::showText(Combo1, QStringLiteral("Jurusan"));
    pw::showText(Combo2, QStringLiteral("Semester"));
    setFixedSize(sizeHint());
    tovarin::ui::centerOnScreen(this);
    tovarin::ui::closeOnEscape(this);
    Combo1->setFocus();
}

void CetakDataHer::Form_Load() {
    Module1::BukaKoneksi();
    pw::addDepartments({Combo1});
    Combo2->addItem(QStringLiteral("1"));
    Combo2->addItem(QStringLiteral("2"));
    pw::showText(Combo1, QStringLiteral("Jurusan"));
    pw::showText(Combo2, QStringLiteral("Semester"));
}

void CetakDataHer::Combo1_Click() {
    if (const auto digit = pw::departmentDigit(Combo1->currentText()))
        Label1->setText(*digit);
}

void CetakDataHer::Command1_Click() {
    print(QStringLiteral("\\KPU Her.rpt"));
}

void CetakDataHer::Command2_Click() {
    print(QStringLiteral("\\peserta her.rpt"));
}

void CetakDataHer::print(const QString& file) {
    if (!pw::remedialChoiceMade(this, Combo1, Combo2, Label1->text()))
        return;
    tovarin::ui::guarded(this, [&] {
        CR->openInPreview(file, pw::departmentSemesterFormula(Combo1->currentText(), Label1->text(),
                                                              Combo2->currentText()));
    });
}
