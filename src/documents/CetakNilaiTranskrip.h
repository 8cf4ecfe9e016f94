#pragma once

#include "toolkit/Screen.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;

namespace tovarin::printing {
class ReportControl;
}

// The transcripts of one department: every stored course of each student,
// grouped by semester, with the IPK. The department list is read when the
// window opens. Every period unless one is chosen; a grade not yet final is
// printed marked, or left out on request.
class CetakNilaiTranskrip : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit CetakNilaiTranskrip(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Command1_Click();

    QFrame* Frame2;
    QComboBox* Combo1;
    QComboBox* CboPeriode;
    QCheckBox* ChkFinal;
    QPushButton* Command1;

    tovarin::printing::ReportControl* CR;
};
