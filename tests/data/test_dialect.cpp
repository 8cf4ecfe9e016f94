/*
 * Checks that one SQL dialect, written once by the office's screens, gives the same results on a
 * file engine and on a server. The first cases compare text only: a statement goes through the
 * translator for the server or for the file, and the output must match letter for letter. The
 * later cases run statements through a connection on a fresh TestFolder, whose connection string
 * decides the engine, and look at values, column names, row order and what survives a failed
 * transaction. Each data function fills a table of named rows, and the slot of the same name
 * without "_data" runs once per row. Cases share no tables, but the history operator is set for
 * the whole program, so the case that sets it also clears it.
 */
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/History.h"
#include "data/PreparedStatement.h"
#include "data/Recordset.h"
#include "support/TestFolder.h"

#include <QTest>

using namespace tovarin::data;
using tovarin::test::TestFolder;

// The office's dialect gives the same answers on the file and on the server:
// each case runs on both engines (this program runs once for each).
class TestDialect : public QObject {
    Q_OBJECT

    // The first column of every row a select gives, in the order given.
    static QStringList firstColumn(Connection& c, const QString& sql,
                                   const QVariantList& params = {}) {
        // Values are compared as text, so a number comes back as its digits and a missing value as
        // an empty string. Only column 0 is read, which lets a caller select further columns
        // without changing the expected list.
        QStringList values;
        Recordset rs;
        for (rs.Open(sql, c, params); !rs.Eof(); rs.MoveNext())
            values << rs.Value(0).toString();
        return values;
    }

private slots:
    // The statement the server is sent for one in the office's dialect, as
    // text: every rewrite, and what passes unchanged.
    void serverText_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("server");
        // This is the highest parameter number the statement uses, not how many marks it contains.
        QTest::addColumn<int>("parameters");
        const auto row = [](const char* name, const char* in, const char* out, int parameters) {
            QTest::newRow(name) << QString::fromUtf8(in) << QString::fromUtf8(out) << parameters;
        };
        // Parameters: numbered as the file numbers them.
        row("parameters in turn", "select * from T where A = ? and B = ?",
            "select * from T where A = $1 and B = $2", 2);
        // An explicit number is kept, so the values are bound by number and not by their place in
        // the text.
        row("numbered parameters", "select * from T where A = ?2 and B = ?1",
            "select * from T where A = $2 and B = $1", 2);
        // A bare mark takes one more than the highest number so far: after ?2 it becomes $3. The
        // jump to ?12 then makes the count 12, although the text holds three marks.
        row("a parameter after a numbered one takes the next number",
            "select * from T where A = ?2 and B = ? and C = ?12",
            "select * from T where A = $2 and B = $3 and C = $12", 12);
        row("no parameter in a text, a name or a comment", "select '?', \"?x\" from T -- ?",
            "select '?', \"?x\" from T -- ?", 0);
        // The mark inside the comment neither changes nor uses up a number, so the count stays at
        // 1.
        row("no parameter in a block comment", "select ? /* ? */ from T",
            "select $1 /* ? */ from T", 1);
        // delete * from.
        row("delete star", "delete * from Master", "delete from Master", 0);
        // Only the star goes. The words around it keep their spelling, which is why "Delete From"
        // is expected and not a lower-case form.
        row("delete star in any letter case", "Delete * From master where NIM = ?",
            "Delete From master where NIM = $1", 1);
        row("delete star in every statement", "delete * from TRDosen; delete * from TRDaftarher",
            "delete from TRDosen; delete from TRDaftarher", 0);
        row("delete star inside a text", "select 'delete * from Nilai' from T",
            "select 'delete * from Nilai' from T", 0);
        // Quoted names.
        row("quoted names in lower case", "select \"NIM\", [NamaMhs], `Kelas` from T",
            "select \"nim\", \"namamhs\", \"kelas\" from T", 0);
        // The delimiter changes, so the escaping has to change with it. In [a"b] the inner quote
        // must be doubled once double quotes surround the name, while the doubled backtick in
        // `a``b` shrinks to one because a backtick no longer ends anything.
        row("quotes inside quoted names", "select \"a\"\"b\", [a\"b], `a``b` from T",
            "select \"a\"\"b\", \"a\"\"b\", \"a`b\" from T", 0);
        // Single quotes mark a text and keep their letter case; double quotes mark a name and are
        // folded. The apostrophe inside the name must not be taken for the start of a text.
        row("texts pass unchanged", "select 'O''Neil', \"O'Neil\" from T",
            "select 'O''Neil', \"o'neil\" from T", 0);
        // like.
        row("like", "select * from T where NamaMhs like ?",
            "select * from T where NamaMhs ilike ($1) collate \"C\" escape ''", 1);
        // The pattern ends at "and". If the rewrite ran on, the second condition would be pulled
        // inside the parentheses and become part of the pattern.
        row("not like, then another condition",
            "select * from T where NamaMhs not like ? and Kelas = ?",
            "select * from T where NamaMhs not ilike ($1) collate \"C\" escape '' and Kelas = $2",
            2);
        // The added parentheses hold the whole joined pattern together. Without them the collation
        // would attach to '%' alone, as collate binds tighter than || on the server.
        row("a pattern made with ||", "select * from T where NIM like ? || '%' and Kelas = ?",
            "select * from T where NIM ilike ($1 || '%') collate \"C\" escape '' and Kelas = $2",
            2);
        // Parentheses already there are kept inside the added ones, and the scan goes on after the
        // first pattern so that the second like is rewritten too.
        row("a pattern in parentheses, a second like",
            "select * from T where NIM like (? || '%') or Kelas like ?",
            "select * from T where NIM ilike (($1 || '%')) collate \"C\" escape '' or Kelas "
            "ilike ($2) collate \"C\" escape ''",
            2);
        // An escape the statement names itself replaces the empty one. With none named, escape ''
        // is needed because the server would otherwise treat a backslash in the pattern as an
        // escape character.
        row("like with its own escape character",
            "select * from T where Kode like '5!%' escape '!'",
            "select * from T where Kode ilike ('5!%') collate \"C\" escape '!'", 0);
        // The collation is dropped, since ilike already ignores letter case and the rewrite puts
        // its own collation in that place.
        row("like with a collation", "select * from T where NamaMhs like ? collate nocase",
            "select * from T where NamaMhs ilike ($1) collate \"C\" escape ''", 1);
        row("like with a collation, then another condition",
            "select * from T where NamaMhs like ? collate nocase and Kelas = ?",
            "select * from T where NamaMhs ilike ($1) collate \"C\" escape '' and Kelas = $2", 2);
        // The added words must stand before the comment; placed at the end of the text they would
        // be commented out.
        row("a pattern before a line comment", "select * from T where NIM like ? || '%' -- year",
            "select * from T where NIM ilike ($1 || '%') collate \"C\" escape '' -- year", 1);
        // After a dot the word is a column's name, not the operator.
        row("a column named like", "select T.like from T", "select T.like from T", 0);
        // Collations, functions, the row key.
        row("collations", "select * from T where A = ? collate nocase order by A collate binary",
            "select * from T where A = $1 collate tv_nocase order by A collate \"C\"", 1);
        // This quoted name keeps its capital, unlike other quoted names. The server tells quoted
        // names apart by letter case, so "c" would be a different collation.
        row("a collation of the server's own", "select * from T order by A collate \"C\"",
            "select * from T order by A collate \"C\"", 0);
        // The name is rewritten only where a parenthesis follows, with or without a space between,
        // and no dot stands before it. Both T.round and the bare word are columns.
        row("round", "select round(Total, 0), round (Total), T.round, round from T",
            "select tv_round(Total, 0), tv_round (Total), T.round, round from T", 0);
        row("the row key", "select rowid, n.rowid from T n", "select tv_key, n.tv_key from T n", 0);
        // The hint's name is removed and its parentheses stay, so the condition inside remains one
        // operand.
        row("the planner's hint", "select unlikely(Total < 60), T.unlikely from T",
            "select (Total < 60), T.unlikely from T", 0);
        // The file's translation does rename these two; see the "left and right" row of
        // fileText_data.
        row("left and right are the server's own", "select left(NIM, 2), right(NIM, 3) from T",
            "select left(NIM, 2), right(NIM, 3) from T", 0);
        // Several rewrites meet in one statement. No order is added, as that is for selects alone.
        row("an update", "update Nilai set Total = round(?, 2) where rowid = ?",
            "update Nilai set Total = tv_round($1, 2) where tv_key = $2", 2);
        // The order the file gives.
        row("distinct: by the first column", "select distinct Kelas from Mahasiswa",
            "select distinct Kelas from Mahasiswa order by 1", 0);
        row("distinct with an order of its own",
            "select distinct Kelas from Mahasiswa order by Kelas desc",
            "select distinct Kelas from Mahasiswa order by Kelas desc", 0);
        // The server promises no row order unless a statement asks for one, so the row key is
        // added to match the file.
        row("a table's rows: by the row key", "select NIM, Total from Nilai where KodeMK = ?",
            "select NIM, Total from Nilai where KodeMK = $1 order by tv_key", 1);
        // The table is recognised in brackets as well, and the order is added to the statement
        // after its names have been rewritten.
        row("a quoted table", "select [NIM] from [Nilai] where KodeMK = ?",
            "select \"nim\" from \"nilai\" where KodeMK = $1 order by tv_key", 1);
        row("a table with a name for it", "select NIM from \"Nilai\" n where n.KodeMK = ?",
            "select NIM from \"nilai\" n where n.KodeMK = $1 order by tv_key", 1);
        // The added order starts on a new line because the statement ends in a line comment, which
        // would otherwise swallow it.
        row("after a line comment", "select NIM from Nilai where KodeMK = ? -- the course",
            "select NIM from Nilai where KodeMK = $1 -- the course\n order by tv_key", 1);
        // The inner select does not count as a second table. The order belongs to the outer select
        // and goes after the closing parenthesis.
        row("a subquery in the condition",
            "select * from Nilai where NIM in (select NIM from Master where KodeMK = ?)",
            "select * from Nilai where NIM in (select NIM from Master where KodeMK = $1) order "
            "by tv_key",
            1);
        // Here max belongs to the inner select, so the outer one still gives a row for each
        // student and needs its order.
        row("an aggregate in a subquery of the columns",
            "select NIM, (select max(Total) from Nilai x where x.NIM = n.NIM) from Mahasiswa n",
            "select NIM, (select max(Total) from Nilai x where x.NIM = n.NIM) from Mahasiswa n "
            "order by tv_key",
            0);
        row("an order of its own", "select NIM from Nilai where KodeMK = ? order by NIM",
            "select NIM from Nilai where KodeMK = $1 order by NIM", 1);
        // An order by tv_key would make the server refuse this statement, because the key is
        // neither grouped nor inside an aggregate.
        row("a count: one row", "select count(*) from Nilai where KodeMK = ?",
            "select count(*) from Nilai where KodeMK = $1", 1);
        // The aggregate has to be found inside another function's parentheses too, yet not inside
        // a subquery, as the earlier row with max shows.
        row("an aggregate inside a function: one row",
            "select coalesce(max(Total), 0) from Nilai where KodeMK = ?",
            "select coalesce(max(Total), 0) from Nilai where KodeMK = $1", 1);
        row("a grouping", "select Kelas, count(*) from Nilai group by Kelas",
            "select Kelas, count(*) from Nilai group by Kelas", 0);
        // With more than one table a bare tv_key would not say whose key is meant, so the
        // statement is left as it is.
        row("a join", "select Nilai.NIM from Nilai join Mahasiswa on Mahasiswa.NIM = Nilai.NIM",
            "select Nilai.NIM from Nilai join Mahasiswa on Mahasiswa.NIM = Nilai.NIM", 0);
        row("two tables", "select Nilai.NIM from Nilai, Mahasiswa where Mahasiswa.NIM = Nilai.NIM",
            "select Nilai.NIM from Nilai, Mahasiswa where Mahasiswa.NIM = Nilai.NIM", 0);
        // An order after a union applies to the combined result, which has no tv_key column.
        row("a union", "select NIM from Nilai union select NIM from Master",
            "select NIM from Nilai union select NIM from Master", 0);
        // The server does not accept an order after a limit, so nothing may be appended here.
        row("a limit", "select NIM from Nilai limit 5", "select NIM from Nilai limit 5", 0);
        // The catalogue's tables are the server's own and have no tv_key to sort by.
        row("a table of the server's catalogue", "select relname from pg_class",
            "select relname from pg_class", 0);
        // The only "from" lies within the parentheses; the outer select reads no table and has
        // nothing to order.
        row("no table", "select (select count(*) from Nilai)",
            "select (select count(*) from Nilai)", 0);
        row("two statements", "select NIM from Nilai; select NIM from Master",
            "select NIM from Nilai; select NIM from Master", 0);
        // The name x stands for a result holding just NIM, so tv_key could not be found in it.
        row("a with clause", "with x as (select NIM from Nilai) select NIM from x",
            "with x as (select NIM from Nilai) select NIM from x", 0);
        row("a window", "select NIM, row_number() over (order by NIM) from Nilai",
            "select NIM, row_number() over (order by NIM) from Nilai", 0);
    }
    void serverText() {
        QFETCH(QString, statement);
        QFETCH(QString, server);
        QFETCH(int, parameters);
        // Starts at a value no row expects, so a translation that never sets the count fails even
        // where 0 is right.
        int counted = -1;
        QCOMPARE(dialect::translateForServer(statement, &counted), server);
        QCOMPARE(counted, parameters);
    }

    // The same for the file: delete star, left(...), right(...) and a
    // distinct list's order.
    void fileText_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("file");
        QTest::newRow("delete star in every statement")
            << "delete * from TRDosen; Delete * From TRDaftarher where Nomor = ?"
            << "delete from TRDosen; Delete From TRDaftarher where Nomor = ?";
        // The new name is written in lower case whatever the statement's spelling, and the space
        // before the parenthesis is kept.
        QTest::newRow("left and right") << "select left(NIM, 2), Right (NIM, 3) from T"
                                        << "select tv_left(NIM, 2), tv_right (NIM, 3) from T";
        // Neither "left" has a parenthesis after it, so the join and the column stay as they are.
        QTest::newRow("a left join, a column named left")
            << "select T.left from T left join U on U.A = T.A"
            << "select T.left from T left join U on U.A = T.A";
        // Quoted names keep their own quotes and letter case here, whereas the server's
        // translation changes both.
        QTest::newRow("texts, names and comments pass unchanged")
            << "select 'left(', \"right(\", [delete * from] from T -- left(x)"
            << "select 'left(', \"right(\", [delete * from] from T -- left(x)";
        QTest::newRow("distinct: by the first column, as on the server")
            << "select distinct SMT from MataKuliah -- the semesters"
            << "select distinct SMT from MataKuliah -- the semesters\n order by 1";
        QTest::newRow("distinct with an order of its own")
            << "select distinct SMT from MataKuliah order by SMT desc"
            << "select distinct SMT from MataKuliah order by SMT desc";
        // The server's text for this same statement ends in "order by tv_key"; the file's text
        // must not gain anything.
        QTest::newRow("a table's rows keep the file's own order")
            << "select NIM from Nilai where KodeMK = ?"
            << "select NIM from Nilai where KodeMK = ?";
        QTest::newRow("parameters pass unchanged") << "select * from T where A = ?2 and B = ?"
                                                   << "select * from T where A = ?2 and B = ?";
    }
    void fileText() {
        QFETCH(QString, statement);
        QFETCH(QString, file);
        QCOMPARE(dialect::translate(statement), file);
    }

    void sameAnswerOnEitherEngine_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("expected");
        const auto whole = [](qlonglong n) { return QVariant(n); };
        QTest::newRow("iif true") << "iif(1 < 2, 'YA', 'TIDAK')" << QVariant("YA");
        // The row that the slot inserts has Total 59.5, which is below 60, so the second argument
        // is chosen.
        QTest::newRow("iif on a column")
            << "iif(Total < 60, 'GAGAL', 'LULUS')" << QVariant("GAGAL");
        // A true condition used as a value has to arrive as the number 1 on both engines.
        QTest::newRow("a hint for the planner changes no value")
            << "unlikely(Total < 60)" << QVariant(qlonglong(1));
        QTest::newRow("val of digits") << "val('85')" << whole(85);
        // Leading blanks are skipped and reading stops at the first character that cannot belong
        // to the number, so ' 7.5 kg' gives 7.5. With no number at the start, as in 'abc', the
        // result is 0.
        QTest::newRow("val of a fraction") << "val(' 7.5 kg')" << QVariant(7.5);
        QTest::newRow("val of no number") << "val('abc')" << whole(0);
        QTest::newRow("val of a number column") << "val(Total)" << QVariant(59.5);
        // Positions count from 1: in 2501001 the fourth character is "1", and from the fifth to
        // the end it reads "001".
        QTest::newRow("mid") << "mid(NIM, 4, 1)" << QVariant("1");
        QTest::newRow("mid to the end") << "mid(NIM, 5)" << QVariant("001");
        // A start of 0 is treated as 1, so two whole characters come back and not one.
        QTest::newRow("mid before the start") << "mid(NIM, 0, 2)" << QVariant("25");
        QTest::newRow("left") << "left(KodeMK, 1)" << QVariant("1");
        QTest::newRow("right") << "right(KodeMK, 2)" << QVariant("01");
        QTest::newRow("ucase") << "ucase('andi')" << QVariant("ANDI");
        QTest::newRow("lcase") << "lcase(NamaMhs)" << QVariant("andi o'neil");
        QTest::newRow("len") << "len(NamaMhs)" << whole(11);
        // The sum is 59.5 * 0 + 68, a fraction type on the way but whole in value, and it must
        // show as 68 without decimals.
        QTest::newRow("round to a whole number shows no decimals")
            << "round(Total * 0 + 68, 9)" << whole(68);
        // 59.5 * 0.3 is 17.85, and with 50 added 67.85.
        QTest::newRow("round keeps a fraction") << "round(Total * 0.3 + 50, 9)" << QVariant(67.85);
        // The row is inserted with the text "80", which the column turns into a number.
        QTest::newRow("whole number column") << "Absen" << whole(80);
        QTest::newRow("arithmetic on a number column") << "(Total*0.3)" << QVariant(17.85);
        QTest::newRow("count") << "(select count(NIM) from Nilai)" << whole(1);
        QTest::newRow("text compare ignores case")
            << "iif(NamaMhs = 'ANDI O''NEIL', 1, 0)" << whole(1);
        // This fold reaches accented letters, unlike the matching done by like, which leaves É and
        // é different in a row further down.
        QTest::newRow("case fold of every letter") << "tovarin_fold('ÉLAN')" << QVariant("élan");
        QTest::newRow("like on a text column ignores case")
            << "iif(NamaMhs like 'andi%', 1, 0)" << whole(1);
        QTest::newRow("not like") << "iif(KodeMK not like '2%', 1, 0)" << whole(1);
        // The pattern is 'An%', made from the column's first two letters. The "and 1 = 1" after it
        // checks that the pattern ends before the next condition.
        QTest::newRow("like a pattern made with ||")
            << "iif(NamaMhs like left(NamaMhs, 2) || '%' and 1 = 1, 1, 0)" << whole(1);
        // Each doubled backslash is a single one in the SQL. The pattern's backslash must match
        // itself and its % must match the rest; were the backslash an escape, the pattern would
        // mean only 'a%b' and the answer would be 0.
        QTest::newRow("like has no escape character")
            << "iif('a\\%b' like 'a\\%b', 1, 0)" << whole(1);
        QTest::newRow("like ignores the case of a to z only")
            << "iif('ÉLAN' like 'élan', 1, 0)" << whole(0);
        QTest::newRow("like with a collation")
            << "iif(NamaMhs like 'ANDI%' collate nocase, 1, 0)" << whole(1);
        QTest::newRow("compare with a collation")
            << "iif('andi' = 'ANDI' collate nocase, 1, 0)" << whole(1);
        // The ! makes the % after it an ordinary character, so the pattern matches the text '5%'
        // itself.
        QTest::newRow("like with an escape character")
            << "iif('5%' like '5!%' escape '!', 1, 0)" << whole(1);
    }
    void sameAnswerOnEitherEngine() {
        QFETCH(QString, expression);
        QFETCH(QVariant, expected);
        TestFolder f;
        f.exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Total) values "
               "(?, ?, ?, ?, ?, ?)",
               {"MI1A", "1101", "2501001", "Andi O'Neil", "80", 59.5});
        Connection c;
        c.Open(f.connectionString());
        Recordset rs;
        // One row is in Nilai, so the expression can name its columns and the select gives exactly
        // one result.
        rs.Open("select " + expression + " as V from Nilai", c);
        QVERIFY(!rs.Eof());
        const QVariant got = rs.Field("V");
        if (expected.typeId() == QMetaType::Double) {
            QCOMPARE(got.typeId(), QMetaType::Double);
            QVERIFY2(qAbs(got.toDouble() - expected.toDouble()) < 1e-9, qPrintable(got.toString()));
        } else {
            QCOMPARE(got, expected);
        }
    }

    // A result's column names are the same on both engines: an alias as
    // the statement spells it, a table's column as the table spells it.
    void columnNamesAsTheFileGivesThem_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("every column") << "select * from dosen" << QStringList{"KodeDsn", "NamaDsn"};
        QTest::newRow("columns in another letter case")
            << "select kodedsn, NAMADSN from Dosen" << QStringList{"KodeDsn", "NamaDsn"};
        QTest::newRow("quoted columns")
            << "select \"kodedsn\", [namadsn] from Dosen" << QStringList{"KodeDsn", "NamaDsn"};
        // The first select names the column of a union: Nilai spells it NIM, and the other table's
        // spelling must not win.
        QTest::newRow("the same name spelt otherwise by another table")
            << "select nim from Nilai union all select nim from PesertaHer" << QStringList{"NIM"};
        // Each column takes the spelling of the table its prefix points to, so p.nim becomes "Nim"
        // here and not the "NIM" of Nilai.
        QTest::newRow("columns of a join")
            << "select d.kodedsn, m.namamk, p.nim from DETAILDOSEN d join MataKuliah m on "
               "m.KodeMK = d.KodeMK join PesertaHer p on p.KodeMK = m.KodeMK"
            << QStringList{"KodeDsn", "NamaMK", "Nim"};
        // The server folds an unquoted alias to lower case, and the translation folds a quoted
        // one, so the spelling has to be recovered from the statement.
        QTest::newRow("aliases")
            << "select KodeDsn as Kode, count(*) as Jumlah, NamaDsn as \"Nama Dosen\" from Dosen "
               "group by KodeDsn, NamaDsn"
            << QStringList{"Kode", "Jumlah", "Nama Dosen"};
        QTest::newRow("an alias of a cast")
            << "select cast(NamaDsn as text) as NamaTeks from Dosen" << QStringList{"NamaTeks"};
    }
    void columnNamesAsTheFileGivesThem() {
        QFETCH(QString, statement);
        QFETCH(QStringList, names);
        TestFolder f;
        f.exec("insert into Dosen (KodeDsn, NamaDsn) values ('D01', 'BAMBANG')");
        Connection c;
        c.Open(f.connectionString());
        Recordset rs;
        rs.Open(statement, c);
        // The comparison heeds letter case and order, so a name that differs by one capital fails.
        QCOMPARE(rs.FieldNames(), names);
    }

    // Statements as the screens write them.
    void statementsOfTheScreens() {
        TestFolder f;
        Connection c;
        c.Open(f.connectionString());
        c.Execute("insert into Master (NIM, KodeMK) values (?, ?)", {"2501001", "1101"});
        c.Execute("insert into Master (NIM, KodeMK) values (?, ?)", {"2501002", "1102"});
        Recordset rs;
        // Both numbers, 2501001 and 2501002, have "1" as their fourth character, so both rows
        // count.
        rs.Open("select count(*) from master where mid(nim,4,1) = ?", c, {"1"});
        QCOMPARE(rs.Value(0), QVariant(qlonglong(2)));
        rs.Open("select count(*) from master where nim like ? || '%' -- NIM of 2025", c, {"2501"});
        QCOMPARE(rs.Value(0), QVariant(qlonglong(2)));
        rs.Open("select [NIM] from [Master] where kodemk = ? order by nim desc", c, {"1102"});
        QCOMPARE(rs.Text("nim"), QString("2501002"));
        // A numbered parameter used twice is one value.
        rs.Open("select count(*) from master where kodemk = ?1 or nim = ?1", c, {"1102"});
        // The single value stands in both places: it matches the course of one row and no student
        // number, which gives 1.
        QCOMPARE(rs.Value(0), QVariant(qlonglong(1)));
        // A value made of every row, inside a function.
        rs.Open("select coalesce(max(NIM), '') from Master where KodeMK = ?", c, {"1101"});
        QCOMPARE(rs.Value(0), QVariant("2501001"));
        c.Execute("delete * from Master where NIM = ?", {"2501001"});
        // The count is that of the last statement only: one of the two rows was deleted.
        QCOMPARE(c.Changes(), 1);
        c.Execute("Delete * from master");
        rs.Open("select count(*) as N from Master", c);
        QCOMPARE(rs.Field("N"), QVariant(qlonglong(0)));
        // A quoted digit stored into a number column is a number.
        c.Execute("insert into Nilai (NIM, Total) values (?, ?)", {"2501003", "85"});
        // Comparing with 84 and reading back a whole number both show that the text "85" was
        // converted when stored.
        rs.Open("select Total from Nilai where Total > 84", c);
        QCOMPARE(rs.Field("Total"), QVariant(qlonglong(85)));
    }

    // The distinct values a box lists come in the same order on both
    // engines, whatever order the rows were written in.
    void distinctValuesInOrder() {
        TestFolder f;
        // Raised before each insert, so every student has his own number from 2501001 on, while
        // the classes repeat.
        int nim = 2501000;
        for (const char* kelas : {"MI1B", "KA1A", "MI1B", "TK1A", "MI1A", "KA1A"})
            f.exec("insert into Mahasiswa (NIM, Kelas, Jurusan) values (?, ?, ?)",
                   {QString::number(++nim), kelas, QString(kelas).left(2)});
        Connection c;
        c.Open(f.connectionString());
        const auto list = [&](const QString& sql) { return firstColumn(c, sql); };
        // Six rows hold four different classes, and the order expected is that of the text, not of
        // writing.
        QCOMPARE(list("select Distinct Kelas from Mahasiswa"),
                 QStringList({"KA1A", "MI1A", "MI1B", "TK1A"}));
        QCOMPARE(list("select distinct jurusan from mahasiswa -- the departments"),
                 QStringList({"KA", "MI", "TK"}));
        // A column with no index on the file, its values written out of order.
        for (const char* smt : {"3", "1", "2", "1"})
            f.exec("insert into MataKuliah (KodeMK, SMT) values (?, ?)", {QString(smt), smt});
        QCOMPARE(list("select distinct smt from matakuliah"), QStringList({"1", "2", "3"}));
        // An order of its own is kept.
        QCOMPARE(list("select distinct Kelas from Mahasiswa order by Kelas desc"),
                 QStringList({"TK1A", "MI1B", "MI1A", "KA1A"}));
    }

    // The rows of a table read with no order of their own come in the order
    // they were written on both engines, also after some were changed: a
    // grid read again keeps every student on his row.
    void rowsInTheOrderTheyWereWritten() {
        TestFolder f;
        // The numbers are deliberately out of order, so sorting by NIM cannot pass for the order
        // of writing.
        for (const char* nim : {"2501003", "2501001", "2501002", "2501004"})
            f.exec("insert into Nilai (Kelas, KodeMK, NIM, Absen) values ('MI1A', '1101', ?, 0)",
                   {QString(nim)});
        Connection c;
        c.Open(f.connectionString());
        // Some rows changed, a number among them (an index changed with it)
        // and changed back.
        for (const char* nim : {"2501003", "2501002"}) {
            // The number goes from 2501003 to 92501003 and back. On the server an update writes a
            // new version of the row, so without an order by the row key the changed rows could
            // come back in other places.
            c.Execute("update Nilai set NIM = '9' || NIM where NIM = ?", {QString(nim)});
            c.Execute("update Nilai set NIM = ? where NIM = ?", {QString(nim), "9" + QString(nim)});
        }
        // Each statement given to this helper must have two parameters, the course first and then
        // the class.
        const auto list = [&](const QString& sql) { return firstColumn(c, sql, {"1101", "MI1A"}); };
        const QStringList written{"2501003", "2501001", "2501002", "2501004"};
        QCOMPARE(list("select Nim, Absen, Total from Nilai where Kodemk = ? and Kelas = ?"),
                 written);
        QCOMPARE(list("select [NIM], * from [Nilai] where Kodemk = ? and Kelas = ? -- the class"),
                 written);
        QCOMPARE(list("select NIM from Nilai n where n.KodeMK = ? and n.Kelas = ?"), written);
        // An order of its own is kept; a count has none to give.
        QCOMPARE(list("select NIM from Nilai where KodeMK = ? and Kelas = ? order by NIM"),
                 QStringList({"2501001", "2501002", "2501003", "2501004"}));
        QCOMPARE(list("select count(*) from Nilai where KodeMK = ? and Kelas = ?"),
                 QStringList{"4"});
    }

    // Rows a prepared statement writes in a transaction are there for the
    // next read of the same connection, and a failing one fails the whole:
    // the server is sent them without waiting for each answer.
    void preparedWritesInATransaction() {
        TestFolder f;
        // An insert into Master fails with this message when the number is 2501099. The first run
        // writes 2510001 to 2510600 and never meets it.
        f.failOn("Master", "insert", "disk penuh", "new.NIM = '2501099'");
        Connection c;
        c.Open(f.connectionString());
        {
            Transaction t(c);
            PreparedStatement insert(c, "insert into Master (NIM, KodeMK) values (?, ?)");
            for (int i = 1; i <= 600; ++i)
                insert.Execute({QString("25%1").arg(10000 + i), "1101"});
            Recordset rs;
            rs.Open("select count(*) from Master", c);
            // Nothing is committed yet. The read has to see every one of the 600 rows, so any
            // still on their way must have been taken in before it is answered.
            QCOMPARE(rs.Value(0), QVariant(qlonglong(600)));
            // Updates a row the same transaction has just written, and the count must be the
            // update's own, not one left from the inserts.
            c.Execute("update Master set KodeMK = ? where NIM = ?", {"1102", "2510001"});
            QCOMPARE(c.Changes(), 1);
            t.commit();
        }
        // The third row is the bad one, but the error may appear at a later Execute or at the
        // commit, so the whole run stands inside the try.
        try {
            Transaction t(c);
            PreparedStatement insert(c, "insert into Master (NIM, KodeMK) values (?, ?)");
            for (const char* nim : {"2501097", "2501098", "2501099", "2501100"})
                insert.Execute({QString(nim), "1101"});
            t.commit();
            // QFAIL returns from the test at once, so a run that raises no error cannot go on to
            // the checks below.
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.engineMessage().contains("disk penuh"), qPrintable(e.engineMessage()));
        }
        Recordset rs;
        rs.Open("select count(*) from Master", c);
        // Still the 600 of the first transaction: the two good rows written before the bad one are
        // gone with it.
        QCOMPARE(rs.Value(0), QVariant(qlonglong(600)));
    }

    // A long run of one insert (as a rebuild writes) stores every value as
    // given, texts with tabs, line breaks and backslashes, empty texts and
    // missing values alike, and its rows write their history.
    void longRunOfInsertsStoresEveryValue() {
        TestFolder f;
        // Set before the inserts, because the history rows are counted under this name at the end.
        history::setOperator("BUDI");
        // Tabs, line breaks, backslash-N and backslash-dot have a meaning of their own in the
        // server's bulk copy text format, so they show whether values are escaped on the way. The
        // eight texts take turns down the rows.
        const QStringList awkward{"TAB\tDI DALAM", "BARIS\nBARU",     "GARIS\\MIRING\\N",
                                  "\\.",           "PULANG\r\nPERGI", "",
                                  "O'NEIL \"A\"",  "ÄNDİ ŞÜKRÜ"};
        constexpr int rows = 1000;
        Connection c;
        c.Open(f.connectionString());
        {
            Transaction t(c);
            PreparedStatement insert(c, "insert into Nilai (NIM, NamaMhs, KodeMK, Total, Grade) "
                                        "values (?, ?, ?, ?, ?)");
            // Every third row has no KodeMK at all. Every fifth has a Grade that is a null QString
            // inside a valid QVariant, which must be stored as an empty text and not as a missing
            // value.
            for (int i = 0; i < rows; ++i)
                insert.Execute({QString::number(2500000 + i), awkward[i % awkward.size()],
                                i % 3 ? QVariant("1101") : QVariant(), 50.5 + i % 7,
                                i % 5 ? QVariant("B") : QVariant(QString())});
            // Counts the last Execute alone, not the run of 1000.
            QCOMPARE(c.Changes(), 1);
            t.commit();
        }
        Recordset rs;
        // All numbers have seven digits, so their order as text is also the order of i, and row i
        // can be checked against the formulas used for writing.
        rs.Open("select NIM, NamaMhs, KodeMK, Total, Grade from Nilai order by NIM", c);
        int i = 0;
        for (; !rs.Eof(); rs.MoveNext(), ++i) {
            QCOMPARE(rs.Field("NIM").toString(), QString::number(2500000 + i));
            QCOMPARE(rs.Field("NamaMhs").toString(), awkward[i % awkward.size()]);
            QCOMPARE(rs.Field("KodeMK").isNull(), i % 3 == 0);
            QCOMPARE(rs.Field("Total").toDouble(), 50.5 + i % 7);
            // An empty text and a missing value both read as "" through toString, so this check is
            // what tells them apart.
            QCOMPARE(rs.Field("Grade").isNull(), false);
            QCOMPARE(rs.Field("Grade").toString(), QString(i % 5 ? "B" : ""));
        }
        // The loop alone would pass on an empty result; this shows that no row is lost or doubled.
        QCOMPARE(i, rows);
        // One history row for each insert, so none may be skipped when rows are sent in bulk.
        rs.Open("select count(*) from RiwayatNilai where NamaOpr = 'BUDI' and Aksi = 'TAMBAH'", c);
        QCOMPARE(rs.Value(0), QVariant(qlonglong(rows)));
        // The operator outlives this test, so it is cleared for those that follow.
        history::setOperator(QString());
    }

    // Texts repeated down the rows, missing and empty ones among them, read
    // back as stored, and the same statement run again reads its new rows.
    void repeatedTextsReadAsStored() {
        TestFolder f;
        Connection c;
        c.Open(f.connectionString());
        // Repeats stand next to each other and also apart, a missing value is followed by empty
        // texts, and "andi" differs from "ANDI" only in letter case. Each must come back as itself
        // and not as a neighbour's value.
        const QVariantList names{"ANDI", "ANDI", QVariant(), QString(""), QString(""),
                                 "ANDI", "andi", QVariant(), "BUDI"};
        for (int i = 0; i < names.size(); ++i)
            c.Execute("insert into Nilai (NIM, NamaMhs, KodeMK) values (?, ?, ?)",
                      {QString::number(2501001 + i), names[i], i < 5 ? "1101" : "1102"});
        for (const char* course : {"1101", "1102"}) {
            Recordset rs;
            rs.Open("select NIM, NamaMhs from Nilai where KodeMK = ? order by NIM", c, {course});
            // Rows 0 to 4 belong to course 1101 and the others to 1102, so i starts at the first
            // row of the course being read.
            for (int i = QString(course) == "1101" ? 0 : 5; !rs.Eof(); rs.MoveNext(), ++i) {
                const QVariant got = rs.Field("NamaMhs");
                QCOMPARE(got.isNull(), names[i].isNull());
                QCOMPARE(got.toString(), names[i].toString());
            }
        }
    }

    // One bad row late in a long run fails the whole at the commit at the
    // latest, and nothing of it is stored.
    void aBadRowLateInALongRunFailsTheWhole_data() {
        QTest::addColumn<bool>("readBeforeCommit");
        QTest::newRow("failure told by the commit") << false;
        QTest::newRow("failure told by the next read") << true;
    }
    void aBadRowLateInALongRunFailsTheWhole() {
        QFETCH(bool, readBeforeCommit);
        TestFolder f;
        // The bad row is the one with i = 900, so 900 good rows go before it and 99 follow.
        f.failOn("Master", "insert", "disk penuh", "new.NIM = '2500900'");
        Connection c;
        c.Open(f.connectionString());
        try {
            Transaction t(c);
            PreparedStatement insert(c, "insert into Master (NIM, KodeMK) values (?, ?)");
            for (int i = 0; i < 1000; ++i)
                insert.Execute({QString::number(2500000 + i), "1101"});
            // The read cannot be answered truthfully after a failed insert, so the error has to
            // come out here or earlier, before the commit is reached.
            if (readBeforeCommit) {
                Recordset rs;
                rs.Open("select count(*) from Master", c);
            }
            t.commit();
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.engineMessage().contains("disk penuh"), qPrintable(e.engineMessage()));
        }
        // By now the Transaction has been destroyed without a commit, as leaving the try block
        // ends it before the handler runs, so the connection is free for a new read.
        Recordset rs;
        rs.Open("select count(*) from Master", c);
        QCOMPARE(rs.Value(0), QVariant(qlonglong(0)));
        // The connection goes on working.
        c.Execute("insert into Master (NIM, KodeMK) values (?, ?)", {"2501001", "1101"});
        rs.Open("select count(*) from Master", c);
        QCOMPARE(rs.Value(0), QVariant(qlonglong(1)));
    }
};

// No window is needed, so the tests run with a core application only. The moc file is included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestDialect)
#include "test_dialect.moc"
