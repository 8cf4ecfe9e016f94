#include "OlahNilai2.h"

#include "ClassSave.h"
#include "GradeLifecycle.h"
#include "Hitunghasil.h"
#include "Teaching.h"
#include "data/DbError.h"
#include "data/Holds.h"
#include "data/Recordset.h"
#include "shell/core/Module1.h"
#include "toolkit/Adodc.h"
#include "toolkit/BusyWork.h"
#include "toolkit/CodedEntry.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Controls.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Guard.h"
#include "toolkit/Keys.h"
#include "toolkit/ListEntry.h"
#include "toolkit/MarkLimit.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"
#include "toolkit/WorkHold.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

using tovarin::data::Recordset;
using tovarin::ui::MessageBox;
namespace grades = tovarin::grades;

namespace {

// Gives the grid the columns of transnilai while no class is loaded.
const QString emptyGrid = QStringLiteral("select * from transnilai Where nim='xxx'");
// The placeholders take the course first and the class second, the order in which Combo3_Click
// passes them.
const QString storedGrades =
    QStringLiteral("select Nim, NamaMhs, kelas, kodemk, Absen, Tugas, UTS, UAS, Total, Grade, Ket "
                   "from Nilai where Kodemk = ? and Kelas = ?");
// Has no kelas and kodemk columns, so the marks sit at other positions than in storedGrades; the
// save therefore looks fields up by name.
const QString worksheet = QStringLiteral("select Nim, NamaMhs, Absen, Tugas, UTS, UAS, total, "
                                         "Grade, Ket from TransNilai where Kelas = ?");
const QString namesOnly = QStringLiteral("select nim, namamhs from TransNilai where kelas = ?");

// The grid's current row as the grade computation reads and writes it.
class CurrentRow : public grades::RowFields {
public:
    // Holds no values of its own: what one step of Hitunghasil sets in the source, the next step
    // reads back from it.
    explicit CurrentRow(tovarin::ui::Adodc& source) : m_source(source) {}
    QVariant get(const QString& name) const override { return m_source.Field(name); }
    void set(const QString& name, const QVariant& value) override {
        m_source.setField(name, value);
    }

private:
    // Refers to the window's Adodc1, so a CurrentRow must not outlive it; it is made on the stack
    // for one computation.
    tovarin::ui::Adodc& m_source;
};

const char* const markFields[] = {"absen", "tugas", "uts", "uas"};

// The current row as typed and as it was read, for the grade rule's
// toCompute.
bool toCompute(const tovarin::ui::Adodc& source) {
    const int row = source.currentRow();
    grades::GradeRow typed;
    grades::GradeRow read;
    for (const char* name : {"absen", "tugas", "uts", "uas", "total", "grade"}) {
        const int f = source.fieldIndex(QLatin1String(name));
        typed.set(QLatin1String(name), source.value(row, f));
        read.set(QLatin1String(name), source.readValue(row, f));
    }
    return grades::toCompute(typed, read);
}

// Empties a box's text and leaves no entry chosen, so that the arrow key picks
// the first entry; the list keeps its entries.
void emptyText(QComboBox* box) {
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

} // namespace

// The order matters: DataGrid1_AfterColEdit takes columns 3 to 6 for absen, tugas, uts and uas, so
// a column added or moved before them must be matched there.
QList<tovarin::ui::GridColumn> OlahNilai2::gridColumns() {
    return {
        {QStringLiteral("NIM"), QStringLiteral("NIM"), false, 80},
        {QStringLiteral("Nama Mahasiswa"), QStringLiteral("NamaMhs"), false, 250},
        {QStringLiteral("Kelas"), QStringLiteral("Kelas"), false, 60},
        {QStringLiteral("Absen"), QStringLiteral("Absen"), false, 64},
        {QStringLiteral("Tugas"), QStringLiteral("Tugas"), false, 64},
        {QStringLiteral("UTS"), QStringLiteral("UTS"), false, 64},
        {QStringLiteral("UAS"), QStringLiteral("UAS"), false, 64},
        {QStringLiteral("Total"), QStringLiteral("Total"), true, 70},
        {QStringLiteral("Grade"), QStringLiteral("Grade"), true, 56},
        {QStringLiteral("Ket"), QStringLiteral("Ket"), true, 110},
    };
}

OlahNilai2::OlahNilai2(QWidget* parent) : Screen(parent) {
    Hold = new tovarin::ui::WorkHold(this);
    setObjectName(QStringLiteral("OlahNilai2"));
    setWindowTitle(QStringLiteral("Pengolahan Nilai"));

    Label6 = tovarin::ui::newLabel(this, "Label6", QStringLiteral(" Dosen"));
    Combo1 = tovarin::ui::newComboBox(this, "Combo1");
    Combo1->setMinimumWidth(360);
    Label7 = tovarin::ui::newLabel(this, "Label7", QStringLiteral("Mata Kuliah"));
    Combo2 = tovarin::ui::newComboBox(this, "Combo2");
    Combo2->setMinimumWidth(360);
    Label8 = tovarin::ui::newLabel(this, "Label8", QStringLiteral(" Kelas"));
    Combo3 = tovarin::ui::newComboBox(this, "Combo3");
    Combo3->setMinimumWidth(120);
    Label5 = tovarin::ui::newLabel(this, "Label5", QStringLiteral(" Jumlah"));
    LBJumlah = tovarin::ui::newLabel(this, "LBJumlah");
    LBJumlah->setMinimumWidth(60);
    LBJumlah->setFrameShape(QFrame::StyledPanel);
    LBJumlah->setFrameShadow(QFrame::Sunken);
    LblStatus = tovarin::ui::newLabel(this, "LblStatus");

    Adodc1 = tovarin::ui::named(new tovarin::ui::Adodc(this), "Adodc1");
    tovarin::ui::refuseMarksAboveMax(*Adodc1, {QStringLiteral("Absen"), QStringLiteral("Tugas"),
                                               QStringLiteral("UTS"), QStringLiteral("UAS")});
    DataGrid1 = tovarin::ui::named(new tovarin::ui::DataGrid(this), "DataGrid1");
    DataGrid1->setColumns(gridColumns());
    DataGrid1->horizontalHeader()->setStretchLastSection(true);

    CmdSimpanData = tovarin::ui::newButton(this, "CmdSimpanData", QStringLiteral("&Simpan"));
    CmdSimpanData->setMinimumSize(96, 32);
    CmdBatal = tovarin::ui::newButton(this, "CmdBatal", QStringLiteral("&Batal"));
    CmdBatal->setMinimumSize(96, 32);
    CmdTutup = tovarin::ui::newButton(this, "CmdTutup", QStringLiteral("&Tutup"));
    CmdTutup->setMinimumSize(96, 32);

    auto* choice = new QGridLayout;
    choice->setHorizontalSpacing(10);
    choice->setVerticalSpacing(8);
    choice->addWidget(Label6, 0, 0);
    choice->addWidget(Combo1, 0, 1);
    choice->addWidget(Label7, 1, 0);
    choice->addWidget(Combo2, 1, 1);
    choice->addWidget(Label8, 2, 0);
    auto* classRow = new QHBoxLayout;
    classRow->addWidget(Combo3);
    classRow->addSpacing(24);
    classRow->addWidget(Label5);
    classRow->addSpacing(6);
    classRow->addWidget(LBJumlah);
    classRow->addSpacing(24);
    classRow->addWidget(LblStatus);
    classRow->addStretch(1);
    choice->addLayout(classRow, 2, 1);
    choice->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdSimpanData);
    buttons->addWidget(CmdBatal);
    buttons->addWidget(CmdTutup);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(10);
    outer->addLayout(choice);
    outer->addWidget(DataGrid1, 1);
    outer->addLayout(buttons);
    resize(960, 640);
    tovarin::ui::centerOnScreen(this);

