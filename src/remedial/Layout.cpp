#include "Layout.h"

#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

QLineEdit* codeBox(const QString& objectName, int digits, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 24);
    return box;
}

QHBoxLayout* saveCancelClose(QWidget* parent, QLabel* count, QPushButton*& save,
                             QPushButton*& cancel, QPushButton*& close) {
    count->setFixedWidth(60);
    save = new QPushButton(QStringLiteral("Simpan"), parent);
    save->setObjectName(QStringLiteral("CmdSimpan"));
    cancel = new QPushButton(QStringLiteral("Batal"), parent);
    cancel->setObjectName(QStringLiteral("CmdBatal"));
    close = new QPushButton(QStringLiteral("Tutup"), parent);
    close->setObjectName(QStringLiteral("CmdTutup"));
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
