#include "DaftarHer.h"

#include "Layout.h"
#include "RemedialSave.h"
#include "WorkingGrid.h"
#include "WorkingTable.h"
#include "shell/core/Module1.h"
#include "toolkit/Adodc.h"
#include "toolkit/Controls.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Guard.h"
#include "toolkit/KeyPressFilter.h"
#include "toolkit/Keys.h"
#include "toolkit/ListEntry.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"
#include "toolkit/WorkHold.h"
#include "toolkit/WorkingTable.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using tovarin::ui::MessageBox;

DaftarHer::DaftarHer(QWidget* parent) : Screen(parent) {
    Hold = new tovarin::ui::WorkHold(this);
    setObjectName(QStringLiteral("DaftarHer"));
    setWindowTitle(QStringLiteral("Pendaftaran Ujian Her"));

    auto* student = new QFrame(this);
    student->setFrameShape(QFrame::StyledPanel);
    Label1 = tovarin::ui::newLabel(student, "Label1", QStringLiteral(" NIM"));
    TxtNIM = tovarin::ui::newCodeBox(student, "TxtNIM", 7);
    LblNamaMhs = tovarin::ui::newValueLabel(student, "LblNamaMhs");
    Label3 = tovarin::ui::newLabel(student, "Label3", QStringLiteral(" Kelas"));
    LblKelas = tovarin::ui::newValueLabel(student, "LblKelas");
    LblJurusan = tovarin::ui::newValueLabel(student, "LblJurusan");
    auto* fields = new QGridLayout(student);
    fields->setContentsMargins(14, 14, 14, 14);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(TxtNIM, 0, 1, Qt::AlignLeft);
    fields->addWidget(LblNamaMhs, 1, 0, 1, 3);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(LblKelas, 2, 1);
    fields->addWidget(LblJurusan, 3, 0, 1, 3);
    fields->setColumnStretch(2, 1);
    fields->setRowStretch(4, 1);
    LblKelas->setMinimumWidth(TxtNIM->width());

    auto* failed = new QFrame(this);
    failed->setFrameShape(QFrame::StyledPanel);
    Label2 = tovarin::ui::newLabel(failed, "Label2", QStringLiteral(" Kode Mata Kuliah"));
    List1 = tovarin::ui::named(new QListWidget(failed), "List1");
    List1->setFixedSize(170, List1->fontMetrics().height() * 6 + 8);
    List1->setFocusPolicy(Qt::NoFocus);
    JmlList = tovarin::ui::newValueLabel(failed, "JmlList");
    auto* list = new QVBoxLayout(failed);
    list->setContentsMargins(14, 14, 14, 14);
    list->addWidget(Label2);
    list->addWidget(List1, 1);
    list->addWidget(JmlList);

    auto* top = new QHBoxLayout;
    top->addWidget(student, 1);
    top->addWidget(failed);

    tovarin::remedial::makeWorkingGrid(this,
                                       {{QStringLiteral("No"), QStringLiteral("Nomor"), true, 50},
                                        {QStringLiteral("Kode"), QStringLiteral("Kode"), false, 90},
                                        {QStringLiteral("Nama"), QStringLiteral("Nama"), true, 420},
                                        {QStringLiteral("SKS"), QStringLiteral("SKS"), true, 60}},
                                       Adodc1, DataGrid1);

    JmlKode = tovarin::ui::newValueLabel(this, "JmlKode");
    QHBoxLayout* buttons =
        tovarin::remedial::saveCancelClose(this, JmlKode, CmdSimpan, CmdBatal, CmdTutup);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(10);
    outer->addLayout(top);
    outer->addWidget(DataGrid1, 1);
    outer->addLayout(buttons);
    resize(760, sizeHint().height());
    tovarin::ui::centerOnScreen(this);
    tovarin::ui::closeOnEscape(this);
    setTabOrder(TxtNIM, DataGrid1);
    setTabOrder(DataGrid1, CmdSimpan);
    setTabOrder(CmdSimpan, CmdBatal);
    setTabOrder(CmdBatal, CmdTutup);

    tovarin::ui::onKeyPress(TxtNIM, [this](int& k) { TxtNIM_KeyPress(k); });
    DataGrid1->setKeyPressHandler([this](int& k) { DataGrid1_KeyPress(k); });
    connect(DataGrid1, &tovarin::ui::DataGrid::afterColEdit, this,
            &DaftarHer::DataGrid1_AfterColEdit);
    connect(CmdSimpan, &QPushButton::clicked, this, &DaftarHer::CmdSimpan_Click);
    connect(CmdBatal, &QPushButton::clicked, this, &DaftarHer::CmdBatal_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &DaftarHer::CmdTutup_Click);
}

