#pragma once

#include "toolkit/Screen.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

// The copies of the database: the copies of the backup folder (the daily
// copies of the file, or a server's dumps) by date and size; "Buat Cadangan"
// writes a checked copy to the file named in TxtTujuan; "Pulihkan" puts the copy named in TxtSumber
// (the copy chosen in the list, where Enter picks it, or any other) in the database's place after
// the operator confirms, keeping the database as it was in the backup folder first, and opens the
// shared connection again. A damaged or foreign file is refused and nothing changes.
class Cadangan : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit Cadangan(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void fillCopies();
    void CmdBuat_Click();
    void CmdPulihkan_Click();

    QTableWidget* TblCadangan;
    QLineEdit* TxtTujuan;
    QPushButton* CmdPilihTujuan;
    QPushButton* CmdBuat;
    QLineEdit* TxtSumber;
    QPushButton* CmdPilihSumber;
    QPushButton* CmdPulihkan;
    QPushButton* CmdTutup;
};
