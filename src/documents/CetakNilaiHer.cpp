/*
 * Gives the remedial print window one button and a semester list read from the course table; the
 * base class does the rest.
 */
#include "CetakNilaiHer.h"

#include "PrintCommand.h"
#include "data/Recordset.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"

#include <QPushButton>

namespace pw = tovarin::printwindows;

CetakNilaiHer::CetakNilaiHer(QWidget* parent)
    : RemedialPrintWindow(parent, "CetakNilaiHer", QStringLiteral("Cetak Nilai Her")) {
    Command1 = tovarin::ui::newCommandButton(this, "Command1", QStringLiteral("Cetak Nilai Her"));
    connect(Command1, &QPushButton::clicked, this, &CetakNilaiHer::Command1_Click);
    layOut({Command1});
}

void CetakNilaiHer::Form_Load() {
    loadDepartments();
    // Opens no connection itself, so it relies on the shared one being open after loadDepartments.
    tovarin::data::Recordset semesters;
    semesters.Open(QStringLiteral("select Distinct smt from matakuliah"), *Module1::Conn);
    semesters.Requery();
    pw::addRows(semesters, QStringLiteral("smt"), {Combo2});
    showChoices();
}

void CetakNilaiHer::Command1_Click() {
    print(QStringLiteral("\\nilai her.rpt"));
}
