/*
 * Offers two prints in one window, a semester report by department and a detailed one by class,
 * each with its own group of boxes. Form_Load fills both groups over one shared connection. The
 * commands then check their own group and join the choices into a selection formula, which CR
 * opens in the preview. Text1 passes the digit of the picked department from Combo1_Click to the
 * first command.
 */
#include "CetakNilaiSemester.h"

#include "PrintCommand.h"
#include "data/Recordset.h"
#include "printing/preview/ReportControl.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using tovarin::ui::MessageBox;
namespace pw = tovarin::printwindows;

// The boxes are empty while the window is being built, and the size is fixed only after both
// groups are in the outer layout, since it comes from the size hint.
CetakNilaiSemester::CetakNilaiSemester(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("CetakNilaiSemester"));
    setWindowTitle(QStringLiteral("Nilai Semester"));

    Frame1 = tovarin::ui::named(new QGroupBox(QStringLiteral("Cetak IPS"), this), "Frame1");
    // Of the lists, only this one acts on a pick, because its digit has to be looked up; the
    // others are read when a command runs.
    Combo1 = tovarin::ui::newListBox(Frame1, "Combo1", 30, [this] { Combo1_Click(); });
    Combo2 = tovarin::ui::newListBox(Frame1, "Combo2", 8);
    // The digit of the department picked from the list; only a pick sets it.
    Text1 = tovarin::ui::newTextBox(Frame1, "Text1");
    // Read-only and without focus, so the operator sees the digit but cannot type in it or tab to
    // it.
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text1->setAlignment(Qt::AlignCenter);
    // Measured in the box's own font: the width of two zeros plus 16 pixels for the frame and
    // margins.
    Text1->setFixedWidth(QFontMetrics(Text1->font()).horizontalAdvance(QStringLiteral("00")) + 16);
    CboPeriode = tovarin::ui::newComboBox(Frame1, "CboPeriode");
    ChkFinal = tovarin::ui::named(
        new QCheckBox(QStringLiteral("Hanya nilai yang sudah final"), Frame1), "ChkFinal");
    Command1 =
        tovarin::ui::newCommandButton(Frame1, "Command1", QStringLiteral("Cetak Nilai Semester"));

    Frame2 =
        tovarin::ui::named(new QGroupBox(QStringLiteral("Cetak Rincian Nilai"), this), "Frame2");
    Combo3 = tovarin::ui::newListBox(Frame2, "Combo3", 30);
    Combo4 = tovarin::ui::newListBox(Frame2, "Combo4", 8);
    CboPeriodeKelas = tovarin::ui::newComboBox(Frame2, "CboPeriodeKelas");
    Command2 =
        tovarin::ui::newCommandButton(Frame2, "Command2", QStringLiteral("Cetak Rincian Nilai"));

    CR = tovarin::ui::named(new tovarin::printing::ReportControl(this), "CR");

    // The buttons sit in different groups, so no layout evens them out; both get the larger
    // minimum width.
    const int buttonWidth = std::max(Command1->minimumWidth(), Command2->minimumWidth());
    Command1->setFixedWidth(buttonWidth);
    Command2->setFixedWidth(buttonWidth);

    auto* g1 = new QGridLayout(Frame1);
    g1->setContentsMargins(12, 14, 12, 12);
    g1->setHorizontalSpacing(10);
    g1->setVerticalSpacing(8);
    g1->addWidget(Combo1, 0, 0, 1, 2);
    g1->addWidget(Combo2, 1, 0);
    g1->addWidget(Text1, 1, 1, Qt::AlignLeft);
    g1->addWidget(CboPeriode, 2, 0, 1, 2);
    g1->addWidget(ChkFinal, 3, 0, 1, 2);
    g1->addWidget(Command1, 4, 0, 1, 2, Qt::AlignRight);
    g1->setColumnStretch(1, 1);

    auto* g2 = new QGridLayout(Frame2);
    g2->setContentsMargins(12, 14, 12, 12);
    g2->setHorizontalSpacing(10);
    g2->setVerticalSpacing(8);
    g2->addWidget(Combo3, 0, 0, 1, 2);
    g2->addWidget(Combo4, 1, 0);
    g2->addWidget(CboPeriodeKelas, 2, 0, 1, 2);
    g2->addWidget(Command2, 3, 0, 1, 2, Qt::AlignRight);
    g2->setColumnStretch(1, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(10);
    outer->addWidget(Frame1);
    outer->addWidget(Frame2);

    // Chained pair by pair: each call puts the second widget right after the first, so the order
    // runs through the first group and then the second. Text1 takes no focus and is left out.
    setTabOrder(Combo1, Combo2);
    setTabOrder(Combo2, CboPeriode);
    setTabOrder(CboPeriode, ChkFinal);
    setTabOrder(ChkFinal, Command1);
    setTabOrder(Command1, Combo3);
    setTabOrder(Combo3, Combo4);
    setTabOrder(Combo4, CboPeriodeKelas);
    setTabOrder(CboPeriodeKelas, Command2);

    connect(Command1, &QPushButton::clicked, this, &CetakNilaiSemester::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &CetakNilaiSemester::Command2_Click);

    showInitialTexts();
    setFixedSize(sizeHint());
    tovarin::ui::centerOnScreen(this);
    tovarin::ui::closeOnEscape(this);
    Combo1->setFocus();
}

