/*
 * Runs queries against the test folder's database and returns the results as plain texts or
 * values. Each call opens and drops its own connection, so it sees only what others have
 * committed.
 */
#include "Rows.h"

#include "data/Connection.h"
#include "data/Recordset.h"

#include <QLocale>

namespace tovarin::test {

namespace {
// Doubles get the shortest text that reads back as the same number, so 3.5 gives "3.5" without
// trailing digits.
QString text(const QVariant& v) {
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.isNull() ? QString() : v.toString();
}
} // namespace

namespace {
// Calls `take` with the recordset on each row of a query.
template <typename Take>
void eachRow(const TestFolder& folder, const QString& query, const QVariantList& params,
             Take take) {
    // Declared before the recordset, so it is destroyed after it.
    data::Connection c;
    c.Open(folder.connectionString());
    data::Recordset rs;
    rs.Open(query, c, params);
    for (; !rs.Eof(); rs.MoveNext())
        take(rs);
}
} // namespace

QStringList rows(const TestFolder& folder, const QString& query, const QVariantList& params,
                 QChar separator) {
    QStringList out;
    eachRow(folder, query, params, [&](const data::Recordset& rs) {
        QStringList fields;
        for (int i = 0; i < rs.FieldCount(); ++i)
            fields << text(rs.Value(i));
        out << fields.join(separator);
    });
    return out;
}

QStringList column(const TestFolder& folder, const QString& query, const QVariantList& params) {
    QStringList values;
    eachRow(folder, query, params, [&](const data::Recordset& rs) { values << text(rs.Value(0)); });
    return values;
}

QVariant scalar(const TestFolder& folder, const QString& query, const QVariantList& params) {
    data::Connection c;
    c.Open(folder.connectionString());
    data::Recordset rs;
    rs.Open(query, c, params);
    return rs.Eof() ? QVariant() : rs.Value(0);
}

int count(const TestFolder& folder, const QString& table) {
    // The text is appended as it stands, which is why a where clause may follow the table name.
    return scalar(folder, QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace tovarin::test
