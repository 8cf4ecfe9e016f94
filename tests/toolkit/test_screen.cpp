#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Recordset.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/Windows.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using tovarin::data::Connection;
using tovarin::data::DbError;
using tovarin::data::Recordset;
using tovarin::test::TestFolder;
using namespace tovarin::ui;

namespace {
// A window whose activation refreshes what it shows, as the grid windows do:
// TxtKode is emptied, the grid's source read again.
class RefreshingScreen : public Screen {
public:
    QLineEdit* TxtKode;
    DataGrid* DataGrid1;
    QPushButton* CmdSimpan;
    QToolButton* Toolbar1;
    QPushButton* CmdBatal;
    Adodc* Adodc1;
    int activations = 0;
    bool failActivate = false;
    bool refreshOnActivate = false;

    RefreshingScreen() {
        auto* layout = new QVBoxLayout(this);
        TxtKode = new QLineEdit(this);
        TxtKode->setObjectName("TxtKode");
        Adodc1 = new Adodc(this);
        DataGrid1 = new DataGrid(this);
        DataGrid1->setObjectName("DataGrid1");
        CmdSimpan = new QPushButton("&Simpan", this);
        CmdSimpan->setObjectName("CmdSimpan");
        Toolbar1 = new QToolButton(this);
        Toolbar1->setText("Simpan");
        CmdBatal = new QPushButton("&Batal", this);
        CmdBatal->setObjectName("CmdBatal");
        for (QWidget* w :
             std::initializer_list<QWidget*>{TxtKode, DataGrid1, CmdSimpan, Toolbar1, CmdBatal})
            layout->addWidget(w);
        resize(460, 360);
    }

protected:
    void Form_Activate() override {
        ++activations;
        TxtKode->clear();
        // A few failures at most, so that a window that keeps failing ends the test.
        if (failActivate && activations <= 5)
            throw DbError(DbError::Kind::Open, "/x/DBNILAI.mdb", "database is locked");
        if (refreshOnActivate)
            Adodc1->Refresh();
    }
};

// Answers every real message box with Enter as it appears, and keeps its text.
class BoxAnswerer : public QObject {
public:
    QStringList texts;

    BoxAnswerer() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isActiveWindow() || box == m_last)
                return;
            m_last = box;
            texts << box->text();
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};
} // namespace

class TestScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<RefreshingScreen> screen;

    QString stored(const QString& nim) const {
        const QVariant name =
            tovarin::test::scalar(*folder, "select NamaMhs from Mahasiswa where NIM = ?", {nim});
        return name.isValid() ? name.toString() : QString("<none>");
    }
    void showScreen() {
        screen->Adodc1->setConnectionString(folder->connectionString());
        screen->Adodc1->setRecordSource("select NIM, NamaMhs from Mahasiswa order by NIM");
        screen->Adodc1->Refresh();
        screen->DataGrid1->setDataSource(screen->Adodc1);
        screen->DataGrid1->setColumns({{"NIM", "NIM", true, 80}, {"Nama", "NamaMhs", false, 160}});
        screen->show();
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    }
    // Opens the name cell of the first row and types into it, leaving it open.
    void typeIntoFirstName(const QString& text) {
        tovarin::test::typeIntoOpenedCell(screen->DataGrid1, 0, 1, text);
    }
    // The name the buttons' handlers read from the source, and the grid's
    // after-edit calls.
    QString seen;
    std::unique_ptr<QSignalSpy> edits;
    // The screen shown, with the buttons reading the source when clicked,
    // and ANDINI typed into the first name, the cell left open.
    void typeIntoFirstNameWatchingTheButtons() {
        showScreen();
        seen.clear();
        auto read = [this] { seen = screen->Adodc1->Text("NamaMhs"); };
        connect(screen->CmdSimpan, &QPushButton::clicked, this, read);
        connect(screen->Toolbar1, &QToolButton::clicked, this, read);
        edits = std::make_unique<QSignalSpy>(screen->DataGrid1, &DataGrid::afterColEdit);
        typeIntoFirstName("ANDINI");
    }
    // After-edit ran once, for the name column, and the cell is closed.
    void verifyCommittedOnce() {
        QCOMPARE(edits->count(), 1);
        QCOMPARE((*edits)[0][0].toInt(), 1);
        QVERIFY(!screen->DataGrid1->isEditing());
    }
    // Another window of the program takes over, then the screen again.
    void activateFromAnotherWindow() { tovarin::test::activateFromAnotherWindow(screen.get()); }

