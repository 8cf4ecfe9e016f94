/*
 * Switches four buttons between rest, input, edit and delete by changing captions and enabled
 * states. Screens read the mode back from those captions, so both must change together. Each start
 * function changes only what differs from rest, so it has to be called from rest, and idle is the
 * way back.
 */
#include "ModeButtons.h"

#include "toolkit/Controls.h"

#include <QLineEdit>
#include <QPushButton>

namespace tovarin::masterdata {

// The order of this list is fixed: the accessors pick their button by its position.
ModeButtons::ModeButtons(QWidget* parent, const Names& names, int minimumWidth)
    : QObject(parent), m_buttons{ui::newButton(parent, names.input, mode::Input),
                                 ui::newButton(parent, names.edit, mode::Edit),
                                 ui::newButton(parent, names.remove, mode::Hapus),
                                 ui::newButton(parent, names.close, mode::Tutup)} {
    for (QPushButton* b : m_buttons)
        b->setMinimumWidth(minimumWidth);
}

// Sets every caption and state afresh, so it works from whichever mode was left.
void ModeButtons::idle() {
    input()->setText(mode::Input);
    edit()->setText(mode::Edit);
    remove()->setText(mode::Hapus);
    close()->setText(mode::Tutup);
    for (QPushButton* b : m_buttons)
        b->setEnabled(true);
}

void ModeButtons::startInput(const QString& save) {
    input()->setText(save);
    edit()->setEnabled(false);
    remove()->setEnabled(false);
    close()->setText(mode::Batal);
}

void ModeButtons::startEdit(const QString& save) {
    input()->setEnabled(false);
    edit()->setText(save);
    remove()->setEnabled(false);
    close()->setText(mode::Batal);
}

void ModeButtons::startDelete() {
    input()->setEnabled(false);
    edit()->setEnabled(false);
    close()->setText(mode::Batal);
}

void ModeButtons::deleteByCode(QLineEdit* codeBox) {
    if (remove()->text() != mode::Hapus)
        return;
    // The screen takes over from here: it looks up the code and calls idle when done.
    startDelete();
    codeBox->setEnabled(true);
    codeBox->setFocus();
}

} // namespace tovarin::masterdata