    // The boxes get their line edits here, before the tab order is set, so
    // that Shift+Tab walks the same order back.
    tovarin::ui::setupCombo(Combo1, [this] { Combo1_Click(); }, {});
    tovarin::ui::setupCombo(Combo2, [this] { Combo2_Click(); }, {});
    tovarin::ui::setupCombo(Combo3, [this] { Combo3_Click(); }, {});
    setTabOrder(Combo1, Combo2);
    setTabOrder(Combo2, Combo3);
    setTabOrder(Combo3, CmdSimpanData);
    setTabOrder(CmdSimpanData, CmdTutup);
    setTabOrder(CmdTutup, DataGrid1);
    setTabOrder(DataGrid1, CmdBatal);
    Combo1->setFocus();

    DataGrid1->setKeyPressHandler([this](int& k) { DataGrid1_KeyPress(k); });
    connect(DataGrid1, &tovarin::ui::DataGrid::afterColEdit, this,
            &OlahNilai2::DataGrid1_AfterColEdit);
    // A row is written only while this PC still holds the class.
    Adodc1->setStoreCheck([this] { requireHold(); });
    connect(Adodc1, &tovarin::ui::Adodc::rowStored, this, [this] {
        if (Read == grades::SaveKind::Updated)
            ++RowsWritten;
    });
    connect(CmdSimpanData, &QPushButton::clicked, this, &OlahNilai2::CmdSimpanData_Click);
    connect(CmdBatal, &QPushButton::clicked, this, &OlahNilai2::CmdBatal_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &OlahNilai2::CmdTutup_Click);
}

