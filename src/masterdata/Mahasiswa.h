#pragma once

#include "toolkit/Screen.h"

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovarin::data {
struct Department;
}
namespace tovarin::masterdata {
class ModeButtons;
}
namespace tovarin::ui {
class Adodc;
class DataGrid;
} // namespace tovarin::ui

// "Data Mahasiswa": registers, renames and deletes students and shows table
// Mahasiswa in a grid beside the number of students of each department. A new
// student's number, class and department name follow from the department
// picked; the mode is carried by the button captions.
class Mahasiswa : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit Mahasiswa(QWidget* parent = nullptr);

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    QFrame* makeFields();
    QFrame* makeCounters();
    QHBoxLayout* makeModeButtons();
    void makeGrid();
    void layOut(QFrame* fields, QFrame* counters, QHBoxLayout* buttons);
    void connectHandlers();

    void Kosongkan();
    void Aktifkan();
    void NonAktifkan();
    void CariNIM();
    void Tampilkan();
    void KondisiAwal();

    // Department field, numbering, placement and counters.
    void ListJurusan();
    void Jumlah(const tovarin::data::Department& d);
    void JumlahSemua();
    void Nim_OTO(const tovarin::data::Department& d);
    void Kelas(const tovarin::data::Department& d);
    enum class Picked { Unknown, Numbered, UsedUp, Failed };
    Picked pickDepartment();
    void CBJurusan_Click();
    void CBJurusan_KeyPress(int& KeyAscii);
    QLabel* counterOf(const tovarin::data::Department& d) const;

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void TNama_KeyPress(int& KeyAscii);
    void TNIM_KeyPress(int& KeyAscii);
    void lookUpNim();
    void showGrid();

    QLabel* Label1;
    QComboBox* CBJurusan;
    QLabel* LBJurusan;
    QLabel* Label2;
    QLineEdit* TNIM;
    QLabel* Label3;
    QLineEdit* TNama;
    QLabel* Label4;
    QLabel* LBKelas;
    QLabel* Label12;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* Label6;
    QLabel* LBMI;
    QLabel* LBKA;
    QLabel* LBTK;
    QLabel* LBHT;
    tovarin::masterdata::ModeButtons* Modes;
    tovarin::ui::Adodc* Adodc1;
    tovarin::ui::DataGrid* DataGrid1;
};
