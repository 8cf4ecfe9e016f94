/*
 * Builds a window of print commands and turns the operator's choice into a selection formula for a
 * report. The constructor creates and arranges the widgets, and Form_Load later fills the lists
 * from the database. Each command that needs a choice first makes sure the box no longer shows its
 * initial text, then asks pw::picked, and only then opens the report through CR. The hidden Text1
 * carries the department digit from the pick in CboKRS to the exam card command.
 */
#include "CetakBerkas.h"

#include "PrintCommand.h"
#include "data/Recordset.h"
#include "printing/preview/ReportControl.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using tovarin::ui::MessageBox;
namespace pw = tovarin::printwindows;

namespace {
// Column 1 takes the spare width, so the buttons in column 2 stay at the right edge of each panel.
// Giving the panel to the constructor also installs the grid as its layout.
QGridLayout* panelGrid(QFrame* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    return grid;
}

// The boxes start with a prompt such as "Jurusan" as their text, so a text alone does not prove a
// choice. With that prompt, "Jurusan" and an empty text both give false.
bool chosen(const QComboBox* box, const QString& initialText) {
    const QString text = box->currentText();
    return text != initialText && !text.isEmpty();
}
} // namespace

// The order matters: layOut places and measures the widgets, Command1 included, so they must all
// exist by then, and the size hint is right only once the layout is in place.
CetakBerkas::CetakBerkas(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("CetakBerkas"));
    setWindowTitle(QStringLiteral("Cetak Berkas"));
    makePanels();
    Command1 =
        tovarin::ui::newCommandButton(this, "Command1", QStringLiteral("Cetak Form Daftar Nilai"));
    Label1 = tovarin::ui::newLabel(this, "Label1", QStringLiteral(" Semester"));
    Label1->hide();

    CR = tovarin::ui::named(new tovarin::printing::ReportControl(this), "CR");
    layOut();
    // Follows the panels from top to bottom. Text1 is left out because it is hidden.
    tovarin::ui::orderTabs({CboKTM, CmdCetakKTM, CboKRS, CboSMT, CmdCetakKRS, CboAbsen,
                            CmdCetakAbsenKelas, CboAbsenUjian, CmdCetakAbsenUjian, Command1});
    connect(CmdCetakKTM, &QPushButton::clicked, this, &CetakBerkas::CmdCetakKTM_Click);
    connect(CmdCetakKRS, &QPushButton::clicked, this, &CetakBerkas::CmdCetakKRS_Click);
    connect(CmdCetakAbsenKelas, &QPushButton::clicked, this,
            &CetakBerkas::CmdCetakAbsenKelas_Click);
    connect(CmdCetakAbsenUjian, &QPushButton::clicked, this,
            &CetakBerkas::CmdCetakAbsenUjian_Click);
    connect(Command1, &QPushButton::clicked, this, &CetakBerkas::Command1_Click);

    // The lists are still empty here; Form_Load shows the texts again after filling them.
    showInitialTexts();
    // Fixes the window at the size its layout asks for, so it cannot be resized.
    setFixedSize(sizeHint());
    tovarin::ui::centerOnScreen(this);
    tovarin::ui::closeOnEscape(this);
    CboKTM->setFocus();
}

// A panel for each document: its list, what else it asks, its command.
void CetakBerkas::makePanels() {
    constexpr int wide = 30; // the longest department name

    Picture1 = tovarin::ui::newSunkenPanel(this, "Picture1");
    CboKTM = tovarin::ui::newListBox(Picture1, "CboKTM", wide);
    CmdCetakKTM =
        tovarin::ui::newCommandButton(Picture1, "CmdCetakKTM", QStringLiteral("Cetak KTM"));

    Picture2 = tovarin::ui::newSunkenPanel(this, "Picture2");
    // The handler runs on a pick and keeps Text1 in step with the department; the other lists are
    // read only when their command is clicked.
    CboKRS = tovarin::ui::newListBox(Picture2, "CboKRS", wide, [this] { CboKRS_Click(); });
    Label2 = tovarin::ui::newLabel(Picture2, "Label2", QStringLiteral(" Semester :"));
    CboSMT = tovarin::ui::newListBox(Picture2, "CboSMT", 4);
    Label2->setBuddy(CboSMT);
    // The department digit of the exam card: set by picking a department,
    // read by the command; the operator has no need to see it.
    Text1 = tovarin::ui::newTextBox(Picture2, "Text1");
    Text1->setReadOnly(true);
    Text1->hide();
    CmdCetakKRS =
        tovarin::ui::newCommandButton(Picture2, "CmdCetakKRS", QStringLiteral("Cetak Kartu Ujian"));

    Picture3 = tovarin::ui::newSunkenPanel(this, "Picture3");
    CboAbsen = tovarin::ui::newListBox(Picture3, "CboAbsen", wide);
    CmdCetakAbsenKelas = tovarin::ui::newCommandButton(Picture3, "CmdCetakAbsenKelas",
                                                       QStringLiteral("Cetak Absen Kelas"));

    Picture4 = tovarin::ui::newSunkenPanel(this, "Picture4");
    CboAbsenUjian = tovarin::ui::newListBox(Picture4, "CboAbsenUjian", wide);
    CmdCetakAbsenUjian = tovarin::ui::newCommandButton(Picture4, "CmdCetakAbsenUjian",
                                                       QStringLiteral("Cetak Absen Ujian"));
}

