/*
 * Runs a form that carries a course between four text boxes, the database and a grid. A mode
 * button opens the boxes; Enter on a full code then looks the course up, and the result decides
 * whether the boxes are filled, cleared or opened for work. The look-up leaves its row in the
 * shared recordset Module1::Rs4, which later steps read or delete, so CariMK has to run before
 * them. Every finished or cancelled action ends in KondisiAwalMK, which resets captions and boxes
 * together.
 */
#include "MataKuliah.h"

#include "MataKuliahStore.h"
#include "ModeButtons.h"
#include "shell/core/Module1.h"
#include "toolkit/Adodc.h"
#include "toolkit/Controls.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Guard.h"
#include "toolkit/KeyPressFilter.h"
#include "toolkit/Keys.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TextBox.h"
#include "toolkit/Window.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tovarin::masterdata::mode;
using tovarin::ui::MessageBox;
namespace key = tovarin::ui::key;
namespace keys = tovarin::ui::keys;

MataKuliah::MataKuliah(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("MataKuliah"));
    setWindowTitle(QStringLiteral("Data Mata Kuliah"));

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    Label1 = tovarin::ui::newLabel(frame, "Label1", QStringLiteral(" Kode"));
    Text1 = tovarin::ui::newTextBox(frame, "Text1");
    Text1->setFixedWidth(70);
    Label2 = tovarin::ui::newLabel(frame, "Label2", QStringLiteral(" Nama"));
    Text2 = tovarin::ui::newTextBox(frame, "Text2");
    Text2->setFixedWidth(300);
    Label3 = tovarin::ui::newLabel(frame, "Label3", QStringLiteral(" SKS"));
    Text3 = tovarin::ui::newTextBox(frame, "Text3");
    Text3->setFixedWidth(40);
    Label4 = tovarin::ui::newLabel(frame, "Label4", QStringLiteral(" SMT"));
    Text4 = tovarin::ui::newTextBox(frame, "Text4");
    Text4->setFixedWidth(40);

    auto* fields = new QGridLayout(frame);
    fields->setContentsMargins(14, 14, 14, 14);
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(8);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Text1, 0, 1, Qt::AlignLeft);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Text2, 1, 1, Qt::AlignLeft);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(Text3, 2, 1, Qt::AlignLeft);
    fields->addWidget(Label4, 3, 0);
    fields->addWidget(Text4, 3, 1, Qt::AlignLeft);
    fields->setColumnStretch(1, 1);

    // The names follow the order input, edit, delete, close, which is also how the click handlers
    // Command1 to Command4 are connected below.
    Modes = new tovarin::masterdata::ModeButtons(this,
                                                 {"Command1", "Command2", "Command3", "Command4"});
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton* b : Modes->all())
        buttons->addWidget(b);
    buttons->addStretch(1);

    Adodc1 = tovarin::ui::named(new tovarin::ui::Adodc(this), "Adodc1");
    DataGrid1 = tovarin::ui::named(new tovarin::ui::DataGrid(this), "DataGrid1");
    DataGrid1->setColumns(
        {{QStringLiteral("Kode"), QStringLiteral("KodeMK"), false, 70},
         {QStringLiteral("Nama Mata Kuliah"), QStringLiteral("NamaMK"), false, 300},
         {QStringLiteral("SKS"), QStringLiteral("SKS"), false, 50},
         {QStringLiteral("SMT"), QStringLiteral("SMT"), false, 50}});

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(frame, 1);
    top->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(12);
    outer->addLayout(top);
    outer->addWidget(DataGrid1, 1);
    resize(560, 560);
    tovarin::ui::centerOnScreen(this);

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Text4);
    // Tab leads from the last box to the input button, the one that saves a new course.
    setTabOrder(Text4, Modes->input());

    connect(Modes->input(), &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Modes->edit(), &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Modes->remove(), &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Modes->close(), &QPushButton::clicked, this, [this] { Command4_Click(); });
    // The handlers take the key by reference, so they can change it or swallow it by setting it to
    // 0.
    tovarin::ui::onKeyPress(Text1, [this](int& k) { Text1_KeyPress(k); });
    tovarin::ui::onKeyPress(Text2, [this](int& k) { Text2_KeyPress(k); });
    tovarin::ui::onKeyPress(Text3, [this](int& k) { Text3_KeyPress(k); });
    tovarin::ui::onKeyPress(Text4, [this](int& k) { Text4_KeyPress(k); });
}

