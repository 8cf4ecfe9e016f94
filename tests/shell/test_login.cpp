/*
 * Drives the login window with simulated key presses and judges it by the recorded messages, the
 * count of requested program ends and the menu that a successful login opens. Each test gets a
 * fresh database folder with two operators and an open login; the name is entered first, and only
 * its acceptance unlocks the password box. Messages, end count and environment variables belong to
 * the whole process, so they are reset between tests or put back by the test that changed them.
 * Some tests run only on a database file and others only on a server, and skip themselves
 * elsewhere.
 */
#include "data/AppFolder.h"
#include "data/Backup.h"
#include "data/Connection.h"
#include "data/History.h"
#include "data/Holds.h"
#include "data/SchemaSteps.h"
#include "data/ShareLock.h"
#include "shell/Login.h"
#include "shell/Menu.h"
#include "support/LogIn.h"
#include "support/ShareHolder.h"
#include "support/TestFolder.h"
#include "support/Windows.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Program.h"
#include "toolkit/StatusBar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QtTest>

#include <memory>

using tovarin::test::declareShared;
using tovarin::test::lastMessage;
using tovarin::test::lockHolder;
using tovarin::test::OtherPcOnShare;
using tovarin::test::TestFolder;
using tovarin::ui::MessageBox;
using tovarin::ui::Program;

