#pragma once

#include "printing/Document.h"

class QPrinter;

namespace tovarin::printing {

// Prints the pages the printer's range asks for (all when none), at the
// report's paper size and orientation.
void printDocument(const Document& doc, QPrinter& printer);

} // namespace tovarin::printing