void DaftarHer::Form_Load() {
    Module1::BukaKoneksi();
}

// Opening the window empties the grid and the NIM; the student's labels and
// failed courses stay as they were. Coming back to the window later, from
// another window or another program, leaves the NIM and the codes typed into
// the grid; only the count of failed courses is shown again. A save and
// "Batal" empty the window themselves.
void DaftarHer::Form_Activate() {
    if (isFirstActivation()) {
        Module1::BukaKoneksi();
        // Each PC types into working rows of its own, and holds the courses
        // typed into them (the whole table where it is one for every PC).
        Rows = tovarin::remedial::openWorkingTable(*Hold, *Adodc1, QStringLiteral("TRDaftarher"),
                                                   QStringLiteral("Pendaftaran her"));
        if (Rows == tovarin::ui::WorkingRows::Refused)
            return;
        TabelKosong();
        TxtNIM->clear();
    }
    JmlList->setText(QString::number(List1->count()));
}

void DaftarHer::TxtNIM_KeyPress(int& KeyAscii) {
    tovarin::remedial::codeKeyPress(TxtNIM, 7, KeyAscii, [this] { findStudent(); });
}

void DaftarHer::findStudent() {
    if (TxtNIM->text().size() < 7) {
        MessageBox::ok(this, QStringLiteral("nim harus 7 digit"));
        return;
    }
    if (!tovarin::remedial::emptyLeftOver(this, *Adodc1, TableLeftOver))
        return;
    bool found = false;
    QStringList codes;
    if (!tovarin::ui::guarded(this, [&] {
            Module1::BukaKoneksi();
            Module1::Rs3->Open(QStringLiteral("select * from Mahasiswa where NIM = ?"),
                               *Module1::Conn, {TxtNIM->text()});
            found = !Module1::Rs3->Eof();
            if (!found)
                return;
            tovarin::ui::setFoundEntry(TxtNIM);
            LblNamaMhs->setText(QLatin1Char(' ') + Module1::Rs3->Text(QStringLiteral("NamaMhs")));
            LblKelas->setText(QLatin1Char(' ') + Module1::Rs3->Text(QStringLiteral("Kelas")));
            LblJurusan->setText(QLatin1Char(' ') + Module1::Rs3->Text(QStringLiteral("Jurusan")));
            DataGrid1->setFocus();
            DataGrid1->setCol(1);

            tovarin::data::Recordset failedCourses;
            failedCourses.Open(
                QStringLiteral("select distinct MataKuliah.KodeMK from MataKuliah, Mahasiswa, "
                               "Nilai where Nilai.KodeMK = MataKuliah.KodeMK and Mahasiswa.NIM "
                               "= Nilai.NIM and Nilai.Total < 60 and Mahasiswa.NIM = ?"),
                *Module1::Conn, {TxtNIM->text()});
            for (; !failedCourses.Eof(); failedCourses.MoveNext())
                codes << failedCourses.Text(QStringLiteral("KodeMK"));
        }))
        return;
    tovarin::remedial::showFailing(this, TxtNIM, List1, found, codes,
                                   QStringLiteral("Nim tidak terdaftar"),
                                   QStringLiteral("Nim ini sebenarnya tidak harus ikut remedial"));
}

void DaftarHer::DataGrid1_KeyPress(int& KeyAscii) {
    tovarin::ui::keys::digitsOrEnter(KeyAscii);
}

// A code typed into the grid is completed from the course table and the grid
// moves on; an unknown code stays in its row.
void DaftarHer::DataGrid1_AfterColEdit(int) {
    if (DataGrid1->Col() != 1)
        return;
    bool found = false;
    bool held = false;
    if (!tovarin::ui::guarded(
            this,
            [&] {
                Module1::BukaKoneksi();
                Module1::Rs4->Open(QStringLiteral("select * from MataKuliah where KodeMK = ?"),
                                   *Module1::Conn, {Adodc1->Text(QStringLiteral("Kode"))});
                Module1::Rs4->Requery();
                found = !Module1::Rs4->Eof();
                if (!found)
                    return;
                // A course another PC registers for is refused, saying who.
                if (!tovarin::remedial::holdCourse(*Hold, Rows, QStringLiteral("Pendaftaran her"),
                                                   Module1::Rs4->Text(QStringLiteral("KodeMK")),
                                                   true)) {
                    held = true;
                    Adodc1->setField(QStringLiteral("Kode"), QString());
                    DataGrid1->setCol(1);
                    return;
                }
                Adodc1->setField(QStringLiteral("Kode"),
                                 Module1::Rs4->Field(QStringLiteral("KodeMK")));
                Adodc1->setField(QStringLiteral("Nama"),
                                 Module1::Rs4->Field(QStringLiteral("NamaMK")));
                Adodc1->setField(QStringLiteral("SKS"), Module1::Rs4->Field(QStringLiteral("SKS")));
                Adodc1->Update();
                Adodc1->MoveNext();
                DataGrid1->setCol(1);
            }) ||
        held)
        return;
    if (!found) {
        MessageBox::ok(this, QStringLiteral("Kode Mata Kuliah Tidak Terdaftar"));
        DataGrid1->setCol(1);
        return;
    }
    JmlData();
}

