#include "EntriNilaiHer.h"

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
#include "toolkit/MarkLimit.h"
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

#include <vector>

using tovarin::ui::MessageBox;

EntriNilaiHer::EntriNilaiHer(QWidget* parent) : Screen(parent) {
    Hold = new tovarin::ui::WorkHold(this);
    setObjectName(QStringLiteral("EntriNilaiHer"));
    setWindowTitle(QStringLiteral("Entri Nilai Her"));

    auto* course = new QFrame(this);
    course->setFrameShape(QFrame::StyledPanel);
    Label1 = tovarin::ui::newLabel(course, "Label1", QStringLiteral(" Kod MT Kuliah"));
    TxtKodeMK = tovarin::ui::newCodeBox(course, "TxtKodeMK", 4);
    LblNamaMk = tovarin::ui::newValueLabel(course, "LblNamaMk");
    auto* fields = new QGridLayout(course);
    fields->setContentsMargins(14, 14, 14, 14);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(TxtKodeMK, 0, 1, Qt::AlignLeft);
    fields->addWidget(LblNamaMk, 1, 0, 1, 3);
    fields->setColumnStretch(2, 1);
    fields->setRowStretch(2, 1);

    tovarin::remedial::makeWorkingGrid(
        this,
        {{QStringLiteral("No"), QStringLiteral("Nomor"), false, 50},
         {QStringLiteral("NIM"), QStringLiteral("NIM"), false, 100},
         {QStringLiteral("Nama Mahasiswa"), QStringLiteral("Nama"), false, 300},
         {QStringLiteral("Nilai"), QStringLiteral("Nilai"), false, 70}},
        Adodc1, DataGrid1);
    tovarin::ui::refuseMarksAboveMax(*Adodc1, {QStringLiteral("Nilai")});

    auto* failing = new QFrame(this);
    failing->setFrameShape(QFrame::StyledPanel);
    Label2 = tovarin::ui::newLabel(failing, "Label2", QStringLiteral("NIM"));
    List1 = tovarin::ui::named(new QListWidget(failing), "List1");
    List1->setFixedWidth(130);
    List1->setFocusPolicy(Qt::NoFocus);
    auto* list = new QVBoxLayout(failing);
    list->setContentsMargins(14, 14, 14, 14);
    list->addWidget(Label2);
    list->addWidget(List1, 1);

    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    left->addWidget(course);
    left->addWidget(DataGrid1, 1);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(10);
    middle->addLayout(left, 1);
    middle->addWidget(failing);

    LblJumlah = tovarin::ui::newValueLabel(this, "LblJumlah");
    QHBoxLayout* buttons =
        tovarin::remedial::saveCancelClose(this, LblJumlah, CmdSimpan, CmdBatal, CmdTutup);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(10);
    outer->addLayout(middle, 1);
    outer->addLayout(buttons);
    resize(760, sizeHint().height());
    tovarin::ui::centerOnScreen(this);
    tovarin::ui::closeOnEscape(this);
    setTabOrder(TxtKodeMK, DataGrid1);
    setTabOrder(DataGrid1, CmdSimpan);
    setTabOrder(CmdSimpan, CmdBatal);
    setTabOrder(CmdBatal, CmdTutup);

    tovarin::ui::onKeyPress(TxtKodeMK, [this](int& k) { TxtKodeMK_KeyPress(k); });
    DataGrid1->setKeyPressHandler([this](int& k) { DataGrid1_KeyPress(k); });
    connect(DataGrid1, &tovarin::ui::DataGrid::afterColEdit, this,
            &EntriNilaiHer::DataGrid1_AfterColEdit);
    connect(CmdSimpan, &QPushButton::clicked, this, &EntriNilaiHer::CmdSimpan_Click);
    connect(CmdBatal, &QPushButton::clicked, this, &EntriNilaiHer::CmdBatal_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &EntriNilaiHer::CmdTutup_Click);
}

