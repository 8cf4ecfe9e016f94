/*
 * Drives a window in which a clerk adds, changes or deletes a lecturer and the courses taught to
 * classes. Form_Activate opens the connection, takes working rows in TRDosen and fills the
 * reference grids; the clerk then picks a mode with a button, and Enter in Text1 looks the code up
 * and decides what follows. Assignment lines stay in the working table behind Adodc1 until
 * SimpanDosen hands them to the store functions. Lookups leave their rows in the shared holders
 * Rs3, Rs4 and Rs5 of Module1, so a result has to be read before a step such as HapusTabel
 * replaces them.
 */
#include "Dosen.h"

#include "data/Holds.h"

#include "ModeButtons.h"
#include "data/Recordset.h"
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
#include "toolkit/WorkHold.h"
#include "toolkit/WorkingTable.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using tovarin::masterdata::Assignment;
using namespace tovarin::masterdata::mode;
using tovarin::ui::Adodc;
using tovarin::ui::DataGrid;
using tovarin::ui::GridColumn;
using tovarin::ui::guarded;
using tovarin::ui::MessageBox;
using tovarin::ui::named;
namespace key = tovarin::ui::key;
namespace keys = tovarin::ui::keys;

namespace {

// The columns of a reference grid: every field of its table, read only; the
// names take the room that is left.
void showAllFields(DataGrid* grid) {
    // The source must have been refreshed before, as Form_Activate does, since the columns come
    // from its field names. A name of up to three letters gets a width of 44, a longer one 64: SKS
    // gets 44, KodeMK 64.
    QList<GridColumn> columns;
    for (const QString& field : grid->dataSource()->fieldNames())
        columns.append({field, field, true, field.size() <= 3 ? 44 : 64});
    grid->setColumns(columns);
    // The stretch is set after setColumns, because a header section must exist before its resize
    // mode can be set.
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].field.startsWith(QLatin1String("Nama"), Qt::CaseInsensitive))
            grid->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
}

} // namespace

// The make functions come first because they set the widget pointers; layOut, orderTabs and
// connectHandlers would meet unset pointers if called earlier. The data sources are connected
// later, in Form_Activate.
Dosen::Dosen(QWidget* parent) : Screen(parent) {
    Hold = new tovarin::ui::WorkHold(this);
    setObjectName(QStringLiteral("Dosen"));
    setWindowTitle(QStringLiteral("Data Dosen"));
    QFrame* lecturer = makeLecturer();
    QFrame* assignments = makeAssignments();
    const auto [lecturers, courses] = makeReferenceLists();
    layOut(lecturer, assignments, lecturers, courses);
    orderTabs();
    connectHandlers();
}

// The lecturer and the mode buttons.
QFrame* Dosen::makeLecturer() {
    auto* lecturer = named(new QFrame(this), "Frame1");
    lecturer->setFrameShape(QFrame::StyledPanel);
    Label1 = tovarin::ui::newLabel(lecturer, "Label1", QStringLiteral(" Kode Dosen"));
    Text1 = tovarin::ui::newTextBox(lecturer, "Text1");
    Label2 = tovarin::ui::newLabel(lecturer, "Label2", QStringLiteral(" Nama Dosen"));
    Text2 = tovarin::ui::newTextBox(lecturer, "Text2");
    Text1->setFixedWidth(70);
    Text2->setMinimumWidth(300);
    Modes = new tovarin::masterdata::ModeButtons(lecturer,
                                                 {"Command1", "Command2", "Command3", "Command4"});
    auto* fields = new QGridLayout(lecturer);
    fields->setContentsMargins(14, 12, 14, 12);
    fields->setHorizontalSpacing(10);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Text1, 0, 1, Qt::AlignLeft);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Text2, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton* b : Modes->all())
        buttons->addWidget(b);
    fields->addLayout(buttons, 0, 2, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    return lecturer;
}

