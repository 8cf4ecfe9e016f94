#include "Rows.h"

#include "data/Connection.h"
#include "data/Recordset.h"

#include <QLocale>

namespace tovarin::test {

namespace {
QString text(const QVariant& v) {
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.isNull() ? QString() : v.toString();
}
} // namespace

QStringList rows(const TestFolder& folder, const QString& query, const QVariantList& params,
                 QChar separator) {
    data::Connection c;
    c.Open(folder.connectionString());
    data::Recordset rs;
    rs.Open(query, c, params);
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.FieldCount(); ++i)
            fields << text(rs.Value(i));
        out << fields.join(separator);
    }
    return out;
}

QStringList column(const TestFolder& folder, const QString& query, const QVariantList& params) {
    data::Connection c;
    c.Open(folder.connectionString());
    data::Recordset rs;
    rs.Open(query, c, params);
    QStringList values;
    for (; !rs.Eof(); rs.MoveNext())
        values << text(rs.Value(0));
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
    return scalar(folder, QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace tovarin::test
