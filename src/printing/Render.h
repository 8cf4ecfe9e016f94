#pragma once

#include "Document.h"
#include "Evaluate.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

class QPainter;

namespace tovarin::printing {

// Draws the pages of a laid-out document. The painter's device must have
// `dpi` as its logical resolution (fonts are sized in points).
void paintPage(QPainter& painter, const Document& doc, int page, double dpi);

// One page as an image of `dpi` dots per inch, white background.
QImage pageImage(const Document& doc, int page, double dpi);

// Writes every page to a PDF file; the file appears only once it is complete.
// Throws ReportError when it cannot be written.
void writePdf(const Document& doc, const QString& path);

// The report's paper size and orientation, with no margins.
QPageLayout layoutOf(const Report& r);

} // namespace tovarin::printing
