/*
 * Carries the steps common to the import windows and leaves the import itself to run(), which the
 * derived window supplies. "Periksa" calls it without storing and "Simpan" with storing; run() in
 * turn uses clearResults, readLines and showOutcome. The enabled state of "Simpan" is the shared
 * sign that the file in the box has passed a check, so whatever changes the file takes it away.
 */
#include "ImportScreen.h"

#include "ResultTable.h"

#include "toolkit/Controls.h"
#include "toolkit/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using tovarin::ui::MessageBox;

namespace officetools {

ImportScreen::ImportScreen(QWidget* parent, const char* name, const QString& caption,
                           QString chooserCaption)
    : Screen(parent) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);

    TxtBerkas = tovarin::ui::newTextBox(this, "TxtBerkas");
    CmdPilih = tovarin::ui::newCommandButton(this, "CmdPilih", QStringLiteral("&Pilih..."));
    CmdPeriksa = tovarin::ui::newCommandButton(this, "CmdPeriksa", QStringLiteral("P&eriksa"));
    CmdSimpan = tovarin::ui::newCommandButton(this, "CmdSimpan", QStringLiteral("&Simpan"));
    CmdTutup = tovarin::ui::newCommandButton(this, "CmdTutup", QStringLiteral("&Tutup"));
    LblHasil = tovarin::ui::newLabel(this, "LblHasil");
    TblSalah =
        newResultTable(this, "TblSalah", {QStringLiteral("Baris"), QStringLiteral("Kesalahan")});
    CmdSimpan->setEnabled(false);

    // The caption is moved into the lambda, which keeps it for as long as the connection lasts.
    connect(CmdPilih, &QPushButton::clicked, this, [this, chooser = std::move(chooserCaption)] {
        chooseFile(this, TxtBerkas, chooser,
                   QStringLiteral("Berkas data (*.csv *.xlsx);;Semua berkas (*)"));
    });
    connect(TxtBerkas, &QLineEdit::returnPressed, this, &ImportScreen::CmdPeriksa_Click);
    // A path that was typed or chosen anew has not been checked, so the permission to store ends
    // with the first change.
    connect(TxtBerkas, &QLineEdit::textChanged, this, [this] { CmdSimpan->setEnabled(false); });
    connect(CmdPeriksa, &QPushButton::clicked, this, &ImportScreen::CmdPeriksa_Click);
    connect(CmdSimpan, &QPushButton::clicked, this, &ImportScreen::CmdSimpan_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &QWidget::close);
}

// The result is not needed here: run() has already shown how the check ended.
void ImportScreen::CmdPeriksa_Click() {
    run(false);
}

void ImportScreen::CmdSimpan_Click() {
    // The message repeats the result line, so run() must have set that line before it returns
    // true.
    if (run(true))
        MessageBox::ok(this, LblHasil->text());
}

// The row has no parent yet; the window takes it over by adding it to its own layout.
QHBoxLayout* ImportScreen::commandRow() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdPeriksa);
    buttons->addWidget(CmdSimpan);
    buttons->addWidget(CmdTutup);
    return buttons;
}

// TblSalah is not cleared by itself and has to be among the tables passed.
void ImportScreen::clearResults(std::initializer_list<QTableWidget*> tables) {
    for (QTableWidget* t : tables)
        clearRows(t);
    LblHasil->clear();
    CmdSimpan->setEnabled(false);
}

bool ImportScreen::readLines(bool (*isHeader)(const tovarin::sheets::CsvRecord&),
                             const QString& empty,
                             std::vector<tovarin::sheets::CsvRecord>& records) {
    return readImportLines(this, TxtBerkas, isHeader, empty, records);
}

bool ImportScreen::showOutcome(bool wasStored, bool hasBad, const QString& stored,
                               const QString& bad, const QString& ready) {
    if (wasStored) {
        LblHasil->setText(stored);
        return true;
    }
    if (hasBad) {
        LblHasil->setText(bad);
        TblSalah->setFocus();
        return false;
    }
    LblHasil->setText(ready);
    // Enabled before it gets the focus, because Qt gives no focus to a disabled widget.
    CmdSimpan->setEnabled(true);
    CmdSimpan->setFocus();
    return true;
}

} // namespace officetools
