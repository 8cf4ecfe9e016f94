#pragma once

#include "toolkit/Screen.h"

class QLabel;
class QLineEdit;
class QPushButton;

// A correction of one student's stored grade of a course, final or not: the
// NIM and course code, then the grade as stored is shown; the four new marks
// and the reason (required) are typed, and "Simpan" stores them with the
// grade rule, recorded in the history with the reason, the period and the
// operator who approved it. A final class stays final. On a server only a
// login role in tovarin_registrar may correct, checked by the server.
class PerbaikanNilai : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit PerbaikanNilai(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void TxtKodeMK_Enter();
    void CmdSimpan_Click();

    QLineEdit* TxtNIM;
    QLineEdit* TxtKodeMK;
    QLabel* LblTersimpan;
    QLineEdit* TxtAbsen;
    QLineEdit* TxtTugas;
    QLineEdit* TxtUTS;
    QLineEdit* TxtUAS;
    QLineEdit* TxtAlasan;
    QPushButton* CmdSimpan;
    QPushButton* CmdTutup;
};
