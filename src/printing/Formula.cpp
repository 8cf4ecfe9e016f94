#include "Formula.h"

#include "ReportError.h"

namespace tovarin::printing {

namespace {

// Deeper nesting is refused rather than risking the stack on a hostile formula.
constexpr int maxDepth = 64;
constexpr int maxCharacter = 9999;
constexpr int maxComparisons = 500;

struct Token {
    enum Kind { End, Field, Literal, Index, Equal, NotEqual, Open, Close, And, Or, Not } kind;
    int position; // 1-based
    QString text;
    QString table;
    QString column;
    int number = 0;
};

class Lexer {
public:
    explicit Lexer(const QString& s) : m_s(s) {}

    Token next() {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        const int pos = int(m_i) + 1;
        if (m_i >= m_s.size())
            return {Token::End, pos, {}, {}, {}};
        const QChar c = m_s[m_i];
        if (c == QLatin1Char('{'))
            return field(pos);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return literal(pos, c);
        if (c == QLatin1Char('['))
            return index(pos);
        if (c == QLatin1Char('=')) {
            ++m_i;
            return {Token::Equal, pos, QStringLiteral("="), {}, {}};
        }
        if (c == QLatin1Char('<') && m_i + 1 < m_s.size() && m_s[m_i + 1] == QLatin1Char('>')) {
            m_i += 2;
            return {Token::NotEqual, pos, QStringLiteral("<>"), {}, {}};
        }
        if (c == QLatin1Char('(')) {
            ++m_i;
            return {Token::Open, pos, QStringLiteral("("), {}, {}};
        }
        if (c == QLatin1Char(')')) {
            ++m_i;
            return {Token::Close, pos, QStringLiteral(")"), {}, {}};
        }
        if (c.isLetter())
            return keyword(pos);
        throw FormulaError(m_s, pos, QStringLiteral("tanda tidak dikenal: %1").arg(c));
    }

private:
    // and, or, not: the only words outside braces and quotes.
    Token keyword(int pos) {
        const qsizetype start = m_i;
        while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == QLatin1Char('_')))
            ++m_i;
        const QString word = m_s.mid(start, m_i - start);
        if (word.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0)
            return {Token::And, pos, word, {}, {}};
        if (word.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0)
            return {Token::Or, pos, word, {}, {}};
        if (word.compare(QLatin1String("not"), Qt::CaseInsensitive) == 0)
            return {Token::Not, pos, word, {}, {}};
        throw FormulaError(m_s, pos, QStringLiteral("kata tidak dikenal: %1").arg(word));
    }

    static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    Token field(int pos) {
        const qsizetype close = m_s.indexOf(QLatin1Char('}'), m_i + 1);
        if (close < 0)
            throw FormulaError(m_s, pos, QStringLiteral("kurung kurawal { tidak ditutup"));
        const QString inside = m_s.mid(m_i + 1, close - m_i - 1).trimmed();
        m_i = close + 1;
        const qsizetype dot = inside.indexOf(QLatin1Char('.'));
        const QString table = dot < 0 ? QString() : inside.left(dot).trimmed();
        const QString column = dot < 0 ? QString() : inside.mid(dot + 1).trimmed();
        auto wellFormed = [](const QString& name) {
            if (name.isEmpty())
                return false;
            for (QChar ch : name)
                if (!isNameChar(ch))
                    return false;
            return true;
        };
        if (!wellFormed(table) || !wellFormed(column))
            throw FormulaError(
                m_s, pos, QStringLiteral("field harus ditulis {Tabel.Field}: {%1}").arg(inside));
        return {Token::Field, pos, inside, table, column};
    }

    // A text in single quotes, or in double quotes; the quote that encloses
    // it is doubled inside.
    Token literal(int pos, QChar quote) {
        QString value;
        ++m_i;
        while (m_i < m_s.size()) {
            if (m_s[m_i] == quote) {
                if (m_i + 1 < m_s.size() && m_s[m_i + 1] == quote) {
                    value += quote;
                    m_i += 2;
                    continue;
                }
                ++m_i;
                return {Token::Literal, pos, value, {}, {}};
            }
            value += m_s[m_i++];
        }
        throw FormulaError(m_s, pos, QStringLiteral("tanda petik %1 tidak ditutup").arg(quote));
    }