QString OlahNilai2::kodeDosen() const {
    // A code of one or two characters is followed by blanks within the three.
    return tovarin::ui::codeOfEntry(Combo1->currentText(), 3).trimmed();
}

QString OlahNilai2::kodeMK() const {
    return tovarin::ui::codeOfEntry(Combo2->currentText(), 4).trimmed();
}

// The box lists bare class names without a code in front, so its whole text is the class,
// untrimmed.
QString OlahNilai2::kelas() const {
    return Combo3->currentText();
}

void OlahNilai2::Form_Load() {
    Module1::BukaKoneksi();
    Combo1->clear();
    for (const auto& [code, name] : tovarin::grades::lecturers(*Module1::Conn))
        Combo1->addItem(tovarin::ui::codedEntry(code, name));
    // A QComboBox makes the first item added to an empty list current, so the box is emptied after
    // filling, not before.
    emptyText(Combo1);
    Semula();
}

void OlahNilai2::Form_Activate() {
    // The window is modal, so it becomes active once, when it opens. Coming
    // back to it from another program is no new activation: the class shown
    // and the marks typed into it stay. A save runs the steps itself.
    if (!isFirstActivation())
        return;
    Aktivasi();
}

// Runs at the first activation and again after each completed save. The connection string has to
// be set before Refresh reads through it.
void OlahNilai2::Aktivasi() {
    Adodc1->setConnectionString(Module1::ConnString);
    KosongkanNilai();
    Adodc1->setRecordSource(emptyGrid);
    Adodc1->Refresh();
    // The binding outlasts a change of record source, so later runs leave it alone.
    if (DataGrid1->dataSource() != Adodc1)
        DataGrid1->setDataSource(Adodc1);
}

// Refills the courses for the lecturer now in Combo1. The old list is cleared first, so a failed
// read leaves no course of another lecturer to pick.
void OlahNilai2::Combo1_Click() {
    tovarin::ui::guarded(this, [&] {
        Module1::BukaKoneksi();
        Combo2->clear();
        for (const auto& [code, name] : tovarin::grades::coursesOf(*Module1::Conn, kodeDosen()))
            Combo2->addItem(tovarin::ui::codedEntry(code, name));
        emptyText(Combo2);
    });
}

// Needs both boxes above it: the classes depend on the lecturer as well as the course.
void OlahNilai2::Combo2_Click() {
    tovarin::ui::guarded(this, [&] {
        Module1::BukaKoneksi();
        Combo3->clear();
        for (const QString& k : tovarin::grades::classesOf(*Module1::Conn, kodeDosen(), kodeMK()))
            Combo3->addItem(k);
        emptyText(Combo3);
    });
}