private slots:
    void init() {
        MessageBox::setRecording(true);
        MessageBox::clearMessages();
        folder = std::make_unique<TestFolder>();
        folder->exec("insert into Mahasiswa (NIM, NamaMhs) values ('2401001', 'ANDI'), "
                     "('2401002', 'BUDI')");
        screen = std::make_unique<RefreshingScreen>();
    }
    void cleanup() {
        MessageBox::setRecording(true);
        screen.reset();
        folder.reset();
    }

    void messageBoxDoesNotActivateTheWindowAgain() {
        screen->refreshOnActivate = true;
        showScreen();
        QTRY_COMPARE(screen->activations, 1);
        QCOMPARE(screen->Adodc1->RecordCount(), 2);
        MessageBox::setRecording(false);
        BoxAnswerer answerer;
        QTest::keyClicks(screen->TxtKode, "9999");
        // A row stored meanwhile appears only when the window is activated.
        folder->exec("insert into Mahasiswa (NIM, NamaMhs) values ('2401003', 'CITRA')");
        MessageBox::ok(screen.get(), "Kode Mata Kuliah Tidak Terdaftar");
        QCOMPARE(answerer.texts, QStringList({"Kode Mata Kuliah Tidak Terdaftar"}));
        QTRY_VERIFY(screen->isActiveWindow());
        QTest::qWait(50);
        QCOMPARE(screen->activations, 1);
        QCOMPARE(screen->TxtKode->text(), QString("9999"));
        QCOMPARE(screen->Adodc1->RecordCount(), 2);

        activateFromAnotherWindow();
        QTRY_COMPARE(screen->activations, 2);
        QCOMPARE(screen->TxtKode->text(), QString());
        QCOMPARE(screen->Adodc1->RecordCount(), 3);

        // A window opened once a message box has closed is activated all the
        // same, and so is this one when the operator comes back to it.
        MessageBox::ok(screen.get(), "Data Sudah Disimpan");
        RefreshingScreen next;
        next.show();
        next.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&next));
        QTRY_COMPARE(next.activations, 1);
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        QTRY_COMPARE(screen->activations, 3);
    }

    void failingActivationShowsItsErrorOncePerActivation() {
        screen->failActivate = true;
        MessageBox::setRecording(false);
        BoxAnswerer answerer;
        showScreen();
        QTRY_COMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts[0].contains("/x/DBNILAI.mdb"));
        QTRY_VERIFY(screen->isActiveWindow());
        QTest::qWait(100);
        QCOMPARE(answerer.texts.size(), 1);
        QCOMPARE(screen->activations, 1);

        activateFromAnotherWindow();
        QTRY_COMPARE(answerer.texts.size(), 2);
        QTRY_VERIFY(screen->isActiveWindow());
        QVERIFY(screen->close());
    }

    // The button (or the source's own Update) finds the typed value in the
    // source, and after-edit ran once for it, as on Enter.
    void openCellIsCommittedBeforeTheAccelerator() {
        typeIntoFirstNameWatchingTheButtons();
        QTest::keyClick(screen->DataGrid1->focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(seen, QString("ANDINI"));
        verifyCommittedOnce();
    }
    void openCellIsCommittedBeforeAToolButton() {
        typeIntoFirstNameWatchingTheButtons();
        QTest::mouseClick(screen->Toolbar1, Qt::LeftButton);
        QCOMPARE(seen, QString("ANDINI"));
        verifyCommittedOnce();
    }
    void openCellIsCommittedByTheSourcesOwnUpdate() {
        typeIntoFirstNameWatchingTheButtons();
        screen->Adodc1->Update();
        QCOMPARE(stored("2401001"), QString("ANDINI"));
        verifyCommittedOnce();
    }

    void closingStoresOrDiscardsPendingEdits_data() {
        // The edit is still in the open cell, or only in the source's row.
        QTest::addColumn<bool>("openCell");
        QTest::addColumn<bool>("discard");
        QTest::addColumn<QString>("expected");
        QTest::newRow("open cell stored") << true << false << "ANDINI";
        QTest::newRow("changed row stored") << false << false << "ANDINI";
        QTest::newRow("open cell discarded") << true << true << "ANDI";
        QTest::newRow("changed row discarded") << false << true << "ANDI";
    }
    void closingStoresOrDiscardsPendingEdits() {
        QFETCH(bool, openCell);
        QFETCH(bool, discard);
        QFETCH(QString, expected);
        showScreen();
        screen->setCloseDiscardsPendingEdits(discard);
        if (openCell)
            typeIntoFirstName("ANDINI");
        else
            screen->Adodc1->setField("NamaMhs", "ANDINI");
        QCOMPARE(screen->close(), true);
        QCOMPARE(screen->isVisible(), false);
        QCOMPARE(MessageBox::messages().size(), 0);
        QCOMPARE(stored("2401001"), expected);
        QCOMPARE(stored("2401002"), QString("BUDI"));
    }

    void engineErrorOnClosingKeepsTheWindowOpen() {
        showScreen();
        screen->setCloseDiscardsPendingEdits(false);
        screen->Adodc1->setField("NamaMhs", "ANDINI");
        folder->exec("alter table Mahasiswa rename to Mhs");
        QCOMPARE(screen->close(), false);
        QCOMPARE(screen->isVisible(), true);
        QCOMPARE(MessageBox::messages().size(), 1);
        folder->exec("alter table Mhs rename to Mahasiswa");
        QCOMPARE(stored("2401002"), QString("BUDI"));
    }

    // The grid windows compute the row after a mark and move on (down the
    // same column, or to another column), at times after a message; the cell
    // has closed cleanly by then and the focus is in the grid on the new cell,
    // unless Tab takes it on to the next control.
    void afterEditMovesTheCurrentCell_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("move");
        QTest::addColumn<bool>("message");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("leavesTheGrid"); // the focus goes on to CmdSimpan
        QTest::newRow("Enter, next row")
            << int(Qt::Key_Return) << "row" << false << 1 << 1 << false;
        QTest::newRow("Tab, next row") << int(Qt::Key_Tab) << "row" << false << 1 << 1 << true;
        QTest::newRow("Enter, other column")
            << int(Qt::Key_Return) << "column" << false << 0 << 0 << false;
        QTest::newRow("Enter, message, next row")
            << int(Qt::Key_Return) << "row" << true << 1 << 1 << false;
        QTest::newRow("Enter, message, other column")
            << int(Qt::Key_Return) << "column" << true << 0 << 0 << false;
    }
    void afterEditMovesTheCurrentCell() {
        QFETCH(int, key);
        QFETCH(QString, move);
        QFETCH(bool, message);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, leavesTheGrid);
        QTest::failOnWarning(QRegularExpression("editor that does not belong"));
        showScreen();
        std::unique_ptr<BoxAnswerer> answerer;
        if (message) {
            MessageBox::setRecording(false);
            answerer = std::make_unique<BoxAnswerer>();
        }
        DataGrid* grid = screen->DataGrid1;
        int edits = 0;
        connect(grid, &DataGrid::afterColEdit, this, [&](int edited) {
            ++edits;
            QCOMPARE(edited, 1);
            QVERIFY(!grid->isEditing());
            screen->Adodc1->setField("NamaMhs", screen->Adodc1->Text("NamaMhs") + " S");
            if (message)
                MessageBox::ok(screen.get(), "Nilai maksimal adalah 100");
            if (move == "row")
                screen->Adodc1->MoveNext();
            else
                grid->setCol(0);
        });
        typeIntoFirstName("ANDINI");
        QTest::keyClick(grid->focusWidget(), Qt::Key(key));
        QTRY_COMPARE(edits, 1);
        QTRY_VERIFY(!grid->isEditing());
        if (message)
            QCOMPARE(answerer->texts, QStringList({"Nilai maksimal adalah 100"}));
        QCOMPARE(grid->Row(), row);
        QCOMPARE(grid->Col(), column);
        QCOMPARE(screen->Adodc1->currentRow(), row);
        if (leavesTheGrid)
            QTRY_VERIFY(screen->CmdSimpan->hasFocus());
        else
            QTRY_VERIFY(grid->hasFocus());
        screen->Adodc1->Update();
        QCOMPARE(stored("2401001"), QString("ANDINI S"));
        QTest::qWait(20);
        QCOMPARE(edits, 1);
        QVERIFY(!grid->isEditing());
        QCOMPARE(grid->Row(), row);
    }

    void tabLeavesTheGrid() {
        showScreen();
        DataGrid* grid = screen->DataGrid1;
        QSignalSpy edits(grid, &DataGrid::afterColEdit);
        typeIntoFirstName("ANDINI");
        QTest::keyClick(grid->focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(screen->CmdSimpan->hasFocus());
        QCOMPARE(edits.count(), 1);
        QCOMPARE(screen->Adodc1->Text("NamaMhs"), QString("ANDINI"));
        QCOMPARE(grid->Col(), 1);
        QCOMPARE(grid->Row(), 0);

        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(screen->TxtKode->hasFocus());
        QCOMPARE(grid->Col(), 1);
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Tab);
        QTRY_VERIFY(screen->CmdSimpan->hasFocus());
        QCOMPARE(grid->Col(), 1);
    }
};

QTEST_MAIN(TestScreen)
#include "test_screen.moc"
