/*
 * Draws a report's pages onto a printer, from a finished document or from a stream still laying
 * them out. Both routes build a Printout, which settles the page range and opens the painter, then
 * feed it pages numbered from 1 and end it. A printer that cannot be opened throws a ReportError
 * before any page is drawn.
 */
#include "PrintDocument.h"

#include "printing/Engine.h"
#include "printing/Render.h"
#include "printing/ReportError.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <limits>

namespace tovarin::printing {

namespace {

// The pages of the printer's range, drawn as they come.
class Printout {
public:
    // `count`: the document's pages, or -1 while they are not all known.
    Printout(const Document& doc, QPrinter& printer, int count) : m_printer(printer) {
        printer.setFullPage(true);
        printer.setPageLayout(layoutOf(doc.report));
        printer.setDocName(documentName(doc));
        m_to = count < 0 ? std::numeric_limits<int>::max() : count;
        // With 4 pages and a range of 3 to 9, m_from becomes 3 and m_to is min(4, 9) = 4.
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            m_from = std::max(1, printer.fromPage());
            if (printer.toPage() > 0)
                m_to = std::min(m_to, printer.toPage());
        }
        if (!m_painter.begin(&printer))
            throw ReportError(ReportError::Kind::MissingFile,
                              QStringLiteral("Pencetak tidak dapat dipakai."));
    }
    int from() const { return m_from; }
    int to() const { return m_to; }
    // Page `number` (from 1) of the document.
    void add(const Document& doc, const Page& page, int number) {
        if (number < m_from || number > m_to)
            return;
        // The painter already starts on a fresh page, so a break is needed only between drawn
        // pages.
        if (m_drawn)
            m_printer.newPage();
        paintPage(m_painter, doc, page, m_printer.resolution());
        m_drawn = true;
    }
    void end() { m_painter.end(); }

private:
    QPrinter& m_printer;
    QPainter m_painter;
    int m_from = 1;
    int m_to = 0;
    bool m_drawn = false;
};

} // namespace

void printDocument(const Document& doc, QPrinter& printer) {
    Printout out(doc, printer, int(doc.pages.size()));
    for (int i = out.from(); i <= out.to(); ++i)
        out.add(doc, doc.pages[size_t(i - 1)], i);
    out.end();
}

void printDocument(ReportStream& stream, QPrinter& printer) {
    Printout out(stream.document(), printer, -1);
    int number = 0;
    stream.setSink([&](Page&& page) { out.add(stream.document(), page, ++number); });
    // The count is tested first, so no step runs once the last wanted page has come; earlier pages
    // are still counted, though add() skips them.
    while (number < out.to() && stream.step()) {
    }
    out.end();
}

} // namespace tovarin::printing