class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;
    // Turns null by itself when the window is deleted. That is why tests can ask "!login ||
    // !login->isVisible()" without knowing whether the login was hidden or already destroyed.
    QPointer<Login> login;
    // Filled in when a password is accepted, so a non-null value is the tests' sign of a completed
    // login.
    QPointer<Menu> menu;

    // Looked up on every call, because openLogin can replace the window in the middle of a test.
    // The login must still exist when this is called.
    QLineEdit* nameBox() const { return login->findChild<QLineEdit*>("TxtNamaOpr"); }
    QLineEdit* passwordBox() const { return login->findChild<QLineEdit*>("TxtPasswordOpr"); }

    // Sends single keys rather than setting the text, so the box's own handling, such as turning
    // letters to capitals, takes part. The keys add to what the box already holds, so it has to be
    // empty beforehand; a failed attempt leaves it so.
    void enter(QLineEdit* box, const QString& text) {
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    void openLogin() {
        login = tovarin::test::openLogin(menu);
        QVERIFY(login);
    }

private slots:
    void initTestCase() {
        // Messages are collected in a list instead of waiting for someone to close them; otherwise
        // the key press that causes one would not return to the test.
        MessageBox::setRecording(true);
        qputenv("TOVARIN_SHARE_BEAT_MS", "100"); // a lock file judged within 400 ms
    }

    // Runs before every test and every data row. Messages and end count are cleared before the
    // login opens, so a test counts from zero.
    void init() {
        folder = std::make_unique<TestFolder>();
        // The stored passwords are in small letters while the boxes turn typing into capitals, so
        // logging in with them also shows that the comparison ignores case. "budi" does the same
        // for the name.
        folder->addOperator("ADMIN", "rahasia", "ADMINISTRATOR");
        folder->addOperator("budi", "abc", "OPERATOR");
        MessageBox::clearMessages();
        Program::resetEndCount();
        openLogin();
    }

    // The windows go before the folder, because deleting the menu also gives up the lock file that
    // lies in it. Pointers that are already null are harmless to delete.
    void cleanup() {
        delete menu;
        delete login;
        folder.reset();
    }

    void opensWaitingForTheName() {
        QCOMPARE(login->windowTitle(), QString("Login"));
        QVERIFY(nameBox()->isEnabled());
        QVERIFY(!passwordBox()->isEnabled());
        QCOMPARE(nameBox()->maxLength(), 30);
        // Keys beyond the limit are dropped, so passwords typed in these tests must fit in 10
        // characters; "rahasia" has 7.
        QCOMPARE(passwordBox()->maxLength(), 10);
        QCOMPARE(login->findChild<QLabel*>("Label1")->text(), QString(" Nama"));
        QCOMPARE(login->findChild<QLabel*>("Label2")->text(), QString(" Password"));
    }

    void unknownNamesHaveThreeAttempts() {
        enter(nameBox(), "tono");
        QCOMPARE(MessageBox::messages().size(), 1);
        // The message quotes the name as the box holds it, in capitals, and separates its lines
        // with \r.
        QCOMPARE(MessageBox::messages()[0].text,
                 QString("Kesempatan ke 1 Salah\rNama 'TONO' tidak dikenal"));
        QCOMPARE(MessageBox::messages()[0].title, QString("Tovarin"));
        QCOMPARE(MessageBox::messages()[0].buttons, MessageBox::Buttons::Ok);
        QCOMPARE(nameBox()->text(), QString());
        // Focus may arrive only once events are processed, so this waits for it instead of
        // checking at once.
        QTRY_VERIFY(nameBox()->hasFocus());

        enter(nameBox(), "x");
        QCOMPARE(lastMessage(), QString("Kesempatan ke 2 Salah\rNama 'X' tidak dikenal"));
        QCOMPARE(Program::endCount(), 0);

        enter(nameBox(), "y");
        QCOMPARE(lastMessage(), QString("Kesempatan ke 3 Salah\rNama 'Y' tidak dikenal\r"
                                        "Kesempatan habis, Ulangi dari awal"));
        // Ending the program is only counted here; the process lives on, so the test can look at
        // what is left.
        QCOMPARE(Program::endCount(), 1);
        QVERIFY(!login || !login->isVisible());
    }

    // Return in an empty box is not ignored: it uses up one of the three attempts.
    void emptyNameIsAFailedAttempt() {
        QTest::keyClick(nameBox(), Qt::Key_Return);
        QCOMPARE(lastMessage(), QString("Kesempatan ke 1 Salah\rNama '' tidak dikenal"));
    }

    void wrongPasswordsHaveThreeAttempts() {
        enter(nameBox(), "ADMIN");
        // Once accepted, the name is fixed, and all further attempts are at the password of that
        // operator.
        QVERIFY(!nameBox()->isEnabled());
        QVERIFY(passwordBox()->isEnabled());
        QTRY_VERIFY(passwordBox()->hasFocus());
        QVERIFY(MessageBox::messages().isEmpty());

        // The first two failures clear the box and keep the login going; the third, after the
        // loop, ends the program. Unlike the name's third message, the password's has no closing
        // line about starting again.
        for (int n = 1; n <= 2; ++n) {
            enter(passwordBox(), "salah");
            QCOMPARE(lastMessage(), QString("Kesempatan ke %1 Salah").arg(n));
            QCOMPARE(passwordBox()->text(), QString());
            QTRY_VERIFY(passwordBox()->hasFocus());
            QVERIFY(!nameBox()->isEnabled());
        }
        QCOMPARE(Program::endCount(), 0);
        enter(passwordBox(), "salah");
        QCOMPARE(lastMessage(), QString("Kesempatan ke 3 Salah"));
        QCOMPARE(Program::endCount(), 1);
        QVERIFY(!menu);
    }

    void countersAreIndependent() {
        enter(nameBox(), "a");
        enter(nameBox(), "b");
        // Two name attempts are already spent. With one shared counter the next wrong password
        // would be the third failure and end the program; instead it is reported as the first.
        enter(nameBox(), "budi");
        enter(passwordBox(), "x");
        QCOMPARE(lastMessage(), QString("Kesempatan ke 1 Salah"));
        enter(passwordBox(), "y");
        QCOMPARE(lastMessage(), QString("Kesempatan ke 2 Salah"));
        QCOMPARE(Program::endCount(), 0);
        enter(passwordBox(), "abc");
        QVERIFY(menu);
        // Two wrong names and two wrong passwords make four; the successful entries add none.
        QCOMPARE(MessageBox::messages().size(), 4);
    }

    void lowerCaseNameAndPasswordLogIn() {
        QTest::keyClicks(nameBox(), "admin");
        QCOMPARE(nameBox()->text(), QString("ADMIN"));
        QTest::keyClick(nameBox(), Qt::Key_Return);
        QTest::keyClicks(passwordBox(), "rahasia");
        QCOMPARE(passwordBox()->text(), QString("RAHASIA"));
        // Every character is shown as an X, so the seven letters of the password appear as seven.
        QCOMPARE(passwordBox()->displayText(), QString("XXXXXXX"));
        QTest::keyClick(passwordBox(), Qt::Key_Return);
        QVERIFY(MessageBox::messages().isEmpty());
        QVERIFY(menu);
        // The menu exists as soon as Return is handled, but the login may go away a little later.
        QTRY_VERIFY(!login || !login->isVisible());
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->windowTitle(), QString("Menu Utama"));
        QCOMPARE(menu->STBAR->panelText(1), QString());
        QCOMPARE(menu->STBAR->panelText(2), QString("ADMIN"));
        QCOMPARE(menu->STBAR->panelText(3), QString("ADMINISTRATOR"));
        QCOMPARE(Program::endCount(), 0);
    }

    // A database on a shared folder is used by one program at a time: while
    // another PC's program has it, the name is refused with who and since
    // when, and stays for another try; once that program stopped beating
    // (killed), its lock is taken over. The lock goes with the program.
    void aSharedDatabaseIsUsedByOneProgramAtATime() {
        TOVARIN_SQLITE_ONLY("the lock file of a database file on a share; a server locks itself");
        declareShared(*folder);
        OtherPcOnShare other(*folder);
        enter(nameBox(), "admin");
        QCOMPARE(MessageBox::messages().size(), 1);
        QCOMPARE(lastMessage(), other.message());
        QVERIFY(
            lastMessage().startsWith("Database sedang dipakai oleh SITI di TU-PC3 sejak 14:05."));
        QCOMPARE(nameBox()->text(), QString("ADMIN"));
        QVERIFY(nameBox()->isEnabled());
        QVERIFY(!passwordBox()->isEnabled());
        QTRY_VERIFY(nameBox()->hasFocus());
        QCOMPARE(lockHolder(*folder).computer, QString("TU-PC3"));

        other.stopBeating();
        // Only Return is pressed, since the refused name is still in the box; typing it again
        // would append to it.
        QTest::keyClick(nameBox(), Qt::Key_Return);
        // Still the one message from the refusal: taking over a dead lock is silent.
        QCOMPARE(MessageBox::messages().size(), 1);
        QVERIFY(passwordBox()->isEnabled());
        // The lock is taken when the name is accepted, before any password, and carries the
        // operator's name and this program's id.
        QCOMPARE(lockHolder(*folder).operatorName, QString("ADMIN"));
        QCOMPARE(lockHolder(*folder).program, tovarin::data::holds::instanceId());
        enter(passwordBox(), "rahasia");
        QVERIFY(menu);
        // Stricter than in other tests: the login must be destroyed, not just hidden, so that the
        // next check proves the lock outlives it.
        QTRY_VERIFY(!login);
        QCOMPARE(lockHolder(*folder).operatorName, QString("ADMIN"));
        // About three beats at 100 ms each, enough for a false report of a lost lock to show up.
        QTest::qWait(300);
        QVERIFY(MessageBox::messages().size() == 1);
        delete menu;
        QVERIFY(!QFileInfo::exists(tovarin::data::sharelock::lockFileFor(folder->databasePath())));
    }

    // A program whose lock another PC took over while it stalled tells its
    // clerk once who has the database now, and to close it.
    void aLockTakenOverWhileTheProgramStalledIsTold() {
        TOVARIN_SQLITE_ONLY("the lock file of a database file on a share; a server locks itself");
        declareShared(*folder);
        QVERIFY(tovarin::test::logIn(login, "admin", "rahasia", menu));
        // Created after the login, so it replaces a lock this program already holds. The program
        // notices on a later beat, hence the wait for the message.
        OtherPcOnShare other(*folder); // took the lock over, and beats
        QTRY_COMPARE(MessageBox::messages().size(), 1);
        QCOMPARE(lastMessage(),
                 QString("Database kini dipakai oleh SITI di TU-PC3 sejak 14:05.\r"
                         "Program itu mengambil alih database karena program ini lama tidak "
                         "memberi tanda (komputer ini tertidur atau macet).\r"
                         "Perubahan dari program ini tidak lagi aman: tutup program ini "
                         "sekarang."));
        // Further beats find the same foreign lock and must not repeat the message.
        QTest::qWait(300);
        QCOMPARE(MessageBox::messages().size(), 1);
        delete menu;
        QCOMPARE(lockHolder(*folder).computer, QString("TU-PC3")); // left to its holder
    }

    // On a folder of this PC's own disk nothing changes: no lock file, and a
    // second program logs in beside the first.
    void aLocalDatabaseTakesNoLock() {
        const QString lockFile = tovarin::data::sharelock::lockFileFor(folder->databasePath());
        enter(nameBox(), "admin");
        // Checked after the name as well as after the password, because the name is the step that
        // would take a lock on a share.
        QVERIFY(!QFileInfo::exists(lockFile));
        enter(passwordBox(), "rahasia");
        QVERIFY(menu);
        QVERIFY(!QFileInfo::exists(lockFile));
        // The second login puts its own window into menu, so this keeps hold of the first, both
        // for the comparison and for deleting it; cleanup knows only the latest.
        QPointer<Menu> first = menu;
        openLogin();
        enter(nameBox(), "budi");
        enter(passwordBox(), "abc");
        QVERIFY(menu && menu != first);
        for (const MessageBox::Message& m : MessageBox::messages()) // a server's backup reminder
            QVERIFY2(!m.text.contains("sedang dipakai"), qPrintable(m.text));
        delete first;
    }

    void roleDecidesTheMenus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("administrator");
        QTest::newRow("administrator") << "ADMINISTRATOR" << true;
        // The role must match exactly: another spelling of the same word gives no administrator
        // rights.
        QTest::newRow("differs only in case") << "Administrator" << false;
        QTest::newRow("other role") << "OPERATOR" << false;
        QTest::newRow("no role") << "" << false;
    }
    void roleDecidesTheMenus() {
        QFETCH(QString, status);
        QFETCH(bool, administrator);
        folder->addOperator("SITI", "pw", status);
        QVERIFY(tovarin::test::logIn(login, "siti", "pw", menu));
        QCOMPARE(menu->STBAR->panelText(3), status);
        // Both menus follow the role, while mnnilai below stays enabled for everyone.
        for (const char* name : {"mnmaster", "mnupdating"})
            QCOMPARE(menu->findChild<QMenu*>(name)->menuAction()->isEnabled(), administrator);
        QVERIFY(menu->findChild<QMenu*>("mnnilai")->menuAction()->isEnabled());
    }

    void firstOperatorWhosePasswordMatches() {
        // A second ADMIN beside the one from init, with another password and role. Checking only
        // the first row would refuse "lain"; the role shown proves that the matching row is the
        // one used.
        folder->addOperator("ADMIN", "lain", "PETUGAS");
        QVERIFY(tovarin::test::logIn(login, "admin", "lain", menu));
        QCOMPARE(menu->STBAR->panelText(3), QString("PETUGAS"));
    }

    void escapeEndsTheProgram_data() {
        QTest::addColumn<bool>("inPassword");
        QTest::newRow("name box") << false;
        QTest::newRow("password box") << true;
    }
    void escapeEndsTheProgram() {
        QFETCH(bool, inPassword);
        QLineEdit* box = nameBox();
        // The password box takes keys only after a name has been accepted.
        if (inPassword) {
            enter(nameBox(), "admin");
            box = passwordBox();
        }
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(Program::endCount(), 1);
        QVERIFY(!login || !login->isVisible());
        QVERIFY(MessageBox::messages().isEmpty());
    }

    // The first login of a day copies the database; the operator's name goes
    // with every grade change from then on.
    void loginOnTwoDaysMakesTwoCopies() {
        TOVARIN_SQLITE_ONLY("the daily copy is made of the database file");
        const QDir backups(folder->path() + "/backup");
        for (const char* day : {"2026-12-01", "2026-12-02"}) {
            // The first round uses the login from init. By the second it has gone with the
            // successful login, so the old menu is removed and a new login opened.
            if (!login) {
                delete menu;
                openLogin();
            }
            // Must be set before logging in, as the day decides the name of the copy: the first
            // round waits for DBNILAI-2026-12-01.mdb.
            qputenv("TOVARIN_TODAY", day);
            QVERIFY(tovarin::test::logIn(login, "budi", "abc", menu));
            QTRY_VERIFY(backups.exists(QStringLiteral("DBNILAI-%1.mdb").arg(day)));
        }
        // The variable holds for the whole process, so it is removed before it can shift the day
        // for later tests.
        qunsetenv("TOVARIN_TODAY");
        QCOMPARE(tovarin::data::history::currentOperator(), menu->STBAR->panelText(2));
        QCOMPARE(tovarin::data::history::currentOperator(), QString("budi")); // as stored
        QTest::qWait(50);
        QVERIFY(MessageBox::messages().isEmpty());
    }

    // On a server the login makes no copy; it reminds an administrator of
    // the server's backup when the newest the server recorded is more than a
    // day old (a clerk could do nothing about it and is not told).
    void loginOnAServerRemindsOfItsBackup_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        // Age of the newest recorded backup; -1 means that no record is inserted. 10 hours is
        // within the allowed day, 48 is beyond it.
        QTest::addColumn<int>("ageHours");
        QTest::addColumn<bool>("reminded");
        QTest::newRow("no backup yet") << "admin"
                                       << "rahasia" << -1 << true;
        QTest::newRow("a backup of last night") << "admin"
                                                << "rahasia" << 10 << false;
        QTest::newRow("the newest is two days old") << "admin"
                                                    << "rahasia" << 48 << true;
        QTest::newRow("a clerk") << "budi"
                                 << "abc" << -1 << false;
    }
    void loginOnAServerRemindsOfItsBackup() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, ageHours);
        QFETCH(bool, reminded);
        if (!TestFolder::onServer())
            QSKIP("server only: the file's daily copy is tested above");
        // The server records each backup, whichever PC or job made it: this
        // PC's folder holds none.
        if (ageHours >= 0)
            folder->exec(QString("insert into CadanganServer (Waktu, Berkas) values (now() - "
                                 "make_interval(0, 0, 0, 0, %1), 'DBNILAI-kemarin.dump')")
                             .arg(ageHours));
        enter(nameBox(), name);
        enter(passwordBox(), password);
        QVERIFY(menu);
        // A fixed wait, because rows expecting no message would pass at once if the count were
        // merely polled.
        QTest::qWait(100);
        QCOMPARE(MessageBox::messages().size(), reminded ? 1 : 0);
        if (reminded)
            QVERIFY(lastMessage().contains("tovarin-admin backup --auto"));
        QVERIFY(!QFileInfo::exists(folder->path() + "/DBNILAI.mdb"));
    }

    // A server database made before the holds and the unique student
    // numbers: the login says once what the administrator runs, and the
    // work goes on.
    void loginOnAnOlderServerDatabaseAsksForItsUpgrade() {
        if (!TestFolder::onServer())
            QSKIP("server only: the file is brought up to date when it is opened");
        // Counts only the upgrade message, since other messages may be recorded beside it.
        const auto upgradeMessages = [] {
            int n = 0;
            for (const auto& m : MessageBox::messages())
                n += m.text.contains("tovarin-admin upgrade");
            return n;
        };
        // A current database first, to show that the message does not come at every login.
        QVERIFY(tovarin::test::logIn(login, "budi", "abc", menu));
        QTest::qWait(100);
        QCOMPARE(upgradeMessages(), 0);
        delete menu;
        folder->exec("drop table KunciKerja");
        // The index returns under the same name but without being unique, so finding the name
        // alone is not enough to pass as up to date. The message must name both this index and the
        // dropped table.
        folder->exec("drop index Mahasiswa_NIM");
        folder->exec("create index Mahasiswa_NIM on Mahasiswa (NIM)");
        MessageBox::clearMessages();
        openLogin();
        QVERIFY(tovarin::test::logIn(login, "budi", "abc", menu));
        QTRY_COMPARE(upgradeMessages(), 1);
        QString text;
        for (const auto& m : MessageBox::messages())
            if (m.text.contains("tovarin-admin upgrade"))
                text = m.text;
        QVERIFY2(
            text.startsWith("Database di server ini dibuat oleh versi Tovarin yang lebih lama"),
            qPrintable(text));
        QVERIFY2(text.contains("KunciKerja") && text.contains("Mahasiswa_NIM"), qPrintable(text));
        QTest::qWait(100);
        QCOMPARE(upgradeMessages(), 1);
        QVERIFY(menu->isVisible());
        QCOMPARE(Program::endCount(), 0);
    }

    void failedCopyIsToldOnceAndTheLoginGoesOn() {
        TOVARIN_SQLITE_ONLY("the daily copy is made of the database file");
        // The folder for copies cannot be created while a file has its name, which makes the copy
        // fail without touching the database.
        QFile blocker(folder->path() + "/backup"); // a file where the folder belongs
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(tovarin::test::logIn(login, "admin", "rahasia", menu));
        QVERIFY(menu->isVisible());
        QTRY_COMPARE(MessageBox::messages().size(), 1);
        QVERIFY(lastMessage().startsWith("Cadangan harian database gagal dibuat."));
        QTest::qWait(50);
        QCOMPARE(MessageBox::messages().size(), 1);
        QVERIFY(menu->isVisible());
        QCOMPARE(Program::endCount(), 0);
    }

    // A database a newer Tovarin made: the login says so and stays for
    // another try, and nothing is written to the database.
    void newerDatabaseIsRefusedAtTheLogin() {
        // One above the newest known version, the smallest number that has to be refused.
        const int newer = tovarin::data::newestSchemaVersion() + 1;
        {
            // The block closes this connection before the file is read and the login opens the
            // database.
            tovarin::data::Connection owner;
            owner.OpenAsOwner(tovarin::data::connectionStringFor(folder->ownerPath()));
            // The version is kept in a table on a server and in SQLite's user_version in a file.
            owner.handle()->runScript(TestFolder::onServer()
                                          ? QString("update tv_versi set versi = %1").arg(newer)
                                          : QString("pragma user_version = %1").arg(newer));
        }
        const auto bytes = [&] {
            QFile file(folder->databasePath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // Read after the version was raised and before the name is entered, so any difference
        // later comes from the login itself.
        const QByteArray before = bytes();
        enter(nameBox(), "admin");
        QCOMPARE(MessageBox::messages().size(), 1);
        QVERIFY2(lastMessage().startsWith("Database ini dibuat oleh versi Tovarin yang lebih baru "
                                          "daripada program ini; database tidak diubah.\rPasang "
                                          "Tovarin versi terbaru"),
                 qPrintable(lastMessage()));
        QVERIFY(login->isVisible());
        QVERIFY(nameBox()->isEnabled());
        QCOMPARE(Program::endCount(), 0);
        QVERIFY(bytes() == before);
    }

    void unopenableDatabaseIsReported() {
        // The login is already open when the folder is replaced; the failure appears on entering
        // the name, which is when the database is opened. It ends nothing and leaves the name box
        // ready for another try.
        folder = std::make_unique<TestFolder>(QString(), false);
        enter(nameBox(), "admin");
        QCOMPARE(MessageBox::messages().size(), 1);
        QVERIFY(lastMessage().startsWith("Database tidak dapat dibuka"));
        QVERIFY(lastMessage().contains("DBNILAI.mdb"));
        QVERIFY(login->isVisible());
        QVERIFY(nameBox()->isEnabled());
        QCOMPARE(Program::endCount(), 0);
    }
};

// Creates the application object that widgets need and runs the private slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestLogin)
#include "test_login.moc"
