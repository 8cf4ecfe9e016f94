#pragma once

#include "toolkit/Screen.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tovarin::data {
class Connection;
}

// The operators who log in, by name and role (status): "Tambah" adds one with
// a password typed twice (stored as its hash), "Ubah Status" gives the one
// named in TxtNama the role chosen, "Ganti Password" a new password, "Hapus"
// removes it after the administrator confirms. Never the last administrator,
// never the operator logged in. On a server the changes are made as the
// database's owner; where this PC cannot log in as it, the window says so.
class DataOperator : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit DataOperator(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void fillOperators();
    void CmdTambah_Click();
    void CmdUbahStatus_Click();
    void CmdGantiPassword_Click();
    void CmdHapus_Click();
    void TxtNama_KeyPress(int& KeyAscii);
    void TxtPassword_KeyPress(int& KeyAscii);

    // The name typed, or after saying what is missing, empty.
    QString typedName();
    // Whether both password boxes hold the same password; says why not.
    bool typedPassword();
    // Runs `change` (which returns a refusal, or empty when done) on a
    // connection as the database's owner, in the window's error boundary;
    // says `done` when it changed something, and reads the list again.
    void asOwner(const std::function<QString(tovarin::data::Connection&)>& change,
                 const QString& done);
    void clearBoxes();

    QTableWidget* TblOperator;
    QLineEdit* TxtNama;
    QComboBox* CboStatus;
    QLineEdit* TxtPassword;
    QLineEdit* TxtUlangi;
    QPushButton* CmdTambah;
    QPushButton* CmdUbahStatus;
    QPushButton* CmdGantiPassword;
    QPushButton* CmdHapus;
    QPushButton* CmdTutup;
    QLabel* LblCatatan;
};
