// The texts of a report file with their placeholders in braces: {Table.Field},
// {page}, {kop.nama}, {avg(Table.Field):2|-} and the like.

#include "ReportReader.h"

#include <tuple>

namespace tovarin::printing::reportfile {

Template Reader::parseTemplate(const QString& text) {
    Template t;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            Template::Part part;
            part.text = literal;
            t.parts.push_back(std::move(part));
        }
        literal.clear();
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('{') && i + 1 < text.size() && text[i + 1] == QLatin1Char('{')) {
            literal += c;
            i += 2;
        } else if (c == QLatin1Char('}') && i + 1 < text.size() &&
                   text[i + 1] == QLatin1Char('}')) {
            literal += c;
            i += 2;
        } else if (c == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
            if (close < 0)
                fail(QStringLiteral("kurung kurawal { tidak ditutup dalam: %1").arg(text));
            flush();
            t.parts.push_back(placeholder(text.mid(i + 1, close - i - 1).trimmed()));
            i = close + 1;
        } else if (c == QLatin1Char('}')) {
            fail(QStringLiteral("kurung kurawal } tanpa pasangan dalam: %1").arg(text));
        } else {
            literal += c;
            ++i;
        }
    }
    flush();
    return t;
}

// One placeholder, the text between its braces.
Template::Part Reader::placeholder(QString inside) {
    Template::Part part;
    QString emptyText;
    takeSuffixes(inside, part, emptyText);
    if (special(inside, part))
        return part;
    if (inside.startsWith(QLatin1String("kop."), Qt::CaseInsensitive))
        return letterheadPart(inside, part);
    const qsizetype open = inside.indexOf(QLatin1Char('('));
    if (open > 0 && inside.endsWith(QLatin1Char(')')))
        return functionPart(inside, part, emptyText, open);
    if (inside.contains(QLatin1Char('.'))) {
        part.kind = Template::Part::Kind::Field;
        part.field = addField(fieldRef(inside));
        part.empty = emptyText;
        return part;
    }
    fail(QStringLiteral("isian tidak dikenal: {%1}").arg(inside));
}

// Cuts "|text" (what is written for no value) and then ":decimals" off the
// end of a placeholder.
void Reader::takeSuffixes(QString& inside, Template::Part& part, QString& emptyText) const {
    // {Table.Field|-}, {avg(F)|-}: the text written where the field (or
    // the aggregate, over nothing to count) has no value.
    const qsizetype bar = inside.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        emptyText = inside.mid(bar + 1).trimmed();
        inside = inside.left(bar).trimmed();
    }
    const qsizetype colon = inside.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const int decimals = inside.mid(colon + 1).trimmed().toInt(&ok);
        if (!ok || decimals < 0 || decimals > 6)
            fail(QStringLiteral("jumlah desimal 0 sampai 6 diharapkan: {%1}").arg(inside));
        part.decimals = decimals;
        inside = inside.left(colon).trimmed();
    }
}

// {page}, {pages}, {date}, {title}, {recno}: whether `inside` is one of them.
bool Reader::special(const QString& inside, Template::Part& part) const {
    using K = Template::Part::Kind;
    static const std::pair<const char*, K> specials[] = {
        {"page", K::Page},   {"pages", K::Pages},        {"date", K::Date},
        {"title", K::Title}, {"recno", K::RecordNumber},
    };
    for (const auto& [name, kind] : specials)
        if (inside.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            part.kind = kind;
            return true;
        }
    return false;
}

// {kop.key}: a value of the letterhead file.
Template::Part Reader::letterheadPart(const QString& inside, Template::Part part) {
    const QString key = inside.mid(4).toLower();
    if (!letterheadKeys().contains(key))
        fail(QStringLiteral("isi kop tidak dikenal: {%1} (yang ada: %2)")
                 .arg(inside, letterheadKeys().join(QStringLiteral(", "))));
    part.kind = Template::Part::Kind::Letterhead;
    part.text = key;
    m_report.usesLetterhead = true;
    return part;
}

// name(fields): page numbers within a group, or an aggregate; `open` is
// where the parenthesis opens.
Template::Part Reader::functionPart(const QString& inside, Template::Part part,
                                    const QString& emptyText, qsizetype open) {
    using K = Template::Part::Kind;
    const QString name = inside.left(open).trimmed().toLower();
    const QString argText = inside.mid(open + 1, inside.size() - open - 2).trimmed();
    // {page(F)}, {pages(F)}: numbered within the value of group F.
    if (name == QLatin1String("page") || name == QLatin1String("pages")) {
        part.kind = name == QLatin1String("page") ? K::Page : K::Pages;
        part.field = addField(fieldRef(argText));
        m_pageGroupLines.push_back({part.field, m_line});
        return part;
    }
    // {verifycode(F)}, {verifyurl(F)}: the code of the printed copy of
    // group F's document, and its verification address.
    if (name == QLatin1String("verifycode") || name == QLatin1String("verifyurl")) {
        part.kind =
            name == QLatin1String("verifycode") ? K::VerificationCode : K::VerificationAddress;
        part.field = addField(fieldRef(argText));
        // The address is the letterhead's.
        m_report.usesLetterhead = true;
        return part;
    }
    QStringList args;
    if (!argText.isEmpty())
        for (const QString& a : argText.split(QLatin1Char(',')))
            args << a.trimmed();
    static const std::tuple<const char*, K, int> functions[] = {
        {"count", K::Count, 0},         {"sum", K::Sum, 1},
        {"avg", K::Average, 1},         {"min", K::Minimum, 1},
        {"max", K::Maximum, 1},         {"gpa", K::GradePointAverage, 2},
        {"points", K::GradePoints, -1}, {"totalpoints", K::TotalGradePoints, 2},
    };
    for (const auto& [fname, kind, arity] : functions) {
        if (name != QLatin1String(fname))
            continue;
        // points() takes the grade and, for points times credits, the credits.
        const bool fits = arity < 0 ? args.size() == 1 || args.size() == 2 : args.size() == arity;
        if (!fits)
            fail(QStringLiteral("%1() memerlukan %2 field: {%3}")
                     .arg(name, arity < 0 ? QStringLiteral("1 atau 2") : QString::number(arity),
                          inside));
        part.kind = kind;
        part.empty = emptyText;
        if (args.size() > 0)
            part.field = addField(fieldRef(args[0]));
        if (args.size() > 1)
            part.field2 = addField(fieldRef(args[1]));
        return part;
    }
    fail(QStringLiteral("fungsi tidak dikenal: {%1}").arg(inside));
}

} // namespace tovarin::printing::reportfile