// Opening the window empties the grid and the course code. The window is
// modal, so it becomes active again only when the operator comes back from
// another program: that leaves the course and the marks typed into the grid.
// A save and "Batal" empty the window themselves.
void EntriNilaiHer::Form_Activate() {
    if (!isFirstActivation())
        return;
    Module1::BukaKoneksi();
    // Each PC types into working rows of its own, and holds the course whose
    // marks it types (the whole table where it is one for every PC).
    Rows = tovarin::remedial::openWorkingTable(*Hold, *Adodc1, QStringLiteral("TRNilaiHer"),
                                               QStringLiteral("Nilai her"));
    if (Rows == tovarin::ui::WorkingRows::Refused)
        return;
    TabelKosong();
    TxtKodeMK->clear();
}

void EntriNilaiHer::TxtKodeMK_KeyPress(int& KeyAscii) {
    tovarin::remedial::codeKeyPress(TxtKodeMK, 4, KeyAscii, [this] { findCourse(); });
}

void EntriNilaiHer::findCourse() {
    if (!tovarin::remedial::emptyLeftOver(this, *Adodc1, TableLeftOver))
        return;
    bool found = false;
    bool held = false;
    QStringList nims;
    if (!tovarin::ui::guarded(this, [&] {
            Module1::BukaKoneksi();
            Module1::Rs4->Open(QStringLiteral("select * from MataKuliah where KodeMK = ?"),
                               *Module1::Conn, {TxtKodeMK->text()});
            found = !Module1::Rs4->Eof();
            if (!found)
                return;
            // A course whose marks another PC types is refused, saying who.
            if (!tovarin::remedial::holdCourse(*Hold, Rows, QStringLiteral("Nilai her"),
                                               Module1::Rs4->Text(QStringLiteral("KodeMK")),
                                               false)) {
                held = true;
                return;
            }
            tovarin::ui::setFoundEntry(TxtKodeMK);
            LblNamaMk->setText(QLatin1Char(' ') + Module1::Rs4->Text(QStringLiteral("NamaMK")));
            DataGrid1->setFocus();
            DataGrid1->setCol(1);

            tovarin::data::Recordset failing;
            failing.Open(
                QStringLiteral("select distinct Mahasiswa.NIM from MataKuliah, Mahasiswa, Nilai "
                               "where Nilai.KodeMK = MataKuliah.KodeMK and Mahasiswa.NIM = "
                               "Nilai.NIM and Nilai.Total < 60 and MataKuliah.KodeMK = ?"),
                *Module1::Conn, {TxtKodeMK->text()});
            for (; !failing.Eof(); failing.MoveNext())
                nims << failing.Text(QStringLiteral("NIM"));
        }))
        return;
    if (held) {
        LblNamaMk->clear();
        List1->clear();
        TxtKodeMK->setFocus();
        return;
    }
    tovarin::remedial::showFailing(this, TxtKodeMK, List1, found, nims,
                                   QStringLiteral("Kode Mata Kuliah tidak terdaftar"),
                                   QStringLiteral("Data tidak ditemukan"));
}

void EntriNilaiHer::DataGrid1_KeyPress(int& KeyAscii) {
    tovarin::ui::keys::digitsOrEnter(KeyAscii);
}

void EntriNilaiHer::DataGrid1_AfterColEdit(int) {
    // Columns 1 and 3 are NIM and Nilai. An edit in the number or the name starts nothing.
    switch (DataGrid1->Col()) {
    case 1:
        studentEntered();
        break;
    case 3:
        markEntered();
        break;
    default:
        break;
    }
}

// A NIM is completed with the student's name and the grid waits for the mark;
// the row is stored with the mark.
void EntriNilaiHer::studentEntered() {
    bool found = false;
    if (!tovarin::ui::guarded(this, [&] {
            Module1::BukaKoneksi();
            Module1::Rs3->Open(QStringLiteral("select * from Mahasiswa where NIM = ?"),
                               *Module1::Conn, {Adodc1->Text(QStringLiteral("NIM"))});
            Module1::Rs3->Requery();
            found = !Module1::Rs3->Eof();
            if (!found)
                return;
            // The row is filled but neither updated nor left, because it must stay the current one
            // until its mark is typed; markEntered() does both.
            Adodc1->setField(QStringLiteral("NIM"), Module1::Rs3->Field(QStringLiteral("NIM")));
            Adodc1->setField(QStringLiteral("Nama"),
                             Module1::Rs3->Field(QStringLiteral("NamaMhs")));
            DataGrid1->setCol(3);
            // setField() has changed a cell the operator did not edit, so the grid is asked to
            // draw itself again and show the name.
            DataGrid1->viewport()->update();
        }))
        return;
    // The grid has not left the row, so going back to column 1 puts the operator on the NIM just
    // refused.
    if (!found) {
        MessageBox::ok(this, QStringLiteral("NIM Tidak Terdaftar"));
        DataGrid1->setCol(1);
    }
}

