#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

// A box's text becomes a stored code or a printed selection only when it is
// an entry of the box's list. In a list box (setupCombo) that is the entry
// last picked from its list: text typed over it picks nothing, even when it
// reads like another entry, and what the pick brought up (the next list, the
// grid, a department's digit) belongs to the entry picked. In a code box it is
// the code its look-up found (setFoundEntry).
namespace tovarin::ui {

bool holdsEntry(const QComboBox* box);
bool holdsEntry(const QLineEdit* box);

// The code box's look-up found what it holds now; cleared, nothing is found.
void setFoundEntry(QLineEdit* box);
void clearFoundEntry(QLineEdit* box);

// Unless the box holds an entry: says so over `screen`, naming the box by its
// caption and what it holds, puts the focus into it with its text selected,
// and returns false.
bool entryChosen(QWidget* screen, QComboBox* box, const QString& caption);
bool entryChosen(QWidget* screen, QLineEdit* box, const QString& caption);

} // namespace tovarin::ui
