#pragma once

#include "toolkit/Screen.h"
#include "toolkit/WorkingTable.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tovarin::ui {
class Adodc;
class WorkHold;
class DataGrid;
} // namespace tovarin::ui

// Registers one student at a time for remedial examinations. The operator
// types a NIM (the window shows the student and the courses failed), then the
// codes of the courses into a grid of 15 numbered rows, each completed from
// MataKuliah; "Simpan" stores one PesertaHer row per code in the grid.
class DaftarHer : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit DaftarHer(QWidget* parent = nullptr);

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void TxtNIM_KeyPress(int& KeyAscii);
    void findStudent();
    void DataGrid1_KeyPress(int& KeyAscii);
    void DataGrid1_AfterColEdit(int ColIndex);
    void JmlData();
    void CmdSimpan_Click();
    void CmdBatal_Click();
    void CmdTutup_Click();
    // After a save, `stored` is what it stored, told if the emptying fails.
    void Blank(const QString& stored = {});
    void clearStudent();
    void TabelKosong();

    QLabel* Label1;
    QLineEdit* TxtNIM;
    QLabel* LblNamaMhs;
    QLabel* Label3;
    QLabel* LblKelas;
    QLabel* LblJurusan;
    QLabel* Label2;
    QListWidget* List1;
    QLabel* JmlList;
    QLabel* JmlKode;
    tovarin::ui::DataGrid* DataGrid1;
    tovarin::ui::Adodc* Adodc1;
    tovarin::ui::WorkHold* Hold;
    tovarin::ui::WorkingRows Rows = tovarin::ui::WorkingRows::Own;
    // The working table could not be emptied after a save.
    bool TableLeftOver = false;
    QPushButton* CmdSimpan;
    QPushButton* CmdBatal;
    QPushButton* CmdTutup;
};
