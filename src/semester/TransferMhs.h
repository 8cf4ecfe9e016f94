#pragma once

#include "PreparationWindow.h"

// Refills the grade worksheet TransNilai with one row per student (number,
// name, class), dropping whatever marks it held. One button; after the
// transfer the window says so and closes itself.
class TransferMhs : public PreparationWindow {
    Q_OBJECT
public:
    explicit TransferMhs(QWidget* parent = nullptr);
};