// The assignments: the working-table grid and the entry boxes.
QFrame* Dosen::makeAssignments() {
    auto* assignments = named(new QFrame(this), "Frame2");
    assignments->setFrameShape(QFrame::StyledPanel);
    Adodc1 = named(new Adodc(this), "Adodc1");
    DataGrid1 = named(new DataGrid(assignments), "DataGrid1");
    DataGrid1->setDataSource(Adodc1);
    // Other methods rely on the positions of these columns: DataGrid1_AfterColEdit and
    // Text2_KeyPress use 1 for Kode and 4 for Kelas. Those two are open to typing; Nomor, Nama and
    // SKS are read only because the code fills them in.
    DataGrid1->setColumns({{QStringLiteral("Nomor"), QStringLiteral("Nomor"), true, 60},
                           {QStringLiteral("Kode"), QStringLiteral("Kode"), false, 70},
                           {QStringLiteral("Nama"), QStringLiteral("Nama"), true, 300},
                           {QStringLiteral("SKS"), QStringLiteral("SKS"), true, 50},
                           {QStringLiteral("Kelas"), QStringLiteral("Kelas"), false, 70}});
    DataGrid1->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    DataGrid1->setMinimumHeight(DataGrid1->verticalHeader()->defaultSectionSize() * 10 + 30);
    // Room around the captions, as the other buttons have.
    CmdTambahData = tovarin::ui::newRoomyButton(assignments, "CmdTambahData",
                                                QStringLiteral("Tambah Data"), 28);
    CmdHapusData =
        tovarin::ui::newRoomyButton(assignments, "CmdHapusData", QStringLiteral("Hapus Data"), 28);
    Label3 = tovarin::ui::newLabel(assignments, "Label3", QStringLiteral("Kode"));
    Text3 = tovarin::ui::newTextBox(assignments, "Text3");
    Label4 = tovarin::ui::newLabel(assignments, "Label4", QStringLiteral("Nama Mata Kuliah"));
    Text4 = tovarin::ui::newTextBox(assignments, "Text4");
    Label5 = tovarin::ui::newLabel(assignments, "Label5", QStringLiteral("SKS"));
    Text5 = tovarin::ui::newTextBox(assignments, "Text5");
    Label6 = tovarin::ui::newLabel(assignments, "Label6", QStringLiteral("Kelas"));
    Text6 = tovarin::ui::newTextBox(assignments, "Text6");
    Text3->setFixedWidth(70);
    Text4->setMinimumWidth(260);
    Text5->setFixedWidth(40);
    Text6->setFixedWidth(70);
    auto* entry = new QGridLayout;
    entry->setHorizontalSpacing(8);
    entry->addWidget(Label3, 0, 0);
    entry->addWidget(Label4, 0, 1);
    entry->addWidget(Label5, 0, 2);
    entry->addWidget(Label6, 0, 3);
    entry->addWidget(Text3, 1, 0);
    entry->addWidget(Text4, 1, 1);
    entry->addWidget(Text5, 1, 2);
    entry->addWidget(Text6, 1, 3);
    entry->setColumnStretch(1, 1);
    auto* entryButtons = new QVBoxLayout;
    entryButtons->setSpacing(6);
    for (QPushButton* b : {CmdTambahData, CmdHapusData})
        entryButtons->addWidget(b);
    auto* entryRow = new QHBoxLayout;
    entryRow->addLayout(entryButtons);
    entryRow->addSpacing(10);
    entryRow->addLayout(entry, 1);
    auto* assignmentBox = new QVBoxLayout(assignments);
    assignmentBox->addWidget(DataGrid1, 1);
    assignmentBox->addLayout(entryRow);
    return assignments;
}

// The reference lists: the lecturers and the courses.
std::pair<QFrame*, QFrame*> Dosen::makeReferenceLists() {
    QFrame* lecturers = makeReferenceList("Frame3", "Adodc2", "DataGrid2", Adodc2, DataGrid2);
    QFrame* courses = makeReferenceList("Frame4", "Adodc3", "DataGrid3", Adodc3, DataGrid3);
    return {lecturers, courses};
}

// A framed grid of a table's rows and its data control.
QFrame* Dosen::makeReferenceList(const char* frameName, const char* sourceName,
                                 const char* gridName, Adodc*& source, DataGrid*& grid) {
    auto* frame = named(new QFrame(this), frameName);
    frame->setFrameShape(QFrame::StyledPanel);
    source = named(new Adodc(this), sourceName);
    grid = named(new DataGrid(frame), gridName);
    grid->setDataSource(source);
    (new QVBoxLayout(frame))->addWidget(grid);
    return frame;
}

