#pragma once

#include "RemedialPrintWindow.h"

// The results of the remedial examinations of one department and semester.
// The department and semester lists are read when the window opens.
class CetakNilaiHer : public tovarin::printwindows::RemedialPrintWindow {
    Q_OBJECT
public:
    explicit CetakNilaiHer(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Command1_Click();

    QPushButton* Command1;
};