// The number of leading rows with a code; rows below a gap are not counted.
// It leaves the grid on the first row without a code.
void DaftarHer::JmlData() {
    // With codes in rows 1, 2 and 4 the count is 2 and the grid ends on row 3, ready for the
    // missing code.
    tovarin::remedial::countLeadingRows(*Adodc1, QStringLiteral("Kode"), JmlKode, true);
}

// One registration per code in the grid, gaps included, all in one
// transaction; when it fails the rows stay for another try.
void DaftarHer::CmdSimpan_Click() {
    // The codes are registered for the student shown: a NIM typed over
    // since its look-up registers no one.
    if (!tovarin::remedial::readyToSave(this, TxtNIM, JmlKode) ||
        !tovarin::ui::entryChosen(this, TxtNIM, QStringLiteral("NIM")))
        return;
    QStringList codes;
    QStringList numbers;
    bool student = false;
    QStringList leftOut;
    if (!tovarin::ui::guarded(this, [&] {
            for (Adodc1->MoveFirst(); !Adodc1->Eof(); Adodc1->MoveNext()) {
                codes << Adodc1->Text(QStringLiteral("Kode"));
                numbers << Adodc1->Text(QStringLiteral("Nomor"));
            }
            // Another window may have closed the shared connection.
            if (!Module1::Conn || !Module1::Conn->IsOpen())
                Module1::BukaKoneksi();
            // The student may have gone meanwhile.
            tovarin::data::Recordset rs;
            rs.Open(QStringLiteral("select NIM from Mahasiswa where NIM = ?"), *Module1::Conn,
                    {TxtNIM->text()});
            student = !rs.Eof();
            if (!student)
                return;
            for (int i :
                 tovarin::remedial::registerForRemedial(*Module1::Conn, TxtNIM->text(), codes))
                leftOut << QStringLiteral("No. %1: kode mata kuliah %2 tidak terdaftar")
                               .arg(numbers[i], codes[i]);
        }))
        return;
    if (!student) {
        MessageBox::ok(this, QStringLiteral("Nim tidak terdaftar"));
        TxtNIM->setFocus();
        return;
    }
    Blank(QStringLiteral("Pendaftaran her telah tersimpan."));
    TxtNIM->clear();
    TxtNIM->setFocus();
    MessageBox::leftOut(this, leftOut);
}

// All or nothing: while the working table cannot be emptied (the database
// away), the student and the codes stay as they are, for another try.
void DaftarHer::CmdBatal_Click() {
    if (tovarin::ui::guarded(this, [&] { TabelKosong(); })) {
        TableLeftOver = false;
        clearStudent();
    }
    TxtNIM->setFocus();
}

void DaftarHer::CmdTutup_Click() {
    close();
}

// After a save: the student goes whatever happens, so that nobody is
// registered twice; a working table that could not be emptied is emptied
// before the next student.
void DaftarHer::Blank(const QString& stored) {
    TableLeftOver = !tovarin::remedial::blank(this, *Adodc1, {}, stored);
    clearStudent();
}

void DaftarHer::clearStudent() {
    if (Rows == tovarin::ui::WorkingRows::Own)
        Hold->release(); // the courses of the student's rows
    for (QLabel* label : {LblNamaMhs, LblKelas, LblJurusan, JmlKode})
        label->clear();
    TxtNIM->clear();
    tovarin::ui::clearFoundEntry(TxtNIM);
    List1->clear();
}

// Sets up the table afresh with workingRows rows. It runs once, at the first activation; later
// emptying goes through Blank().
void DaftarHer::TabelKosong() {
    tovarin::ui::resetWorkingTable(*Adodc1, tovarin::remedial::workingRows);
}
