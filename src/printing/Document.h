#pragma once

#include "Layout.h"
#include "ReportFile.h"

#include <QDate>
#include <QRectF>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <vector>

namespace tovarin::printing {

// The records of a report's query: one value per field of Report::fields.
// A document printed as it is read lets go of the records no page needs any
// more: `values` then begins at record `first`.
struct Rows {
    int columns = 0;
    int records = 0; // counted apart from the values: a report may show no field at all
    int first = 0;   // the first record `values` holds
    std::vector<QVariant> values;
    int count() const { return records; }
    const QVariant& at(int row, int column) const {
        return values[size_t(row - first) * size_t(columns) + size_t(column)];
    }
    // Lets go of the records before `row` (kept while they are few, so that
    // the values are moved seldom).
    void dropBefore(int row) {
        const int drop = std::min(row, records) - first;
        if (drop <= 0 || size_t(drop) * size_t(columns) * 2 < values.size())
            return;
        values.erase(values.begin(), values.begin() + std::ptrdiff_t(drop) * columns);
        first += drop;
    }
};

// One band placed on a page: where (mm from the page's top-left corner), for
// which record, and the records its aggregates run over.
struct Placement {
    int band = 0;
    int row = -1; // -1 when the report has no records
    double x = 0, y = 0;
    int begin = 0, end = 0; // records [begin, end) of the band's group, or of the report
    int recordNumber = 0;   // of the record within its innermost group
};

struct Page {
    std::vector<Placement> items;
    std::vector<QRectF> frames; // card borders, mm
    double emptyNoteY = -1;     // where "no records" is written, mm; -1: not on this page
    // Per group level: the page's number within its group value and that
    // value's number of pages (by the first record on the page).
    std::vector<int> groupPage, groupPages;
    // The page's number in the document, and the document's pages (0 while
    // they are not all laid out: then no page shows them).
    int number = 0, total = 0;
};

// The note on the first page of a report whose formula selected nothing.
inline const char* emptyReportNote = "Tidak ada data yang sesuai dengan pilihan.";

class Issuer;

// A report laid out: everything a page needs to be drawn. Laid out whole, a
// page can be drawn at any time and in any order; laid out as it is read
// (ReportStream), `pages` holds the pages handed on so far.
struct Document {
    Report report;
    Letterhead letterhead;
    Rows rows;
    std::vector<Page> pages;
    QDate date; // the print date
    // Per field: the text the selection formula requires of it (the choice
    // made: department, class, semester), shown when no record is found.
    std::vector<QString> chosen;
    // The choices of the selection formula in its order (department, class,
    // semester), each once: what the document's name says besides its title.
    QStringList choices;
    QString databasePath; // the database the records were read from
    QString formula;      // the selection formula applied
    // While a copy is printed: the codes of its verifiable documents
    // (Verification.h); none on the screen.
    mutable std::shared_ptr<Issuer> issuer;
};

// The name a saved or printed copy of the document is proposed under: its
// title with the choices made ("Kartu Peserta Ujian - KOMPUTER AKUNTANSI -
// 3"), without the characters a file name cannot hold; no file ending.
QString documentName(const Document& doc);

} // namespace tovarin::printing