void Dosen::layOut(QFrame* lecturer, QFrame* assignments, QFrame* lecturers, QFrame* courses) {
    auto* left = new QVBoxLayout;
    left->addWidget(lecturer);
    left->addWidget(assignments, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(lecturers, 1);
    right->addWidget(courses, 1);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->addLayout(left, 11);
    outer->addLayout(right, 9);
    resize(1220, 590);
    tovarin::ui::centerOnScreen(this);
}

void Dosen::orderTabs() {
    tovarin::ui::orderTabs({Modes->input(), Modes->edit(), Modes->remove(), Modes->close(), Text1,
                            Text2, DataGrid1, CmdHapusData, CmdTambahData, Text3, Text4, Text5,
                            Text6, DataGrid2, DataGrid3});
}

void Dosen::connectHandlers() {
    connect(Modes->input(), &QPushButton::clicked, this, &Dosen::Command1_Click);
    connect(Modes->edit(), &QPushButton::clicked, this, &Dosen::Command2_Click);
    connect(Modes->remove(), &QPushButton::clicked, this, &Dosen::Command3_Click);
    connect(Modes->close(), &QPushButton::clicked, this, &Dosen::Command4_Click);
    connect(CmdTambahData, &QPushButton::clicked, this, &Dosen::CmdTambahData_Click);
    connect(CmdHapusData, &QPushButton::clicked, this, &Dosen::CmdHapusData_Click);
    connect(DataGrid1, &DataGrid::afterColEdit, this, &Dosen::DataGrid1_AfterColEdit);
    // The key code comes by reference, so a handler can change it, as with upper case, or set it
    // to 0 once it has dealt with Enter. Text4 and Text5 have no handler: they stay disabled, and
    // Text3_KeyPress fills them.
    tovarin::ui::onKeyPress(Text1, [this](int& k) { Text1_KeyPress(k); });
    tovarin::ui::onKeyPress(Text2, [this](int& k) { Text2_KeyPress(k); });
    tovarin::ui::onKeyPress(Text3, [this](int& k) { Text3_KeyPress(k); });
    tovarin::ui::onKeyPress(Text6, [this](int& k) { Text6_KeyPress(k); });
}

void Dosen::Form_Load() {
    tovarin::ui::setMaxLength(Text1, 3);
    tovarin::ui::setMaxLength(Text2, 30);
    KeadaanAwal();
}

// The grids are bound and the working table prepared once, when the window
// is first activated; the reference lists then stay as they were read.
void Dosen::Form_Activate() {
    // Without this return, coming back to the window would reach SiapkanTRDosen again and reset
    // the lines being typed.
    if (!isFirstActivation())
        return;
    Module1::BukaKoneksi();
    // Each PC types into working rows of its own (the whole table, held by
    // the window, where it is one for every PC).
    Rows = tovarin::ui::openWorkingRows(*Hold, *Adodc1, Module1::ConnString,
                                        QStringLiteral("TRDosen"), QStringLiteral("Data dosen"));
    // When the working rows are refused, the steps below are skipped: the reference lists stay
    // unbound, and a table this window does not hold is not reset.
    if (Rows == tovarin::ui::WorkingRows::Refused)
        return;
    const struct {
        Adodc* source;
        const char* table;
    } bindings[]{{Adodc2, "dosen"}, {Adodc3, "matakuliah"}};
    for (const auto& b : bindings) {
        b.source->setConnectionString(Module1::ConnString);
        b.source->setRecordSource(QString::fromLatin1(b.table));
        b.source->Refresh();
    }
    showAllFields(DataGrid2);
    showAllFields(DataGrid3);
    SiapkanTRDosen();
}

// Brings the widgets to rest and leaves the working table alone; callers that must also drop its
// lines call SiapkanTRDosen too. Disabling both assignment buttons also ends a choice made between
// them.
void Dosen::KeadaanAwal() {
    Modes->idle();
    CmdHapusData->setEnabled(false);
    CmdTambahData->setEnabled(false);
    for (QLineEdit* box : {Text1, Text2, Text3, Text4, Text5, Text6}) {
        box->clear();
        box->setEnabled(false);
    }
}

// Leaves the row, or an empty result, in the shared Rs5; callers test Eof before they read the
// name from it. The code goes in as a parameter, so a quote typed in it cannot break the
// statement.
void Dosen::CariDosen() {
    Module1::BukaKoneksi();
    Module1::Rs5->Open(QStringLiteral("select * from Dosen where KodeDsn = ?"), *Module1::Conn,
                       {Text1->text()});
}

// The lecturer of Text1, looked up; when there is none, says so and
// leaves the focus in Text1.
bool Dosen::CariDosenTerdaftar() {
    CariDosen();
    if (!Module1::Rs5->Eof())
        return true;
    MessageBox::ok(this, QStringLiteral("Kode Dosen Tidak Terdaftar"));
    Text1->setFocus();
    return false;
}

// ---- The working table --------------------------------------------------

void Dosen::HapusTabel() {
    Module1::BukaKoneksi();
    // With rows of its own this PC deletes just the lines marked with its instance id, since other
    // PCs keep theirs in the same table. Otherwise this window holds the whole table and empties
    // it entirely.
    if (Rows == tovarin::ui::WorkingRows::Own)
        Module1::Conn->Execute(QStringLiteral("delete from trdosen where Sesi = ?"),
                               {tovarin::data::holds::instanceId()});
    else
        Module1::Conn->Execute(QStringLiteral("delete * from trdosen"));
    Module1::BukaKoneksi();
    // The delete went past Adodc1, straight over the connection, so the control must read again or
    // it would go on showing lines that no longer exist.
    Adodc1->Refresh();
}

// Ten empty numbered lines, the first of them current.
void Dosen::SiapkanTRDosen() {
    tovarin::ui::resetWorkingTable(*Adodc1, 10);
}

// The stored assignments of the lecturer in Text1 become the working table.
void Dosen::ReffHapus() {
    Module1::BukaKoneksi();
    // A result of its own: the holders are replaced when the table is emptied.
    tovarin::data::Recordset rs;
    rs.Open(QStringLiteral(
                "select DETAILDOSEN.KODEMK, MataKuliah.NAMAMK, MataKuliah.SKS, DETAILDOSEN.KELAS "
                "from DETAILDOSEN, Dosen, MataKuliah where DETAILDOSEN.KodeDsn = Dosen.KodeDsn "
                "and DETAILDOSEN.KodeMK = MataKuliah.KodeMK and DETAILDOSEN.KodeDsn = ?"),
            *Module1::Conn, {Text1->text()});
    HapusTabel();
    int nomor = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        Adodc1->AddNew();
        Adodc1->setField(QStringLiteral("Nomor"), ++nomor);
        Adodc1->setField(QStringLiteral("Kode"), rs.Field(QStringLiteral("KODEMK")));
        Adodc1->setField(QStringLiteral("Nama"), rs.Field(QStringLiteral("NAMAMK")));
        Adodc1->setField(QStringLiteral("SKS"), rs.Field(QStringLiteral("SKS")));
        Adodc1->setField(QStringLiteral("Kelas"), rs.Field(QStringLiteral("KELAS")));
        // The mark has to be set before Update, so that it is written with the line; HapusTabel
        // finds this PC's lines by it.
        tovarin::ui::markAsOwn(*Adodc1);
        Adodc1->Update();
    }
    Adodc1->MoveFirst();
}

