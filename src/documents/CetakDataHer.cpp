/*
 * Adds two print buttons to the remedial print window, one for each report. The base class
 * supplies the choice boxes, the layout and print(), so the handlers differ only in the report
 * they name.
 */
#include "CetakDataHer.h"

#include "toolkit/Controls.h"

#include <QComboBox>
#include <QPushButton>

CetakDataHer::CetakDataHer(QWidget* parent)
    : RemedialPrintWindow(parent, "CetakDataHer", QStringLiteral("Cetak Data Her")) {
    Command1 =
        tovarin::ui::newCommandButton(this, "Command1", QStringLiteral("Cetak Kartu Peserta HER"));
    Command2 =
        tovarin::ui::newCommandButton(this, "Command2", QStringLiteral("Cetak Absen Peserta HER"));
    const int buttonWidth = std::max(Command1->minimumWidth(), Command2->minimumWidth());
    Command1->setFixedWidth(buttonWidth);
    Command2->setFixedWidth(buttonWidth);
    connect(Command1, &QPushButton::clicked, this, &CetakDataHer::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &CetakDataHer::Command2_Click);
    // Called last, when both buttons exist and have their common width.
    layOut({Command1, Command2});
}

void CetakDataHer::Form_Load() {
    loadDepartments();
    // The semesters are fixed texts, added before showChoices so that it finds both lists filled.
    Combo2->addItem(QStringLiteral("1"));
    Combo2->addItem(QStringLiteral("2"));
    showChoices();
}

void CetakDataHer::Command1_Click() {
    print(QStringLiteral("\\KPU Her.rpt"));
}

void CetakDataHer::Command2_Click() {
    print(QStringLiteral("\\peserta her.rpt"));
}
