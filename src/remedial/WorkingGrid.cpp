/*
 * Helpers that let a window fill, count, save and empty a grid of numbered rows. They keep no
 * state of their own: the source, hold, labels and flags belong to the caller and come in as
 * arguments. The result of openWorkingTable goes to holdCourse, which takes a course hold only for
 * Own rows. The grid's height and both ways of emptying it use the same workingRows.
 */
#include "WorkingGrid.h"

#include "Layout.h"
#include "WorkingTable.h"
#include "data/DbError.h"
#include "toolkit/Adodc.h"
#include "toolkit/Controls.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Guard.h"
#include "toolkit/KeyPressFilter.h"
#include "toolkit/Keys.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TextBox.h"
#include "toolkit/WorkHold.h"
#include "toolkit/WorkingTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <exception>

namespace tovarin::remedial {

void makeWorkingGrid(QWidget* parent, const QList<ui::GridColumn>& columns, ui::Adodc*& source,
                     ui::DataGrid*& grid) {
    source = ui::named(new ui::Adodc(parent), "Adodc1");
    grid = ui::named(new ui::DataGrid(parent), "DataGrid1");
    grid->setColumns(columns);
    grid->setDataSource(source);
    fitGrid(grid, workingRows, 2);
}

ui::WorkingRows openWorkingTable(ui::WorkHold& hold, ui::Adodc& source, const QString& table,
                                 const QString& sharedHold) {
    return ui::openWorkingRows(hold, source, gridConnectionString(), table, sharedHold);
}

bool holdCourse(ui::WorkHold& hold, ui::WorkingRows rows, const QString& what,
                const QString& kodeMK, bool beside) {
    if (rows != ui::WorkingRows::Own)
        return true;
    // The space matters: the semester preparation looks for holds under "Nilai her " and
    // "Pendaftaran her ", each ending in one.
    const QString course = what + QLatin1Char(' ') + kodeMK;
    const QString connectionString = gridConnectionString();
    return beside ? hold.takeAlso(connectionString, course) : hold.take(connectionString, course);
}

void codeKeyPress(QLineEdit* box, int length, int& KeyAscii, const std::function<void()>& onEnter) {
    ui::setMaxLength(box, length);
    if (KeyAscii == ui::key::Enter) {
        // Enter is cleared before onEnter runs and never reaches the digit filter.
        KeyAscii = 0;
        onEnter();
        return;
    }
    ui::keys::digitsOnly(KeyAscii);
}

void showFailing(QWidget* screen, QLineEdit* box, QListWidget* list, bool found,
                 const QStringList& failing, const QString& unknown, const QString& none) {
    // An unknown code returns before the clear, so the list keeps its earlier entries.
    if (!found) {
        ui::MessageBox::ok(screen, unknown);
        box->setFocus();
        return;
    }
    list->clear();
    if (failing.isEmpty()) {
        ui::MessageBox::ok(screen, none);
        box->setFocus();
        return;
    }
    list->addItems(failing);
}

void countLeadingRows(ui::Adodc& source, const QString& field, QLabel* label, bool showNone) {
    try {
        source.MoveFirst();
        int count = 0;
        while (!source.Eof() && !source.Text(field).isEmpty()) {
            ++count;
            source.MoveNext();
            // Written on each pass, so an error further down leaves the last count shown. With
            // rows 1 to 3 filled and row 4 empty, it ends at 3.
            label->setText(QString::number(count));
        }
        if (showNone)
            label->setText(QString::number(count));
    } catch (const std::exception&) {
        // The count is a guide for the operator; an error leaves it as it is.
    }
}

bool readyToSave(QWidget* screen, QLineEdit* box, QLabel* count) {
    if (!box->text().isEmpty() && !count->text().isEmpty())
        return true;
    ui::MessageBox::ok(screen, QStringLiteral("Data Belum Lengkap"));
    box->setFocus();
    return false;
}

bool blank(QWidget* screen, ui::Adodc& source, std::initializer_list<QLabel*> labels,
           const QString& stored) {
    // The inner catch adds `stored` before guarded handles the error; catching by reference and a
    // bare throw pass on that same changed object.
    const bool emptied = ui::guarded(screen, [&] {
        try {
            ui::resetWorkingTable(source, workingRows);
        } catch (data::DbError& e) {
            if (!stored.isEmpty())
                e.setStoredBefore(stored);
            throw;
        }
    });
    // Runs even when the reset failed; only the return value tells.
    for (QLabel* label : labels)
        label->clear();
    return emptied;
}

bool emptyLeftOver(QWidget* screen, ui::Adodc& source, bool& leftOver) {
    // Without leftovers the table is not touched. The flag drops only after a successful reset, so
    // a failed one is tried again on the next call.
    if (leftOver && ui::guarded(screen, [&] { ui::resetWorkingTable(source, workingRows); }))
        leftOver = false;
    return !leftOver;
}

} // namespace tovarin::remedial
