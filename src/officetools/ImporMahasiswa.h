#pragma once

#include "ImportScreen.h"

// Registers new students from a CSV file or an .xlsx workbook (department and
// name a line). "Periksa" shows every line as it would be stored, NIM and
// class as the student screen gives them, and every bad line with its number
// and why; "Simpan" stores all of them in one transaction, or nothing while a
// line is bad.
class ImporMahasiswa : public officetools::ImportScreen {
    Q_OBJECT
public:
    explicit ImporMahasiswa(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    // Reads and checks the file; with `store`, keeps what it registered.
    bool run(bool store) override;

    QTableWidget* TblMahasiswa;
};
