#pragma once

#include "toolkit/Screen.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Registers new students from a CSV file or an .xlsx workbook (department and
// name a line). "Periksa" shows every line as it would be stored, NIM and
// class as the student screen gives them, and every bad line with its number
// and why; "Simpan" stores all of them in one transaction, or nothing while a
// line is bad.
class ImporMahasiswa : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit ImporMahasiswa(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    // Reads and checks the file; with `store`, keeps what it registered.
    bool run(bool store);
    void CmdPeriksa_Click();
    void CmdSimpan_Click();

    QLineEdit* TxtBerkas;
    QPushButton* CmdPilih;
    QPushButton* CmdPeriksa;
    QPushButton* CmdSimpan;
    QPushButton* CmdTutup;
    QLabel* LblHasil;
    QTableWidget* TblMahasiswa;
    QTableWidget* TblSalah;
};