// Runs in edit mode alone, from Text1_KeyPress, and is the one place that enables the two
// assignment buttons. For a new lecturer they stay disabled, and the assignments are typed in the
// grid.
void Dosen::TampilDetail() {
    ReffHapus();
    CmdTambahData->setEnabled(true);
    CmdHapusData->setEnabled(true);
}

// The lines of the working table, first to last, as the lecturer's assignments.
QList<Assignment> Dosen::assignmentsOfTRDosen() {
    Adodc1->Update(); // the line being typed belongs to them
    const int kode = Adodc1->fieldIndex(QStringLiteral("Kode"));
    const int kelas = Adodc1->fieldIndex(QStringLiteral("Kelas"));
    QList<Assignment> rows;
    // Empty lines are taken along too, so that a position in the list equals the row in the grid,
    // which leftOutLines relies on. With two of ten lines filled the list has ten entries; the
    // store skips the eight without a course code.
    for (int row = 0; row < Adodc1->RecordCount(); ++row)
        rows.append({Adodc1->text(row, kode), Adodc1->text(row, kelas)});
    return rows;
}

// What the clerk is told of the lines a save left out: each by its number in
// the grid, its code and why.
QStringList Dosen::leftOutLines(const QList<Assignment>& rows,
                                const QList<tovarin::masterdata::LeftOutAssignment>& leftOut) {
    using Why = tovarin::masterdata::LeftOutAssignment::Why;
    const int nomor = Adodc1->fieldIndex(QStringLiteral("Nomor"));
    QStringList lines;
    for (const auto& l : leftOut) {
        // The index counts from 0 in the list given to the store. Index 2 is the third line,
        // numbered 3, and an unknown course 105 in it gives "No. 3: kode mata kuliah 105 tidak
        // terdaftar".
        const Assignment& a = rows[l.index];
        lines << QStringLiteral("No. %1: ").arg(Adodc1->text(l.index, nomor)) +
                     (l.why == Why::UnknownCourse
                          ? QStringLiteral("kode mata kuliah %1 tidak terdaftar").arg(a.kodeMK)
                          : QStringLiteral("kelas %1 tidak terdaftar (mata kuliah %2)")
                                .arg(a.kelas, a.kodeMK));
    }
    return lines;
}

