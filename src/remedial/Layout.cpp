#include "Layout.h"

#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"

#include <QHeaderView>
#include <QLabel>

namespace tovarin::remedial {

QLabel* valueLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumHeight(label->fontMetrics().height() + 8);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* captionLabel(const QString& objectName, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void fitGrid(ui::DataGrid* grid, int rows, int stretch) {
    grid->horizontalHeader()->setSectionResizeMode(stretch, QHeaderView::Stretch);
    grid->setMinimumHeight(grid->verticalHeader()->defaultSectionSize() * rows +
                           grid->horizontalHeader()->sizeHint().height() + 2 * grid->frameWidth() +
                           2);
}

} // namespace tovarin::remedial
