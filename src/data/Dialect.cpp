#include "Dialect.h"

#include "Schema.h"

#include <sqlite3.h>

#include <optional>
#include <type_traits>
#include <vector>

namespace tovarin::data::dialect {

namespace {

struct Token {
    enum Kind { Word, Quoted, Symbol, Space } kind;
    qsizetype begin;
    qsizetype end;
};

bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isWordPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            tokens.push_back({Token::Space, start, i});
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            tokens.push_back({Token::Space, start, i});
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            // A block comment runs to "*/" or, unterminated, to the end, as
            // the engine reads it; nothing inside it is a quote or a word.
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            tokens.push_back({Token::Space, start, i});
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
                   c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n) {
                if (s[i] == close) {
                    if (close != QLatin1Char(']') && i + 1 < n && s[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            tokens.push_back({Token::Quoted, start, i});
        } else if (isWordStart(c)) {
            while (i < n && isWordPart(s[i]))
                ++i;
            tokens.push_back({Token::Word, start, i});
        } else if (c == QLatin1Char('?')) {
            // A parameter, numbered ("?2") or not ("?").
            ++i;
            while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))
                ++i;
            tokens.push_back({Token::Symbol, start, i});
        } else {
            ++i;
            tokens.push_back({Token::Symbol, start, i});
        }
    }
    return tokens;
}

std::optional<size_t> nextSignificant(const std::vector<Token>& tokens, size_t from) {
    for (size_t k = from; k < tokens.size(); ++k)
        if (tokens[k].kind != Token::Space)
            return k;
    return std::nullopt;
}

bool is(const QString& s, const Token& t, const char* word);
bool isSymbol(const QString& s, const Token& t, char symbol);
bool isCall(const QString& s, const std::vector<Token>& tokens, size_t k, const char* name);

// The tokens to leave out for the engines: the "*" of "delete * from" (and
// the blank after it), which they do not take, in every statement of the text.
std::vector<bool> starsOfDeleteFrom(const QString& statement, const std::vector<Token>& tokens) {
    std::vector<bool> skip(tokens.size(), false);
    for (size_t start = 0; start < tokens.size();) {
        const std::optional<size_t> first = nextSignificant(tokens, start);
        if (!first)
            break;
        const auto star = nextSignificant(tokens, *first + 1);
        if (is(statement, tokens[*first], "delete") && star &&
            isSymbol(statement, tokens[*star], '*')) {
            const auto from = nextSignificant(tokens, *star + 1);
            if (from && is(statement, tokens[*from], "from")) {
                skip[*star] = true;
                if (*star + 1 < *from)
                    skip[*star + 1] = true;
            }
        }
        // The next statement begins after the next ";".
        size_t k = *first;
        while (k < tokens.size() && !isSymbol(statement, tokens[k], ';'))
            ++k;
        start = k + 1;
    }
    return skip;
}

QString textOf(const QString& s, const Token& t) {
    return s.mid(t.begin, t.end - t.begin);
}

bool is(const QString& s, const Token& t, const char* word) {
    return t.kind == Token::Word &&
           textOf(s, t).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const QString& s, const Token& t, char symbol) {
    return t.kind == Token::Symbol && s[t.begin] == QLatin1Char(symbol);
}

// Whether token k follows a "." (a column of a table, "n.rowid").
bool afterDot(const QString& s, const std::vector<Token>& tokens, size_t k) {
    for (size_t p = k; p-- > 0;)
        if (tokens[p].kind != Token::Space)
            return isSymbol(s, tokens[p], '.');
    return false;
}

// Whether token k is a call of the function `name`: the name, not after a
// "." (a column of that name), and an opening parenthesis next.
bool isCall(const QString& s, const std::vector<Token>& tokens, size_t k, const char* name) {
    if (!is(s, tokens[k], name) || afterDot(s, tokens, k))
        return false;
    const auto paren = nextSignificant(tokens, k + 1);
    return paren && isSymbol(s, tokens[*paren], '(');
}

QString argText(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context* ctx, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void valFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    case SQLITE_NULL:
        sqlite3_result_int(ctx, 0);
        return;
    default:
        break;
    }
    const QVariant v = val(argText(argv[0]));
    if (v.typeId() == QMetaType::Double)
        sqlite3_result_double(ctx, v.toDouble());
    else
        sqlite3_result_int64(ctx, v.toLongLong());
}

