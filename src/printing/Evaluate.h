#pragma once

#include "Document.h"

#include <QString>
#include <QVariant>

namespace tovarin::printing {

// The text of a template for one placement (fields, page numbers, aggregates).
QString evaluate(const Template& text, const Document& doc, const Placement& at, int page);
// The same for a page that is not (or not yet) in doc.pages.
QString evaluate(const Template& text, const Document& doc, const Placement& at, const Page& page);

// The reports' rule of grade points ({points}, {totalpoints}, {gpa}): A=4,
// B=3, C=2, D=1, E=0 (letter case and blanks aside); -1 for anything else, a
// record without a letter grade, which no total counts.
int gradePoints(const QVariant& grade);

// The grade points times the credits over records ({totalpoints}) and their
// average per credit ({gpa}; 0 without credits), as the reports total them.
struct GradePointSum {
    double weighted = 0, credits = 0;
    void add(const QVariant& grade, const QVariant& credits);
    double average() const;
};

// A number as the reports write it (Indonesian: a decimal comma; decimals
// -1: as many as it has), and a field's value likewise.
QString formatNumber(double d, int decimals);
QString formatValue(const QVariant& v, int decimals);

} // namespace tovarin::printing
