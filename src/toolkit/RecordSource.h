#pragma once

#include <QString>

namespace tovarin::ui {

// The record source of a data source: a table name, or a SELECT on one table
// ("select <fields> from <table> [where ...] [order by ...]", values as "?"
// parameters in the where part). Rows of such a source can be written back to
// their table.
struct RecordSource {
    QString table;  // as written
    QString fields; // the select list; "*" for a table name
    QString tail;   // "where ..." and "order by ...", or empty

    // Throws tovarin::data::DbError (kind Usage) for anything else: joins,
    // grouping, distinct, unions, or parameters in the select list.
    static RecordSource parse(const QString& text);
};

} // namespace tovarin::ui