// The text functions: null in, null out; otherwise `apply` makes the result
// from the first argument's text and the call's arguments.
template <auto apply> void textFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto result = apply(argText(argv[0]), argc, argv);
    if constexpr (std::is_same_v<decltype(result), const QString>)
        resultText(ctx, result);
    else
        sqlite3_result_int64(ctx, result);
}

qsizetype count(sqlite3_value* v) {
    return qMax<qsizetype>(0, sqlite3_value_int64(v));
}

// mid(text, start [, length]) with a 1-based start, as substr.
QString mid(const QString& s, int argc, sqlite3_value** argv) {
    const qsizetype start = qMax<qsizetype>(1, sqlite3_value_int64(argv[1]));
    return s.mid(start - 1, argc > 2 ? count(argv[2]) : s.size());
}
QString left(const QString& s, int, sqlite3_value** argv) {
    return s.left(count(argv[1]));
}
QString right(const QString& s, int, sqlite3_value** argv) {
    return s.right(count(argv[1]));
}
QString ucase(const QString& s, int, sqlite3_value**) {
    return s.toUpper();
}
QString lcase(const QString& s, int, sqlite3_value**) {
    return s.toLower();
}
qint64 len(const QString& s, int, sqlite3_value**) {
    return s.size();
}
QString fold(const QString& s, int, sqlite3_value**) {
    return foldCase(s);
}

} // namespace

QVariant val(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    default:
        break;
    }
    const QString s = value.toString();
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    const qsizetype start = i;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        ++i;
    const qsizetype digitsStart = i;
    while (i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))
        ++i;
    bool fraction = false;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        qsizetype j = i + 1;
        while (j < s.size() && s[j] >= QLatin1Char('0') && s[j] <= QLatin1Char('9'))
            ++j;
        if (j > i + 1 || i > digitsStart) {
            fraction = j > i + 1;
            i = j;
        }
    }
    if (i == digitsStart || (i == digitsStart + 1 && s[digitsStart] == QLatin1Char('.')))
        return qlonglong(0);
    const QString number = s.mid(start, i - start);
    if (fraction)
        return number.toDouble();
    bool ok = false;
    const qlonglong whole = QString(number).remove(QLatin1Char('.')).toLongLong(&ok);
    return ok ? QVariant(whole) : QVariant(number.toDouble());
}

QString foldCase(const QString& text) {
    return text.toCaseFolded();
}