void OlahNilai2::Combo3_Click() {
    tovarin::ui::guarded(this, [&] {
        // Until the class is read, a save finds no class chosen rather than
        // storing the rows still shown under the class now in the box.
        LBJumlah->setText(QString());
        Module1::BukaKoneksi();
        RowsWritten = 0;
        Watching.clear();
        DataGrid1->setReadOnly(true);
        Hold->release();
        Adodc1->setRecordSource(storedGrades, {kodeMK(), kelas()});
        Adodc1->Refresh();
        Read = grades::SaveKind::Updated;
        if (Adodc1->RecordCount() == 0) {
            Read = grades::SaveKind::Inserted;
            Adodc1->setRecordSource(worksheet, {kelas()});
            Adodc1->Refresh();
        }
        // Stored grades are held with their course, a worksheet with its
        // class. Looking is never refused: what another PC works on is shown
        // for reading, with who works on it. A take that fails leaves no
        // class chosen.
        const auto other =
            Hold->tryTake(Module1::ConnString, grades::holdsFor(kelas(), kodeMK(), *Read));
        LBJumlah->setText(QString::number(Adodc1->RecordCount()));
        const bool final = showState();
        if (other) {
            Watching = other->refusal() + QStringLiteral("\rKelas ini dibuka hanya untuk dilihat.");
            MessageBox::ok(this, Watching);
            return;
        }
        DataGrid1->setReadOnly(final);
    });
}

bool OlahNilai2::showState() {
    namespace lifecycle = tovarin::grades::lifecycle;
    const std::optional<lifecycle::Period> period = lifecycle::currentPeriod(*Module1::Conn);
    const lifecycle::ClassState state =
        period ? lifecycle::stateOf(*Module1::Conn, period->kode, kodeMK(), kelas())
               : lifecycle::ClassState{};
    const bool final = state.state == lifecycle::State::Final;
    LblStatus->setText(final
                           ? lifecycle::finalNote(state)
                           : QStringLiteral("Status nilai: ") + lifecycle::stateText(state.state));
    CmdSimpanData->setEnabled(!final);
    return final;
}

void OlahNilai2::requireHold() {
    if (Watching.isEmpty() && !Hold->held().isEmpty()) {
        if (const auto other = Hold->lost()) {
            Watching = other->takenOver() +
                       QStringLiteral("\rYang terakhir Anda ketik TIDAK disimpan; tabel ini hanya "
                                      "dapat dilihat sampai kelas itu dipilih lagi.");
            DataGrid1->setReadOnly(true);
        }
    }
    if (!Watching.isEmpty())
        throw tovarin::data::holds::Refused(Watching);
}

// The key is passed by reference, so the helper's change to it reaches the grid.
void OlahNilai2::DataGrid1_KeyPress(int& KeyAscii) {
    tovarin::ui::keys::digitsOrEnter(KeyAscii);
}

void OlahNilai2::DataGrid1_AfterColEdit(int column) {
    if (column < 3 || column > 6)
        return;
    tovarin::ui::guarded(this, [&] {
        // A refused mark stays in its cell until the row is left; it is
        // never part of a total.
        if (tovarin::ui::warnAboveMaxMark(this,
                                          Adodc1->Field(QLatin1String(markFields[column - 3]))))
            return;
        Adodc1->dropRefusedChanges();
        if (toCompute(*Adodc1)) {
            CurrentRow row(*Adodc1);
            grades::Hitunghasil(row);
        }
        // The last student's row has no next row: it is written and the grid
        // stays on it, as the source does.
        if (Adodc1->currentRow() + 1 < Adodc1->RecordCount())
            Adodc1->MoveNext();
        else
            Adodc1->Update();
    });
}