// ---- The lecturer -------------------------------------------------------

void Dosen::Command1_Click() {
    // The caption of the button is the mode: Input starts one, Simpan saves. At the start Text1
    // alone is opened; the name box follows when Text1_KeyPress has found the code to be free.
    if (Modes->input()->text() == Input) {
        Modes->startInput();
        Text1->setEnabled(true);
        Text1->setFocus();
    } else if (Modes->input()->text() == Simpan) {
        SimpanDosen(!Text1->text().isEmpty() && !Text2->text().isEmpty(),
                    tovarin::masterdata::insertLecturer);
    }
}

void Dosen::Command2_Click() {
    if (Modes->edit()->text() == Edit) {
        Modes->startEdit();
        Text1->setEnabled(true);
        Text1->setFocus();
    } else if (Modes->edit()->text() == Simpan) {
        // The name is enough of a test here: Text2 is empty until Text1_KeyPress has found the
        // lecturer and filled it, so a name also shows that the code was looked up.
        SimpanDosen(!Text2->text().isEmpty(), tovarin::masterdata::updateLecturer);
    }
}

// Stores the lecturer of Text1 and Text2 with the lines of the working table
// by `store` (a new lecturer, or one changed) once the boxes `complete`ly
// hold it; the window is then at rest and the lines left out are told.
void Dosen::SimpanDosen(bool complete, StoreLecturer store) {
    if (!complete) {
        MessageBox::ok(this, QStringLiteral("Data Belum Lengkap...!"));
        return;
    }
    // Declared outside the guarded steps, so the report is still given when the lecturer was
    // stored but a later step failed.
    QStringList leftOut;
    guarded(this, [&] {
        const QList<Assignment> rows = assignmentsOfTRDosen();
        Module1::BukaKoneksi();
        // When the store throws, the steps after it are not reached, so the boxes and lines stay
        // as typed for another try. After a successful store, leftOutLines must read the line
        // numbers before SiapkanTRDosen resets the table.
        leftOut = leftOutLines(rows, store(*Module1::Conn, Text1->text(), Text2->text(), rows));
        KeadaanAwal();
        SiapkanTRDosen();
    });
    MessageBox::leftOut(this, leftOut);
}

void Dosen::Command3_Click() {
    // The delete itself waits for a code: Enter in Text1 leads Text1_KeyPress to the lookup, the
    // question and deleteLecturer.
    Modes->deleteByCode(Text1);
}

void Dosen::Command4_Click() {
    if (Modes->close()->text() == Tutup) {
        close();
    } else if (Modes->close()->text() == Batal) {
        // The working table is reset first. If that throws, KeadaanAwal is not reached and the
        // window stays in its mode, so Batal can be pressed again.
        guarded(this, [&] {
            SiapkanTRDosen();
            KeadaanAwal();
        });
    }
}

