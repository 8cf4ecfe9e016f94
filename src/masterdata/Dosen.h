/*
 * Declares a window whose state sits in three places: the mode buttons, the text boxes and the
 * working table reached through Adodc1. Form_Load puts the widgets at rest, and the first
 * Form_Activate connects the data and prepares the working lines. The click and key handlers then
 * move the window between modes and end in SimpanDosen or a delete.
 */
#pragma once

#include "DosenStore.h"
#include "toolkit/Screen.h"
#include "toolkit/WorkingTable.h"

#include <utility>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovarin::masterdata {
class ModeButtons;
}
namespace tovarin::ui {
class Adodc;
class WorkHold;
class DataGrid;
} // namespace tovarin::ui

// The lecturers and what each teaches to which class. Input, edit and delete
// work in modes shown by the button captions; the assignments are edited in
// the working table TRDosen behind the upper grid and written with the
// lecturer, in one transaction. Two grids beside it list lecturers and courses.
class Dosen : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit Dosen(QWidget* parent = nullptr);

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    QFrame* makeLecturer();
    QFrame* makeAssignments();
    std::pair<QFrame*, QFrame*> makeReferenceLists();
    QFrame* makeReferenceList(const char* frameName, const char* sourceName, const char* gridName,
                              tovarin::ui::Adodc*& source, tovarin::ui::DataGrid*& grid);
    void layOut(QFrame* lecturer, QFrame* assignments, QFrame* lecturers, QFrame* courses);
    void orderTabs();
    void connectHandlers();

    void KeadaanAwal();
    void CariDosen();
    bool CariDosenTerdaftar();
    void HapusTabel();
    void SiapkanTRDosen();
    void TampilDetail();
    void ReffHapus();
    QList<tovarin::masterdata::Assignment> assignmentsOfTRDosen();
    // Reads the line numbers from the working table, so the rows must still match it: call it
    // before SiapkanTRDosen.
    QStringList leftOutLines(const QList<tovarin::masterdata::Assignment>& rows,
                             const QList<tovarin::masterdata::LeftOutAssignment>& leftOut);

    using StoreLecturer = QList<tovarin::masterdata::LeftOutAssignment> (*)(
        tovarin::data::Connection&, const QString&, const QString&,
        const QList<tovarin::masterdata::Assignment>&);
    // insertLecturer and updateLecturer both have this signature, so one save path serves a new
    // and a changed lecturer.
    void SimpanDosen(bool complete, StoreLecturer store);

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void CmdTambahData_Click();
    void CmdHapusData_Click();
    void Text1_KeyPress(int& KeyAscii);
    void Text2_KeyPress(int& KeyAscii);
    void Text3_KeyPress(int& KeyAscii);
    void Text6_KeyPress(int& KeyAscii);
    void DataGrid1_AfterColEdit(int ColIndex);

    // The widget pointers have no initial value; the constructor sets them before the other
    // methods use them. The widgets belong to their Qt parents, so this class does not delete
    // them.
    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    tovarin::masterdata::ModeButtons* Modes;
    tovarin::ui::Adodc* Adodc1;
    tovarin::ui::WorkHold* Hold;
    // Overwritten by the first Form_Activate. HapusTabel and Text3_KeyPress choose by it between
    // this PC's lines and the whole table.
    tovarin::ui::WorkingRows Rows = tovarin::ui::WorkingRows::Own;
    tovarin::ui::DataGrid* DataGrid1;
    QPushButton* CmdTambahData;
    QPushButton* CmdHapusData;
    QLabel* Label3;
    QLineEdit* Text3;
    QLabel* Label4;
    QLineEdit* Text4;
    QLabel* Label5;
    QLineEdit* Text5;
    QLabel* Label6;
    QLineEdit* Text6;
    tovarin::ui::Adodc* Adodc2;
    tovarin::ui::DataGrid* DataGrid2;
    tovarin::ui::Adodc* Adodc3;
    tovarin::ui::DataGrid* DataGrid3;
};
