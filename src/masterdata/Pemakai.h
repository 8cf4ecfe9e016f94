#pragma once

#include "data/Recordset.h"
#include "toolkit/Screen.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovarin::masterdata {
class ModeButtons;
}

// The application users of table Kasir, one at a time: input, edit and delete
// in modes shown by the button captions, each starting from the code typed
// into the first box. Passwords are stored as hashes; a found user's password
// is shown as a masked stand-in, which saving leaves as it was stored.
class Pemakai : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit Pemakai(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void KosongkanKasir();
    void AktifkanKasir();
    void NonAktifkanKasir();
    void KondisiAwalKasir();
    void CariData();
    void TampilkanKasir();

    void CmdInput_Click();
    void CmdEdit_Click();
    void CmdHapus_Click();
    void CmdTutup_Click();
    void Text1_KeyPress(int& KeyAscii);
    void Text2_KeyPress(int& KeyAscii);
    void Text3_KeyPress(int& KeyAscii);

    QFrame* Frame1;
    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QLabel* Label3;
    QLabel* LblCatatan;
    QLineEdit* Text3;
    tovarin::masterdata::ModeButtons* Modes;

    // The Kasir rows of the last code look-up.
    tovarin::data::Recordset m_kasir;
    // Text3 holds the stand-in for the stored password, untouched.
    bool m_standIn = false;
};