void Dosen::Text1_KeyPress(int& KeyAscii) {
    keys::upperCase(KeyAscii);
    if (KeyAscii != key::Enter)
        return;
    KeyAscii = 0;
    guarded(this, [&] {
        // The mode decides what a code means: for input it has to be free, for edit and delete it
        // has to exist. Delete is recognised by its button being enabled, so the two saving modes
        // are ruled out first.
        if (Modes->input()->text() == Simpan) {
            CariDosen();
            if (Module1::Rs5->Eof()) {
                Text2->setEnabled(true);
                Text2->setFocus();
                return;
            }
            Text2->setText(Module1::Rs5->Text(QStringLiteral("namadsn")));
            MessageBox::ok(this, QStringLiteral("Kode Dosen Sudah Terdaftar"));
            Text1->clear();
            Text2->clear();
            Text1->setFocus();
        } else if (Modes->edit()->text() == Simpan) {
            if (!CariDosenTerdaftar())
                return;
            // Locking the code keeps it the one that was looked up; SimpanDosen and
            // deleteLecturerCourse take it from Text1 later.
            Text1->setEnabled(false);
            Text2->setEnabled(true);
            // The name has to be taken from Rs5 before TampilDetail, whose ReffHapus replaces the
            // shared holders.
            Text2->setText(Module1::Rs5->Text(QStringLiteral("namadsn")));
            Text2->setFocus();
            TampilDetail();
        } else if (Modes->remove()->isEnabled()) {
            if (!CariDosenTerdaftar())
                return;
            Text2->setText(Module1::Rs5->Text(QStringLiteral("namadsn")));
            // Either answer leads to KeadaanAwal and ends the mode. A code that was not found has
            // returned above, with the window still in delete mode for another try.
            if (MessageBox::yesNo(this, QStringLiteral("Yakin data akan di hapus"),
                                  QStringLiteral("Konfirmasi")))
                tovarin::masterdata::deleteLecturer(*Module1::Conn, Text1->text());
            KeadaanAwal();
        }
    });
}

void Dosen::Text2_KeyPress(int& KeyAscii) {
    keys::upperCase(KeyAscii);
    if (KeyAscii != key::Enter)
        return;
    KeyAscii = 0;
    DataGrid1->setFocus();
    DataGrid1->setCol(1);
}

// ---- The assignments ----------------------------------------------------

void Dosen::DataGrid1_AfterColEdit(int ColIndex) {
    guarded(this, [&] {
        // A line is filled from left to right: a known course code brings Nama and SKS and moves
        // to column 4, a known class stores the line and moves to Kode of the next one. An unknown
        // value gives a message and returns to the same column. The store tests both again on
        // saving, so this check serves the clerk while typing.
        if (ColIndex == 1) {
            Module1::BukaKoneksi();
            Module1::Rs4->Open(QStringLiteral("select * from MataKuliah where kodemk = ?"),
                               *Module1::Conn, {Adodc1->Text(QStringLiteral("Kode"))});
            if (Module1::Rs4->Eof()) {
                MessageBox::ok(this, QStringLiteral("Kode mata kuliah tidak terdaftar"));
                DataGrid1->setCol(1);
                return;
            }
            Adodc1->setField(QStringLiteral("Nama"), Module1::Rs4->Field(QStringLiteral("namamk")));
            Adodc1->setField(QStringLiteral("SKS"), Module1::Rs4->Field(QStringLiteral("SKS")));
            DataGrid1->setCol(4);
        } else if (ColIndex == 4) {
            Module1::BukaKoneksi();
            Module1::Rs3->Open(
                QStringLiteral("select distinct kelas from Mahasiswa where kelas = ?"),
                *Module1::Conn, {Adodc1->Text(QStringLiteral("Kelas"))});
            if (Module1::Rs3->Eof()) {
                MessageBox::ok(this, QStringLiteral("Kelas tidak terdaftar"));
                DataGrid1->setCol(4);
                return;
            }
            // The spelling found in Mahasiswa replaces the typed one, and the line is written
            // before MoveNext leaves it.
            Adodc1->setField(QStringLiteral("Kelas"), Module1::Rs3->Field(QStringLiteral("kelas")));
            Adodc1->Update();
            Adodc1->MoveNext();
            DataGrid1->setCol(1);
        }
    });
}

