#pragma once

#include "toolkit/Screen.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovarin::printing {
class ReportControl;
}

// The documents a semester starts with: student cards of a department, exam
// cards of a department for one semester, the attendance list of a class, the
// exam attendance lists of a department and the empty grade-list forms. The
// lists are read once when the window opens; a command without its choice
// says so and prints nothing.
class CetakBerkas : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit CetakBerkas(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void makePanels();
    void layOut();
    void showInitialTexts();
    void CboKRS_Click();
    void CmdCetakKTM_Click();
    void CmdCetakKRS_Click();
    void CmdCetakAbsenKelas_Click();
    void CmdCetakAbsenUjian_Click();
    void Command1_Click();

    QFrame* Picture1;
    QComboBox* CboKTM;
    QPushButton* CmdCetakKTM;

    QFrame* Picture2;
    QComboBox* CboKRS;
    QLabel* Label2;
    QComboBox* CboSMT;
    QLineEdit* Text1;
    QPushButton* CmdCetakKRS;

    QFrame* Picture3;
    QComboBox* CboAbsen;
    QPushButton* CmdCetakAbsenKelas;

    QFrame* Picture4;
    QComboBox* CboAbsenUjian;
    QPushButton* CmdCetakAbsenUjian;

    QPushButton* Command1;
    QLabel* Label1;

    tovarin::printing::ReportControl* CR;
};
