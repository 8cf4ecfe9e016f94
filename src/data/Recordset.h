#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <source_location>
#include <vector>

namespace tovarin::data {

// The rows of one query, read in the statement's order. Field names match
// without regard to case. `Eof()` is the EOF of the callers (EOF itself is a
// macro of the C library).
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Runs the query; the current row is the first. Throws DbError.
    void Open(const QString& statement, Connection& connection, const Params& params = {},
              std::source_location where = std::source_location::current());
    void Close();
    bool IsOpen() const { return m_open; }

    bool Eof() const;
    bool Bof() const { return !m_open || m_rows.empty(); }
    void MoveFirst();
    void MoveNext();
    void Requery();
    // Removes the current row from its table; only for a query on one table.
    void Delete(std::source_location where = std::source_location::current());

    int RecordCount() const { return int(m_rows.size()); }
    int FieldCount() const { return int(m_names.size()); }
    const QStringList& FieldNames() const { return m_names; }
    int FieldIndex(const QString& name) const; // -1 when absent
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }

    // The value of a column in the current row; throws DbError (kind Usage)
    // for an unknown name or when there is no current row.
    QVariant Field(const QString& name) const;
    QVariant Value(int column) const;
    // The value as text; empty for null.
    QString Text(const QString& name) const;
    // The value as a number; 0 for null or empty.
    double Number(const QString& name) const;

private:
    void run();

    bool m_open = false;
    QString m_statement;
    Params m_params;
    std::source_location m_where; // the code that opened it
    QString m_table;              // the one table rows can be deleted from, or empty
    std::shared_ptr<engine::Session> m_handle;
    QStringList m_names;
    std::vector<QVariantList> m_rows;
    std::vector<qlonglong> m_rowids;
    size_t m_current = 0;
};

} // namespace tovarin::data
