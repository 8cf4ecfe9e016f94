#pragma once

#include "toolkit/Screen.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tovarin::printing {
class ReportControl;
}

// The semester grade report of a department (one page per student, with the
// IPS) and the detailed grades of a class, for one semester. The lists are
// read when the window opens, after which the shared connection is left
// closed; the commands only hand the choice to the report engine. Both
// documents are of the current period unless another (or every) period is
// chosen; a grade not yet final is printed marked, or left out on request.
class CetakNilaiSemester : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit CetakNilaiSemester(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void showInitialTexts();
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();

    QGroupBox* Frame1;
    QComboBox* Combo1;
    QComboBox* Combo2;
    QLineEdit* Text1;
    QComboBox* CboPeriode;
    QCheckBox* ChkFinal;
    QPushButton* Command1;

    QGroupBox* Frame2;
    QComboBox* Combo3;
    QComboBox* Combo4;
    QComboBox* CboPeriodeKelas;
    QPushButton* Command2;

    tovarin::printing::ReportControl* CR;
};