// The panels one below the other, the form's command under them; the
// commands in one column, all as wide as the widest.
void CetakBerkas::layOut() {
    // Two passes, because the widest button is known only after all have been measured. Minimum
    // widths of 90, 120 and 100 would make every button 120 wide.
    int buttonWidth = 0;
    for (QPushButton* b :
         {CmdCetakKTM, CmdCetakKRS, CmdCetakAbsenKelas, CmdCetakAbsenUjian, Command1})
        buttonWidth = std::max(buttonWidth, b->minimumWidth());
    for (QPushButton* b :
         {CmdCetakKTM, CmdCetakKRS, CmdCetakAbsenKelas, CmdCetakAbsenUjian, Command1})
        b->setFixedWidth(buttonWidth);

    QGridLayout* g1 = panelGrid(Picture1);
    // The list spans the first two columns, leaving the third to the button. The second panel
    // splits these two columns in its next row for the label and the semester.
    g1->addWidget(CboKTM, 0, 0, 1, 2);
    g1->addWidget(CmdCetakKTM, 0, 2);

    QGridLayout* g2 = panelGrid(Picture2);
    g2->addWidget(CboKRS, 0, 0, 1, 2);
    g2->addWidget(CmdCetakKRS, 0, 2);
    g2->addWidget(Label2, 1, 0);
    g2->addWidget(CboSMT, 1, 1, Qt::AlignLeft);

    QGridLayout* g3 = panelGrid(Picture3);
    g3->addWidget(CboAbsen, 0, 0, 1, 2);
    g3->addWidget(CmdCetakAbsenKelas, 0, 2);

    QGridLayout* g4 = panelGrid(Picture4);
    g4->addWidget(CboAbsenUjian, 0, 0, 1, 2);
    g4->addWidget(CmdCetakAbsenUjian, 0, 2);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(8);
    for (QFrame* panel : {Picture1, Picture2, Picture3, Picture4})
        outer->addWidget(panel);
    auto* last = new QHBoxLayout;
    // The side margins repeat those of panelGrid, so that Command1 lines up with the buttons
    // inside the panels above.
    last->setContentsMargins(12, 4, 12, 0);
    last->addStretch(1);
    last->addWidget(Command1);
    outer->addLayout(last);
}

// The lists, each read on a connection opened for it: classes, departments
// (into the three department boxes), semesters.
void CetakBerkas::Form_Load() {
    using tovarin::data::Recordset;
    Module1::BukaKoneksi();
    {
        // The inner block ends the recordset before the connection it reads from is closed.
        Recordset rs;
        rs.Open(QStringLiteral("select Distinct Kelas from Mahasiswa"), *Module1::Conn);
        pw::addRows(rs, QStringLiteral("Kelas"), {CboAbsen});
    }
    Module1::Conn->Close();
    Module1::BukaKoneksi();
    // One call fills all three boxes, so they offer the same departments. It is given no
    // connection and needs the shared one opened just before.
    pw::addDepartments({CboKTM, CboKRS, CboAbsenUjian});
    Module1::Conn->Close();
    Module1::BukaKoneksi();
    {
        Recordset rs;
        rs.Open(QStringLiteral("select Distinct smt from matakuliah"), *Module1::Conn);
        pw::addRows(rs, QStringLiteral("SMT"), {CboSMT});
    }
    // Shown again because a combo box can select a row of its own when rows are added, which would
    // pass for a choice nobody made.
    showInitialTexts();
}

