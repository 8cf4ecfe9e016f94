#pragma once

#include "toolkit/Screen.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tovarin::printing {
class ReportControl;
}

// The participant cards and the attendance list of the remedial
// examinations of one department and semester. The department list is read
// when the window opens; the semester is "1" or "2".
class CetakDataHer : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit CetakDataHer(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void print(const QString& file);

    QComboBox* Combo1;
    QComboBox* Combo2;
    QPushButton* Command1;
    QPushButton* Command2;
    QLabel* Label1;

    tovarin::printing::ReportControl* CR;
};