void MataKuliah::Form_Load() {
    Module1::BukaKoneksi();
    // The limit of 4 matches the length Text1_KeyPress demands before it looks a code up.
    tovarin::ui::setMaxLength(Text1, 4);
    tovarin::ui::setMaxLength(Text2, 30);
    tovarin::ui::setMaxLength(Text3, 1);
    // One character is enough for the semester, which proposedSemester also gives as a single
    // digit.
    tovarin::ui::setMaxLength(Text4, 1);
    KondisiAwalMK();
}

// Also run after every save, so that the grid shows the table as it now is. A
// row changed in the grid is stored first: a refresh would throw it away.
void MataKuliah::Form_Activate() {
    Adodc1->Update();
    Module1::BukaKoneksi();
    Adodc1->setConnectionString(Module1::ConnString);
    Adodc1->setRecordSource(QStringLiteral("matakuliah"));
    Adodc1->Refresh();
    DataGrid1->setDataSource(Adodc1);
}

void MataKuliah::KosongkanMK() {
    for (QLineEdit* box : {Text1, Text2, Text3, Text4})
        box->clear();
}

// Leaves the code box alone, as its state differs by mode: the click handlers open it themselves,
// and an edit keeps it locked once the course is found.
void MataKuliah::AktifkanMK() {
    for (QLineEdit* box : {Text2, Text3, Text4})
        box->setEnabled(true);
}

void MataKuliah::NonAktifkanMK() {
    for (QLineEdit* box : {Text2, Text3, Text4})
        box->setEnabled(false);
}

// Needs Rs4 to stand on a row, so call it only after CariMK and a negative Eof test. The code is
// not filled in, since the box already holds the one searched for.
void MataKuliah::TampilkanMK() {
    Text2->setText(Module1::Rs4->Text(QStringLiteral("namamk")));
    Text3->setText(Module1::Rs4->Text(QStringLiteral("SKS")));
    Text4->setText(Module1::Rs4->Text(QStringLiteral("smt")));
}

// Stores a row still being changed in the grid first, so that the look-up reads it as the user
// sees it. The result stays open in Rs4, at Eof when no course has the code. It may fail on the
// database, so the caller runs it inside guarded.
void MataKuliah::CariMK() {
    Adodc1->Update();
    Module1::BukaKoneksi();
    Module1::Rs4->Open(QStringLiteral("select * from MataKuliah where KodeMK = ?"), *Module1::Conn,
                       {Text1->text()});
}

// Can be called from any mode: it restores all four captions, then locks and empties every box,
// the code box included.
void MataKuliah::KondisiAwalMK() {
    Modes->idle();
    Text1->setEnabled(false);
    NonAktifkanMK();
    KosongkanMK();
}

// An insert asks for the code as well, while an edit passes false and tests only the three columns
// it changes.
bool MataKuliah::fieldsComplete(bool withCode) const {
    if (withCode && Text1->text().isEmpty())
        return false;
    return !Text2->text().isEmpty() && !Text3->text().isEmpty() && !Text4->text().isEmpty();
}

void MataKuliah::Command1_Click() {
    // The caption tells the two clicks apart: the first, on "&Input", opens the boxes, and the
    // second, on "&Simpan", stores them.
    if (Modes->input()->text() != Simpan) {
        Modes->startInput();
        AktifkanMK();
        Text1->setEnabled(true);
        Text1->setFocus();
        return;
    }
    if (!fieldsComplete(true)) {
        // The mode and the boxes stay as they are, so the user can fill in what is missing.
        MessageBox::ok(this, QStringLiteral("Data Belum Lengkap...!"));
        return;
    }
    // A statement the engine rejects is shown and the input stays for another
    // try; once the course is stored the window leaves input mode, also when
    // the grid cannot be shown again.
    if (!tovarin::ui::guarded(this, [&] {
            tovarin::masterdata::insertCourse(
                *Module1::Conn, {Text1->text(), Text2->text(), Text3->text(), Text4->text()});
        }))
        return;
    tovarin::ui::guarded(this, [&] { Form_Activate(); });
    KosongkanMK();
    NonAktifkanMK();
    KondisiAwalMK();
}

