// libFuzzer target: the selection formula parser and its translation into a
// query condition. Any input either parses or is refused with FormulaError;
// a parsed formula translates to SQL whose placeholders match its values,
// and written back it parses to the same formula.

#include "data/Schema.h"
#include "printing/Formula.h"
#include "printing/ReportError.h"
#include "printing/SchemaInfo.h"

#include <cstdint>
#include <cstdlib>

using namespace tovarin::printing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const SchemaInfo schema = SchemaInfo::fromStatements(tovarin::data::schemaStatements());
    const QString formula = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const auto node = parseFormula(formula);
        if (!node)
            return 0;
        const Predicate p =
            translateFormula(*node, [&](const QString& t, const QString& c, int pos) {
                const auto table = schema.table(t);
                const auto column = table ? schema.column(*table, c) : std::nullopt;
                if (!column)
                    throw FormulaError(formula, pos, QStringLiteral("field tidak dikenal"));
                return quotedName(*table) + QLatin1Char('.') + quotedName(*column);
            });
        if (p.sql.count(QLatin1Char('?')) != p.params.size())
            std::abort();
        const QString written = formulaText(*node);
        const auto again = parseFormula(written);
        if (!again || formulaText(*again) != written)
            std::abort();
    } catch (const FormulaError&) {
    }
    return 0;
}
