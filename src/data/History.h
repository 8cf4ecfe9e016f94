#pragma once

#include "Connection.h"

#include <QString>

#include <functional>

struct sqlite3;

namespace tovarin::data {

class Recordset;

// The history of grade changes: every insert, update and delete of a row of
// Nilai leaves a row in RiwayatNilai, written in the same transaction as the
// change by temporary triggers that every connection of the program installs
// for itself. The file's own schema holds only the table, so other programs
// reading the file see one more table and nothing else.
//
// A row holds when, which operator, which window or operation, the action
// ("TAMBAH", "UBAH", "HAPUS"), NIM, KodeMK, Kelas, and the marks, Total,
// Grade and Ket before ("...Lama", empty for an insert) and after ("...Baru",
// empty for a delete). An update that changes nothing leaves no row.
namespace history {

QString tableName(); // "RiwayatNilai"

// The operator recorded with every change: the name that logged in.
void setOperator(const QString& name);
QString currentOperator();

// The window or operation recorded with every change, asked at each change.
// Without a source, the fixed text of setOperation (empty by default).
void setOperation(const QString& text);
void setOperationSource(std::function<QString()> source);
QString currentOperation();

// Adds the table (and its index) to a database that lacks it, in one
// transaction. Does nothing to a file without table Nilai. Throws DbError.
void addTable(sqlite3* db, const QString& path);

// What Connection::Open runs on every new connection: the functions the
// triggers read the operator and operation from, the table when the file
// lacks it, and the triggers. A file that cannot be written gets the
// functions only (no change could be stored in it anyway). Throws DbError.
void install(sqlite3* db, const QString& path);

// The history, newest first; an empty NIM or course code selects every one.
void open(Recordset& rs, Connection& connection, const QString& nim = {},
          const QString& kodemk = {});

} // namespace history

} // namespace tovarin::data
