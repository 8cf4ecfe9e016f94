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

// Records the results of a remedial examination, one course at a time. The
// operator types the course code (the window lists who failed it), then NIMs
// and marks into a grid of 15 numbered rows; "Simpan" stores the marks, folds
// each into the student's stored total and regrades every failing row.
class EntriNilaiHer : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit EntriNilaiHer(QWidget* parent = nullptr);

protected:
    void Form_Activate() override;

private:
    void TxtKodeMK_KeyPress(int& KeyAscii);
    void findCourse();
    void DataGrid1_KeyPress(int& KeyAscii);
    void DataGrid1_AfterColEdit(int ColIndex);
    void studentEntered();
    void markEntered();
    void JmlData();
    void CmdSimpan_Click();
    void CmdBatal_Click();
    void CmdTutup_Click();
    // After a save, `stored` is what it stored, told if the emptying fails.
    void Blank(const QString& stored = {});
    void TabelKosong();

    QLabel* Label1;
    QLineEdit* TxtKodeMK;
    QLabel* LblNamaMk;
    QLabel* Label2;
    QListWidget* List1;
    QLabel* LblJumlah;
    tovarin::ui::DataGrid* DataGrid1;
    tovarin::ui::Adodc* Adodc1;
    tovarin::ui::WorkHold* Hold;
    tovarin::ui::WorkingRows Rows = tovarin::ui::WorkingRows::Own;
    // The working table could not be emptied after a save or "Batal".
    bool TableLeftOver = false;
    QPushButton* CmdSimpan;
    QPushButton* CmdBatal;
    QPushButton* CmdTutup;
};
