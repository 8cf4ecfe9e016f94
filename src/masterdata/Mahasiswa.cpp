#include "Mahasiswa.h"

#include "MahasiswaNumbering.h"
#include "MahasiswaStore.h"
#include "ModeButtons.h"
#include "data/Department.h"
#include "shell/core/Module1.h"
#include "toolkit/Adodc.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Controls.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Guard.h"
#include "toolkit/KeyPressFilter.h"
#include "toolkit/Keys.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TextBox.h"
#include "toolkit/Window.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using tovarin::data::Department;
using tovarin::masterdata::mode::Batal;
using tovarin::masterdata::mode::Edit;
using tovarin::masterdata::mode::Hapus;
using tovarin::masterdata::mode::Input;
using tovarin::masterdata::mode::Tutup;
using tovarin::ui::MessageBox;
namespace key = tovarin::ui::key;
namespace keys = tovarin::ui::keys;

namespace {
// This screen's save caption has no access key.
const QString Simpan = QStringLiteral("Simpan");

// The grid of a panel's captions and boxes.
QGridLayout* panelGrid(QFrame* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    return grid;
}
} // namespace

Mahasiswa::Mahasiswa(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("Mahasiswa"));
    setWindowTitle(QStringLiteral("Data Mahasiswa"));
    QFrame* fields = makeFields();
    QFrame* counters = makeCounters();
    QHBoxLayout* buttons = makeModeButtons();
    makeGrid();
    layOut(fields, counters, buttons);
    connectHandlers();
}

