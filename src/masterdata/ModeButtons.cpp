#include "ModeButtons.h"

#include "toolkit/Named.h"

#include <QLineEdit>
#include <QPushButton>

namespace tovarin::masterdata::mode {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = ui::named(new QPushButton(caption, parent), name);
    b->setMinimumWidth(90);
    return b;
}

void idle(QPushButton* input, QPushButton* edit, QPushButton* remove, QPushButton* close) {
    input->setText(Input);
    edit->setText(Edit);
    remove->setText(Hapus);
    close->setText(Tutup);
    for (QPushButton* b : {input, edit, remove, close})
        b->setEnabled(true);
}

void startInput(QPushButton* input, QPushButton* edit, QPushButton* remove, QPushButton* close,
                const QString& save) {
    input->setText(save);
    edit->setEnabled(false);
    remove->setEnabled(false);
    close->setText(Batal);
}

void startEdit(QPushButton* input, QPushButton* edit, QPushButton* remove, QPushButton* close,
               const QString& save) {
    input->setEnabled(false);
    edit->setText(save);
    remove->setEnabled(false);
    close->setText(Batal);
}

void startDelete(QPushButton* input, QPushButton* edit, QPushButton* close) {
    input->setEnabled(false);
    edit->setEnabled(false);
    close->setText(Batal);
}

void deleteByCode(QPushButton* input, QPushButton* edit, QPushButton* remove, QPushButton* close,
                  QLineEdit* codeBox) {
    if (remove->text() != Hapus)
        return;
    startDelete(input, edit, close);
    codeBox->setEnabled(true);
    codeBox->setFocus();
}

} // namespace tovarin::masterdata::mode