// Works in two clicks like Command1_Click, but between them Enter on the code loads the course.
// That look-up locks the code box, so the update goes to the course that was shown.
void MataKuliah::Command2_Click() {
    if (Modes->edit()->text() != Simpan) {
        Modes->startEdit();
        AktifkanMK();
        Text1->setEnabled(true);
        Text1->setFocus();
        return;
    }
    if (!fieldsComplete(false)) {
        MessageBox::ok(this, QStringLiteral("Data Belum Lengkap...!"));
        return;
    }
    // A rejected update returns here with edit mode and the typed values kept.
    if (!tovarin::ui::guarded(this, [&] {
            tovarin::masterdata::updateCourse(
                *Module1::Conn, {Text1->text(), Text2->text(), Text3->text(), Text4->text()});
        }))
        return;
    // Guarded apart from the update: a failing refresh is reported, but the course is already
    // stored and the window still returns to rest.
    tovarin::ui::guarded(this, [&] { Form_Activate(); });
    KosongkanMK();
    NonAktifkanMK();
    KondisiAwalMK();
}

// Only opens the code box; the question and the delete itself follow in lookUpCode when Enter is
// pressed.
void MataKuliah::Command3_Click() {
    Modes->deleteByCode(Text1);
}

void MataKuliah::Command4_Click() {
    // At rest the button closes the window. In any other mode it reads "&Batal" and drops the
    // input without touching the database.
    if (Modes->close()->text() == Tutup) {
        close();
        return;
    }
    KosongkanMK();
    NonAktifkanMK();
    KondisiAwalMK();
}

void MataKuliah::Text1_KeyPress(int& KeyAscii) {
    // Enter on a shorter code does nothing, so no look-up runs for part of a code.
    if (KeyAscii == key::Enter && Text1->text().size() == 4)
        lookUpCode();
    keys::digitsOnly(KeyAscii);
}

// Enter on a complete code: what it means depends on the mode.
void MataKuliah::lookUpCode() {
    bool found = false;
    // A look-up that fails is reported and ends here, leaving mode and boxes unchanged; without
    // the return, `found` would still be false and the code would pass for a new one.
    if (!tovarin::ui::guarded(this, [&] {
            CariMK();
            found = !Module1::Rs4->Eof();
        }))
        return;
    if (Modes->input()->text() == Simpan) {
        if (!found) {
            // Code "1304" proposes semester "3"; the user can still overwrite it.
            Text4->setText(tovarin::masterdata::proposedSemester(Text1->text()));
            Text2->setFocus();
            return;
        }
        // The existing course is visible while the message is open, then all boxes are emptied for
        // another code. Input mode goes on.
        TampilkanMK();
        MessageBox::ok(this, QStringLiteral("Kode MataKuliah Sudah Terdaftar"));
        KosongkanMK();
        Text1->setFocus();
        return;
    }
    // Reached in edit and delete mode only. The code stays in the box so that it can be corrected.
    if (!found) {
        MessageBox::ok(this, QStringLiteral("Kode MataKuliah Tidak Terdaftar"));
        Text1->setFocus();
        return;
    }
    if (Modes->edit()->text() == Simpan) {
        // The code is the key of the coming update, so it must not change from here on.
        Text1->setEnabled(false);
        TampilkanMK();
        AktifkanMK();
        Text2->setFocus();
        return;
    }
    // The delete button keeps its caption in delete mode, and input and edit have returned above,
    // so what is left is a delete.
    if (Modes->remove()->text() != Hapus)
        return;
    TampilkanMK();
    if (!MessageBox::yesNo(this, QStringLiteral("Yakin data akan di hapus"),
                           QStringLiteral("Konfirmasi"))) {
        KondisiAwalMK();
        return;
    }
    // A delete the engine rejects is shown; the question has been answered
    // either way, so the window returns to its idle state.
    tovarin::ui::guarded(this, [&] {
        // Deletes the row Rs4 has stood on since CariMK, so Rs4 must not be opened again between
        // the look-up and this line. The refresh then takes the row out of the grid.
        Module1::Rs4->Delete();
        Adodc1->Refresh();
    });
    KondisiAwalMK();
}

void MataKuliah::Text2_KeyPress(int& KeyAscii) {
    keys::upperCase(KeyAscii);
    if (KeyAscii == key::Enter) {
        // Enter has done its work by moving the focus, so it is swallowed.
        KeyAscii = 0;
        Text3->setFocus();
    }
}

void MataKuliah::Text3_KeyPress(int& KeyAscii) {
    if (KeyAscii == key::Enter)
        Text4->setFocus();
    keys::digitsOnly(KeyAscii);
}

// Enter only moves the focus to the button that saves in the current mode; storing still takes a
// press of that button.
void MataKuliah::Text4_KeyPress(int& KeyAscii) {
    if (KeyAscii == key::Enter) {
        if (Modes->input()->text() == Simpan)
            Modes->input()->setFocus();
        else if (Modes->edit()->text() == Simpan)
            Modes->edit()->setFocus();
    }
    keys::digitsOnly(KeyAscii);
}
