#pragma once

#include "toolkit/Screen.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tovarin::masterdata {
class ModeButtons;
}
namespace tovarin::ui {
class Adodc;
class DataGrid;
} // namespace tovarin::ui

// "Data Mata Kuliah": adds, edits and deletes courses, each known by a
// four-digit code, and shows table MataKuliah in a grid. The mode is carried by
// the button captions; a new code proposes its semester from its second digit.
class MataKuliah : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit MataKuliah(QWidget* parent = nullptr);

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void KosongkanMK();
    void AktifkanMK();
    void NonAktifkanMK();
    void TampilkanMK();
    void CariMK();
    void KondisiAwalMK();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Text1_KeyPress(int& KeyAscii);
    void Text2_KeyPress(int& KeyAscii);
    void Text3_KeyPress(int& KeyAscii);
    void Text4_KeyPress(int& KeyAscii);

    void lookUpCode();
    bool fieldsComplete(bool withCode) const;

    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QLabel* Label3;
    QLineEdit* Text3;
    QLabel* Label4;
    QLineEdit* Text4;
    tovarin::masterdata::ModeButtons* Modes;
    tovarin::ui::Adodc* Adodc1;
    tovarin::ui::DataGrid* DataGrid1;
};