// These texts are also what the commands compare with to see whether something was chosen, so a
// text changed here must change there too. The semester box starts empty, and its command tests
// for an empty text instead.
void CetakBerkas::showInitialTexts() {
    pw::showText(CboKTM, QStringLiteral("Jurusan"));
    pw::showText(CboKRS, QStringLiteral("Jurusan"));
    pw::showText(CboSMT, QString());
    pw::showText(CboAbsen, QStringLiteral("Kelas"));
    pw::showText(CboAbsenUjian, QStringLiteral("Jurusan"));
}

// A department without a digit leaves Text1 as it was. After a pick that set 3, picking such a
// department still leaves 3 there, which is why CmdCetakKRS_Click asks departmentDigit again.
void CetakBerkas::CboKRS_Click() {
    if (const auto digit = pw::departmentDigit(CboKRS->currentText()))
        Text1->setText(*digit);
}

// Both checks come before the report is opened, and either one ends the command. The first catches
// the untouched box and puts the focus back on it.
void CetakBerkas::CmdCetakKTM_Click() {
    if (!chosen(CboKTM, QStringLiteral("Jurusan"))) {
        MessageBox::ok(this, QStringLiteral("Anda belum memilih Jurusannya"));
        pw::focusBox(CboKTM);
        return;
    }
    if (!pw::picked(this, {{CboKTM, "Jurusan"}}))
        return;
    tovarin::ui::guarded(this, [this] {
        CR->openInPreview(QStringLiteral("\\KTM.rpt"),
                          pw::departmentFormula(CboKTM->currentText()));
    });
}

void CetakBerkas::CmdCetakKRS_Click() {
    if (CboSMT->currentText().isEmpty() || !chosen(CboKRS, QStringLiteral("Jurusan"))) {
        MessageBox::ok(this, QStringLiteral("Pilih Jurusan dan semesternya"));
        // The focus goes to the first thing still missing: to the department if it is not chosen,
        // even when the semester is missing too, otherwise to the semester.
        pw::focusBox(chosen(CboKRS, QStringLiteral("Jurusan")) ? CboSMT : CboKRS);
        return;
    }
    if (!pw::picked(this, {{CboKRS, "Jurusan"}, {CboSMT, "Semester"}}))
        return;
    // The digit left by an earlier pick belongs to that department: one
    // without course digit of its own gets no course on its cards rather
    // than another department's.
    const QString department = CboKRS->currentText();
    // departmentDigit serves only as a test here; the value itself comes from Text1.
    const QString digit = pw::departmentDigit(department) ? Text1->text() : QString();
    // The lambda holds department and digit by reference, so it relies on guarded running it
    // before returning. The other commands capture only this and read their box inside.
    tovarin::ui::guarded(this, [&] {
        CR->openInPreview(QStringLiteral("\\KPU.rpt"),
                          pw::departmentSemesterFormula(department, digit, CboSMT->currentText()));
    });
}

void CetakBerkas::CmdCetakAbsenKelas_Click() {
    if (!chosen(CboAbsen, QStringLiteral("Kelas"))) {
        MessageBox::ok(this, QStringLiteral("Anda belum memilih Kelasnya"));
        pw::focusBox(CboAbsen);
        return;
    }
    if (!pw::picked(this, {{CboAbsen, "Kelas"}}))
        return;
    tovarin::ui::guarded(this, [this] {
        // The class is the whole condition, written out here because the department formulas do
        // not cover it. The chosen text goes through pw::literal rather than into the formula as
        // it stands.
        CR->openInPreview(QStringLiteral("\\absen kelas.rpt"),
                          QStringLiteral("{Mahasiswa.Kelas}=") +
                              pw::literal(CboAbsen->currentText()));
    });
}

// Builds the same department formula as the student cards, but from its own box and for another
// report, so a department picked in another panel has no effect here.
void CetakBerkas::CmdCetakAbsenUjian_Click() {
    if (!chosen(CboAbsenUjian, QStringLiteral("Jurusan"))) {
        MessageBox::ok(this, QStringLiteral("Anda belum memilih jurusannya"));
        pw::focusBox(CboAbsenUjian);
        return;
    }
    if (!pw::picked(this, {{CboAbsenUjian, "Jurusan"}}))
        return;
    tovarin::ui::guarded(this, [this] {
        CR->openInPreview(QStringLiteral("\\absen ujian.rpt"),
                          pw::departmentFormula(CboAbsenUjian->currentText()));
    });
}

// The grade-list form takes no choice and sets no formula.
void CetakBerkas::Command1_Click() {
    tovarin::ui::guarded(this,
                         [this] { CR->openInPreview(QStringLiteral("\\form daftar nilai.rpt")); });
}
