#pragma once

#include "Document.h"
#include "Evaluate.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

#include <memory>

class QPainter;

namespace tovarin::printing {

// Draws the pages of a laid-out document. The painter's device must have
// `dpi` as its logical resolution (fonts are sized in points).
void paintPage(QPainter& painter, const Document& doc, int page, double dpi);
// A page that is not (or no longer) in doc.pages.
void paintPage(QPainter& painter, const Document& doc, const Page& page, double dpi);

// One page as an image of `dpi` dots per inch, white background.
QImage pageImage(const Document& doc, int page, double dpi);

// Writes every page to a PDF file; the file appears only once it is complete.
// Throws ReportError when it cannot be written.
void writePdf(const Document& doc, const QString& path);

// A PDF file written a page at a time: a page drawn is let go. The file
// appears only when committed; one never committed is not written. Throws
// ReportError when it cannot be written.
class PdfFile {
public:
    PdfFile(const Report& report, const QString& path);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;
    void add(const Document& doc, const Page& page);
    void commit();
    static constexpr int dpi = 600;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The report's paper size and orientation, with no margins.
QPageLayout layoutOf(const Report& r);

} // namespace tovarin::printing
