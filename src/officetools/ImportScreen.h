#pragma once

#include "toolkit/Screen.h"

#include <QString>

#include <initializer_list>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tovarin::sheets {
struct CsvRecord;
}

namespace officetools {

// What the import windows share: the box naming the file with its
// "Pilih..." button, "Periksa" that reads and checks the file and shows
// what would be stored, "Simpan" that checks it again and stores it (all or
// nothing) and then says what it stored, "Tutup", the result line and the
// table of bad lines. A window lays the controls out among its own and
// says in run() what checking and storing are for it.
class ImportScreen : public tovarin::ui::Screen {
    Q_OBJECT
protected:
    // `name` and `caption` are the window's; `chooserCaption` the file
    // chooser's.
    ImportScreen(QWidget* parent, const char* name, const QString& caption, QString chooserCaption);

    // Checks the file, with `store` storing what it holds; true when it was
    // stored or may be.
    virtual bool run(bool store) = 0;

    // "Periksa", "Simpan" and "Tutup" at the right of a row.
    QHBoxLayout* commandRow();
    // Empties `tables` and the result line; "Simpan" waits for a check.
    void clearResults(std::initializer_list<QTableWidget*> tables);
    // Reads the lines of the chosen file (officetools::readImportLines).
    bool readLines(bool (*isHeader)(const tovarin::sheets::CsvRecord&), const QString& empty,
                   std::vector<tovarin::sheets::CsvRecord>& records);
    // Tells how a check or a store ended: stored, `stored` in the result
    // line (true); bad lines, `bad` there and the focus in their table
    // (false); else `ready`, and "Simpan" enabled with the focus (true).
    bool showOutcome(bool wasStored, bool hasBad, const QString& stored, const QString& bad,
                     const QString& ready);

private:
    void CmdPeriksa_Click();
    void CmdSimpan_Click();

protected:
    QLineEdit* TxtBerkas;
    QPushButton* CmdPilih;
    QPushButton* CmdPeriksa;
    QPushButton* CmdSimpan;
    QPushButton* CmdTutup;
    QLabel* LblHasil;
    QTableWidget* TblSalah;
};

} // namespace officetools
