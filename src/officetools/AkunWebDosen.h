#pragma once

#include "toolkit/Screen.h"

class QPushButton;
class QTableWidget;

// The lecturers' web logins (tovarin-web): every lecturer with the state of
// his account. "Setel Sandi Pertama" gives the chosen lecturer a random first
// password, shown once, which he must change at his first login; it also
// unlocks a locked account. Stored as the database's owner.
class AkunWebDosen : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit AkunWebDosen(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Tampilkan();
    void CmdSetel_Click();

    QTableWidget* TblAkun;
    QPushButton* CmdSetel;
    QPushButton* CmdTutup;
};
