#pragma once

#include "RecordSource.h"
#include "data/Connection.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <source_location>
#include <vector>

namespace tovarin::ui {

// The data source of a grid: a connection string and a record source (a table
// name, or a SELECT on one table with "?" parameters), opened by Refresh on a
// connection of its own.
//
// Refresh reads only the keys of the rows; the fields are read a page at a
// time when a row is first looked at, so a large table opens at once. The
// current row's fields are read and written by name; the changes are stored
// in the table when the current row moves (or by Update). Refresh discards
// changes that were not stored; a screen that reads the table with statements
// of its own calls Update first, so that the row being edited is in it.
//
// A row is stored only when it is still the row that was read: the changed
// columns must hold the values they had when the row was read, and exactly one
// row must change. Otherwise the store fails with an error saying the row was
// changed elsewhere, the row shows its values as read, and the source reads
// the table again once the event loop runs (two sources on one table still
// merge edits of different columns).
//
// The source stores rows on a connection of its own. A transaction held on
// another connection (Module1::Conn) makes a row store wait and fail with
// "database is locked", so no transaction spans a move of the grid: a window
// that writes its grid's table and other tables together calls Update first
// and then runs its transaction.
//
// Errors of the engine are thrown as tovarin::data::DbError.
class Adodc : public QObject {
    Q_OBJECT
public:
    static constexpr int PageSize = 256;

    explicit Adodc(QObject* parent = nullptr);
    ~Adodc() override;

    void setConnectionString(const QString& text) { m_connectionString = text; }
    QString connectionString() const { return m_connectionString; }
    // Takes effect at the next Refresh. The statements made of it are
    // recorded as the caller's (`where`, data/StatementLog.h).
    void setRecordSource(const QString& source, const data::Params& params = {},
                         std::source_location where = std::source_location::current());
    QString recordSource() const { return m_recordSource; }

    void Refresh();
    bool isOpen() const { return m_open; }
    QString table() const { return m_source.table; }

    const QStringList& fieldNames() const { return m_fields; }
    // -1 when absent; any case, with or without the table's name before a dot.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    // A field that is a column of the table can be written.
    bool isWritable(int field) const;

    int RecordCount() const { return int(m_keys.size()); }
    bool Eof() const { return m_current >= RecordCount(); }
    bool Bof() const { return RecordCount() == 0; }
    int currentRow() const { return m_current; } // RecordCount() at EOF
    // Moving stores the changes of the current row first; when that fails the
    // current row stays and the error is thrown.
    void setCurrentRow(int row);
    void MoveFirst() { setCurrentRow(0); }
    void MoveNext();
    void MoveLast();

    // Fields of the current row; unknown names and EOF throw.
    QVariant Field(const QString& name) const;
    QString Text(const QString& name) const;
    double Number(const QString& name) const;
    void setField(const QString& name, const QVariant& value);

    // A new empty row at the end becomes the current row; it is inserted into
    // the table by Update or when the current row moves (a new row left
    // untouched is dropped instead).
    void AddNew();
    // Stores the current row's changes. A grid bound to the source commits its
    // open cell first (aboutToUpdate).
    void Update();
    void CancelUpdate();
    // What leaving the current row does, without moving: the changes are
    // stored, a new row nobody typed into is dropped.
    void storePending();
    // Deletes the current row from the table; the next row becomes current.
    // Only the row that was read is deleted (its columns as they were read);
    // otherwise it fails as a store does, saying the row was changed elsewhere.
    void Delete();
    bool isChanged() const { return m_new || !m_changed.isEmpty(); }

    // A value the screen refuses never reaches the table: before the current
    // row is stored, each changed field whose new value `accepts` refuses
    // goes back to the value the row was read with, and the row is stored
    // without it (not at all when nothing else changed). The check sees the
    // field's name as the source names it.
    using FieldCheck = std::function<bool(const QString& field, const QVariant& value)>;
    void setFieldCheck(FieldCheck accepts) { m_accepts = std::move(accepts); }
    // The same at once, without storing: a screen computing from the row
    // first drops what it refused.
    void dropRefusedChanges();

    // Run before the current row's changes are stored: a check that refuses
    // them throws data::holds::Refused, and the row goes back to its values
    // as read (a new row goes) before the error reaches the caller. Any other
    // error of the check leaves the row as typed, for another try.
    using StoreCheck = std::function<void()>;
    void setStoreCheck(StoreCheck check) { m_storeCheck = std::move(check); }

    // Any row, for the grid. Reading loads the row's page when needed.
    QVariant value(int row, int field) const;
    QString text(int row, int field) const;
    // A field as the row was last read from or stored in the table: without
    // the current row's changes not stored yet.
    QVariant readValue(int row, int field) const;
    // Makes `row` the current row (storing the previous one) and changes it.
    void setValue(int row, int field, const QVariant& value);
    // Rows whose fields have been read so far.
    int loadedRowCount() const;

    // The text of a value as the screens show it; empty for null.
    static QString textOf(const QVariant& value);

signals:
    // Update is about to store the current row.
    void aboutToUpdate();
    // A row's changes are in its table.
    void rowStored(int row);
    void aboutToRefresh();
    void refreshed();
    void rowChanged(int row);
    void rowAboutToBeAppended(int row);
    void rowAppended(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void currentChanged(int row);

private:
    void requireCurrent() const;
    void loadPage(int page) const;
    void reloadRow(int row);
    void removeRow(int row);
    void dropUntouchedNewRow();
    [[noreturn]] void changedElsewhere(int row, const QString& statement, qlonglong changes);
    QVariant stored(int field, const QVariant& value) const;

    QString m_connectionString;
    QString m_recordSource;
    data::Params m_params;
    std::source_location m_where;
    RecordSource m_source;
    mutable data::Connection m_conn; // pages are read from const accessors
    bool m_open = false;

    QStringList m_fields;
    std::vector<bool> m_writable;
    std::vector<bool> m_numeric;

    QString m_key;                 // the engine's hidden row key, as a column
    std::vector<qlonglong> m_keys; // the key of each row; 0 for a row not yet inserted
    mutable std::vector<QVariantList> m_values;
    mutable std::vector<bool> m_loaded;

    int m_current = 0;
    bool m_removing = false; // a view may try to move the current row meanwhile
    bool m_new = false;
    QSet<int> m_changed;
    QVariantList m_original;
    FieldCheck m_accepts;
    StoreCheck m_storeCheck;
};

} // namespace tovarin::ui
