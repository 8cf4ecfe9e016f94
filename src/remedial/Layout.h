#pragma once

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace tovarin::ui {
class DataGrid;
}

// Small pieces of the remedial windows' look.
namespace tovarin::remedial {

// A grid tall enough for `rows` rows without scrolling, whose column
// `stretch` takes the width the others leave.
void fitGrid(ui::DataGrid* grid, int rows, int stretch);
// The bottom row: the count label `count` on the left, "Simpan", "Batal" and
// "Tutup" (CmdSimpan, CmdBatal, CmdTutup, Alt+S, Alt+B, Alt+T) on the right.
QHBoxLayout* saveCancelClose(QWidget* parent, QLabel* count, QPushButton*& save,
                             QPushButton*& cancel, QPushButton*& close);

} // namespace tovarin::remedial
