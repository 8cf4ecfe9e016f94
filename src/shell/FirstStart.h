#pragma once

#include "toolkit/Screen.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// Shown instead of the login while the application folder has no database:
// the office makes a new one (the college's letterhead and its first
// administrator, whose password is typed twice and stored hashed) or brings
// an existing DBNILAI.mdb, checked and then copied in, or names a database
// server, tried first and then written to DBNILAI.server (a password typed
// for it goes into the PC's password file, never into DBNILAI.server).
// Escape ends the program.
class FirstStart : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit FirstStart(QWidget* parent = nullptr);

signals:
    // The application folder has its database now: the login may open.
    void databaseReady();

private:
    void makeChoices();
    void makeNewDatabasePage();
    void makeExistingDatabasePage();
    void makeServerPage();
    void layOut();
    void connectKeys();

    void boxKeyPress(int& KeyAscii, QWidget* next);
    void chooseMode();
    void CmdCari_Click();
    void CmdLanjut_Click();
    bool makeDatabase();
    bool bringDatabase();
    bool connectServer();
    bool refuse(QLineEdit* box, const QString& message);

    QLabel* LblFolder;
    QRadioButton* OptBaru;
    QRadioButton* OptBuka;
    QRadioButton* OptServer;
    QStackedWidget* Halaman;
    QFrame* FrameBaru;
    QLineEdit* TxtNamaKampus;
    QLineEdit* TxtAlamat;
    QLineEdit* TxtKota;
    QLineEdit* TxtTelepon;
    QLineEdit* TxtEmail;
    QLineEdit* TxtNamaAdmin;
    QLineEdit* TxtPassword;
    QLineEdit* TxtUlangi;
    QFrame* FrameBuka;
    QLineEdit* TxtBerkas;
    QPushButton* CmdCari;
    QFrame* FrameServer;
    QLineEdit* TxtServer;
    QLineEdit* TxtPort;
    QLineEdit* TxtNamaDatabase;
    QLineEdit* TxtUser;
    QLineEdit* TxtSandi;
    QLineEdit* TxtService;
    QPushButton* CmdLanjut;
    QPushButton* CmdKeluar;
};

// The text of kop.txt with the given entries (nama, alamat, ...) written in:
// the entries already there are rewritten in place, the others added; the
// comments and every other line stay.
QString withLetterhead(const QString& kop, const QList<QPair<QString, QString>>& entries);
