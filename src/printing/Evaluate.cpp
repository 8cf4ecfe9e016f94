// The text a template shows for one placement: its fields formatted as the
// office writes numbers, the page numbers, the print date and the aggregates
// over the records of the band's group.

#include "Evaluate.h"

#include "Formula.h"
#include "Verification.h"
#include "data/Dialect.h"

#include <QLocale>

#include <cmath>

namespace tovarin::printing {

namespace {

using K = Template::Part::Kind;

// Numbers get a decimal comma and no thousands separator, so 1234.5 with one decimal is "1234,5".
// Export turns the comma into a point and parses the text back; a separator, as in "1.234,5",
// would make that parse fail and leave a text cell.
const QLocale& locale() {
    static const QLocale l = [] {
        QLocale loc(QLocale::Indonesian, QLocale::Indonesia);
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        return loc;
    }();
    return l;
}

bool isNumeric(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Double;
}

} // namespace

// Negative decimals mean that the template sets no count: 3.0 shows as "3" and 2.5 as "2,5", with
// at most 12 significant digits.
QString formatNumber(double d, int decimals) {
    if (decimals >= 0)
        return locale().toString(d, 'f', decimals);
    // The finite check and the 1e15 bound come before the cast, because converting an infinite or
    // out-of-range double to an integer is undefined.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qlonglong(d));
    return locale().toString(d, 'g', 12);
}

QString formatValue(const QVariant& v, int decimals) {
    if (v.isNull())
        return {};
    if (isNumeric(v))
        return formatNumber(v.toDouble(), decimals);
    const QString s = v.toString();
    // A text is read as a number only when decimals are asked for: "85.5" with two becomes
    // "85,50", while "007" without them keeps its zeros. A text that does not parse is shown as it
    // stands.
    if (decimals >= 0) {
        bool ok = false;
        const double d = s.trimmed().toDouble(&ok);
        if (ok)
            return formatNumber(d, decimals);
    }
    return s;
}

namespace {

double number(const QVariant& v) {
    return data::dialect::val(v).toDouble();
}

} // namespace

// Returns -1 for anything but a single letter A to E, such as a blank or "B+". Callers must test
// for a negative result, since 0 is the real value of an E.
int gradePoints(const QVariant& grade) {
    const QString g = grade.toString().trimmed().toUpper();
    if (g.size() != 1)
        return -1;
    switch (g[0].toLatin1()) {
    case 'A':
        return 4;
    case 'B':
        return 3;
    case 'C':
        return 2;
    case 'D':
        return 1;
    case 'E':
        return 0;
    default:
        return -1;
    }
}

void GradePointSum::add(const QVariant& grade, const QVariant& sks) {
    const int points = gradePoints(grade);
    if (points < 0)
        return;
    weighted += points * number(sks);
    credits += number(sks);
}

double GradePointSum::average() const {
    return credits > 0 ? weighted / credits : 0;
}

namespace {

// The records [begin, end) an aggregate of a placement runs over.
struct Span {
    // Borrowed from the document, so a Span must not outlive it.
    const Rows& rows;
    int begin, end;
};

// An empty span gives a formatted zero, not an empty text, so the part's replacement for empty
// values is not used.
QString sum(const Template::Part& p, const Span& s) {
    double total = 0;
    for (int r = s.begin; r < s.end; ++r)
        total += number(s.rows.at(r, p.field));
    return formatNumber(total, p.decimals);
}

QString average(const Template::Part& p, const Span& s) {
    // Null values count neither in the total nor in the divisor: 80, null and 90 average to
    // "85,00".
    double total = 0;
    int n = 0;
    for (int r = s.begin; r < s.end; ++r)
        if (!s.rows.at(r, p.field).isNull()) {
            total += number(s.rows.at(r, p.field));
            ++n;
        }
    // Nothing to average is no average, not a zero.
    return n ? formatNumber(total / n, p.decimals < 0 ? 2 : p.decimals) : QString();
}

// The least or the greatest value; none over records without a value.
QString extreme(const Template::Part& p, const Span& s) {
    // Tells whether best holds a real value yet; without it the starting 0 would win as the
    // minimum of 70 and 80.
    bool any = false;
    double best = 0;
    for (int r = s.begin; r < s.end; ++r) {
        const QVariant& v = s.rows.at(r, p.field);
        if (v.isNull())
            continue;
        const double d = number(v);
        if (!any || (p.kind == K::Minimum ? d < best : d > best))
            best = d;
        any = true;
    }
    return any ? formatNumber(best, p.decimals) : QString();
}

// The grade points times the credits, or their average per credit.
QString gradePointTotal(const Template::Part& p, const Span& s) {
    GradePointSum sum;
    for (int r = s.begin; r < s.end; ++r)
        sum.add(s.rows.at(r, p.field), s.rows.at(r, p.field2));
    if (p.kind == K::TotalGradePoints)
        return formatNumber(sum.weighted, p.decimals);
    return formatNumber(sum.average(), p.decimals < 0 ? 2 : p.decimals);
}

QString aggregate(const Template::Part& p, const Document& doc, const Placement& at) {
    // The end is cut to the rows that exist, so the loops cannot read past them; a begin beyond
    // that end gives an empty span, which Count shows as 0.
    const Span s{doc.rows, at.begin, std::min(at.end, doc.rows.count())};
    switch (p.kind) {
    case K::Count:
        return QString::number(std::max(0, s.end - s.begin));
    case K::Sum:
        return sum(p, s);
    case K::Average:
        return average(p, s);
    case K::Minimum:
    case K::Maximum:
        return extreme(p, s);
    case K::TotalGradePoints:
    case K::GradePointAverage:
        return gradePointTotal(p, s);
    default:
        return {};
    }
}

// The index found here also selects the entry in a page's groupPage and groupPages, so these must
// follow the order of the report's groups.
int groupLevel(const Report& r, int field) {
    for (size_t k = 0; k < r.groups.size(); ++k)
        if (r.groups[k].field == field)
            return int(k);
    return -1;
}

// A field of the placement's record; without a record, the choice made.
QString fieldText(const Template::Part& p, const Document& doc, const Placement& at) {
    QString value;
    if (at.row >= 0)
        value = formatValue(doc.rows.at(at.row, p.field), p.decimals);
    else if (size_t(p.field) < doc.chosen.size())
        value = doc.chosen[size_t(p.field)]; // no record: the choice made
    return value.isEmpty() ? p.empty : value;
}

// {page}/{pages} of the document, or within the value of a group.
QString pageNumber(const Template::Part& p, const Document& doc, const Page& pg) {
    const int level = p.field >= 0 ? groupLevel(doc.report, p.field) : -1;
    if (level >= 0 && size_t(level) < pg.groupPage.size())
        return QString::number(p.kind == K::Page ? pg.groupPage[size_t(level)]
                                                 : pg.groupPages[size_t(level)]);
    return QString::number(p.kind == K::Page ? pg.number : pg.total);
}

// The grade points of the record's grade, times its credits when named.
QString recordGradePoints(const Template::Part& p, const Document& doc, const Placement& at) {
    if (at.row < 0)
        return {};
    const int points = gradePoints(doc.rows.at(at.row, p.field));
    // Without a credits field the factor is 1: a B gives 3, and with 3 credits 9.
    const double credits = p.field2 >= 0 ? number(doc.rows.at(at.row, p.field2)) : 1;
    return points >= 0 ? formatNumber(points * credits, p.decimals) : QString();
}

// A field's text as the selection formula compares it: as stored, a whole
// number without decimals, an empty field as an empty text.
QString storedText(const QVariant& v) {
    if (v.isNull())
        return {};
    if (isNumeric(v)) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qlonglong(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

// Whether the condition of an if() or any() holds for record r.
bool holds(const Template::Part& p, const Document& doc, int r) {
    return formulaHolds(*p.condition, [&](const FormulaNode::Operand& o) {
        return storedText(doc.rows.at(r, o.field));
    });
}

// if(): the text where the record meets the condition; any(): where one of
// the band's records does (a footnote under the records it explains).
QString conditionalText(const Template::Part& p, const Document& doc, const Placement& at,
                        const Page& page) {
    bool met = false;
    if (p.kind == K::If)
        met = at.row >= 0 && holds(p, doc, at.row);
    else
        for (int r = at.begin; r < std::min(at.end, doc.rows.count()) && !met; ++r)
            met = holds(p, doc, r);
    return met ? evaluate(*p.then, doc, at, page) : QString();
}

// The code of the printed copy of the placement's group; on the screen the
// code no copy has.
QString verificationCode(const Template::Part& p, const Document& doc, const Placement& at) {
    if (at.row < 0)
        return {};
    if (!doc.issuer)
        return QString::fromLatin1(previewCode);
    return doc.issuer->code(doc, groupLevel(doc.report, p.field), at.begin, at.end);
}

QString partText(const Template::Part& p, const Document& doc, const Placement& at,
                 const Page& page) {
    switch (p.kind) {
    case K::Literal:
        return p.text;
    case K::Field:
        return fieldText(p, doc, at);
    case K::Page:
    case K::Pages:
        return pageNumber(p, doc, page);
    case K::Date:
        return locale().toString(doc.date, QStringLiteral("d MMMM yyyy"));
    case K::Title:
        return doc.report.title;
    case K::RecordNumber:
        return QString::number(at.recordNumber);
    case K::Letterhead:
        return doc.letterhead.value(p.text);
    case K::GradePoints:
        return recordGradePoints(p, doc, at);
    case K::If:
    case K::Any:
        return conditionalText(p, doc, at, page);
    case K::VerificationCode:
        return verificationCode(p, doc, at);
    case K::VerificationAddress: {
        const QString code = verificationCode(p, doc, at);
        return code.isEmpty() ? QString() : verificationAddress(doc, code);
    }
    default: {
        const QString value = aggregate(p, doc, at);
        return value.isEmpty() ? p.empty : value;
    }
    }
}

} // namespace

QString evaluate(const Template& text, const Document& doc, const Placement& at, int page) {
    return evaluate(text, doc, at, doc.pages[size_t(page)]);
}

QString evaluate(const Template& text, const Document& doc, const Placement& at, const Page& page) {
    QString out;
    for (const Template::Part& p : text.parts)
        out += partText(p, doc, at, page);
    return out;
}

} // namespace tovarin::printing
