#pragma once

#include "toolkit/Screen.h"

class QPushButton;

// Rebuilds the enrolment table Master: every student paired with every course
// of the student's department. One button; after the rebuild the window says
// so and closes itself. Closing it before the click leaves Master untouched.
class UpdateMaster : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit UpdateMaster(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Command1_Click();

    QPushButton* Command1;
};
