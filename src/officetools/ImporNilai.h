#pragma once

#include "ImportScreen.h"

class QComboBox;

// Marks of a class from a CSV file or an .xlsx workbook (NIM and the four
// marks a line): the operator picks a lecturer, one of the lecturer's
// courses and one of its classes as in the grade window, then the file.
// "Periksa" shows each student's marks with total, grade and remark by the
// grade rule, the class's students the file leaves out, and the bad lines;
// "Simpan" stores the marks as the grade window's "Simpan" does, all of them
// or nothing.
class ImporNilai : public officetools::ImportScreen {
    Q_OBJECT
public:
    explicit ImporNilai(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Combo1_Click();
    void Combo2_Click();
    bool run(bool store) override;

    QString kodeDosen() const;
    QString kodeMK() const;
    QString kelas() const;

    QComboBox* Combo1;
    QComboBox* Combo2;
    QComboBox* Combo3;
    QTableWidget* TblNilai;
    QTableWidget* TblKurang;
};
