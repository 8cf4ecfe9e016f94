/*
 * Builds the SQLite side of the grade history: temporary triggers on Nilai that copy the row's key
 * and its old and new marks into RiwayatNilai. install() registers three SQL functions and then
 * creates the triggers, shaped by the columns the file's history table has. When a change fires a
 * trigger, those functions call back into currentOperator(), currentOperation() and
 * computerLogin(), so the values are those of the moment of the change. Operator and operation are
 * program-wide state behind one mutex, unless a ThreadOperator has set the calling thread's own.
 */
#include "History.h"

#include "Handle.h"
#include "Recordset.h"
#include "SqliteError.h"

#include <QStringList>

#include <mutex>

#include <pwd.h>
#include <unistd.h>

namespace tovarin::data::history {

namespace {

// Guards the three variables below it; the thread_local ones need no lock, since each thread sees
// only its own copy.
std::mutex sessionMutex;
QString operatorName;
QString operationText;
std::function<QString()> operationSource;
// This thread's own, while a ThreadOperator lives.
thread_local bool threadSet = false;
thread_local QString threadOperator;
thread_local QString threadOperation;

// What the history table of a file has beyond its first columns (a file
// whose steps could not run yet lacks them until they do).
struct Shape {
    bool login = false;     // the column of the login
    bool lifecycle = false; // the period, a correction's reason and approver
};

// One trigger: `action` names the row, `sides` are "old", "new" or both.
QString triggerStatement(const char* name, const char* event, const char* action,
                         const QStringList& sides, const QString& when, Shape shape) {
    // `columns` and `values` are parallel lists: whatever is appended to one must be appended to
    // the other at the same point, or marks land in the wrong column.
    QStringList columns{QStringLiteral("Waktu"),   QStringLiteral("NamaOpr"),
                        QStringLiteral("Operasi"), QStringLiteral("Aksi"),
                        QStringLiteral("NIM"),     QStringLiteral("KodeMK"),
                        QStringLiteral("Kelas")};
    // An update has both sides and is filed under the new key; only a delete, which has no new
    // row, takes the key from the old one.
    const QString key =
        sides.contains(QStringLiteral("new")) ? QStringLiteral("new") : QStringLiteral("old");
    QStringList values{QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')"),
                       QStringLiteral("tv_operator()"),
                       QStringLiteral("tv_operasi()"),
                       QStringLiteral("'%1'").arg(QLatin1String(action)),
                       key + ".NIM",
                       key + ".KodeMK",
                       key + ".Kelas"};
    if (shape.login) {
        columns << QStringLiteral("Login");
        values << QStringLiteral("tv_login()");
    }
    // install() tests only for Alasan, and that one answer stands for all three columns, so they
    // must be added to the table together.
    if (shape.lifecycle) {
        columns << QStringLiteral("Periode") << QStringLiteral("Alasan")
                << QStringLiteral("Pengesah");
        // A new row without a period is logged under the active period, the lowest Kode if several
        // are active; a deleted row keeps the period it had.
        values << (key == QLatin1String("new")
                       ? QStringLiteral("coalesce(new.Periode, (select p.Kode from main.Periode p "
                                        "where p.Aktif = 1 order by p.Kode limit 1))")
                       : QStringLiteral("old.Periode"));
        // A remedial mark folded into a final row: the lock lets only that
        // through without a correction's permission.
        values << (sides.size() == 2
                       ? QStringLiteral("coalesce((select i.Alasan from main.tv_izin i), case "
                                        "when exists (select 1 from main.StatusNilai s where "
                                        "s.Periode = new.Periode and s.KodeMK = new.KodeMK and "
                                        "s.Kelas = new.Kelas and s.Status = 'Final') then 'Ujian "
                                        "her' end)")
                       : QStringLiteral("(select i.Alasan from main.tv_izin i)"));
        // Without a row in tv_izin the subquery gives null, so an ordinary change has no approver.
        values << QStringLiteral("(select i.Pengesah from main.tv_izin i)");
    }
    // An update fills both sets, AbsenLama to KetLama and then AbsenBaru to KetBaru; an insert
    // names only the Baru columns and a delete only the Lama ones, which leaves the others at
    // their default.
    for (const QString& side : sides)
        for (const MarkColumn& m : markColumns()) {
            columns << m.name + (side == QLatin1String("old") ? QStringLiteral("Lama")
                                                              : QStringLiteral("Baru"));
            values << side + QLatin1Char('.') + m.name;
        }
    // The insert names RiwayatNilai without a schema because SQLite refuses a qualified table name
    // there inside a trigger. "if not exists" lets the statement run again on a connection that
    // already has the trigger.
    return QStringLiteral("create temp trigger if not exists %1 after %2 on main.Nilai %3"
                          "begin insert into RiwayatNilai (%4) values (%5); end")
        .arg(QLatin1String(name), QLatin1String(event), when, columns.join(QStringLiteral(", ")),
             values.join(QStringLiteral(", ")));
}

// Returns the insert, update and delete triggers; only the update has a condition. It uses "is
// not" because "<>" with a null gives null: a mark going from null to 80 would then leave no
// history row.
QStringList triggerStatements(Shape shape) {
    // The columns compare without regard to case, so the test names the exact
    // comparison: "cukup" made "CUKUP" is a stored change too.
    QStringList changed;
    for (const char* column : {"NIM", "KodeMK", "Kelas"})
        changed << QStringLiteral("old.%1 is not new.%1 collate binary").arg(QLatin1String(column));
    for (const MarkColumn& m : markColumns())
        changed << QStringLiteral("old.%1 is not new.%1 collate binary").arg(m.name);
    return {
        triggerStatement("tv_riwayat_tambah", "insert", "TAMBAH", {QStringLiteral("new")}, {},
                         shape),
        triggerStatement(
            "tv_riwayat_ubah", "update", "UBAH", {QStringLiteral("old"), QStringLiteral("new")},
            QStringLiteral("when ") + changed.join(QStringLiteral(" or ")) + QLatin1Char(' '),
            shape),
        triggerStatement("tv_riwayat_hapus", "delete", "HAPUS", {QStringLiteral("old")}, {}, shape),
    };
}

// Gives empty text to SQL as null. SQLITE_TRANSIENT makes SQLite take its own copy, which it needs
// because `utf8` is gone when this returns.
void resultText(sqlite3_context* ctx, const QString& text) {
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void operatorFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, currentOperator());
}

void operationFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, currentOperation());
}

void loginFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, computerLogin());
}

// Runs `sql` on a raw handle; a failure becomes a DbError naming the file.
void run(sqlite3* db, const QString& path, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied into a QString before sqlite3_free releases the buffer it came
        // from; freeing a null pointer is harmless.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw DbError(DbError::Kind::Open, path, message,
                      detail::causeOf(sqlite3_extended_errcode(db)));
    }
}

// Whether `sql`, with `value` bound, finds a row.
bool hasRow(sqlite3* db, const char* sql, const char* value) {
    sqlite3_stmt* raw = nullptr;
    // A statement that cannot be prepared counts as finding no row, so callers cannot tell a
    // failure from an absence.
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return false;
    detail::Statement stmt(raw);
    sqlite3_bind_text(raw, 1, value, -1, SQLITE_STATIC);
    return sqlite3_step(raw) == SQLITE_ROW;
}

// Looks in main only, so a temporary or attached table of the same name does not count.
bool hasTable(sqlite3* db, const char* name) {
    return hasRow(db,
                  "select 1 from main.sqlite_master where type = 'table' and name = ? collate "
                  "nocase",
                  name);
}

bool hasHistoryColumn(sqlite3* db, const char* column) {
    return hasRow(db,
                  "select 1 from pragma_table_info('RiwayatNilai') where name = ? collate nocase",
                  column);
}

} // namespace

QString tableName() {
    return QStringLiteral("RiwayatNilai");
}

