/*
 * Tests the record source (Adodc) and the grid shown over it: which rows are read and in what
 * order, when an edit reaches the table, and what the operator is told when a row cannot be stored
 * or deleted. Each test starts from four fresh students; openClass reads one class into the source
 * and showGrid puts the grid over it. The source keeps an edit to itself until the row moves or
 * Update is called, so the tests compare it with stored, which reads the table on another
 * connection. Messages are recorded, so that a test can count and read them.
 */
#include "data/DbError.h"
#include "data/Recordset.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/Windows.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/GridModel.h"
#include "toolkit/Guard.h"
#include "toolkit/Keys.h"
#include "toolkit/MessageBox.h"
#include "toolkit/RecordSource.h"

#include <QtTest>

#include <memory>

using tovarin::data::Connection;
using tovarin::data::DbError;
using tovarin::data::Recordset;
using tovarin::test::TestFolder;
using namespace tovarin::ui;

class TestGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;
    // The grid works on the source and the source on the folder's database, so they are declared
    // in this order and destroyed in reverse, as cleanup does too.
    std::unique_ptr<Adodc> source;
    std::unique_ptr<DataGrid> grid;

    // The value stored in the table, read on a connection of its own.
    QString stored(const QString& nim, const QString& field) const {
        const QStringList values = tovarin::test::rows(
            *folder, QString("select %1 from Mahasiswa where NIM = ?").arg(field), {nim});
        return values.isEmpty() ? QString("<none>") : values.first();
    }
    // Counts the whole table, not the class that is open: 4 after init.
    int storedCount() const { return tovarin::test::count(*folder, "Mahasiswa"); }
    void openClass(const QString& kelas) {
        // Total and SMT2 are left out of the fields, and tests rely on both: the grid has a Total
        // column without data, and a change to SMT2 is one the source cannot see.
        source->setRecordSource(
            "select NIM, NamaMhs, Kelas, SMT1 from Mahasiswa where Kelas = ? order by NIM",
            {kelas});
        source->Refresh();
    }
    void showGrid() {
        grid = std::make_unique<DataGrid>();
        grid->setDataSource(source.get());
        // The tests address columns by these positions: 0 is NIM, which is locked, 1 the name, 2
        // SMT1 and 3 Total.
        grid->setColumns({{"NIM", "NIM", true, 80},
                          {"Nama", "NamaMhs", false, 160},
                          {"SMT 1", "SMT1", false, 50},
                          {"Total", "Total", false, 50}});
        grid->resize(420, 240);
        grid->show();
        // Keys are sent to the focus widget later on, so the window must be active and the grid
        // focused before a test types.
        grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(grid.get()));
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
    }
    QString cell(int row, int column) const {
        return tovarin::test::cellText(grid.get(), row, column);
    }
    // The clerk reads what happened and what to do; the statement only the
    // administrator does.
    static void changedElsewhereIsTold(const QString& text) {
        // Splits the message at this heading: what stands before it must match word for word,
        // while the part after it need only name the table.
        const QString admin = "\r\rKeterangan untuk administrator:\r";
        QCOMPARE(text.section(admin, 0, 0),
                 QString("Baris ini telah diubah atau dihapus di tempat lain; data dibaca "
                         "ulang.\rPeriksa baris itu, lalu ulangi perubahan Anda."));
        QVERIFY2(text.section(admin, 1).contains("\"Mahasiswa\""), qPrintable(text));
    }
    // Moves the grid's current cell directly, without a key press.
    void goTo(int row, int column) { grid->setCurrentIndex(grid->model()->index(row, column)); }