    Token index(int pos) {
        const qsizetype close = m_s.indexOf(QLatin1Char(']'), m_i + 1);
        if (close < 0)
            throw FormulaError(m_s, pos, QStringLiteral("kurung siku [ tidak ditutup"));
        const QString inside = m_s.mid(m_i + 1, close - m_i - 1).trimmed();
        m_i = close + 1;
        bool ok = !inside.isEmpty() && inside.size() <= 4;
        for (QChar ch : inside)
            ok = ok && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        const int n = ok ? inside.toInt() : 0;
        if (n < 1 || n > maxCharacter)
            throw FormulaError(m_s, pos, QStringLiteral("nomor karakter salah: [%1]").arg(inside));
        Token t{Token::Index, pos, inside, {}, {}};
        t.number = n;
        return t;
    }

    const QString& m_s;
    qsizetype m_i = 0;
};

class Parser {
public:
    explicit Parser(const QString& s) : m_s(s), m_lexer(s) { advance(); }

    std::unique_ptr<FormulaNode> parse() {
        auto node = orExpr(0);
        if (m_t.kind == Token::Close)
            throw FormulaError(m_s, m_t.position, QStringLiteral("kurung tutup ) tanpa pasangan"));
        if (m_t.kind != Token::End)
            throw FormulaError(
                m_s, m_t.position,
                QStringLiteral("diharapkan and atau or sebelum: %1").arg(shown(m_t)));
        return node;
    }

private:
    void advance() { m_t = m_lexer.next(); }

    QString shown(const Token& t) const {
        switch (t.kind) {
        case Token::End:
            return QStringLiteral("akhir rumus");
        case Token::Field:
            return QLatin1Char('{') + t.text + QLatin1Char('}');
        case Token::Literal:
            return QLatin1Char('\'') + t.text + QLatin1Char('\'');
        case Token::Index:
            return QLatin1Char('[') + t.text + QLatin1Char(']');
        default:
            return t.text;
        }
    }

    void checkDepth(int depth) const {
        if (depth > maxDepth)
            throw FormulaError(m_s, m_t.position, QStringLiteral("rumus terlalu dalam bersarang"));
    }

    static std::unique_ptr<FormulaNode> join(FormulaNode::Kind kind, std::unique_ptr<FormulaNode> a,
                                             std::unique_ptr<FormulaNode> b) {
        auto node = std::make_unique<FormulaNode>();
        node->kind = kind;
        node->children.push_back(std::move(a));
        node->children.push_back(std::move(b));
        return node;
    }

    std::unique_ptr<FormulaNode> orExpr(int depth) {
        checkDepth(depth);
        auto node = andExpr(depth);
        while (m_t.kind == Token::Or) {
            advance();
            node = join(FormulaNode::Kind::Or, std::move(node), andExpr(depth));
        }
        return node;
    }

    std::unique_ptr<FormulaNode> andExpr(int depth) {
        auto node = unary(depth);
        while (m_t.kind == Token::And) {
            advance();
            node = join(FormulaNode::Kind::And, std::move(node), unary(depth));
        }
        return node;
    }

    std::unique_ptr<FormulaNode> unary(int depth) {
        checkDepth(depth);
        if (m_t.kind == Token::Not) {
            advance();
            auto node = std::make_unique<FormulaNode>();
            node->kind = FormulaNode::Kind::Not;
            node->children.push_back(unary(depth + 1));
            return node;
        }
        if (m_t.kind == Token::Open) {
            const int open = m_t.position;
            advance();
            auto node = orExpr(depth + 1);
            if (m_t.kind != Token::Close)
                throw FormulaError(m_s, open, QStringLiteral("kurung buka ( tidak ditutup"));
            advance();
            return node;
        }
        return comparison();
    }

    FormulaNode::Operand operand() {
        FormulaNode::Operand o;
        o.position = m_t.position;
        if (m_t.kind == Token::Literal) {
            o.literal = m_t.text;
            advance();
            return o;
        }
        if (m_t.kind == Token::Field) {
            o.isField = true;
            o.table = m_t.table;
            o.column = m_t.column;
            advance();
            if (m_t.kind == Token::Index) {
                o.character = m_t.number;
                advance();
            }
            return o;
        }
        throw FormulaError(m_s, m_t.position,
                           QStringLiteral("diharapkan field atau teks, bukan: %1").arg(shown(m_t)));
    }

