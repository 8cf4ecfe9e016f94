#pragma once

#include "toolkit/Screen.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The current period's courses and classes (taught or graded) with the
// state of their grades, the lecturer, the number of students and of marks
// missing. The class picked in the list is submitted ("Ajukan"), validated
// ("Sahkan", refused while a mark is missing, naming the students) or
// opened again with the reason typed ("Buka Kembali"). The rules are those of
// grades::lifecycle; on a server the validation and a final class's
// reopening are the registrar's, checked by the server.
class PengesahanNilai : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit PengesahanNilai(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Tampil();
    // Runs `act` on the class picked (code, class) and shows the list again;
    // false when nothing was done.
    template <typename Act> bool onPicked(const QString& done, Act act);
    void CmdAjukan_Click();
    void CmdSahkan_Click();
    void CmdBuka_Click();

    QString Periode;
    QLabel* LblPeriode;
    QTableWidget* TblKelas;
    QLineEdit* TxtAlasan;
    QPushButton* CmdAjukan;
    QPushButton* CmdSahkan;
    QPushButton* CmdBuka;
    QPushButton* CmdTutup;
};