void EntriNilaiHer::markEntered() {
    // Carried out of the block so that a refused mark also skips JmlData(), which would move the
    // grid off the row whose mark has to be corrected.
    bool refused = false;
    if (!tovarin::ui::guarded(this,
                              [&] {
                                  // A mark above 100 stays in its cell for the operator to correct;
                                  // the row is stored without it.
                                  refused = tovarin::ui::warnAboveMaxMark(
                                      this, Adodc1->Field(QStringLiteral("Nilai")));
                                  if (refused)
                                      return;
                                  Adodc1->setField(QStringLiteral("Nilai"),
                                                   Adodc1->Field(QStringLiteral("Nilai")));
                                  // The row is stored before MoveNext() leaves it; column 1 then
                                  // awaits the next student's NIM.
                                  Adodc1->Update();
                                  Adodc1->MoveNext();
                                  DataGrid1->setCol(1);
                              }) ||
        refused)
        return;
    JmlData();
}

// The number of leading rows with a NIM, shown while it is counted; with none
// the label keeps what it showed. It leaves the grid on the first row
// without a NIM.
void EntriNilaiHer::JmlData() {
    // With a NIM in rows 1 to 3 and in row 5 the label ends at 3 and the grid stands on row 4.
    tovarin::remedial::countLeadingRows(*Adodc1, QStringLiteral("NIM"), LblJumlah, false);
}

// The marks of the grid, the new totals and the regrading are one save: when
// it fails nothing of it is stored and the rows stay for another try.
void EntriNilaiHer::CmdSimpan_Click() {
    // The marks are stored for the course shown: a code typed over since its
    // look-up stores none.
    if (!tovarin::remedial::readyToSave(this, TxtKodeMK, LblJumlah) ||
        !tovarin::ui::entryChosen(this, TxtKodeMK, QStringLiteral("Kode Mata Kuliah")))
        return;
    QStringList leftOut;
    if (!tovarin::ui::guarded(this, [&] {
            // The row being typed is stored first, without a refused mark.
            Adodc1->Update();
            std::vector<tovarin::remedial::RemedialMark> marks;
            QStringList numbers;
            for (Adodc1->MoveFirst(); !Adodc1->Eof(); Adodc1->MoveNext()) {
                marks.push_back(
                    {Adodc1->Text(QStringLiteral("NIM")), Adodc1->Text(QStringLiteral("Nilai"))});
                numbers << Adodc1->Text(QStringLiteral("Nomor"));
            }
            Module1::BukaKoneksi();
            for (int i : tovarin::remedial::saveRemedialMarks(*Module1::Conn, *Module1::Rs11,
                                                              TxtKodeMK->text(), marks))
                leftOut << QStringLiteral("No. %1: NIM %2 tidak terdaftar")
                               .arg(numbers[i], marks[size_t(i)].nim);
        }))
        return;
    Blank(QStringLiteral("Nilai her telah tersimpan."));
    if (Rows == tovarin::ui::WorkingRows::Own)
        Hold->release(); // the course is done
    TxtKodeMK->clear();
    tovarin::ui::clearFoundEntry(TxtKodeMK);
    TxtKodeMK->setFocus();
    List1->clear();
    MessageBox::leftOut(this, leftOut);
}

// The course code and its list stay.
void EntriNilaiHer::CmdBatal_Click() {
    Blank();
    TxtKodeMK->setFocus();
}

void EntriNilaiHer::CmdTutup_Click() {
    close();
}

// A working table that could not be emptied is emptied before the next course.
void EntriNilaiHer::Blank(const QString& stored) {
    TableLeftOver = !tovarin::remedial::blank(this, *Adodc1, {LblNamaMk, LblJumlah}, stored);
}

// Gives the table a new set of workingRows rows. It is called only at the first activation, after
// the hold is taken and the table is open.
void EntriNilaiHer::TabelKosong() {
    tovarin::ui::resetWorkingTable(*Adodc1, tovarin::remedial::workingRows);
}
