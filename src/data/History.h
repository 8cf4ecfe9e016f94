#pragma once

#include "Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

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
// ("TAMBAH", "UBAH", "HAPUS"), NIM, KodeMK, Kelas, the login (below), and
// the marks, Total, Grade and Ket before ("...Lama", empty for an insert)
// and after ("...Baru", empty for a delete). An update that changes nothing
// leaves no row.
namespace history {

QString tableName(); // "RiwayatNilai"

// The columns of Nilai whose values each row keeps before ("...Lama") and
// after ("...Baru"): Absen, Tugas, UTS, UAS, Total, Grade, Ket, and whether
// each is text (a change of letter case alone is a change). The file's
// triggers (below) and the server's (SchemaSteps.cpp) both write these; a
// column added here needs a schema step that adds its two columns and makes
// the server's trigger again.
struct MarkColumn {
    QString name;
    bool text;
};
const QList<MarkColumn>& markColumns();

// The operator recorded with every change: the name that logged in.
void setOperator(const QString& name);
QString currentOperator();

// The login name of the computer's user running the program: what the
// file's history records as the login beside the operator (the file knows
// no logins). On a server the trigger records the role the connection
// logged in as, which no session can set.
QString computerLogin();

// The window or operation recorded with every change, asked at each change.
// Without a source, the fixed text of setOperation (empty by default).
void setOperation(const QString& text);
void setOperationSource(std::function<QString()> source);
QString currentOperation();

// While it lives, the operator and the operation of the changes this thread
// makes, whatever the program has set: a server that works for several
// users at once, each request on one thread and a connection of its own
// (tovarin-web), records each change with the user it was made for. Each
// connection sends them to the server with its next statement.
class ThreadOperator {
public:
    ThreadOperator(const QString& name, const QString& operation);
    ~ThreadOperator();
    ThreadOperator(const ThreadOperator&) = delete;
    ThreadOperator& operator=(const ThreadOperator&) = delete;
};

// What Connection::Open runs on every new connection, after the schema's
// steps (SchemaSteps.h) have given the file its table: the functions the
// triggers read the operator and operation from, and the triggers. A file
// that cannot be written gets the functions only (no change could be stored
// in it anyway). Throws DbError.
void install(sqlite3* db, const QString& path);

// The history, newest first; an empty NIM or course code selects every one.
void open(Recordset& rs, Connection& connection, const QString& nim = {},
          const QString& kodemk = {});

} // namespace history

} // namespace tovarin::data