namespace {

// Whether `t` ends the pattern of a like: a word or symbol that binds less
// tightly than the operators a pattern may hold (||, +, ...).
bool endsPattern(const QString& s, const Token& t) {
    if (t.kind == Token::Symbol)
        return QStringLiteral("),;=<>!").contains(s[t.begin]);
    if (t.kind != Token::Word)
        return false;
    static const char* const words[] = {
        "and",     "or",        "not",     "escape", "then",  "else",   "end",
        "when",    "order",     "group",   "having", "limit", "offset", "union",
        "except",  "intersect", "from",    "where",  "as",    "is",     "in",
        "between", "like",      "collate", "asc",    "desc",  "join",   "on"};
    for (const char* w : words)
        if (is(s, t, w))
            return true;
    return false;
}

// The order a select that names none is given ("" when there is none to
// give):
// - "select distinct ...", the list of a box: by its first column, on both
//   engines (the file reads it so from the column's index, and from none in
//   the order the rows were written; the server would give it in the order
//   of its hash table, another after every change);
// - the rows of one of the office's tables ("select ... from Nilai where
//   ..."): by the row key, the order they were written in, which a grid's
//   rows keep while the clerk types (the server would give them in the order
//   they lie in its pages, which an update changes, so that the same row of
//   a grid read again would be another student's).
// Anything else (several tables, a grouping, a value made of every row, more
// than one statement) gets no order: one would be a guess.
QString impliedOrder(const QString& s, const std::vector<Token>& tokens) {
    const auto first = nextSignificant(tokens, 0);
    if (!first || !is(s, tokens[*first], "select"))
        return QString();
    const auto second = nextSignificant(tokens, *first + 1);
    const bool distinct = second && is(s, tokens[*second], "distinct");
    // An order of its own.
    static const char* const ordered[] = {"order", "union",  "except", "intersect",
                                          "limit", "offset", "for"};
    // Rows that are not one table's, in the order they were written.
    static const char* const notOneTable[] = {"all", "group", "having", "join", "over", "window"};
    // A value made of every row (count(*), coalesce(max(x), 0) ...) has no
    // order to give; an aggregate inside a subquery is that subquery's.
    static const char* const aggregates[] = {"count",    "sum",     "min",          "max",
                                             "avg",      "total",   "group_concat", "string_agg",
                                             "bool_and", "bool_or", "every"};
    // Per open parenthesis, whether it opens a subquery.
    std::vector<bool> parentheses;
    int subqueries = 0;
    std::optional<size_t> from;
    for (size_t k = (distinct ? *second : *first) + 1; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind == Token::Space)
            continue;
        if (isSymbol(s, t, '(')) {
            const auto next = nextSignificant(tokens, k + 1);
            const bool subquery =
                next && (is(s, tokens[*next], "select") || is(s, tokens[*next], "with"));
            parentheses.push_back(subquery);
            subqueries += subquery ? 1 : 0;
            continue;
        }
        if (isSymbol(s, t, ')')) {
            if (parentheses.empty())
                return QString(); // not a statement the rule understands
            subqueries -= parentheses.back() ? 1 : 0;
            parentheses.pop_back();
            continue;
        }
        if (!distinct && subqueries == 0)
            for (const char* w : aggregates)
                if (isCall(s, tokens, k, w))
                    return QString();
        if (!parentheses.empty())
            continue;
        if (isSymbol(s, t, ';'))
            return QString();
        for (const char* w : ordered)
            if (is(s, t, w))
                return QString();
        if (distinct)
            continue;
        for (const char* w : notOneTable)
            if (is(s, t, w))
                return QString();
        if (!from && is(s, t, "from"))
            from = k;
        else if (from && isSymbol(s, t, ','))
            return QString(); // more than one table
    }
    if (distinct)
        return QStringLiteral("1");
    const auto table = from ? nextSignificant(tokens, *from + 1) : std::nullopt;
    if (!table)
        return QString();
    QString name = textOf(s, tokens[*table]);
    if (tokens[*table].kind == Token::Quoted && name.size() >= 2)
        name = name.mid(1, name.size() - 2);
    else if (tokens[*table].kind != Token::Word)
        return QString();
    return tableNames().contains(name, Qt::CaseInsensitive) ? QStringLiteral("tv_key") : QString();
}

// Adds "order by `order`" (nothing when it is empty) at the end of `out`,
// the statement translated: on a line of its own after a line comment,
// which would take the rest of its line.
void appendOrder(QString& out, const std::vector<Token>& tokens, const QString& statement,
                 const QString& order) {
    if (order.isEmpty())
        return;
    if (!tokens.empty() && textOf(statement, tokens.back()).startsWith(QLatin1String("--")))
        out += QLatin1Char('\n');
    out += QStringLiteral(" order by ") + order;
}

