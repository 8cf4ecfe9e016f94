#pragma once

#include "toolkit/Screen.h"

class QLabel;
class QPushButton;
class QTableWidget;

// Runs the health check of the database with a busy cursor and progress and
// lists each finding: the table, which row, and what is wrong or expected. A
// sound database is said to be so in one line; on a server whose own storage
// check could not run, a second line says so and where to read how to enable
// it.
class PeriksaDatabase : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit PeriksaDatabase(QWidget* parent = nullptr);

private:
    void CmdPeriksa_Click();

    QPushButton* CmdPeriksa;
    QPushButton* CmdTutup;
    QLabel* LblHasil;
    QLabel* LblCatatan;
    QTableWidget* TblTemuan;
};
