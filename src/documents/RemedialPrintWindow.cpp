/*
 * Base for windows that print by department and semester: it owns the two lists, a hidden label
 * with the department digit and the report control, and leaves the buttons and report files to the
 * derived window. layOut arranges what the constructor made together with the derived window's
 * buttons, and loadDepartments fills the first list. A department pick stores its digit in Label1,
 * from where print checks it and puts it into the formula.
 */
#include "RemedialPrintWindow.h"

#include "PrintCommand.h"
#include "printing/preview/ReportControl.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/Window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tovarin::printwindows {

RemedialPrintWindow::RemedialPrintWindow(QWidget* parent, const char* name, const QString& caption)
    : Screen(parent) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    Combo1 = ui::newListBox(this, "Combo1", 30, [this] { Combo1_Click(); });
    Combo2 = ui::newListBox(this, "Combo2", 8);
    // The department digit, set by picking a department; never shown.
    Label1 = ui::newLabel(this, "Label1");
    Label1->hide();
    CR = ui::named(new printing::ReportControl(this), "CR");
}

void RemedialPrintWindow::layOut(std::initializer_list<QPushButton*> buttons) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(Combo1, 0, 0);
    // A single button is both first and last, so it is placed once, beside the semester. At least
    // one must be given, as the last one is read in any case.
    if (buttons.size() > 1)
        grid->addWidget(*buttons.begin(), 0, 1);
    grid->addWidget(Combo2, 1, 0, Qt::AlignLeft);
    grid->addWidget(*(buttons.end() - 1), 1, 1);

    QWidget* previous = Combo2;
    setTabOrder(Combo1, Combo2);
    for (QPushButton* b : buttons) {
        setTabOrder(previous, b);
        previous = b;
    }

    showChoices();
    setFixedSize(sizeHint());
    ui::centerOnScreen(this);
    ui::closeOnEscape(this);
    Combo1->setFocus();
}

void RemedialPrintWindow::loadDepartments() {
    Module1::BukaKoneksi();
    // Filling the empty list makes its first department current, so showChoices has to run after
    // it to bring the caption back.
    addDepartments({Combo1});
}

void RemedialPrintWindow::showChoices() {
    showText(Combo1, QStringLiteral("Jurusan"));
    showText(Combo2, QStringLiteral("Semester"));
}

void RemedialPrintWindow::Combo1_Click() {
    // A text without a digit leaves Label1 as it was, so an empty label means that no pick has
    // given a digit yet.
    if (const auto digit = departmentDigit(Combo1->currentText()))
        Label1->setText(*digit);
}

void RemedialPrintWindow::print(const QString& file) {
    if (!remedialChoiceMade(this, Combo1, Combo2, Label1->text()))
        return;
    ui::guarded(this, [&] {
        CR->openInPreview(file, departmentSemesterFormula(Combo1->currentText(), Label1->text(),
                                                          Combo2->currentText()));
    });
}

} // namespace tovarin::printwindows
