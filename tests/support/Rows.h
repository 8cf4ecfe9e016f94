#pragma once

#include "support/TestFolder.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tovarin::test {

// What the office would read back from the folder's database, each on a
// connection of its own.

// The rows of a query, each as its columns' texts joined by `separator`
// (numbers as they were stored, no value as an empty text).
QStringList rows(const TestFolder& folder, const QString& query, const QVariantList& params = {},
                 QChar separator = QLatin1Char('|'));
// The first column of every row of a query.
QStringList column(const TestFolder& folder, const QString& query, const QVariantList& params = {});
// The first column of the first row of a query; an invalid QVariant when
// there is no row.
QVariant scalar(const TestFolder& folder, const QString& query, const QVariantList& params = {});
// How many rows `table` holds; `table` may go on with a where clause.
int count(const TestFolder& folder, const QString& table);

} // namespace tovarin::test
