/*
 * Decides whether a box's text counts as an entry, and refuses with a message when it does not. A
 * combo box is judged by its current index, a line edit by a copy of the found text kept as a
 * property on the widget. Typing over either therefore invalidates it without any signal handling.
 */
#include "ListEntry.h"

#include "MessageBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

namespace tovarin::ui {

namespace {
const char* const foundEntry = "tovarinFoundEntry";

// A combo box that is not editable has no line edit, so only the focus moves.
void focusAll(QWidget* box, QLineEdit* edit) {
    box->setFocus();
    if (edit)
        edit->selectAll();
}
} // namespace

// With "A1" picked and "A2" typed over it, the index still points at "A1" and the comparison
// fails.
bool holdsEntry(const QComboBox* box) {
    const int picked = box->currentIndex();
    return picked >= 0 && box->itemText(picked) == box->currentText();
}

// An empty box never counts, even if setFoundEntry recorded it.
bool holdsEntry(const QLineEdit* box) {
    const QVariant found = box->property(foundEntry);
    return found.isValid() && !box->text().isEmpty() && found.toString() == box->text();
}

void setFoundEntry(QLineEdit* box) {
    box->setProperty(foundEntry, box->text());
}

// Setting an invalid QVariant removes the dynamic property, so holdsEntry fails at isValid.
void clearFoundEntry(QLineEdit* box) {
    box->setProperty(foundEntry, QVariant());
}

bool entryChosen(QWidget* screen, QComboBox* box, const QString& caption) {
    if (holdsEntry(box))
        return true;
    const QString text = box->currentText();
    MessageBox::ok(screen, text.isEmpty()
                               ? QStringLiteral("%1 harus dipilih dari daftarnya.").arg(caption)
                               : QStringLiteral("%1 harus dipilih dari daftarnya; \"%2\" tidak "
                                                "dipilih dari daftar.")
                                     .arg(caption, text));
    focusAll(box, box->lineEdit());
    return false;
}

bool entryChosen(QWidget* screen, QLineEdit* box, const QString& caption) {
    if (holdsEntry(box))
        return true;
    MessageBox::ok(screen, QStringLiteral("%1 %2 belum dicari: tekan Enter di kotak %1, lalu "
                                          "simpan lagi.")
                               .arg(caption, box->text()));
    focusAll(box, box);
    return false;
}

} // namespace tovarin::ui
