#pragma once

#include "printing/Document.h"

class QPrinter;

namespace tovarin::printing {

class ReportStream;

// Prints the pages the printer's range asks for (all when none), at the
// report's paper size and orientation.
void printDocument(const Document& doc, QPrinter& printer);
// The same as the stream lays the pages out, each let go once drawn; the
// layout stops after the last page of the range.
void printDocument(ReportStream& stream, QPrinter& printer);

} // namespace tovarin::printing
