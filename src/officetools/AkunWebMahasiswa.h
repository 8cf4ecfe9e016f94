#pragma once

#include "toolkit/Screen.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tovarin::printing {
class ReportControl;
}

// The students' web logins (tovarin-web): the students of a department or a
// class with the state of their accounts. "Buat Sandi Pertama" gives every
// student listed a new random first password, "Setel Ulang Sandi" the chosen
// one; each is printed at once as a letter per student ("sandi web
// mahasiswa.rpt", handed its data in memory), never stored in the clear and
// never shown again, and must be changed at the first login. Stored as the
// database's owner.
class AkunWebMahasiswa : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit AkunWebMahasiswa(QWidget* parent = nullptr);

    tovarin::printing::ReportControl* CR;

protected:
    void Form_Load() override;

private:
    void Tampilkan();
    void CmdBuat_Click();
    void CmdSetel_Click();
    void Berikan(const QStringList& nims);

    QComboBox* CboJurusan;
    QLineEdit* TxtKelas;
    QPushButton* CmdTampil;
    QTableWidget* TblAkun;
    QPushButton* CmdBuat;
    QPushButton* CmdSetel;
    QPushButton* CmdTutup;
};
