#pragma once

#include "RemedialPrintWindow.h"

// The participant cards and the attendance list of the remedial
// examinations of one department and semester. The department list is read
// when the window opens; the semester is "1" or "2".
class CetakDataHer : public tovarin::printwindows::RemedialPrintWindow {
    Q_OBJECT
public:
    explicit CetakDataHer(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Command1_Click();
    void Command2_Click();

    QPushButton* Command1;
    QPushButton* Command2;
};