    std::unique_ptr<FormulaNode> comparison() {
        if (++m_comparisons > maxComparisons)
            throw FormulaError(m_s, m_t.position, QStringLiteral("rumus terlalu panjang"));
        auto node = std::make_unique<FormulaNode>();
        node->left = operand();
        if (m_t.kind == Token::Equal)
            node->kind = FormulaNode::Kind::Equal;
        else if (m_t.kind == Token::NotEqual)
            node->kind = FormulaNode::Kind::NotEqual;
        else
            throw FormulaError(m_s, m_t.position,
                               QStringLiteral("diharapkan = atau <>, bukan: %1").arg(shown(m_t)));
        advance();
        node->right = operand();
        if (!node->left.isField && !node->right.isField)
            throw FormulaError(m_s, node->left.position,
                               QStringLiteral("perbandingan tanpa field"));
        return node;
    }

    const QString& m_s;
    Lexer m_lexer;
    Token m_t{Token::End, 0, {}, {}, {}};
    int m_comparisons = 0;
};

void translate(const FormulaNode& node, const FieldResolver& resolve, Predicate& out, bool negate);

// The operands of a chain of one operator (`isAnd` after negation) that
// begins at `node`, each with whether it is negated, looking through
// negations that turn an operand into the chain's own operator.
std::vector<std::pair<const FormulaNode*, bool>> chainTerms(const FormulaNode& node, bool negate,
                                                            bool isAnd) {
    using K = FormulaNode::Kind;
    std::vector<std::pair<const FormulaNode*, bool>> terms;
    std::vector<std::pair<const FormulaNode*, bool>> stack{{&node, negate}};
    while (!stack.empty()) {
        auto [n, neg] = stack.back();
        stack.pop_back();
        while (n->kind == K::Not) {
            n = n->children[0].get();
            neg = !neg;
        }
        if ((n->kind == K::And || n->kind == K::Or) && ((n->kind == K::And) != neg) == isAnd) {
            stack.push_back({n->children[1].get(), neg});
            stack.push_back({n->children[0].get(), neg});
            continue;
        }
        terms.push_back({n, neg});
    }
    return terms;
}

// One side of a comparison: a parameter for a text, the folded column for a field.
QString sideSql(const FormulaNode::Operand& o, const FieldResolver& resolve, Predicate& out) {
    if (!o.isField) {
        // Folded here once; the field's side is folded by the database
        // with the same rule, for every letter, not only A to Z.
        out.params << foldCase(o.literal);
        return QStringLiteral("?");
    }
    const QString column = resolve(o.table, o.column, o.position);
    QString text = QStringLiteral("coalesce(cast(%1 as text), '')").arg(column);
    if (o.character > 0) {
        text = QStringLiteral("substr(%1, ?, 1)").arg(text);
        out.params << o.character;
    }
    return QStringLiteral("%1(%2)").arg(QLatin1String(foldFunction), text);
}

// A whole field equal to a text of digits only ({Mahasiswa.NIM}='25010001')
// is also compared as it is stored: no letter folds to a digit, so the folded
// comparison holds only where the plain one does, and adding the plain one
// changes no result, but lets the database find the rows by the field's
// index instead of folding every row of the table.
void indexedCompanion(const FormulaNode& node, const FieldResolver& resolve, Predicate& out) {
    const FormulaNode::Operand& field = node.left.isField ? node.left : node.right;
    const FormulaNode::Operand& value = node.left.isField ? node.right : node.left;
    if (!field.isField || value.isField || field.character > 0 || value.literal.isEmpty())
        return;
    for (const QChar c : value.literal)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return;
    out.sql += QStringLiteral(" and ") + resolve(field.table, field.column, field.position) +
               QStringLiteral(" = ?");
    out.params << value.literal;
}

