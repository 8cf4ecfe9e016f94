#pragma once

#include "toolkit/Screen.h"

#include <initializer_list>

class QComboBox;
class QLabel;
class QPushButton;

namespace tovarin::printing {
class ReportControl;
}

namespace tovarin::printwindows {

// What the windows that print a remedial cycle's documents share: the list
// of departments (Combo1), the semester (Combo2), the department digit a
// pick sets (Label1, never shown) and the report control. Each window adds
// its buttons beside the lists and says which semesters it offers.
class RemedialPrintWindow : public tovarin::ui::Screen {
    Q_OBJECT
protected:
    RemedialPrintWindow(QWidget* parent, const char* name, const QString& caption);

    // The lists at the left and `buttons` at the right: the first beside the
    // department when there are two, the last beside the semester; then the
    // window takes its size and the focus goes to the department.
    void layOut(std::initializer_list<QPushButton*> buttons);
    // Opens the connection and fills the department list; the window then
    // adds its semesters (showSemesters).
    void loadDepartments();
    // Shows the initial texts of the two lists.
    void showChoices();
    // Opens `file` in the preview for the department and semester chosen,
    // once both are.
    void print(const QString& file);

    QComboBox* Combo1;
    QComboBox* Combo2;
    QLabel* Label1;
    tovarin::printing::ReportControl* CR;

private:
    void Combo1_Click();
};

} // namespace tovarin::printwindows
