#pragma once

#include "toolkit/Screen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Marks of a class from a CSV file or an .xlsx workbook (NIM and the four
// marks a line): the operator picks a lecturer, one of the lecturer's
// courses and one of its classes as in the grade window, then the file.
// "Periksa" shows each student's marks with total, grade and remark by the
// grade rule, the class's students the file leaves out, and the bad lines;
// "Simpan" stores the marks as the grade window's "Simpan" does, all of them
// or nothing.
class ImporNilai : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit ImporNilai(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Combo1_Click();
    void Combo2_Click();
    bool run(bool store);

    QString kodeDosen() const;
    QString kodeMK() const;
    QString kelas() const;

    QComboBox* Combo1;
    QComboBox* Combo2;
    QComboBox* Combo3;
    QLineEdit* TxtBerkas;
    QPushButton* CmdPilih;
    QPushButton* CmdPeriksa;
    QPushButton* CmdSimpan;
    QPushButton* CmdTutup;
    QLabel* LblHasil;
    QTableWidget* TblNilai;
    QTableWidget* TblKurang;
    QTableWidget* TblSalah;
};
