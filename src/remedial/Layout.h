#pragma once

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

namespace tovarin::ui {
class DataGrid;
}

// Small pieces of the remedial windows' look.
namespace tovarin::remedial {

// A label that shows a value the program writes: sunken, as wide as needed.
QLabel* valueLabel(const QString& objectName, QWidget* parent);
// A caption label with the given text.
QLabel* captionLabel(const QString& objectName, const QString& text, QWidget* parent);
// A grid tall enough for `rows` rows without scrolling, whose column
// `stretch` takes the width the others leave.
void fitGrid(ui::DataGrid* grid, int rows, int stretch);
// A box for a code of `digits` digits, as wide as they need.
QLineEdit* codeBox(const QString& objectName, int digits, QWidget* parent);
// The bottom row: the count label `count` on the left, "Simpan", "Batal" and
// "Tutup" (CmdSimpan, CmdBatal, CmdTutup) on the right.
QHBoxLayout* saveCancelClose(QWidget* parent, QLabel* count, QPushButton*& save,
                             QPushButton*& cancel, QPushButton*& close);

} // namespace tovarin::remedial
