#pragma once

#include "toolkit/Screen.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tovarin::printing {
class ReportControl;
}

// The results of the remedial examinations of one department and semester.
// The department and semester lists are read when the window opens.
class CetakNilaiHer : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit CetakNilaiHer(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Combo1_Click();
    void Command1_Click();

    QComboBox* Combo1;
    QComboBox* Combo2;
    QPushButton* Command1;
    QLabel* Label1;

    tovarin::printing::ReportControl* CR;
};
