// The texts of a report file with their placeholders in braces: {Table.Field},
// {page}, {kop.nama}, {avg(Table.Field):2|-} and the like.

#include "Formula.h"
#include "ReportError.h"
#include "ReportReader.h"

#include <QRegularExpression>

#include <tuple>

namespace tovarin::printing::reportfile {

namespace {

// "if(" or "any(" where a placeholder's text begins: a condition and a text.
QRegularExpressionMatch conditionalHead(const QString& text, qsizetype from) {
    static const QRegularExpression head(QStringLiteral("\\s*(if|any)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    return head.match(text, from, QRegularExpression::NormalMatch,
                      QRegularExpression::AnchorAtOffsetMatchOption);
}

// Scans a condition's text from `from` (past its opening parenthesis) for
// the first character `stop` outside quotes, fields' braces and inner
// parentheses, or for the parenthesis that closes it (`stop` ')'). -1: none.
qsizetype scanCondition(const QString& text, qsizetype from, QChar stop) {
    int depth = 0;
    QChar quote;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) {
                if (i + 1 < text.size() && text[i + 1] == quote)
                    ++i;
                else
                    quote = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('{')) {
            i = text.indexOf(QLatin1Char('}'), i + 1);
            if (i < 0)
                return -1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && depth > 0) {
            --depth;
        } else if (c == stop && depth == 0) {
            return i;
        }
    }
    return -1;
}

// Where the placeholder whose brace opens at `open` ends: its closing
// brace, or -1. A condition's braces and quotes are passed over.
qsizetype placeholderEnd(const QString& text, qsizetype open) {
    const auto head = conditionalHead(text, open + 1);
    if (!head.hasMatch())
        return text.indexOf(QLatin1Char('}'), open + 1);
    const qsizetype close = scanCondition(text, head.capturedEnd(), QLatin1Char(')'));
    if (close < 0)
        return -1;
    qsizetype end = close + 1;
    while (end < text.size() && text[end].isSpace())
        ++end;
    return end < text.size() && text[end] == QLatin1Char('}') ? end : -1;
}

// The fields of a condition, each given its index in the report's fields.
template <typename AddField> void indexFields(FormulaNode& node, AddField&& add) {
    for (auto& child : node.children)
        indexFields(*child, add);
    for (FormulaNode::Operand* o : {&node.left, &node.right})
        if (o->isField)
            o->field = add(o->table + QLatin1Char('.') + o->column);
}

} // namespace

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
            const qsizetype close = placeholderEnd(text, i);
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
    if (conditionalHead(inside, 0).hasMatch())
        return conditionalPart(inside);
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

// {if(FORMULA, 'text')}: the text where the formula holds for the record;
// {any(FORMULA, 'text')}: where it holds for a record of the band's records.
Template::Part Reader::conditionalPart(const QString& inside) {
    using K = Template::Part::Kind;
    if (m_inCondition)
        fail(QStringLiteral("if() dan any() tidak dapat berada di dalam teks if() atau any(): "
                            "{%1}")
                 .arg(inside));
    const auto head = conditionalHead(inside, 0);
    Template::Part part;
    part.kind =
        head.captured(1).compare(QLatin1String("if"), Qt::CaseInsensitive) == 0 ? K::If : K::Any;
    const QString name = head.captured(1).toLower();
    const qsizetype comma = scanCondition(inside, head.capturedEnd(), QLatin1Char(','));
    const QString usage = QStringLiteral("%1() memerlukan rumus dan teks, misalnya "
                                         "{%1({StatusNilai.Status}<>'Final', '*')}: {%2}")
                              .arg(name, inside);
    if (comma < 0)
        fail(usage);
    const QString formula = inside.mid(head.capturedEnd(), comma - head.capturedEnd());
    // The text: one quoted literal up to the closing parenthesis.
    const QString rest = inside.mid(comma + 1, inside.size() - comma - 2).trimmed();
    const QChar quote = rest.isEmpty() ? QChar() : rest[0];
    if (rest.size() < 2 || (quote != QLatin1Char('\'') && quote != QLatin1Char('"')) ||
        !rest.endsWith(quote))
        fail(usage);
    QString shown;
    for (qsizetype i = 1; i < rest.size() - 1; ++i) {
        if (rest[i] == quote) {
            if (i + 2 < rest.size() && rest[i + 1] == quote)
                ++i;
            else
                fail(usage);
        }
        shown += rest[i];
    }
    std::unique_ptr<FormulaNode> node;
    try {
        node = parseFormula(formula);
    } catch (const FormulaError& e) {
        fail(QStringLiteral("rumus %1() salah pada karakter %2: %3: {%4}")
                 .arg(name)
                 .arg(e.position())
                 .arg(e.what_(), inside));
    }
    if (!node)
        fail(usage);
    indexFields(*node, [this](const QString& f) { return addField(fieldRef(f)); });
    part.condition = std::move(node);
    m_inCondition = true;
    part.then = std::make_shared<const Template>(parseTemplate(shown));
    m_inCondition = false;
    return part;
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
