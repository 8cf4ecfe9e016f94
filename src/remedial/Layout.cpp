/*
 * Sizes a grid and builds the button row for the remedial windows, leaving the buttons' signals
 * for the caller to connect.
 */
#include "Layout.h"

#include "toolkit/Adodc.h"
#include "toolkit/Controls.h"
#include "toolkit/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tovarin::remedial {

void fitGrid(ui::DataGrid* grid, int rows, int stretch) {
    grid->horizontalHeader()->setSectionResizeMode(stretch, QHeaderView::Stretch);
    // A minimum only, so a layout may still make the grid taller: 15 rows of 24 pixels need 360,
    // plus the header, both frame edges and 2 pixels.
    grid->setMinimumHeight(grid->verticalHeader()->defaultSectionSize() * rows +
                           grid->horizontalHeader()->sizeHint().height() + 2 * grid->frameWidth() +
                           2);
}

QHBoxLayout* saveCancelClose(QWidget* parent, QLabel* count, QPushButton*& save,
                             QPushButton*& cancel, QPushButton*& close) {
    count->setFixedWidth(60);
    save = tovarin::ui::newButton(parent, "CmdSimpan", QStringLiteral("&Simpan"));
    cancel = tovarin::ui::newButton(parent, "CmdBatal", QStringLiteral("&Batal"));
    close = tovarin::ui::newButton(parent, "CmdTutup", QStringLiteral("&Tutup"));
    // The row is made without a parent: the caller must add it to a layout of its own, which then
    // owns it.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(count);
    buttons->addStretch(1);
    for (QPushButton* b : {save, cancel, close}) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    return buttons;
}

} // namespace tovarin::remedial