// Disabling the other button records the choice: Text3_KeyPress asks which of the two is still
// enabled. The choice holds until the window is at rest again.
void Dosen::CmdTambahData_Click() {
    Text3->setEnabled(true);
    Text3->setFocus();
    CmdHapusData->setEnabled(false);
}

void Dosen::CmdHapusData_Click() {
    Text3->setEnabled(true);
    Text3->setFocus();
    CmdTambahData->setEnabled(false);
}

void Dosen::Text3_KeyPress(int& KeyAscii) {
    if (KeyAscii == key::Enter) {
        guarded(this, [&] {
            if (CmdTambahData->isEnabled()) {
                Module1::BukaKoneksi();
                Module1::Rs4->Open(QStringLiteral("select * from MataKuliah where kodemk = ?"),
                                   *Module1::Conn, {Text3->text()});
                if (Module1::Rs4->Eof()) {
                    MessageBox::ok(this, QStringLiteral("kode matakuliah tidak terdaftar"));
                    Text3->setFocus();
                    return;
                }
                Text4->setText(Module1::Rs4->Text(QStringLiteral("namamk")));
                Text5->setText(Module1::Rs4->Text(QStringLiteral("SKS")));
                Text6->setEnabled(true);
                Text6->setFocus();
            } else if (CmdHapusData->isEnabled()) {
                Adodc1->Update(); // the line being typed is looked at too
                Module1::BukaKoneksi();
                // The code is looked for among the lines of the working table, narrowed to this PC
                // where it has rows of its own. Without the Sesi test another PC's line with the
                // same code would count as found.
                if (Rows == tovarin::ui::WorkingRows::Own)
                    Module1::Rs3->Open(
                        QStringLiteral("select * from TRDosen where Kode = ? and Sesi = ?"),
                        *Module1::Conn, {Text3->text(), tovarin::data::holds::instanceId()});
                else
                    Module1::Rs3->Open(QStringLiteral("select * from TRDosen where Kode = ?"),
                                       *Module1::Conn, {Text3->text()});
                if (Module1::Rs3->Eof()) {
                    MessageBox::ok(this, QStringLiteral("kode matakuliah tidak terdaftar"));
                    Text3->setFocus();
                    return;
                }
                if (!MessageBox::yesNo(this, QStringLiteral("yakin akan dihapus")))
                    return;
                // This goes to the stored assignments at once, without waiting for the save
                // button, and takes each class the lecturer has for that course. The working table
                // is then built again from DETAILDOSEN.
                tovarin::masterdata::deleteLecturerCourse(*Module1::Conn, Text1->text(),
                                                          Text3->text());
                HapusTabel();
                ReffHapus();
                Text3->clear();
                Text4->clear();
                Text5->clear();
            }
        });
    }
    // The filter comes after the Enter branch and runs for other keys as well, so a course code
    // typed here consists of digits.
    keys::digitsOrEnter(KeyAscii);
}

void Dosen::Text6_KeyPress(int& KeyAscii) {
    keys::upperCase(KeyAscii);
    if (KeyAscii != key::Enter || !CmdTambahData->isEnabled())
        return;
    guarded(this, [&] {
        Module1::BukaKoneksi();
        Module1::Rs3->Open(QStringLiteral("select distinct KELAS from Mahasiswa where KELAS = ?"),
                           *Module1::Conn, {Text6->text()});
        if (Module1::Rs3->Eof()) {
            MessageBox::ok(this, QStringLiteral("kELAS tidak terdaftar"));
            Text6->setFocus();
            return;
        }
        // The line goes into the working table and reaches DETAILDOSEN when the lecturer is saved.
        // Name and SKS are those that Text3_KeyPress put in the boxes.
        Adodc1->AddNew();
        Adodc1->setField(QStringLiteral("Nomor"), Adodc1->RecordCount());
        Adodc1->setField(QStringLiteral("Kode"), Text3->text());
        Adodc1->setField(QStringLiteral("Nama"), Text4->text());
        Adodc1->setField(QStringLiteral("SKS"), Text5->text());
        Adodc1->setField(QStringLiteral("Kelas"), Text6->text());
        tovarin::ui::markAsOwn(*Adodc1);
        Adodc1->Update();
        for (QLineEdit* box : {Text3, Text4, Text5, Text6})
            box->clear();
        Text3->setFocus();
    });
}