private slots:
    // Recorded messages do not wait for someone to close them, so the tests can run unattended.
    void initTestCase() { MessageBox::setRecording(true); }

    void init() {
        folder = std::make_unique<TestFolder>();
        const QList<QStringList> rows{{"2401003", "CITRA", "MI1A"},
                                      {"2401001", "ANDI", "MI1A"},
                                      {"2401002", "BUDI", "MI1A"},
                                      {"2403001", "DEWI", "TK1A"}};
        for (const QStringList& r : rows)
            folder->exec("insert into Mahasiswa (NIM, NamaMhs, Kelas) values (?, ?, ?)",
                         {r[0], r[1], r[2]});
        source = std::make_unique<Adodc>();
        source->setConnectionString(folder->connectionString());
        // The recorded messages outlive a test, so each one starts from an empty list and can
        // expect exact counts.
        MessageBox::clearMessages();
    }

    void cleanup() {
        // Users go before what they use: the grid, then its source, then the folder with the
        // database.
        grid.reset();
        source.reset();
        folder.reset();
    }

    void readsRowsOfTheRecordSource() {
        openClass("MI1A");
        QCOMPARE(source->RecordCount(), 3);
        QStringList names;
        // Field names are found whatever their case, and below also with the table's name in
        // front.
        for (source->MoveFirst(); !source->Eof(); source->MoveNext())
            names << source->Text("namamhs");
        QCOMPARE(names, QStringList({"ANDI", "BUDI", "CITRA"}));
        source->MoveFirst();
        QCOMPARE(source->Text("Mahasiswa.NIM"), QString("2401001"));
        source->MoveLast();
        // One step beyond the last row is the end, where no row is current and reading a field
        // throws.
        source->MoveNext();
        QVERIFY(source->Eof());
        QVERIFY_THROWS_EXCEPTION(DbError, source->Field("NamaMhs"));
        // Back on a row, so that the next exception can only come from the unknown field.
        source->MoveFirst();
        QVERIFY_THROWS_EXCEPTION(DbError, source->Field("Total"));
    }

    // The rows come in the record source's own order, or else in the order
    // they were written, as the table read whole gives them: on both
    // engines, whichever index holds the keys.
    void rowsComeInTheOrderOfTheRecordSource_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("a table") << "Mahasiswa" << QVariantList{}
                                 << QStringList{"DEWI", "CITRA", "ANDI", "BUDI"};
        // Without an order of its own the class comes as written: CITRA, ANDI, BUDI, where an
        // index on NIM would give ANDI, BUDI, CITRA.
        QTest::newRow("a class") << "select NIM, NamaMhs from Mahasiswa where Kelas = ?"
                                 << QVariantList{"MI1A"} << QStringList{"CITRA", "ANDI", "BUDI"};
        QTest::newRow("its own order") << "select * from Mahasiswa order by NIM" << QVariantList{}
                                       << QStringList{"ANDI", "BUDI", "CITRA", "DEWI"};
        QTest::newRow("its own order in a class")
            << "select NamaMhs from Mahasiswa where Kelas = ? order by NamaMhs desc"
            << QVariantList{"MI1A"} << QStringList{"CITRA", "BUDI", "ANDI"};
    }
    void rowsComeInTheOrderOfTheRecordSource() {
        QFETCH(QString, text);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, names);
        // Written in the order of none of the indexes (number, class, department).
        folder->exec("delete from Mahasiswa");
        // DEWI, the highest NIM, is written first, so the expected order of the whole table
        // differs from that of its numbers.
        for (const QStringList& r : QList<QStringList>{{"2403001", "DEWI", "TK1A", "TK"},
                                                       {"2401003", "CITRA", "MI1A", "MI"},
                                                       {"2401001", "ANDI", "MI1A", "MI"},
                                                       {"2401002", "BUDI", "MI1A", "MI"}})
            folder->exec("insert into Mahasiswa (NIM, NamaMhs, Kelas, Jurusan) values (?, ?, ?, ?)",
                         {r[0], r[1], r[2], r[3]});
        source->setRecordSource(text, params);
        source->Refresh();
        QStringList got;
        for (source->MoveFirst(); !source->Eof(); source->MoveNext())
            got << source->Text("NamaMhs");
        QCOMPARE(got, names);
    }

    void changesAreStoredWhenTheRowMoves() {
        openClass("MI1A");
        source->setField("NamaMhs", "ANDI SAPUTRA");
        source->setField("smt1", 3);
        QCOMPARE(source->Text("NamaMhs"), QString("ANDI SAPUTRA"));
        // The source already shows the new name while the table still has the old one; the move
        // below writes both fields.
        QCOMPARE(stored("2401001", "NamaMhs"), QString("ANDI"));
        source->MoveNext();
        QCOMPARE(stored("2401001", "NamaMhs"), QString("ANDI SAPUTRA"));
        QCOMPARE(stored("2401001", "SMT1"), QString("3"));
        QCOMPARE(stored("2401002", "NamaMhs"), QString("BUDI"));

        // The source is now on BUDI. Update stores the row without leaving it.
        source->setField("NamaMhs", "BUDI S");
        source->Update();
        QCOMPARE(stored("2401002", "NamaMhs"), QString("BUDI S"));

        // Refresh drops what was not stored.
        source->setField("NamaMhs", "TIDAK DISIMPAN");
        source->Refresh();
        QCOMPARE(stored("2401002", "NamaMhs"), QString("BUDI S"));
    }

    void emptiedNumberIsStoredAsNoNumber() {
        openClass("MI1A");
        source->setField("SMT1", 4);
        source->Update();
        source->setField("SMT1", "");
        source->Update();
        QCOMPARE(stored("2401001", "SMT1"), QString());
    }

    void addNewInsertsAndDeleteRemoves() {
        openClass("MI1A");
        source->AddNew();
        // The new row counts in the source at once, 3 + 1, though nothing is in the table yet.
        QCOMPARE(source->RecordCount(), 4);
        source->setField("NIM", "2401004");
        source->setField("NamaMhs", "EKO");
        source->setField("Kelas", "MI1A");
        // Leaving the new row inserts it. The table then has 5 rows, the four of init and EKO, and
        // the class 4.
        source->MoveFirst();
        QCOMPARE(stored("2401004", "NamaMhs"), QString("EKO"));
        QCOMPARE(storedCount(), 5);

        // A new row nobody typed into is dropped when the row moves.
        source->AddNew();
        source->MoveFirst();
        QCOMPARE(source->RecordCount(), 4);
        QCOMPARE(storedCount(), 5);

        source->MoveNext(); // BUDI
        // The class is ANDI, BUDI, CITRA, EKO at this point. Deleting BUDI leaves 3 rows and makes
        // the one after it, CITRA, current.
        source->Delete();
        QCOMPARE(stored("2401002", "NamaMhs"), QString("<none>"));
        QCOMPARE(source->RecordCount(), 3);
        QCOMPARE(source->Text("NamaMhs"), QString("CITRA"));
        source->MoveLast();
        // No row follows EKO, so deleting it leaves the source at its end.
        source->Delete();
        QVERIFY(source->Eof());
    }

    void newRowReadsTheTableDefaults() {
        source->setRecordSource("TransNilai");
        source->Refresh();
        source->AddNew();
        source->setField("NIM", "2401001");
        source->Update();
        // Grade and Total were never set here. After Update the source shows what the table filled
        // in, not empty fields.
        QCOMPARE(source->Text("Grade"), QString("-"));
        QCOMPARE(source->Text("Total"), QString("0"));
    }

    void recordSources_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Accepted is a table's name or a select from one table, with a condition and an order.
        // Refused is whatever has no single table row behind each of its rows, such as a join or a
        // grouping, and a parameter among the fields.
        QTest::newRow("table") << "Mahasiswa" << true;
        QTest::newRow("select with where and order")
            << "select NIM, NamaMhs from Mahasiswa where Kelas = ? order by NIM" << true;
        QTest::newRow("join") << "select * from Mahasiswa join Nilai on Nilai.NIM = Mahasiswa.NIM"
                              << false;
        QTest::newRow("two tables") << "select * from Mahasiswa, Nilai" << false;
        QTest::newRow("grouping") << "select Kelas from Mahasiswa group by Kelas" << false;
        QTest::newRow("distinct") << "select distinct Kelas from Mahasiswa" << false;
        QTest::newRow("parameter in the fields") << "select ? as x from Mahasiswa" << false;
    }
    void recordSources() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        bool ok = true;
        try {
            // Only the text is parsed, so no database is needed. Another exception than DbError is
            // not caught and fails the test.
            RecordSource::parse(text);
        } catch (const DbError&) {
            ok = false;
        }
        QCOMPARE(ok, accepted);
    }

    void largeTableIsReadAPageAtATime() {
        // Counts i from 1 to 3000 and writes NIM 2500001 to 2503000 in a class of its own, so the
        // last row by NIM is MHS 3000.
        folder->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                     "3000) insert into Mahasiswa (NIM, NamaMhs, Kelas) select 2500000 + i, "
                     "'MHS ' || i, 'HT1A' from n");
        openClass("HT1A");
        QCOMPARE(source->RecordCount(), 3000);
        // The count covers all 3000 rows although at most one page of them has been loaded.
        QVERIFY(source->loadedRowCount() <= Adodc::PageSize);
        showGrid();
        auto* model = static_cast<GridModel*>(grid->model());
        QVERIFY(model->rowCount() < 3000);
        QVERIFY(model->canFetchMore(QModelIndex()));
        QVERIFY(source->loadedRowCount() < 3000);
        // Fetches as a view does when it is scrolled down, until the model has no more rows to
        // offer.
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        QCOMPARE(model->rowCount(), 3000);
        // Row indexes start at 0, so 2999 is the last of the 3000 rows.
        QCOMPARE(cell(2999, 1), QString("MHS 3000"));
        source->MoveLast();
        QCOMPARE(source->Text("NIM"), QString("2503000"));
    }

    void gridShowsFixedColumns() {
        openClass("MI1A");
        showGrid();
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("Nama"));
        QCOMPARE(cell(0, 1), QString("ANDI"));
        // The source has no Total: empty cells that cannot be edited.
        QCOMPARE(cell(0, 3), QString());
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, 3)) & Qt::ItemIsEditable));
        grid->setCol(2);
        QCOMPARE(grid->Col(), 2);
        // Moving the source takes the grid's current row along and leaves the column chosen above
        // as it is.
        source->MoveNext();
        QCOMPARE(grid->Row(), 1);
        QCOMPARE(grid->Col(), 2);
        QCOMPARE(grid->text(1), QString("BUDI"));
    }

    void typingIntoACellWritesTheRowWhenTheGridMoves() {
        openClass("MI1A");
        showGrid();
        QSignalSpy edits(grid.get(), &DataGrid::afterColEdit);
        goTo(0, 1);
        // The first key goes to the grid and opens the cell, replacing its text. From then on the
        // editor has the focus, so the rest is sent to the focus widget: A and NDINI give ANDINI.
        QTest::keyClick(grid.get(), 'A');
        QVERIFY(grid->isEditing());
        QTest::keyClicks(grid->focusWidget(), "NDINI");
        QTest::keyClick(grid->focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(edits.count(), 1);
        // The signal carries the column that was edited.
        QCOMPARE(edits[0][0].toInt(), 1);
        QCOMPARE(source->Text("NamaMhs"), QString("ANDINI"));
        // Enter brings the text only as far as the source. The table gets it when the Down key
        // below leaves the row.
        QCOMPARE(stored("2401001", "NamaMhs"), QString("ANDI"));
        QTRY_VERIFY(!grid->isEditing());
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(source->currentRow(), 1);
        QCOMPARE(stored("2401001", "NamaMhs"), QString("ANDINI"));
    }

    // A screen that moves the source on after each edit leaves it past the
    // end at the last row, while the grid stays on that row: the next cell
    // committed there, changed or not, makes it the source's current row
    // again before the screen's after-edit looks at it.
    void aCellCommittedMakesItsRowCurrent_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("changed") << "9";
        QTest::newRow("as it was") << "4";
    }
    void aCellCommittedMakesItsRowCurrent() {
        QFETCH(QString, typed);
        // This is CITRA, the last of the class and so row 2 of the grid. Its 4 lets the second
        // case type the value that is already there.
        folder->exec("update Mahasiswa set SMT1 = 4 where NIM = '2401003'");
        openClass("MI1A");
        showGrid();
        QStringList seen;
        connect(grid.get(), &DataGrid::afterColEdit, this, [&] {
            // An exception in the handler would become a recorded message, which is why the test
            // expects none at the end.
            guarded(grid.get(), [&] {
                seen << source->Text("SMT1");
                source->MoveNext();
            });
        });
        // The handler notes SMT1, 4, and moves on. The move stores the new name and, as this is
        // the last row, leaves the source at its end.
        tovarin::test::typeCell(grid.get(), 2, 1, "C");
        QVERIFY(source->Eof());
        QCOMPARE(grid->Row(), 2);
        // If the commit did not make row 2 current again, the handler would read a field at the
        // end of the source and fail. With 9 typed it sees 9, so the values seen are 4 and 9.
        tovarin::test::typeCell(grid.get(), 2, 2, typed);
        QCOMPARE(seen, QStringList({"4", typed}));
        QVERIFY(MessageBox::messages().isEmpty());
        QCOMPARE(stored("2401003", "NamaMhs"), QString("C"));
        QCOMPARE(stored("2401003", "SMT1"), typed);
    }

    void rowThatCannotBeStoredKeepsTheGrid() {
        openClass("MI1A");
        showGrid();
        goTo(0, 1);
        source->setField("NamaMhs", "ANDINI");
        // With the table gone the changed row cannot be stored, so the Down key must fail.
        folder->exec("drop table Mahasiswa");
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(MessageBox::messages().size(), 1);
        QVERIFY(MessageBox::messages()[0].text.startsWith("Perintah database gagal"));
        // Grid and source both stay on the row, and the edit is kept, so nothing typed is lost.
        QCOMPARE(grid->Row(), 0);
        QCOMPARE(source->currentRow(), 0);
        QVERIFY(source->isChanged());
    }

    void lockedColumnRefusesTyping() {
        openClass("MI1A");
        showGrid();
        // Column 0 is NIM, which showGrid makes a locked column.
        goTo(1, 0);
        QTest::keyClicks(grid.get(), "99");
        QVERIFY(!grid->isEditing());
        QCOMPARE(cell(1, 0), QString("2401002"));
        QCOMPARE(grid->Row(), 1);
        QVERIFY(!source->isChanged());
    }

    void deletingEveryRowThroughTheGridEmptiesTheTable() {
        for (int i = 1; i <= 14; ++i)
            folder->exec("insert into TRNilaiHer (Nomor) values (?)", {i});
        source->setRecordSource("TRNilaiHer");
        source->Refresh();
        grid = std::make_unique<DataGrid>();
        grid->setDataSource(source.get());
        grid->setColumns({{"No", "Nomor", true, 40}, {"NIM", "NIM", false, 80}});
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        goTo(0, 1);
        // There is no MoveNext in the loop: Delete itself makes the next row current, and after
        // the last one the source is at its end.
        for (source->MoveFirst(); !source->Eof();)
            source->Delete();
        QCOMPARE(source->RecordCount(), 0);
        // Counted on another connection, so the result comes from the table and not from the
        // source's own rows.
        Connection c;
        c.Open(folder->connectionString());
        Recordset rs;
        rs.Open("select count(*) as n from TRNilaiHer", c);
        QCOMPARE(rs.Field("n").toInt(), 0);

        // A new row dropped or cancelled leaves the grid on a row that is there.
        folder->exec("insert into TRNilaiHer (Nomor) values (1), (2), (3)");
        source->Refresh();
        // Starts the new row from row 1, so that the 0 expected below comes from MoveFirst and not
        // from where the source already was.
        source->MoveNext();
        source->AddNew();
        source->MoveFirst();
        QCOMPARE(source->RecordCount(), 3);
        QCOMPARE(source->currentRow(), 0);
        QCOMPARE(grid->Row(), 0);
        source->AddNew();
        source->setField("NIM", "2401001");
        // Here the new row has been typed into, so it takes a cancel to drop it. The current row
        // becomes the last one left, 2, and not 0, where the source stood before AddNew.
        source->CancelUpdate();
        QCOMPARE(source->RecordCount(), 3);
        QCOMPARE(source->currentRow(), 2);
        QCOMPARE(grid->Row(), 2);
    }

    // The row store changes exactly the row that was read, or says why not.
    void rowChangedUnderneathIsNotOverwritten_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("storable");
        // When refused: the new row's name (or "<none>") and the rows read again.
        QTest::addColumn<QString>("newRow");
        QTest::addColumn<int>("rowsAfter");
        // One of the three rows of the class is gone, so 2 are read again.
        QTest::newRow("deleted") << "delete from Mahasiswa where NIM = '2401001'" << false
                                 << "<none>" << 2;
        // EKO takes over rowid 2, which was ANDI's, so a store that went by the key alone would
        // rename the wrong student. EKO is in TK1A, so the class has 2 rows.
        QTest::newRow("deleted, key given to a new row")
            << "delete from Mahasiswa where NIM = '2401001'; insert into Mahasiswa (rowid, NIM, "
               "NamaMhs, Kelas) values (2, '2409999', 'EKO', 'TK1A')"
            << false << "EKO" << 2;
        QTest::newRow("same column changed") << "update Mahasiswa set NamaMhs = 'ANDI S' "
                                                "where NIM = '2401001'"
                                             << false << "<none>" << 3;
        // The edit changes the name, the other connection SMT1. Neither overwrites the other, so
        // the row is stored.
        QTest::newRow("another column changed: both kept") << "update Mahasiswa set SMT1 = 4 "
                                                              "where NIM = '2401001'"
                                                           << true << "<none>" << 3;
    }
    void rowChangedUnderneathIsNotOverwritten() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, storable);
        QFETCH(QString, newRow);
        QFETCH(int, rowsAfter);
        openClass("MI1A");
        showGrid();
        QCOMPARE(source->Text("NIM"), QString("2401001"));
        // Each statement is run on its own. This happens after the source has read its rows and
        // before the edit is stored, so the source still holds the old values.
        for (const QString& statement : meanwhile.split("; "))
            folder->exec(statement);
        goTo(0, 1);
        source->setField("NamaMhs", "ANDINI");
        QTest::keyClick(grid.get(), Qt::Key_Down);
        if (storable) {
            QCOMPARE(MessageBox::messages().size(), 0);
            QCOMPARE(stored("2401001", "NamaMhs"), QString("ANDINI"));
            QCOMPARE(stored("2401001", "SMT1"), QString("4"));
            return;
        }
        QCOMPARE(MessageBox::messages().size(), 1);
        changedElsewhereIsTold(MessageBox::messages()[0].text);
        // Where EKO took over the key the name must still be EKO; in the other cases there is no
        // such row.
        QCOMPARE(stored("2409999", "NamaMhs"), newRow);
        // A refused edit is dropped, unlike one that failed because the database could not store
        // it: the row it was made on is no longer as it was read.
        QVERIFY(!source->isChanged());
        // The grid reads the table again.
        QTRY_COMPARE(source->RecordCount(), rowsAfter);
        QCOMPARE(stored("2401002", "NamaMhs"), QString("BUDI"));
        Connection c;
        c.Open(folder->connectionString());
        Recordset rs;
        // Looks through the whole table, so that the refused name is found under whichever NIM it
        // might have been written.
        rs.Open("select count(*) as n from Mahasiswa where NamaMhs = 'ANDINI'", c);
        QCOMPARE(rs.Field("n").toInt(), 0);
    }

    // Delete removes exactly the row that was read, or says why not.
    void rowChangedUnderneathIsNotDeleted_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("deletable");
        // The new row's name (or "<none>"); when refused, the row's stored
        // name, the rows read again and the current NIM.
        QTest::addColumn<QString>("newRow");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<QString>("currentAfter");
        // Where the delete goes through the test returns before it looks at the last three
        // columns, so they are left blank.
        QTest::newRow("as read") << "" << false << true << "<none>"
                                 << "" << 0 << "";
        // An edit that exists only in the source does not make the stored row differ from what was
        // read, so it does not stop the delete.
        QTest::newRow("edited here, not yet stored") << "" << true << true << "<none>"
                                                     << "" << 0 << "";
        // SMT2 is not among the fields openClass reads, so this change goes unnoticed and the row
        // is deleted.
        QTest::newRow("a column not shown changed")
            << "update Mahasiswa set SMT2 = 4 where NIM = '2401001'" << false << true << "<none>"
            << "" << 0 << "";
        QTest::newRow("deleted") << "delete from Mahasiswa where NIM = '2401001'" << false << false
                                 << "<none>"
                                 << "<none>" << 2 << "2401002";
        // This time EKO joins MI1A, so the rows read again are BUDI, CITRA and EKO, and BUDI, now
        // the first, is current.
        QTest::newRow("deleted, key given to a new row")
            << "delete from Mahasiswa where NIM = '2401001'; insert into Mahasiswa (rowid, NIM, "
               "NamaMhs, Kelas) values (2, '2409999', 'EKO', 'MI1A')"
            << false << false << "EKO"
            << "<none>" << 3 << "2401002";
        // SMT1 was read, so the row is no longer the one the source knows. It stays with its
        // stored name ANDI, is current again, and the edit made here is dropped.
        QTest::newRow("a column changed")
            << "update Mahasiswa set SMT1 = 4 where NIM = '2401001'" << true << false << "<none>"
            << "ANDI" << 3 << "2401001";
    }
    void rowChangedUnderneathIsNotDeleted() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, edited);
        QFETCH(bool, deletable);
        QFETCH(QString, newRow);
        QFETCH(QString, storedAfter);
        QFETCH(int, rowsAfter);
        QFETCH(QString, currentAfter);
        openClass("MI1A");
        showGrid();
        QCOMPARE(source->Text("NIM"), QString("2401001"));
        if (!meanwhile.isEmpty())
            for (const QString& statement : meanwhile.split("; "))
                folder->exec(statement);
        if (edited)
            source->setField("NamaMhs", "ANDINI");
        // Set up after openClass, so its own Refresh is not counted and the one expected is the
        // reading after the refusal.
        QSignalSpy reread(source.get(), &Adodc::refreshed);
        // An exception from Delete ends in a recorded message and a result of false.
        const bool done = guarded(grid.get(), [&] { source->Delete(); });
        QCOMPARE(done, deletable);
        // The neighbouring row is untouched in each of the cases.
        QCOMPARE(stored("2401002", "NamaMhs"), QString("BUDI"));
        QCOMPARE(stored("2409999", "NamaMhs"), newRow);
        if (deletable) {
            QCOMPARE(MessageBox::messages().size(), 0);
            QCOMPARE(stored("2401001", "NamaMhs"), QString("<none>"));
            QCOMPARE(source->RecordCount(), 2);
            // ANDI was the first row, so after the delete BUDI is current.
            QCOMPARE(source->Text("NIM"), QString("2401002"));
            return;
        }
        QCOMPARE(MessageBox::messages().size(), 1);
        changedElsewhereIsTold(MessageBox::messages()[0].text);
        QCOMPARE(stored("2401001", "NamaMhs"), storedAfter);
        QVERIFY(!source->isChanged());
        // The grid reads the table again.
        QTRY_COMPARE(reread.count(), 1);
        QCOMPARE(source->RecordCount(), rowsAfter);
        QCOMPARE(source->Text("NIM"), currentAfter);
    }

    // The grid's source has a connection of its own: a transaction held on
    // another connection locks its row store out until it ends, so a window
    // stores its grid first and then runs its transaction.
    void noTransactionSpansAGridMove() {
        TOVARIN_SQLITE_ONLY("on a server another connection's transaction locks only its rows");
        // The short wait covers only openClass and is set back before conn opens, so the blocked
        // store below gives up soon instead of after 3000 ms.
        Connection::setBusyTimeoutMs(50);
        openClass("MI1A");
        Connection::setBusyTimeoutMs(3000);
        showGrid();
        Connection conn;
        conn.Open(folder->connectionString());
        {
            tovarin::data::Transaction transaction(conn);
            // The row belongs to another class, yet it blocks the grid: SQLite lets one connection
            // at a time write to the whole file.
            conn.Execute("update Mahasiswa set SMT1 = 1 where NIM = '2403001'");
            source->setField("NamaMhs", "ANDINI");
            QTest::keyClick(grid.get(), Qt::Key_Down);
            QCOMPARE(MessageBox::messages().size(), 1);
            QVERIFY(MessageBox::messages()[0].text.contains("locked"));
            // The grid keeps its row and the edit stays pending, so the same key can be pressed
            // again once the lock is gone.
            QCOMPARE(grid->Row(), 0);
            transaction.commit();
        }
        // The transaction has ended, so the second try stores the pending name. The value the
        // transaction wrote is there as well.
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(grid->Row(), 1);
        QCOMPARE(stored("2401001", "NamaMhs"), QString("ANDINI"));
        QCOMPARE(stored("2403001", "SMT1"), QString("1"));
    }

    void keyHandlerFiltersCells_data() {
        // The handler takes digits only, or makes letters upper case and a
        // comma a point; whether the first key typed opens the cell.
        QTest::addColumn<bool>("digits");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("handled");
        // Five keys reach the handler, x, 1, 2, y and 3. The x is thrown away before a cell opens,
        // so 1 is the key that opens it, and y is lost inside the editor: 123 is left.
        QTest::newRow("discarded first key opens no cell")
            << true << "x12y3" << false << "123" << 5;
        // The letters a and b become capitals and the comma a point, so the three keys give A.B.
        QTest::newRow("replaced keys") << false << "a,b" << true << "A.B" << 3;
    }
    void keyHandlerFiltersCells() {
        QFETCH(bool, digits);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        QFETCH(QString, expected);
        QFETCH(int, handled);
        openClass("MI1A");
        showGrid();
        int calls = 0;
        // The handler gets the key by reference, and what it leaves there is what the cell takes.
        grid->setKeyPressHandler([&](int& k) {
            ++calls;
            if (digits) {
                keys::digitsOrEnter(k);
            } else {
                keys::upperCase(k);
                if (k == ',')
                    k = '.';
            }
        });
        goTo(0, 1);
        // Sent alone, to see whether this key opens the cell. The others go to whichever widget
        // has the focus then: the editor, or still the grid if the first key was discarded.
        QTest::keyClick(grid.get(), typed[0].toLatin1());
        QCOMPARE(grid->isEditing(), opens);
        for (qsizetype i = 1; i < typed.size(); ++i)
            QTest::keyClick(grid->focusWidget(), typed[i].toLatin1());
        QTest::keyClick(grid->focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(source->Text("NamaMhs"), expected);
        // A key that opens a cell is passed on to its editor and must not be handled twice: x12y3
        // gives 5 calls and Enter the sixth.
        QCOMPARE(calls, handled + 1); // each key once, and Enter
    }
};

// The test class is declared in a source file, so the code moc makes for its signals and slots has
// to be included at the end, after the class.
QTEST_MAIN(TestGrid)
#include "test_grid.moc"