// A chain of the same operator ("a and b and c", however the parser nested
// it) becomes one flat list, so the query never nests a bracket per
// operator; a negation moves inwards (not (a and b) is not a or not b) and
// ends in the comparison, so no "not" is left in the query.
void translate(const FormulaNode& node, const FieldResolver& resolve, Predicate& out, bool negate) {
    using K = FormulaNode::Kind;
    if (node.kind == K::Not) {
        translate(*node.children[0], resolve, out, !negate);
        return;
    }
    if (node.kind == K::Or || node.kind == K::And) {
        // Under a negation "and" becomes "or" and the other way round.
        const bool isAnd = (node.kind == K::And) != negate;
        const auto terms = chainTerms(node, negate, isAnd);
        out.sql += QLatin1Char('(');
        for (size_t i = 0; i < terms.size(); ++i) {
            if (i > 0)
                out.sql += isAnd ? QStringLiteral(" and ") : QStringLiteral(" or ");
            translate(*terms[i].first, resolve, out, terms[i].second);
        }
        out.sql += QLatin1Char(')');
        return;
    }
    // Both sides are never null (see coalesce), so "not a = b" is exactly "a <> b".
    // Marked as rarely true, so that the file's engine, which knows nothing of
    // how many rows a table holds, reads the table a comparison narrows first
    // (the department's students, then their grades) rather than every grade.
    const bool equal = (node.kind == K::Equal) != negate;
    out.sql += QStringLiteral("(unlikely(");
    out.sql += sideSql(node.left, resolve, out);
    out.sql += equal ? QStringLiteral(" = ") : QStringLiteral(" <> ");
    out.sql += sideSql(node.right, resolve, out);
    out.sql += QLatin1Char(')');
    if (equal)
        indexedCompanion(node, resolve, out);
    out.sql += QLatin1Char(')');
}

QString operandText(const FormulaNode::Operand& o) {
    if (!o.isField) {
        QString s = o.literal;
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    QString s = QStringLiteral("{%1.%2}").arg(o.table, o.column);
    if (o.character > 0)
        s += QStringLiteral("[%1]").arg(o.character);
    return s;
}

} // namespace

std::unique_ptr<FormulaNode> parseFormula(const QString& formula) {
    if (formula.trimmed().isEmpty())
        return nullptr;
    return Parser(formula).parse();
}

Predicate translateFormula(const FormulaNode& node, const FieldResolver& resolve) {
    Predicate p;
    translate(node, resolve, p, false);
    return p;
}

Predicate formulaPredicate(const QString& formula, const FieldResolver& resolve) {
    const auto node = parseFormula(formula);
    return node ? translateFormula(*node, resolve) : Predicate{};
}

bool formulaHolds(const FormulaNode& node, const OperandText& fieldText) {
    using K = FormulaNode::Kind;
    switch (node.kind) {
    case K::Or:
        return formulaHolds(*node.children[0], fieldText) ||
               formulaHolds(*node.children[1], fieldText);
    case K::And:
        return formulaHolds(*node.children[0], fieldText) &&
               formulaHolds(*node.children[1], fieldText);
    case K::Not:
        return !formulaHolds(*node.children[0], fieldText);
    case K::Equal:
    case K::NotEqual:
        break;
    }
    const auto side = [&](const FormulaNode::Operand& o) {
        if (!o.isField)
            return foldCase(o.literal);
        const QString text = fieldText(o);
        // substr() of a text shorter than n is an empty text.
        return foldCase(o.character > 0 ? text.mid(o.character - 1, 1) : text);
    };
    return (side(node.left) == side(node.right)) == (node.kind == K::Equal);
}

QString formulaText(const FormulaNode& node) {
    switch (node.kind) {
    case FormulaNode::Kind::Or:
        return QStringLiteral("(%1 or %2)")
            .arg(formulaText(*node.children[0]), formulaText(*node.children[1]));
    case FormulaNode::Kind::And:
        return QStringLiteral("(%1 and %2)")
            .arg(formulaText(*node.children[0]), formulaText(*node.children[1]));
    case FormulaNode::Kind::Not:
        return QStringLiteral("not %1").arg(formulaText(*node.children[0]));
    case FormulaNode::Kind::Equal:
        return operandText(node.left) + QLatin1Char('=') + operandText(node.right);
    case FormulaNode::Kind::NotEqual:
        return operandText(node.left) + QStringLiteral("<>") + operandText(node.right);
    }
    return {};
}

} // namespace tovarin::printing
