/*
 * Builds and fills the read-only tables of the tool windows and handles the box that names an
 * import file. A window makes its table once, then for each result clears it, adds the rows and
 * fits the columns last, since the widths come from the texts present. The functions keep no state
 * of their own: everything lives in the widgets and records passed in.
 */
#include "ResultTable.h"

#include "imports/ImportLines.h"
#include "sheets/Sheet.h"
#include "toolkit/MessageBox.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace officetools {

QTableWidget* newResultTable(QWidget* parent, const char* name, const QStringList& headers) {
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab then leaves the table for the next control instead of going from cell to cell, so the
    // windows' tab order holds.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setWordWrap(false);
    return table;
}

void clearRows(QTableWidget* table) {
    table->setRowCount(0);
}

void addRow(QTableWidget* table, const QStringList& texts) {
    const int row = table->rowCount();
    table->insertRow(row);
    // Texts beyond the last column are dropped; columns without a text get no item, which rowTexts
    // reads back as an empty text.
    for (int c = 0; c < texts.size() && c < table->columnCount(); ++c)
        table->setItem(row, c, new QTableWidgetItem(texts[c]));
    // The first row becomes current, so the arrow keys have a place to start.
    if (row == 0)
        table->setCurrentCell(0, 0);
}

void fitColumns(QTableWidget* table) {
    // An empty table keeps its columns as they were made, the last one
    // filling the width, rather than shrinking them to their captions.
    if (table->rowCount() > 0)
        table->resizeColumnsToContents();
}

QStringList rowTexts(const QTableWidget* table, int row) {
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem* item = table->item(row, c);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

bool readImportLines(QWidget* screen, QLineEdit* box,
                     bool (*isHeader)(const tovarin::sheets::CsvRecord&), const QString& empty,
                     std::vector<tovarin::sheets::CsvRecord>& records) {
    using tovarin::ui::MessageBox;
    // Only a SheetError is turned into a message here; other exceptions pass on to the caller.
    try {
        records = tovarin::imports::readImportFile(box->text().trimmed(), isHeader);
    } catch (const tovarin::sheets::SheetError& e) {
        MessageBox::ok(screen, e.message());
        box->setFocus();
        return false;
    }
    if (records.empty()) {
        MessageBox::ok(screen, empty);
        return false;
    }
    return true;
}

void chooseFile(QWidget* parent, QLineEdit* box, const QString& title, const QString& filter) {
    // A cancelled dialog returns an empty name, and the box then keeps what it held.
    const QString file = QFileDialog::getOpenFileName(parent, title, box->text(), filter);
    if (!file.isEmpty())
        box->setText(file);
    box->setFocus();
}

} // namespace officetools