void OlahNilai2::CmdSimpanData_Click() {
    if (Combo1->currentText().isEmpty() || Combo2->currentText().isEmpty() ||
        Combo3->currentText().isEmpty() || LBJumlah->text().isEmpty()) {
        MessageBox::ok(this, QStringLiteral("Data belum lengkap"));
        return;
    }
    // The grid is the class of the entries picked: text typed over a box
    // since (a mark that went past the grid, say) names no course or class.
    if (!tovarin::ui::entryChosen(this, Combo1, QStringLiteral("Dosen")) ||
        !tovarin::ui::entryChosen(this, Combo2, QStringLiteral("Mata Kuliah")) ||
        !tovarin::ui::entryChosen(this, Combo3, QStringLiteral("Kelas")))
        return;
    const bool saved = tovarin::ui::guarded(this, [&] {
        // The row being edited goes to its table before the grid is copied.
        Adodc1->Update();
        // The grid's rows, and the same as they were read: a stored row the
        // clerk did not change is not written back over what another PC
        // stored in it meanwhile.
        std::vector<grades::GradeRow> rows;
        std::vector<grades::GradeRow> asRead;
        rows.reserve(size_t(Adodc1->RecordCount()));
        asRead.reserve(size_t(Adodc1->RecordCount()));
        auto gridRow = [this](int r, auto field) {
            grades::GradeRow row;
            const auto at = [&](const char* name) {
                return field(r, Adodc1->fieldIndex(QLatin1String(name)));
            };
            row.nim = at("nim");
            row.namaMhs = at("namamhs");
            row.absen = at("absen");
            row.tugas = at("tugas");
            row.uts = at("uts");
            row.uas = at("uas");
            row.total = at("total");
            row.grade = at("grade");
            row.ket = at("ket");
            return row;
        };
        for (int r = 0; r < Adodc1->RecordCount(); ++r) {
            rows.push_back(gridRow(r, [this](int row, int f) { return Adodc1->value(row, f); }));
            asRead.push_back(
                gridRow(r, [this](int row, int f) { return Adodc1->readValue(row, f); }));
        }
        try {
            requireHold();
            Module1::BukaKoneksi();
            tovarin::ui::BusyWork busy(this, QStringLiteral("Sedang menyimpan nilai..."));
            grades::saveClass(
                *Module1::Conn, *Module1::Rs9, kelas(), kodeMK(), rows,
                [&](int done, int total) { busy.progress(done, total); }, Read, asRead,
                Hold->held());
        } catch (tovarin::data::DbError& e) {
            // The save itself stored nothing, but the stored rows the grid
            // has written as it moved on, the last one included, are in
            // Nilai.
            if (RowsWritten > 0)
                e.setStoredBefore(QStringLiteral(
                    "Nilai yang sudah Anda ketik di tabel telah tersimpan, tetapi kelas ini "
                    "belum selesai disimpan: klik \"Simpan\" lagi."));
            throw;
        }
    });
    if (!saved)
        return; // the message has been shown; the save itself stored nothing
    Hold->release();
    Semula();
    // Stored: the class is put down whatever the reads meet (the database
    // away), so that it is not saved again as it stands.
    const bool emptied = tovarin::ui::guarded(this, [&] { KosongkanGrid(); });
    putClassDown();
    if (emptied)
        tovarin::ui::guarded(this, [&] { Aktivasi(); });
}

void OlahNilai2::CmdBatal_Click() {
    putClassDown();
    tovarin::ui::guarded(this, [&] { KosongkanGrid(); });
    Hold->release();
}

// The boxes and the count emptied, whatever the grid's reading meets.
void OlahNilai2::putClassDown() {
    emptyText(Combo1);
    emptyText(Combo2);
    emptyText(Combo3);
    LBJumlah->setText(QString());
    Watching.clear();
    LblStatus->clear();
    CmdSimpanData->setEnabled(true);
    Combo1->setFocus();
}

void OlahNilai2::CmdTutup_Click() {
    close();
}

void OlahNilai2::Semula() {
    CmdTutup->setText(QStringLiteral("&Tutup"));
    CmdTutup->setEnabled(true);
}

// Trims the class, unlike kelas(), which passes the box text on as it stands.
void OlahNilai2::KosongkanNilai() {
    Module1::BukaKoneksi();
    grades::KosongkanNilai(*Module1::Conn, Combo3->currentText().trimmed());
}

// Swaps the marks for a list of names and blanks the count, which blocks Simpan until a class is
// loaded again.
void OlahNilai2::KosongkanGrid() {
    Adodc1->setRecordSource(namesOnly, {Combo3->currentText()});
    Adodc1->Refresh();
    LBJumlah->setText(QString());
}