// A collation of the file as the server names it: the text columns' own,
// which ignores letter case, and the one that compares the characters.
QString serverCollation(const QString& name) {
    if (name.compare(QLatin1String("nocase"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("tv_nocase");
    if (name.compare(QLatin1String("binary"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("\"C\"");
    return name;
}

} // namespace

QString translate(const QString& statement) {
    const std::vector<Token> tokens = tokenize(statement);
    QString out;
    out.reserve(statement.size() + 8);
    const std::vector<bool> skip = starsOfDeleteFrom(statement, tokens);
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (skip[k])
            continue;
        const Token& t = tokens[k];
        if (isCall(statement, tokens, k, "left") || isCall(statement, tokens, k, "right"))
            out += QStringLiteral("tv_") + textOf(statement, t).toLower();
        else
            out += textOf(statement, t);
    }
    // A distinct list in the order of its first column, as on the server:
    // the file gives it so from an index, and from none in the order the
    // rows were written.
    const QString order = impliedOrder(statement, tokens);
    if (order == QLatin1String("1"))
        appendOrder(out, tokens, statement, order);
    return out;
}

QString translateForServer(const QString& statement, int* parameters) {
    const std::vector<Token> tokens = tokenize(statement);
    QString out;
    out.reserve(statement.size() + 16);
    // The highest number a parameter took: a "?" takes the next.
    int highest = 0;
    const std::vector<bool> skip = starsOfDeleteFrom(statement, tokens);
    // Inside the pattern of a like: its depth of parentheses, whether its
    // opening parenthesis is written yet, and where its last token ends in
    // the output.
    std::optional<int> pattern;
    bool patternOpened = false;
    qsizetype patternEnd = 0;
    // The end of a like's pattern: the server compares it under a collation
    // that takes like (its own ignore no letter case), ignoring the case of
    // the letters a to z only, with no escape character, as the file does.
    // `next` is the first token after the pattern.
    const auto endPattern = [&](size_t next) {
        QString close = QStringLiteral(") collate \"C\"");
        const auto after = nextSignificant(tokens, next);
        if (!after || !is(statement, tokens[*after], "escape"))
            close += QStringLiteral(" escape ''");
        out.insert(patternEnd, close);
        pattern.reset();
    };
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (skip[k])
            continue;
        const Token& t = tokens[k];
        const QString text = textOf(statement, t);
        if (pattern && t.kind != Token::Space) {
            if (*pattern == 0 && endsPattern(statement, t)) {
                if (is(statement, t, "collate")) {
                    // "like p collate nocase": the file's like takes no
                    // collation; the server's is the one above.
                    const auto name = nextSignificant(tokens, k + 1);
                    const size_t next = name ? *name + 1 : tokens.size();
                    // The blank before "collate" goes with it.
                    if (out.mid(patternEnd).trimmed().isEmpty())
                        out.truncate(patternEnd);
                    endPattern(next);
                    k = next - 1;
                    continue;
                }
                endPattern(k);
            } else if (isSymbol(statement, t, '(')) {
                ++*pattern;
            } else if (isSymbol(statement, t, ')')) {
                --*pattern;
            }
            if (pattern && !patternOpened) {
                out += QLatin1Char('(');
                patternOpened = true;
            }
        }
        if (is(statement, t, "like") && !afterDot(statement, tokens, k)) {
            out += QStringLiteral("ilike");
            pattern = 0;
            patternOpened = false;
            patternEnd = out.size();
            continue;
        }
        if (t.kind == Token::Symbol && text.startsWith(QLatin1Char('?'))) {
            // "?" is the next number, "?N" the number N, as the file numbers them.
            bool numbered = false;
            const int number = text.mid(1).toInt(&numbered);
            highest = numbered ? qMax(highest, number) : highest + 1;
            out += QLatin1Char('$') + QString::number(numbered ? number : highest);
        } else if (t.kind == Token::Quoted && !text.startsWith(QLatin1Char('\''))) {
            // A quoted name ("x", [x], `x`): the server's names are all lower
            // case, and names match without regard to case.
            const QChar open = text[0];
            const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
            QString name = text.mid(1, text.size() - (text.endsWith(close) ? 2 : 1));
            if (close != QLatin1Char(']'))
                name.replace(QString(2, close), QString(close));
            name = name.toLower().replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out += QLatin1Char('"') + name + QLatin1Char('"');
        } else if (isCall(statement, tokens, k, "round")) {
            // A rounded whole number shows no decimals ("68", not "68.000000000").
            out += QStringLiteral("tv_round");
        } else if (is(statement, t, "rowid")) {
            out += QStringLiteral("tv_key"); // every table's hidden row key
        } else if (isCall(statement, tokens, k, "unlikely")) {
            // A hint for the file's planner; the server plans from its
            // statistics: unlikely(x) is (x).
        } else if (is(statement, t, "collate")) {
            out += text;
            if (const auto name = nextSignificant(tokens, k + 1)) {
                for (size_t b = k + 1; b < *name; ++b)
                    out += textOf(statement, tokens[b]);
                out += serverCollation(textOf(statement, tokens[*name]));
                k = *name;
            }
        } else {
            out += text;
        }
        if (pattern && t.kind != Token::Space)
            patternEnd = out.size();
    }
    if (pattern)
        endPattern(tokens.size());
    appendOrder(out, tokens, statement, impliedOrder(statement, tokens));
    if (parameters)
        *parameters = highest;
    return out;
}

namespace {

// The columns of the office's tables as their statements spell them, by the
// lower-case names of table and column.
const QHash<QString, QHash<QString, QString>>& schemaSpelling() {
    static const QHash<QString, QHash<QString, QString>> spelling = [] {
        QHash<QString, QHash<QString, QString>> tables;
        for (const QString& statement : schemaStatements()) {
            const std::vector<Token> tokens = tokenize(statement);
            const auto create = nextSignificant(tokens, 0);
            const auto table = create ? nextSignificant(tokens, *create + 1) : std::nullopt;
            const auto name = table ? nextSignificant(tokens, *table + 1) : std::nullopt;
            if (!name || !is(statement, tokens[*table], "table"))
                continue;
            QHash<QString, QString>& columns = tables[textOf(statement, tokens[*name]).toLower()];
            // Each column's name follows the "(" or a "," of the list.
            int depth = 0;
            bool expectName = false;
            for (size_t k = *name + 1; k < tokens.size(); ++k) {
                const Token& t = tokens[k];
                if (isSymbol(statement, t, '(')) {
                    expectName = ++depth == 1;
                } else if (isSymbol(statement, t, ')')) {
                    --depth;
                } else if (depth == 1 && isSymbol(statement, t, ',')) {
                    expectName = true;
                } else if (expectName && t.kind == Token::Word) {
                    columns.insert(textOf(statement, t).toLower(), textOf(statement, t));
                    expectName = false;
                }
            }
        }
        return tables;
    }();
    return spelling;
}

} // namespace

ColumnNames::ColumnNames(const QString& statement) {
    const std::vector<Token> tokens = tokenize(statement);
    // Per open parenthesis, whether it holds a cast ("cast(x as text)": no alias).
    std::vector<bool> casts;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (isSymbol(statement, t, '(')) {
            bool cast = false;
            for (size_t p = k; p-- > 0;)
                if (tokens[p].kind != Token::Space) {
                    cast = is(statement, tokens[p], "cast");
                    break;
                }
            casts.push_back(cast);
        } else if (isSymbol(statement, t, ')')) {
            if (!casts.empty())
                casts.pop_back();
        } else if (t.kind == Token::Word ||
                   (t.kind == Token::Quoted && statement[t.begin] != QLatin1Char('\''))) {
            QString name = textOf(statement, t);
            if (t.kind == Token::Quoted && name.size() >= 2)
                name = name.mid(1, name.size() - 2);
            if (schemaSpelling().contains(name.toLower()) && !m_tables.contains(name.toLower()))
                m_tables << name.toLower();
        }
        if (is(statement, t, "as") && (casts.empty() || !casts.back())) {
            const auto alias = nextSignificant(tokens, k + 1);
            if (!alias)
                continue;
            QString name = textOf(statement, tokens[*alias]);
            if (tokens[*alias].kind == Token::Quoted && name.size() >= 2 &&
                !name.startsWith(QLatin1Char('\'')))
                name = name.mid(1, name.size() - 2);
            else if (tokens[*alias].kind != Token::Word)
                continue;
            m_aliases.insert(name.toLower(), name);
        }
    }
}

QString ColumnNames::fileName(const QString& name, const QString& table) const {
    const QString lower = name.toLower();
    if (const auto alias = m_aliases.constFind(lower); alias != m_aliases.constEnd())
        return *alias;
    for (const QString& t : table.isEmpty() ? m_tables : QStringList{table.toLower()}) {
        const auto columns = schemaSpelling().constFind(t);
        if (columns != schemaSpelling().constEnd())
            if (const auto column = columns->constFind(lower); column != columns->constEnd())
                return *column;
    }
    return name;
}

void registerFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    const struct {
        const char* name;
        int arguments;
        Function function;
    } functions[] = {
        {"val", 1, valFunction},
        {"mid", 2, textFunction<mid>},
        {"mid", 3, textFunction<mid>},
        {"tv_left", 2, textFunction<left>},
        {"tv_right", 2, textFunction<right>},
        {"ucase", 1, textFunction<ucase>},
        {"lcase", 1, textFunction<lcase>},
        {"len", 1, textFunction<len>},
        {foldFunction, 1, textFunction<fold>},
    };
    for (const auto& f : functions)
        sqlite3_create_function_v2(db, f.name, f.arguments, flags, nullptr, f.function, nullptr,
                                   nullptr, nullptr);
}

} // namespace tovarin::data::dialect
