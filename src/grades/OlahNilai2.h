#pragma once

#include "ClassSave.h"
#include "toolkit/GridColumn.h"
#include "toolkit/Screen.h"

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace tovarin::ui {
class Adodc;
class WorkHold;
class DataGrid;
} // namespace tovarin::ui

// Grade entry: the operator picks a lecturer, one of the lecturer's courses
// and one of the classes it is taught to. The grid shows the grades stored
// for that course and class, or else the class's worksheet rows; every mark
// typed recomputes the row, which is written when the grid moves on. "Simpan"
// stores the grid in Nilai and resets the class's worksheet rows.
class OlahNilai2 : public tovarin::ui::Screen {
    Q_OBJECT
public:
    explicit OlahNilai2(QWidget* parent = nullptr);
    // The columns of the grade grid: captions, fields, which are the
    // computed ones (read-only) and their widths.
    static QList<tovarin::ui::GridColumn> gridColumns();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void Combo1_Click();
    void Combo2_Click();
    void Combo3_Click();
    void DataGrid1_KeyPress(int& KeyAscii);
    void DataGrid1_AfterColEdit(int column);
    void CmdSimpanData_Click();
    void CmdBatal_Click();
    void CmdTutup_Click();

    // What activation does: the worksheet rows of the class in Combo3 reset,
    // the grid bound to its data source with no rows.
    void Aktivasi();
    void Semula();
    void KosongkanNilai();
    void KosongkanGrid();
    void putClassDown();

    // Throws holds::Refused when the class is only being looked at, or when
    // another PC has taken it over since it was picked (the grid then stays
    // read-only until the class is picked again).
    void requireHold();

    // The codes the boxes hold, read back by position.
    QString kodeDosen() const;
    QString kodeMK() const;
    QString kelas() const;

    QLabel* Label6;
    QComboBox* Combo1;
    QLabel* Label7;
    QComboBox* Combo2;
    QLabel* Label8;
    QComboBox* Combo3;
    QLabel* Label5;
    QLabel* LBJumlah;
    // The state of the class's grades in the current period; whether it is
    // final (then shown read only).
    QLabel* LblStatus;
    bool showState();
    tovarin::ui::DataGrid* DataGrid1;
    tovarin::ui::Adodc* Adodc1;
    tovarin::ui::WorkHold* Hold;
    // Whether the grid's rows were the class's stored grades or its worksheet.
    std::optional<tovarin::grades::SaveKind> Read;
    // Why the class shown can only be looked at (empty while it is held).
    QString Watching;
    // Stored rows the grid has written since the class was chosen.
    int RowsWritten = 0;
    QPushButton* CmdSimpanData;
    QPushButton* CmdBatal;
    QPushButton* CmdTutup;
};
