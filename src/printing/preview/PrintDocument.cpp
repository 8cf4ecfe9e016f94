/*
 * Sends the pages of a built report to a printer: page setup first, then the range, then one
 * painter for all pages.
 */
#include "PrintDocument.h"

#include "printing/Render.h"
#include "printing/ReportError.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace tovarin::printing {

void printDocument(const Document& doc, QPrinter& printer) {
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(doc.report));
    printer.setDocName(documentName(doc));
    const int count = int(doc.pages.size());
    int from = 1, to = count;
    // The range counts from 1. With 5 pages, 2 to 9 becomes 2 to 5.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(ReportError::Kind::MissingFile,
                          QStringLiteral("Pencetak tidak dapat dipakai."));
    const double dpi = printer.resolution();
    for (int i = from; i <= to; ++i) {
        // begin() has already opened the first sheet, so a break is needed only between pages.
        if (i > from)
            printer.newPage();
        paintPage(painter, doc, i - 1, dpi);
    }
    painter.end();
}

} // namespace tovarin::printing
