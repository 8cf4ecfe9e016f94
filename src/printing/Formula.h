#pragma once

#include "data/Dialect.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace tovarin::printing {

// A record-selection formula: comparisons of a field ({Table.Field}, with an
// optional [n] for its n-th character) or a string literal ('text', single
// quotes doubled inside) with "=" or "<>", joined by and, or and not (any
// letter case) and parentheses.
struct FormulaNode {
    enum class Kind { Or, And, Not, Equal, NotEqual };
    struct Operand {
        bool isField = false;
        QString literal;   // a literal's text, quotes undoubled
        QString table;     // a field's table as written
        QString column;    // a field's column as written
        int character = 0; // [n]: the n-th character (1-based); 0 for the whole text
        int position = 0;  // where it begins in the formula (1-based)
        int field = -1;    // a report's own condition: the field's index in Report::fields
    };
    Kind kind;
    std::vector<std::unique_ptr<FormulaNode>> children; // Or, And: two; Not: one
    Operand left, right;                                // Equal, NotEqual
};

// Parses a formula; an empty or blank formula selects every record and gives
// nullptr. Throws FormulaError with the position of the fault.
std::unique_ptr<FormulaNode> parseFormula(const QString& formula);

// A condition for a query: SQL text with "?" where each value goes, and the
// values in order. Nothing of the formula's text is ever part of `sql`.
struct Predicate {
    QString sql;
    QVariantList params;
};

// Gives the SQL expression of a field (a column name that came out of the
// schema); throws FormulaError naming the field when it cannot be selected on.
using FieldResolver =
    std::function<QString(const QString& table, const QString& column, int position)>;

// Text is compared with its letter case folded, for every letter (É and é
// alike), on both sides the same way: literals by foldCase() before they are
// bound, fields by the database function `foldFunction`, which the report
// database provides with the same rule.
inline QString foldCase(const QString& text) {
    return data::dialect::foldCase(text);
}
inline constexpr const char* foldFunction = data::dialect::foldFunction;

// Text compares without regard to letter case; a null field compares as an
// empty text, so "not" and "<>" select it as an office expects.
Predicate translateFormula(const FormulaNode& node, const FieldResolver& resolve);

// Parses and translates in one step; an empty formula gives an empty predicate.
Predicate formulaPredicate(const QString& formula, const FieldResolver& resolve);

// Whether the formula holds for one record, compared as the database
// compares it (letter case folded, an empty field as an empty text);
// `fieldText` gives a field operand's text in the record.
using OperandText = std::function<QString(const FormulaNode::Operand& field)>;
bool formulaHolds(const FormulaNode& node, const OperandText& fieldText);

// The formula written back in its own language (for messages and tests).
QString formulaText(const FormulaNode& node);

} // namespace tovarin::printing
