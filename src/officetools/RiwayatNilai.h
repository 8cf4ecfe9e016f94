#pragma once

#include "toolkit/Screen.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tovarin::printing {
class ReportControl;
}

// The history of grade changes, newest first, read only: filtered by NIM,
// course, class, operator and a range of days (dd/mm/yyyy, either end may
// stay empty). Each row tells when, who (the operator, and the login the
// change was made through), in which window, what was done, and
// each mark, total, grade and remark as "old -> new". "Cetak" opens
// "riwayat nilai.rpt" in the preview with the same filter (a range of days
// as the times of the changes in it).
class RiwayatNilai : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit RiwayatNilai(QWidget* parent = nullptr);

    tovarin::printing::ReportControl* CR;

protected:
    void Form_Load() override;

private:
    struct Filter;
    bool readFilter(Filter& filter);
    void CmdTampil_Click();
    void CmdCetak_Click();

    QLineEdit* TxtNIM;
    QLineEdit* TxtKodeMK;
    QLineEdit* TxtKelas;
    QLineEdit* TxtOperator;
    QLineEdit* TxtDari;
    QLineEdit* TxtSampai;
    QPushButton* CmdTampil;
    QPushButton* CmdCetak;
    QPushButton* CmdTutup;
    QLabel* LblHasil;
    QTableWidget* TblRiwayat;
};