// The order here sets the order of the columns in the trigger's insert. The list is built once and
// lives until the program ends, so the reference may be kept.
const QList<MarkColumn>& markColumns() {
    static const QList<MarkColumn> columns{
        {QStringLiteral("Absen"), false}, {QStringLiteral("Tugas"), false},
        {QStringLiteral("UTS"), false},   {QStringLiteral("UAS"), false},
        {QStringLiteral("Total"), false}, {QStringLiteral("Grade"), true},
        {QStringLiteral("Ket"), true}};
    return columns;
}

void setOperator(const QString& name) {
    std::lock_guard lock(sessionMutex);
    operatorName = name;
}

// A thread under a ThreadOperator answers from its own copy without taking the lock, even when
// that name is empty.
QString currentOperator() {
    if (threadSet)
        return threadOperator;
    std::lock_guard lock(sessionMutex);
    return operatorName;
}

QString currentOperation() {
    if (threadSet)
        return threadOperation;
    // The source is copied under the lock but called after it is released: a source that itself
    // calls setOperation() or currentOperator() would otherwise block for good on this
    // non-recursive mutex. It runs in the middle of the SQL statement that fired the trigger.
    std::function<QString()> source;
    QString text;
    {
        std::lock_guard lock(sessionMutex);
        source = operationSource;
        text = operationText;
    }
    return source ? source() : text;
}

// The text is kept but not used while a source is set; it shows again once the source is replaced
// by an empty function.
void setOperation(const QString& text) {
    std::lock_guard lock(sessionMutex);
    operationText = text;
}

// Must be destroyed on the thread that made it, and must not be nested: the destructor clears the
// thread's values instead of restoring earlier ones, so an inner object would end the outer one's
// effect.
ThreadOperator::ThreadOperator(const QString& name, const QString& operation) {
    threadOperator = name;
    threadOperation = operation;
    threadSet = true;
}

ThreadOperator::~ThreadOperator() {
    threadSet = false;
    threadOperator.clear();
    threadOperation.clear();
}

void setOperationSource(std::function<QString()> source) {
    std::lock_guard lock(sessionMutex);
    operationSource = std::move(source);
}

void install(sqlite3* db, const QString& path) {
    // SQLite functions belong to one connection, hence the registration on each. They are not
    // marked deterministic, because the answer may differ from one change to the next.
    sqlite3_create_function_v2(db, "tv_operator", 0, SQLITE_UTF8, nullptr, operatorFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tv_operasi", 0, SQLITE_UTF8, nullptr, operationFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tv_login", 0, SQLITE_UTF8, nullptr, loginFunction, nullptr,
                               nullptr, nullptr);
    // sqlite3_db_readonly gives 1 for read-only, 0 for writable and -1 for an unknown database
    // name, so only 1 stops here. A file without Nilai has nothing to put a trigger on.
    if (!hasTable(db, "Nilai") || sqlite3_db_readonly(db, "main") == 1)
        return;
    // A file whose steps could not run yet (another program held it) keeps
    // its history without the login until they do.
    for (const QString& trigger :
         triggerStatements({hasHistoryColumn(db, "Login"), hasHistoryColumn(db, "Alasan")}))
        run(db, path, trigger);
}

// Tries the account name of the effective user, then the USER variable, then the bare number, such
// as "uid 1000", so the result is never empty.
QString computerLogin() {
    if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_name && *user->pw_name)
        return QString::fromLocal8Bit(user->pw_name);
    const QString name = qEnvironmentVariable("USER");
    return name.isEmpty() ? QStringLiteral("uid %1").arg(::geteuid()) : name;
}

// Each filter is bound twice, once to test whether it is empty and once to compare, so the four
// values must stay in the order of the placeholders. Nomor, not the time, decides what is newest.
void open(Recordset& rs, Connection& connection, const QString& nim, const QString& kodemk) {
    rs.Open(QStringLiteral("select * from RiwayatNilai where (? = '' or NIM = ?) and "
                           "(? = '' or KodeMK = ?) order by Nomor desc"),
            connection, {nim, nim, kodemk, kodemk});
}

} // namespace tovarin::data::history