// The lists; the shared connection is closed afterwards and stays closed
// until the next operation that opens it.
void CetakNilaiSemester::Form_Load() {
    // Opened once for all the lists, so everything that reads must stand before the Close at the
    // end.
    Module1::BukaKoneksi();
    pw::addDepartments({Combo1});
    Module1::Rs4->Open(QStringLiteral("select distinct smt from matakuliah"), *Module1::Conn);
    // One query serves both semester boxes, so the two groups offer the same semesters.
    pw::addRows(*Module1::Rs4, QStringLiteral("smt"), {Combo2, Combo4});
    Module1::Rs3->Open(QStringLiteral("select distinct kelas from mahasiswa"), *Module1::Conn);
    pw::addRows(*Module1::Rs3, QStringLiteral("kelas"), {Combo3});
    pw::addPeriods(CboPeriode, false);
    pw::addPeriods(CboPeriodeKelas, false);
    // Comes after the filling so that the prompts, not a row, are what the boxes show. The period
    // boxes are not touched and keep what addPeriods left in them.
    showInitialTexts();
    Module1::Conn->Close();
}

// The commands compare with "Semester" and "Kelas" to recognise an untouched box, so these words
// must stay the same in both places.
void CetakNilaiSemester::showInitialTexts() {
    pw::showText(Combo1, QStringLiteral("Jurusan"));
    pw::showText(Combo2, QStringLiteral("Semester"));
    pw::showText(Combo3, QStringLiteral("Kelas"));
    pw::showText(Combo4, QStringLiteral("Semester"));
}

void CetakNilaiSemester::Combo1_Click() {
    if (const auto digit = pw::departmentDigit(Combo1->currentText()))
        Text1->setText(*digit);
}

void CetakNilaiSemester::Command1_Click() {
    const QString semester = Combo2->currentText();
    // The department is tested through Text1, which starts empty; the semester is tested against
    // its prompt and against an empty text.
    if (semester == QLatin1String("Semester") || semester.isEmpty() || Text1->text().isEmpty()) {
        MessageBox::ok(this, QStringLiteral("Pilih Jurusan dan Semesternya..!"));
        pw::focusBox(Combo1);
        return;
    }
    if (!pw::picked(this, {{Combo1, "Jurusan"}, {Combo2, "Semester"}}))
        return;
    // Captures semester by reference, so guarded has to run the lambda before it returns.
    tovarin::ui::guarded(this, [&] {
        // The period and final-grade parts are appended with no joining word, so each must bring
        // its own or be empty.
        CR->openInPreview(
            QStringLiteral("\\Nilai Semester.rpt"),
            pw::departmentSemesterFormula(Combo1->currentText(), Text1->text(), semester) +
                pw::periodFormula(CboPeriode) + pw::finalOnlyFormula(ChkFinal));
    });
}

void CetakNilaiSemester::Command2_Click() {
    // Tests only the boxes of the second group, so a choice made in the first has no effect on
    // this print.
    if (Combo4->currentText() == QLatin1String("Semester") ||
        Combo3->currentText() == QLatin1String("Kelas")) {
        MessageBox::ok(this, QStringLiteral("Pilih Kelas dan semester..!"));
        pw::focusBox(Combo3);
        return;
    }
    if (!pw::picked(this, {{Combo3, "Kelas"}, {Combo4, "Semester"}}))
        return;
    tovarin::ui::guarded(this, [this] {
        // [1] takes the first character of smt, counted from 1. For semester 3 and class 2A the
        // formula asks for a first character of 3 and a class equal to 2A, with the period part
        // after them. ChkFinal plays no part in this report.
        CR->openInPreview(
            QStringLiteral("\\Nilai Kelas.rpt"),
            QStringLiteral("{matakuliah.smt}[1]=") + pw::literal(Combo4->currentText()) +
                QStringLiteral(" and {mahasiswa.kelas}=") + pw::literal(Combo3->currentText()) +
                pw::periodFormula(CboPeriodeKelas));
    });
}