// The student: department, NIM, name and class.
QFrame* Mahasiswa::makeFields() {
    auto* fields = tovarin::ui::newSunkenPanel(this, "");
    Label1 = tovarin::ui::newLabel(fields, "Label1", QStringLiteral(" Jurusan"));
    CBJurusan = tovarin::ui::newComboBox(fields, "CBJurusan");
    CBJurusan->setFixedWidth(70);
    LBJurusan = tovarin::ui::newFieldLabel(fields, "LBJurusan");
    LBJurusan->setMinimumWidth(280);
    Label2 = tovarin::ui::newLabel(fields, "Label2", QStringLiteral(" NIM"));
    TNIM = tovarin::ui::newTextBox(fields, "TNIM");
    TNIM->setFixedWidth(90);
    Label3 = tovarin::ui::newLabel(fields, "Label3", QStringLiteral(" Nama"));
    TNama = tovarin::ui::newTextBox(fields, "TNama");
    TNama->setMinimumWidth(360);
    Label4 = tovarin::ui::newLabel(fields, "Label4", QStringLiteral(" Kelas"));
    LBKelas = tovarin::ui::newFieldLabel(fields, "LBKelas");
    LBKelas->setFixedWidth(70);

    QGridLayout* grid = panelGrid(fields);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(CBJurusan, 0, 1);
    grid->addWidget(LBJurusan, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(TNIM, 1, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(TNama, 2, 1, 1, 2);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(LBKelas, 3, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    return fields;
}

// How many students each department has.
QFrame* Mahasiswa::makeCounters() {
    auto* counters = tovarin::ui::newSunkenPanel(this, "");
    Label12 = tovarin::ui::newLabel(counters, "Label12", QStringLiteral("MI"));
    Label13 = tovarin::ui::newLabel(counters, "Label13", QStringLiteral("KA"));
    Label14 = tovarin::ui::newLabel(counters, "Label14", QStringLiteral("TK"));
    Label6 = tovarin::ui::newLabel(counters, "Label6", QStringLiteral("HT"));
    LBMI = tovarin::ui::newFieldLabel(counters, "LBMI");
    LBKA = tovarin::ui::newFieldLabel(counters, "LBKA");
    LBTK = tovarin::ui::newFieldLabel(counters, "LBTK");
    LBHT = tovarin::ui::newFieldLabel(counters, "LBHT", QStringLiteral("0"));
    QGridLayout* counterGrid = panelGrid(counters);
    int row = 0;
    for (auto [title, count] : {std::pair{Label12, LBMI}, std::pair{Label13, LBKA},
                                std::pair{Label14, LBTK}, std::pair{Label6, LBHT}}) {
        count->setFixedWidth(60);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        counterGrid->addWidget(title, row, 0);
        counterGrid->addWidget(count, row, 1);
        ++row;
    }
    return counters;
}

QHBoxLayout* Mahasiswa::makeModeButtons() {
    Modes = new tovarin::masterdata::ModeButtons(this,
                                                 {"Command1", "Command2", "Command3", "Command4"});
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    for (QPushButton* b : Modes->all())
        buttons->addWidget(b);
    return buttons;
}

// The students of the department, with the semesters' enrolment.
void Mahasiswa::makeGrid() {
    Adodc1 = tovarin::ui::named(new tovarin::ui::Adodc(this), "Adodc1");
    DataGrid1 = tovarin::ui::named(new tovarin::ui::DataGrid(this), "DataGrid1");
    QList<tovarin::ui::GridColumn> columns{
        {QStringLiteral("NIM"), QStringLiteral("NIM"), false, 75},
        {QStringLiteral("NAMA"), QStringLiteral("NamaMhs"), false, 230},
        {QStringLiteral("KELAS"), QStringLiteral("Kelas"), false, 55},
        {QStringLiteral("JURUSAN"), QStringLiteral("Jurusan"), false, 230}};
    for (int smt = 1; smt <= 6; ++smt)
        columns.append(
            {QStringLiteral("SMT%1").arg(smt), QStringLiteral("SMT%1").arg(smt), false, 48});
    DataGrid1->setColumns(columns);
}

void Mahasiswa::layOut(QFrame* fields, QFrame* counters, QHBoxLayout* buttons) {
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(fields, 1);
    top->addWidget(counters);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(10);
    outer->addLayout(top);
    outer->addLayout(buttons);
    outer->addWidget(DataGrid1, 1);
    resize(940, 620);
    tovarin::ui::centerOnScreen(this);
}

void Mahasiswa::connectHandlers() {
    // The box is made editable before the tab order is set, so that Shift+Tab
    // walks the order back through it too.
    tovarin::ui::setupCombo(
        CBJurusan, [this] { CBJurusan_Click(); }, [this](int& k) { CBJurusan_KeyPress(k); });
    setTabOrder(CBJurusan, TNIM);
    setTabOrder(TNIM, TNama);
    setTabOrder(TNama, Modes->input());

    connect(Modes->input(), &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Modes->edit(), &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Modes->remove(), &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Modes->close(), &QPushButton::clicked, this, [this] { Command4_Click(); });
    tovarin::ui::onKeyPress(TNama, [this](int& k) { TNama_KeyPress(k); });
    tovarin::ui::onKeyPress(TNIM, [this](int& k) { TNIM_KeyPress(k); });
}

// The connection comes first because KondisiAwal already reads the table and counts the students.
void Mahasiswa::Form_Load() {
    Module1::BukaKoneksi();
    KondisiAwal();
    // Together with the check for fewer than seven characters in TNIM_KeyPress, this makes a
    // number that is looked up exactly seven characters long.
    tovarin::ui::setMaxLength(TNIM, 7);
    ListJurusan();
}

// Also run after every insert: the grid and the counters show the table as it now is.
void Mahasiswa::Form_Activate() {
    Module1::BukaKoneksi();
    // The grid goes before the counters because showGrid stores a pending row first, so the counts
    // include it.
    showGrid();
    JumlahSemua();
}

// A row changed in the grid is stored before the table is read again, so
// that a refresh never throws away what the operator typed there. When the
// engine refuses the row, its error is shown and the grid keeps the row for
// another try; the steps around the refresh go on.
void Mahasiswa::showGrid() {
    if (!tovarin::ui::guarded(this, [&] { Adodc1->Update(); }))
        return;
    Adodc1->setConnectionString(Module1::ConnString);
    Adodc1->setRecordSource(QStringLiteral("Mahasiswa"));
    Adodc1->Refresh();
    DataGrid1->setDataSource(Adodc1);
}

void Mahasiswa::Kosongkan() {
    TNIM->clear();
    TNama->clear();
    // Both calls are needed: the box is editable, and text typed without picking an item stays
    // when the index is already -1. clearEditText removes it.
    CBJurusan->setCurrentIndex(-1);
    CBJurusan->clearEditText();
    LBJurusan->clear();
    LBKelas->clear();
}

void Mahasiswa::Aktifkan() {
    for (QWidget* w : {static_cast<QWidget*>(TNIM), static_cast<QWidget*>(TNama),
                       static_cast<QWidget*>(CBJurusan)})
        w->setEnabled(true);
}

void Mahasiswa::NonAktifkan() {
    for (QWidget* w : {static_cast<QWidget*>(TNIM), static_cast<QWidget*>(TNama),
                       static_cast<QWidget*>(CBJurusan)})
        w->setEnabled(false);
}

// Writes a row still pending in the grid first, so that the search sees it. The result is left in
// Module1::Rs3, where lookUpNim tests Eof and Tampilkan reads the fields; nothing else may reopen
// that recordset in between. Errors are not caught here, so the caller has to guard the call.
void Mahasiswa::CariNIM() {
    Adodc1->Update();
    Module1::BukaKoneksi();
    Module1::Rs3->Open(QStringLiteral("select * from Mahasiswa where NIM = ?"), *Module1::Conn,
                       {TNIM->text()});
}

// Showing a student's department does not number or place anyone.
void Mahasiswa::Tampilkan() {
    const QString kelas = Module1::Rs3->Text(QStringLiteral("Kelas"));
    // The department code is taken from the first two characters of the class: a class that begins
    // with KA puts KA in the box. Setting the edit text leaves the current item of the list as it
    // was.
    CBJurusan->setEditText(kelas.left(2));
    TNama->setText(Module1::Rs3->Text(QStringLiteral("NamaMhs")));
    LBKelas->setText(kelas);
    LBJurusan->setText(Module1::Rs3->Text(QStringLiteral("Jurusan")));
}

// The window is at rest before the table is read again: a read that fails
// (the database away) leaves it at rest all the same, never half reset.
void Mahasiswa::KondisiAwal() {
    NonAktifkan();
    Kosongkan();
    Modes->idle();
    showGrid();
    JumlahSemua();
}

void Mahasiswa::ListJurusan() {
    // Only appends, so it must run once per screen; a second run would list each department twice.
    for (const Department& d : tovarin::data::departments())
        CBJurusan->addItem(d.code);
    // Adding the first item to an empty combo box selects it, so the selection is taken back here
    // and no department appears picked at the start.
    CBJurusan->setCurrentIndex(-1);
    CBJurusan->clearEditText();
}

// HT has no test of its own: it is what remains after the other three. A department with a code
// not named here would share the HT counter, and Jumlah would overwrite one count with the other.
QLabel* Mahasiswa::counterOf(const Department& d) const {
    if (d.code == QLatin1String("MI"))
        return LBMI;
    if (d.code == QLatin1String("KA"))
        return LBKA;
    if (d.code == QLatin1String("TK"))
        return LBTK;
    return LBHT;
}

// Counts in the database and puts the result on the screen as text, which Kelas later reads back
// as a number.
void Mahasiswa::Jumlah(const Department& d) {
    counterOf(d)->setText(QString::number(tovarin::masterdata::studentCount(*Module1::Conn, d)));
}

void Mahasiswa::JumlahSemua() {
    for (const Department& d : tovarin::data::departments())
        Jumlah(d);
}

// Proposes the next number for the department. A pending grid row is stored first so that the
// numbering takes it into account. An empty text afterwards means that the sequence is used up,
// which pickDepartment tests. The number is not reserved: another PC can take it before the save,
// and Command1_Click deals with that.
void Mahasiswa::Nim_OTO(const Department& d) {
    Adodc1->Update();
    Module1::BukaKoneksi();
    TNIM->setText(tovarin::masterdata::nextNim(*Module1::Conn, d, tovarin::masterdata::today()));
}

// The placement reads the counter on the screen, refreshed after every insert.
void Mahasiswa::Kelas(const Department& d) {
    // A counter showing 37 passes 37 to classFor. An empty or non-numeric text would become 0, so
    // the counters have to be filled before a department is picked; Form_Load does this through
    // KondisiAwal.
    LBKelas->setText(tovarin::masterdata::classFor(d, counterOf(d)->text().toInt()));
}

void Mahasiswa::CBJurusan_Click() {
    pickDepartment();
}

// The department field's text names the department of the new student: its
// full name, next number and class are shown. A department whose numbers are
// used up says so and gets no number and no class, so nothing can be saved
// for it.
Mahasiswa::Picked Mahasiswa::pickDepartment() {
    const std::optional<Department> d = tovarin::data::departmentByCode(CBJurusan->currentText());
    Picked picked = Picked::Unknown;
    if (d) {
        // Failed is set before the work starts and replaced only when a step has finished. If an
        // error leaves the lambda early, picked still says Failed and the cleanup below runs.
        picked = Picked::Failed;
        tovarin::ui::guarded(this, [&] {
            LBJurusan->setText(d->fullName);
            Nim_OTO(*d);
            // The number has to be known before the class, since a department without a free
            // number must not get a class either.
            if (TNIM->text().isEmpty()) {
                LBKelas->clear();
                picked = Picked::UsedUp;
            } else {
                Kelas(*d);
                picked = Picked::Numbered;
            }
        });
    }
    if (picked == Picked::Failed) {
        // The engine's message has been shown; no number of another
        // department may stay beside this one's name.
        TNIM->clear();
        LBKelas->clear();
    }
    // Locks the number once a department was entered, so that it cannot be altered by hand.
    TNIM->setEnabled(false);
    if (picked == Picked::UsedUp)
        // The sequence runs on across the years: a new year does not free it.
        MessageBox::ok(this, QStringLiteral("Nomor urut mahasiswa jurusan %1 sudah habis: 001 "
                                            "sampai 999 sudah terpakai, untuk semua angkatan")
                                 .arg(d->fullName));
    return picked;
}

// Calls pickDepartment directly rather than through CBJurusan_Click because it needs the result to
// place the focus. Setting KeyAscii to 0 marks Escape and Enter as used up. A typed letter is
// raised to upper case first, so mi is entered as MI.
void Mahasiswa::CBJurusan_KeyPress(int& KeyAscii) {
    keys::upperCase(KeyAscii);
    if (KeyAscii == key::Escape) {
        KeyAscii = 0;
        close();
        return;
    }
    if (KeyAscii != key::Enter)
        return;
    KeyAscii = 0;
    switch (pickDepartment()) {
    case Picked::Numbered:
        TNama->setFocus();
        break;
    case Picked::Unknown:
        MessageBox::ok(this,
                       QStringLiteral("Jurusan tidak terdaftar, harusnya MI, KA, TK atau HT"));
        CBJurusan->setFocus();
        break;
    // The operator has already seen a message for both of these, from pickDepartment or from the
    // guard, so only the focus moves.
    case Picked::UsedUp:
    case Picked::Failed:
        CBJurusan->setFocus();
        break;
    }
}

void Mahasiswa::Command1_Click() {
    if (Modes->input()->text() == Input) {
        Modes->startInput(Simpan);
        Aktifkan();
        CBJurusan->setFocus();
        return;
    }
    if (LBKelas->text().isEmpty() || TNama->text().isEmpty() || TNIM->text().isEmpty() ||
        CBJurusan->currentText().isEmpty()) {
        MessageBox::ok(this, QStringLiteral("Data belum lengkap"));
        return;
    }
    // An insert the engine rejects is shown and the input stays for another try.
    // The number was given by the department shown, whose full name is stored.
    std::optional<Department> d;
    for (const Department& each : tovarin::data::departments())
        if (each.fullName == LBJurusan->text())
            d = each;
    const tovarin::masterdata::NewStudent typed{TNIM->text(), TNama->text(), LBJurusan->text(),
                                                LBKelas->text()};
    tovarin::masterdata::NewStudent saved = typed;
    if (!tovarin::ui::guarded(this, [&] {
            if (d)
                saved = tovarin::masterdata::registerStudent(*Module1::Conn, typed, *d,
                                                             tovarin::masterdata::today());
            else
                tovarin::masterdata::insertStudent(*Module1::Conn, typed);
        }))
        return;
    if (saved.nim.isEmpty()) {
        // Another PC has taken the department's last numbers.
        MessageBox::ok(this, QStringLiteral("NIM %1 sudah dipakai di komputer lain dan nomor urut "
                                            "mahasiswa jurusan %2 sudah habis; data tidak disimpan")
                                 .arg(TNIM->text(), LBJurusan->text()));
        return;
    }
    if (saved.nim != TNIM->text())
        MessageBox::ok(this, QStringLiteral("NIM %1 sudah dipakai di komputer lain; mahasiswa %2 "
                                            "disimpan dengan NIM %3, kelas %4")
                                 .arg(TNIM->text(), saved.name, saved.nim, saved.kelas));
    // Stored: the window goes back to rest whatever the reads after it meet,
    // so that the same student cannot be saved twice.
    tovarin::ui::guarded(this, [&] {
        KondisiAwal();
        Form_Activate();
    });
    Modes->input()->setFocus();
}

// Works in two steps like Command1_Click. The save changes the name alone, for the number in TNIM;
// department and class are not written, so only the name is checked for being empty.
void Mahasiswa::Command2_Click() {
    if (Modes->edit()->text() == Edit) {
        Modes->startEdit(Simpan);
        Aktifkan();
        TNIM->setFocus();
        return;
    }
    if (TNama->text().isEmpty()) {
        MessageBox::ok(this, QStringLiteral("Data belum lengkap"));
        return;
    }
    // On an error the handler ends here, still in edit mode with the typed name in place, so that
    // the save can be tried again.
    if (!tovarin::ui::guarded(this, [&] {
            tovarin::masterdata::renameStudent(*Module1::Conn, TNIM->text(), TNama->text());
        }))
        return;
    tovarin::ui::guarded(this, [&] {
        KondisiAwal();
        Adodc1->Refresh();
    });
    Modes->edit()->setFocus();
}

// Nothing is deleted by this click itself. The lookup, the question and the delete happen in
// lookUpNim, after Enter in the number field.
void Mahasiswa::Command3_Click() {
    Modes->deleteByCode(TNIM);
}

// Closes the screen only while the caption reads Tutup. Under another caption the click abandons
// the current mode: the typed fields are emptied and nothing in them is saved.
void Mahasiswa::Command4_Click() {
    if (Modes->close()->text() == Tutup) {
        close();
        return;
    }
    tovarin::ui::guarded(this, [&] { KondisiAwal(); });
}

// Enter moves on to the button that now carries the save caption, input or edit, and does not save
// by itself. With neither in save mode the focus stays where it is.
void Mahasiswa::TNama_KeyPress(int& KeyAscii) {
    keys::upperCase(KeyAscii);
    if (KeyAscii != key::Enter)
        return;
    KeyAscii = 0;
    if (Modes->input()->text() == Simpan)
        Modes->input()->setFocus();
    if (Modes->edit()->text() == Simpan)
        Modes->edit()->setFocus();
}

void Mahasiswa::TNIM_KeyPress(int& KeyAscii) {
    if (KeyAscii == key::Enter) {
        // Six digits are refused here without a search. The field keeps its text, so the operator
        // can add the missing digit.
        if (TNIM->text().size() < 7) {
            MessageBox::ok(this, QStringLiteral("NIM harus 7 digit"));
            TNIM->setFocus();
            KeyAscii = 0;
            return;
        }
        lookUpNim();
    }
    keys::digitsOnly(KeyAscii);
}

// Enter on a seven-digit number: what it means depends on the mode.
void Mahasiswa::lookUpNim() {
    // The result is copied out of the recordset inside the guard. If the search fails, the method
    // ends before a mode can mistake the error for a number that is not there.
    bool found = false;
    if (!tovarin::ui::guarded(this, [&] {
            CariNIM();
            found = !Module1::Rs3->Eof();
        }))
        return;
    if (Modes->input()->text() == Simpan) {
        if (found) {
            // The fields are locked while the existing student is shown behind the message, then
            // emptied and opened again for another number. This keeps the stored student's data
            // from being taken for new input.
            NonAktifkan();
            Tampilkan();
            MessageBox::ok(this, QStringLiteral("Nomor Mahasiswa Sudah Ada"));
            Kosongkan();
            Aktifkan();
            TNIM->setFocus();
        } else {
            // A free number: the operator goes on with the name (and the
            // department, whose pick numbers the student anyway).
            TNIM->setEnabled(false);
            TNama->setFocus();
        }
        return;
    }
    if (Modes->edit()->text() == Simpan) {
        if (!found) {
            MessageBox::ok(this, QStringLiteral("Nomor Mahasiswa Tidak Ditemukan"));
            Kosongkan();
            Aktifkan();
            TNIM->setFocus();
            return;
        }
        Tampilkan();
        Aktifkan();
        // Must follow Aktifkan, which opens the number field too. The save renames whichever
        // student TNIM names, so the number found has to stay fixed while the name is edited.
        TNIM->setEnabled(false);
        TNama->setFocus();
        return;
    }
    // Input and edit have returned above, so what is left is delete mode or no mode at all;
    // without the delete caption, Enter does nothing more.
    if (Modes->remove()->text() != Hapus)
        return;
    if (!found) {
        MessageBox::ok(this, QStringLiteral("NIM Tidak Ditemukan"));
        Kosongkan();
        Aktifkan();
        TNIM->setFocus();
        return;
    }
    Tampilkan();
    // The student is shown locked while the question is open, so what the operator confirms is the
    // row that was found.
    NonAktifkan();
    if (MessageBox::yesNo(this, QStringLiteral("Yakin Data Ini Akan Dihapus...?"))) {
        // A delete the engine rejects is shown; the question has been answered
        // either way, so the screen returns to its initial state.
        tovarin::ui::guarded(this, [&] {
            // The number is read from the field after the answer, so the fields may be cleared
            // only after this call.
            tovarin::masterdata::deleteStudent(*Module1::Conn, TNIM->text());
            Adodc1->Refresh();
        });
    }
    // Also runs when the answer was no, and has a guard of its own so that a failing refresh does
    // not keep the focus from returning to the delete button.
    tovarin::ui::guarded(this, [&] { KondisiAwal(); });
    Modes->remove()->setFocus();
}
