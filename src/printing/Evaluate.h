#pragma once

#include "Document.h"

#include <QString>

namespace tovarin::printing {

// The text of a template for one placement (fields, page numbers, aggregates).
QString evaluate(const Template& text, const Document& doc, const Placement& at, int page);
// The same for a page that is not (or not yet) in doc.pages.
QString evaluate(const Template& text, const Document& doc, const Placement& at, const Page& page);

} // namespace tovarin::printing
