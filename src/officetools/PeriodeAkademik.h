#pragma once

#include "toolkit/Screen.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The academic periods and which one is current, kept by an administrator:
// the list of periods; a period's code, name and dates typed (or taken from
// the row picked in the list) and stored with "Simpan"; "Jadikan Berjalan"
// makes the typed code the current period, in which every grade is stored
// from then on.
class PeriodeAkademik : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit PeriodeAkademik(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Tampil();
    void TblPeriode_RowChanged();
    void CmdSimpan_Click();
    void CmdBerjalan_Click();

    QLabel* LblBerjalan;
    QTableWidget* TblPeriode;
    QLineEdit* TxtKode;
    QLineEdit* TxtNama;
    QLineEdit* TxtMulai;
    QLineEdit* TxtSelesai;
    QPushButton* CmdSimpan;
    QPushButton* CmdBerjalan;
    QPushButton* CmdTutup;
};
