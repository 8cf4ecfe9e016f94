#pragma once

#include "PreparationWindow.h"

// Rebuilds the enrolment table Master: every student paired with every course
// of the student's department. One button; after the rebuild the window says
// so and closes itself. Closing it before the click leaves Master untouched.
class UpdateMaster : public PreparationWindow {
    Q_OBJECT
public:
    explicit UpdateMaster(QWidget* parent = nullptr);
};
