#pragma once

#include "toolkit/Screen.h"

class QPushButton;

// Refills the grade worksheet TransNilai with one row per student (number,
// name, class), dropping whatever marks it held. One button; after the
// transfer the window says so and closes itself.
class TransferMhs : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit TransferMhs(QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Command1_Click();

    QPushButton* Command1;
};
