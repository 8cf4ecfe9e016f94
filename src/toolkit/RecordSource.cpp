/*
 * Splits a record source into table, field list and tail with two regular expressions, and throws
 * for text that fits neither.
 */
#include "RecordSource.h"

#include "data/DbError.h"

#include <QRegularExpression>

namespace tovarin::ui {

namespace {
// A plain name, or one in square brackets that may hold spaces; the brackets stay in the result.
const QString identifier = QStringLiteral(R"(([A-Za-z_][A-Za-z0-9_]*|\[[^\]]+\]))");

[[noreturn]] void refuse(const QString& text) {
    throw data::DbError(data::DbError::Kind::Usage, text,
                        QStringLiteral("sumber data harus satu tabel atau SELECT pada satu tabel"));
}
} // namespace

RecordSource RecordSource::parse(const QString& text) {
    static const QRegularExpression tableOnly(QStringLiteral(R"(^\s*)") + identifier +
                                              QStringLiteral(R"(\s*;?\s*$)"));
    static const QRegularExpression select(
        QStringLiteral(R"(^\s*select\s+(?!distinct\b)((?:(?!\bfrom\b).)+?)\s+from\s+)") +
            identifier +
            QStringLiteral(
                R"(\s*((?:where|order)\b(?:(?!\b(?:group|join|union|from|having|limit)\b).)*)?;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);

    // "items;" gives table "items" and fields "*".
    if (const auto m = tableOnly.match(text); m.hasMatch())
        return {m.captured(1), QStringLiteral("*"), QString()};
    const auto m = select.match(text);
    // A "?" is refused only in the field list; the tail may hold them.
    if (!m.hasMatch() || m.captured(1).contains(QLatin1Char('?')))
        refuse(text);
    QString tail = m.captured(3).trimmed();
    // The tail pattern also swallows a closing semicolon, so it is cut off here: "where id = ?;"
    // becomes "where id = ?".
    if (tail.endsWith(QLatin1Char(';')))
        tail.chop(1);
    return {m.captured(2), m.captured(1).trimmed(), tail};
}

} // namespace tovarin::ui
