#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/Schema.h"
#include "data/StatementLog.h"
#include "support/TestFolder.h"
#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using namespace tovarin::data;
using tovarin::test::TestFolder;

namespace {

// What one statement gave on one engine, inside a transaction rolled back
// afterwards: its rows, or the rows it changed and the touched table read
// back, or the engine's error.
struct Outcome {
    std::optional<QString> error;
    QStringList columns;
    std::vector<QVariantList> rows;
    int changed = -1;                // rows changed by an insert, update or delete
    std::vector<QVariantList> table; // the table an insert, update or delete wrote
};

// The table an insert, update or delete writes (also after a with clause).
QString writtenTable(const QString& statement) {
    static const QRegularExpression write(
        QStringLiteral("^\\s*(?:with\\b.*?\\binsert\\s+into|insert\\s+into|update|"
                       "delete\\s+(?:\\*\\s+)?from)\\s+"
                       "([A-Za-z_][A-Za-z0-9_]*|\\[[^\\]]+\\]|\"[^\"]+\")"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto match = write.match(statement);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The hidden row key of either engine.
bool hiddenKey(const QString& column) {
    return column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 ||
           column.startsWith(QLatin1String("tv_"), Qt::CaseInsensitive);
}

// The tables whose rows each engine numbers itself: a number that a
// rolled-back insert used up is not given again on the server, as it is on
// the file, and the rows one statement writes are numbered in the order the
// engine visits them. Their numbers and hidden keys are not compared. The
// other tables' rows have the same hidden keys on both, the demo college
// being written alike, and a grid fetches its rows by them in the order its
// statement gives: they are compared. The times those two tables record are
// the clock's when each demo was written, which may be a second apart; the
// history's login is the server's role on one and the computer's user on the
// other.
bool ownNumber(const QString& table, const QString& column) {
    const bool numbered = table.compare(QLatin1String("KunciKerja"), Qt::CaseInsensitive) == 0 ||
                          table.compare(QLatin1String("RiwayatNilai"), Qt::CaseInsensitive) == 0;
    const auto is = [&](const char* name) {
        return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    return numbered && (hiddenKey(column) || is("Nomor") || is("Waktu") || is("Sejak") ||
                        is("Denyut") || is("Login"));
}

// The rows of a statement, without the numbers the engine gives itself.
std::vector<QVariantList> rowsOf(engine::Statement& stmt, QStringList* names = nullptr) {
    std::vector<QVariantList> rows;
    bool row = stmt.step();
    std::vector<int> shown;
    for (int c = 0; c < stmt.columnCount(); ++c)
        if (!ownNumber(stmt.columnTable(c), stmt.columnName(c))) {
            shown.push_back(c);
            if (names)
                *names << stmt.columnName(c);
        }
    for (; row; row = stmt.step()) {
        QVariantList values;
        for (const int c : shown)
            values << stmt.value(c);
        rows.push_back(std::move(values));
    }
    stmt.reset();
    return rows;
}

Outcome run(Connection& c, const QString& statement, const Params& params) {
    Outcome o;
    try {
        c.BeginTrans();
        auto stmt = c.handle()->prepare(statement);
        stmt->bind(params);
        o.rows = rowsOf(*stmt, &o.columns);
        const QString table = writtenTable(statement);
        if (!table.isEmpty()) {
            o.changed = c.Changes();
            auto readBack = c.handle()->prepare(QStringLiteral("select * from ") + table);
            o.table = rowsOf(*readBack);
        }
    } catch (const DbError& e) {
        o.error = e.engineMessage();
    }
    c.RollbackTrans();
    return o;
}

// What kind of refusal an engine's message tells, in either engine's words:
// a statement both refuse is refused for the same reason.
QString refusal(const QString& message) {
    const struct {
        const char* kind;
        const char* file;
        const char* server;
    } kinds[] = {
        {"a key held twice", "UNIQUE constraint failed", "duplicate key value"},
        {"a missing value", "NOT NULL constraint failed", "null value in column"},
    };
    for (const auto& k : kinds)
        if (message.contains(QLatin1String(k.file)) || message.contains(QLatin1String(k.server)))
            return QLatin1String(k.kind);
    return QStringLiteral("another reason");
}

bool isWhole(const QVariant& v) {
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
}

// Whether two cells are the same value as the program reads them: whole
// numbers as whole numbers, fractions equal to 1e-9, texts without regard to
// letter case.
bool sameCell(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isWhole(a) && isWhole(b))
        return a.toLongLong() == b.toLongLong();
    // A fraction that is whole (the file's 21.0 of Total*0.3) reads as the
    // whole number, as Recordset::Text shows both "21".
    const bool aNumber = isWhole(a) || a.typeId() == QMetaType::Double;
    const bool bNumber = isWhole(b) || b.typeId() == QMetaType::Double;
    if (aNumber && bNumber)
        return std::abs(a.toDouble() - b.toDouble()) <=
               1e-9 * std::max(1.0, std::abs(a.toDouble()));
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return dialect::foldCase(a.toString()) == dialect::foldCase(b.toString());
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return false;
}

QString shown(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("null");
    return QStringLiteral("%1 (%2)").arg(v.toString(), QString::fromLatin1(v.typeName()));
}

// A row's cells as one text that sorts alike on both engines.
QString sortKey(const QVariantList& row) {
    QString key;
    for (const QVariant& v : row) {
        if (v.isNull())
            key += QStringLiteral("\x01");
        else if (isWhole(v) || v.typeId() == QMetaType::Double)
            key += QString::number(v.toDouble(), 'e', 9);
        else
            key += dialect::foldCase(v.toString());
        key += QChar(0x1f);
    }
    return key;
}

// The first cell where the two results differ, or empty when they agree,
// compared as a multiset of rows.
QString firstDifference(std::vector<QVariantList> a, std::vector<QVariantList> b) {
    const auto bySortKey = [](const QVariantList& x, const QVariantList& y) {
        return sortKey(x) < sortKey(y);
    };
    std::sort(a.begin(), a.end(), bySortKey);
    std::sort(b.begin(), b.end(), bySortKey);
    if (a.size() != b.size())
        return QStringLiteral("%1 rows on the file, %2 on the server").arg(a.size()).arg(b.size());
    for (size_t r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return QStringLiteral("row %1: %2 columns on the file, %3 on the server")
                .arg(r + 1)
                .arg(a[r].size())
                .arg(b[r].size());
        for (qsizetype c = 0; c < a[r].size(); ++c)
            if (!sameCell(a[r][c], b[r][c]))
                return QStringLiteral("row %1 (sorted), column %2: %3 on the file, %4 on the "
                                      "server")
                    .arg(r + 1)
                    .arg(c + 1)
                    .arg(shown(a[r][c]), shown(b[r][c]));
    }
    return QString();
}

// The terms of the statement's last order by outside parentheses.
QStringList orderTerms(const QString& statement) {
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    qsizetype from = -1;
    for (auto it = orderBy.globalMatch(statement); it.hasNext();) {
        const auto m = it.next();
        int depth = 0;
        for (qsizetype i = 0; i < m.capturedStart(); ++i)
            depth += statement[i] == QLatin1Char('(')   ? 1
                     : statement[i] == QLatin1Char(')') ? -1
                                                        : 0;
        if (depth == 0)
            from = m.capturedEnd();
    }
    if (from < 0)
        return {};
    QStringList terms;
    QString term;
    int depth = 0;
    for (qsizetype i = from; i < statement.size(); ++i) {
        const QChar ch = statement[i];
        depth += ch == QLatin1Char('(') ? 1 : ch == QLatin1Char(')') ? -1 : 0;
        if (depth < 0)
            break;
        if (depth == 0 && ch == QLatin1Char(',')) {
            terms << term.trimmed();
            term.clear();
        } else {
            term += ch;
        }
    }
    terms << term.trimmed();
    return terms;
}

// The result columns that the rows are sorted by: the order by's terms that
// name a column of the result, up to the first that does not (rows sorted by
// several terms are sorted by the first of them too; rows alike in them may
// come in either order).
std::vector<int> sortColumns(const QString& statement, const QStringList& columns) {
    static const QRegularExpression direction(QStringLiteral("\\s+(asc|desc)\\s*;?$"),
                                              QRegularExpression::CaseInsensitiveOption);
    std::vector<int> result;
    for (QString term : orderTerms(statement)) {
        term.remove(direction);
        bool ok = false;
        const int position = term.toInt(&ok);
        int column = ok ? position - 1 : -1;
        if (!ok) {
            QString name = term.mid(term.lastIndexOf(QLatin1Char('.')) + 1);
            name.remove(QLatin1Char('"')).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            column = int(columns.indexOf(QRegularExpression(
                QStringLiteral("^") + QRegularExpression::escape(name) + QStringLiteral("$"),
                QRegularExpression::CaseInsensitiveOption)));
            // The hidden key, which the data layer reads as tv__rowid.
            if (column < 0 && hiddenKey(name))
                column = int(columns.indexOf(QRegularExpression(
                    QStringLiteral("^tv__rowid$"), QRegularExpression::CaseInsensitiveOption)));
        }
        if (column < 0 || column >= columns.size())
            break;
        result.push_back(column);
    }
    return result;
}

// The first row where the rows' order differs in the columns they are sorted
// by, or empty.
QString firstOrderDifference(const std::vector<QVariantList>& a, const std::vector<QVariantList>& b,
                             const std::vector<int>& columns) {
    for (size_t r = 0; r < std::min(a.size(), b.size()); ++r)
        for (const int c : columns)
            if (c < a[r].size() && c < b[r].size() && !sameCell(a[r][c], b[r][c]))
                return QStringLiteral("in order, row %1, column %2: %3 on the file, %4 on the "
                                      "server")
                    .arg(r + 1)
                    .arg(c + 1)
                    .arg(shown(a[r][c]), shown(b[r][c]));
    return QString();
}

QString fixturePath() {
    return qEnvironmentVariable("TOVARIN_SOURCE_DIR") +
           QStringLiteral("/tests/data/statements.txt");
}

// The demo college on the file and on the server, made once for every case.
struct Colleges {
    QTemporaryDir fileFolder;
    std::unique_ptr<TestFolder> server;
    Connection file;
    Connection onServer;
    Connection asOwner; // the server's database as its owner
};

// Statements the program runs on the server as the database's owner (or,
// for the lecturers' and students' accounts, as the web's own role): the
// program's role only reads the operators and the accounts.
bool runsAsOwner(const QString& statement) {
    static const QRegularExpression writesOperators(
        QStringLiteral(
            "^\\s*(insert\\s+into|update|delete\\s+from)\\s+(Operator|AkunDosen|AkunMahasiswa)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return writesOperators.match(statement).hasMatch();
}

// Statements of the tests' own making that only the file takes, and why.
const struct {
    const char* part;
    const char* why;
} madeByTests[] = {
    {"insert into Mahasiswa (rowid,",
     "a test gives a new row the hidden key of a deleted one, as the file reuses keys; the "
     "program never names a key in an insert, and the server never gives one twice"},
    {"sqlite_master", "a test of the file's own schema"},
    {"typeof(", "a test of how the file stores a value"},
    {"insert into StatusNilai (Periode, KodeMK, Kelas, Status, DisahkanOleh",
     "a test makes a class final directly; on the server only the registrar's role may, "
     "through the validation"},
    {"insert into StatusNilai (Periode, KodeMK, Kelas, Status) ",
     "a test makes a class final directly, as above"},
    {"insert into StatusNilai (Periode, KodeMK, Kelas, Status, DiajukanOleh, DiajukanPada, "
     "DisahkanOleh, DisahkanPada) ",
     "a test gives classes their states directly, a final one among them, as above"},
    {"tv_izin",
     "the file's permission of a correction, written by the program itself; on the server a "
     "definer function that only the registrar's role may call writes it"},
};

std::unique_ptr<Colleges> makeColleges() {
    auto c = std::make_unique<Colleges>();
    createDatabase(QDir(c->fileFolder.path()).filePath(QStringLiteral("DBNILAI.mdb")));
    c->server = std::make_unique<TestFolder>();
    for (const QString& folder : {c->fileFolder.path(), c->server->path()}) {
        QString output;
        if (tovarin::test::runTool(QStringLiteral("tovarin-admin"),
                                   {QStringLiteral("demo"), QStringLiteral("--dir"), folder},
                                   &output) != 0)
            qFatal("demo college not made in %s: %s", qPrintable(folder), qPrintable(output));
    }
    c->file.Open(connectionStringFor(c->fileFolder.path()));
    c->onServer.Open(c->server->connectionString());
    c->asOwner.Open(connectionStringFor(c->server->ownerPath()));
    return c;
}

} // namespace

// Every statement the program issues (tests/data/statements.txt, gathered by
// scripts/statements) gives the same answer on the file and on the server,
// run against the same demo college. The server's run makes the file's twin
// of its own; the file's run has no server to compare with.
class TestStatements : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (TestFolder::onServer())
            m_colleges = makeColleges();
    }
    void cleanupTestCase() { m_colleges.reset(); }

    // A recorded statement reads back as it was run: its text whatever it
    // holds, each value of the kind it was bound as, and the source files
    // that issue it.
    void recordReadsBack_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("one source file") << "src/masterdata/Dosen.cpp";
        QTest::newRow("two source files") << "src/masterdata/Dosen.cpp, src/toolkit/Adodc.cpp";
        QTest::newRow("none") << "";
    }
    void recordReadsBack() {
        QFETCH(QString, source);
        const QString text = QStringLiteral("select 'a\tb', \"x\\y\"\nfrom T where A = ? -- é");
        const Params params{QVariant(),
                            qlonglong(85),
                            85.0,
                            7.25,
                            QString("O'Neil, \tAndi"),
                            QString(),
                            QByteArray("\x01\xff", 2),
                            -3};
        const QString line = statementlog::entry(text, params, source);
        QVERIFY(!line.contains(QLatin1Char('\n')));
        const auto back = statementlog::parse(line);
        QVERIFY(back);
        QCOMPARE(back->text, text);
        QCOMPARE(back->source, source);
        QCOMPARE(back->params.size(), params.size());
        for (qsizetype i = 0; i < params.size(); ++i) {
            const QVariant& want = params[i];
            const QVariant& got = back->params[i];
            QVERIFY2(sameCell(want, got) && want.isNull() == got.isNull(),
                     qPrintable(QStringLiteral("value %1: %2").arg(i + 1).arg(shown(got))));
        }
        QVERIFY(!statementlog::parse(QStringLiteral("no values column")));
        QVERIFY(!statementlog::parse(QStringLiteral("select ?\t'unclosed' x")));
        // A statement with no values and its source.
        const auto bare = statementlog::parse(QStringLiteral("select 1\t\tsrc/a.cpp"));
        QVERIFY(bare);
        QCOMPARE(bare->params.size(), 0);
        QCOMPARE(bare->source, QString("src/a.cpp"));
    }

    void sameResultOnBothEngines_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<Params>("params");
        QTest::addColumn<QString>("source");
        QFile file(fixturePath());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        int line = 0;
        int statements = 0;
        for (const QByteArray& bytes : file.readAll().split('\n')) {
            ++line;
            const QString text = QString::fromUtf8(bytes);
            if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
                continue;
            const auto entry = statementlog::parse(text);
            QVERIFY2(entry, qPrintable(QStringLiteral("line %1 is no statement").arg(line)));
            QTest::addRow("line %d", line) << entry->text << entry->params << entry->source;
            ++statements;
        }
        QVERIFY2(statements > 0, "no statements gathered");
        if (!TestFolder::onServer())
            QSKIP("compares the file with the server: runs in the server's run of this test");
    }
    void sameResultOnBothEngines() {
        QFETCH(QString, statement);
        QFETCH(Params, params);
        QFETCH(QString, source);
        for (const auto& m : madeByTests)
            if (statement.contains(QLatin1String(m.part), Qt::CaseInsensitive))
                QSKIP(m.why);
        Colleges* c = m_colleges.get();
        const Outcome file = run(c->file, statement, params);
        const Outcome server =
            run(runsAsOwner(statement) ? c->asOwner : c->onServer, statement, params);
        const QString what = QStringLiteral("%1\n   values: %2\n   issued by: %3\n   ")
                                 .arg(statement, statementlog::entry({}, params).mid(1), source);
        if (file.error || server.error) {
            QVERIFY2(file.error && server.error,
                     qPrintable(what + QStringLiteral("fails only on the %1: %2")
                                           .arg(file.error ? QStringLiteral("file")
                                                           : QStringLiteral("server"),
                                                file.error ? *file.error : *server.error)));
            QVERIFY2(refusal(*file.error) == refusal(*server.error),
                     qPrintable(what + QStringLiteral("refused for %1 on the file (%2), for %3 on "
                                                      "the server (%4)")
                                           .arg(refusal(*file.error), *file.error,
                                                refusal(*server.error), *server.error)));
            return;
        }
        QVERIFY2(file.columns.size() == server.columns.size(),
                 qPrintable(what + QStringLiteral("columns %1 on the file, %2 on the server")
                                       .arg(file.columns.join(QStringLiteral(", ")),
                                            server.columns.join(QStringLiteral(", ")))));
        QString difference = firstDifference(file.rows, server.rows);
        QVERIFY2(difference.isEmpty(), qPrintable(what + difference));
        difference =
            firstOrderDifference(file.rows, server.rows, sortColumns(statement, file.columns));
        QVERIFY2(difference.isEmpty(), qPrintable(what + difference));
        QVERIFY2(file.changed == server.changed,
                 qPrintable(what + QStringLiteral("%1 rows changed on the file, %2 on the server")
                                       .arg(file.changed)
                                       .arg(server.changed)));
        difference = firstDifference(file.table, server.table);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(what + QStringLiteral("the table read back: ") + difference));
    }

private:
    std::unique_ptr<Colleges> m_colleges;
};

QTEST_GUILESS_MAIN(TestStatements)
#include "test_statements.moc"
