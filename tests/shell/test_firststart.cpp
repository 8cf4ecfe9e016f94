/*
 * Walks the first-start window by key strokes and judges the result from outside: by the last
 * recorded message, the count of databaseReady signals and the files in a temporary application
 * folder. The ways in are a new database, an existing file copied in, and a database server. The
 * typing helpers fill one page box by box, and the Return in its last box sets the work going. A
 * refusal has to leave no database or setting behind and put the focus on the box to correct.
 * Tests that need a live server are skipped without one, and two others call the letterhead and
 * password-file functions directly.
 */
#include "data/AppFolder.h"
#include "data/Backup.h"
#include "data/Connection.h"
#include "data/Password.h"
#include "data/PasswordFile.h"
#include "data/Recordset.h"
#include "data/Schema.h"
#include "data/ServerSetting.h"
#include "printing/ReportFile.h"
#include "shell/FirstStart.h"
#include "shell/Login.h"
#include "shell/Menu.h"
#include "support/LogIn.h"
#include "support/TestFolder.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Program.h"
#include "toolkit/StatusBar.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using tovarin::test::TestFolder;
using tovarin::ui::MessageBox;
using tovarin::ui::Program;

namespace {
// Gives an empty array for a file that cannot be opened as well as for an empty one, so
// serverPassword() can take an empty result to mean that no setting was written.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The operators of a database boiled down to the last row read and the number of rows.
struct OperatorRow {
    QString name, password, status;
    int count = 0;
};

// Goes through the folder's own connection string, so the same check serves a database file and a
// server setting. Each row overwrites the one before it: the texts are those of the last row, and
// are null with a count of 0 when the table is empty.
OperatorRow operators(const QString& folder) {
    tovarin::data::Connection c;
    c.Open(tovarin::data::connectionStringFor(folder));
    tovarin::data::Recordset rs;
    rs.Open("select * from Operator", c);
    OperatorRow row;
    for (; !rs.Eof(); rs.MoveNext(), ++row.count) {
        row.name = rs.Text("NamaOpr");
        row.password = rs.Text("PasswordOpr");
        row.status = rs.Text("Status");
    }
    return row;
}
} // namespace

// QtTest runs init() and cleanup() around every test and every data row, so no row sees the files
// or the window of another.
class TestFirstStart : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;
    // Turns null by itself if the window is deleted during a test, which leaves the delete in
    // cleanup() without effect.
    QPointer<FirstStart> window;
    std::unique_ptr<QSignalSpy> ready;

    // Finds a box by its object name; the result is null for an unknown name, and the callers use
    // it unchecked.
    QLineEdit* box(const char* name) const { return window->findChild<QLineEdit*>(name); }
    // Waiting for the focus also checks that the Return in the box before moved on to this one.
    // The calls therefore have to follow the order in which the window passes the focus.
    void enter(const char* name, const QString& text) {
        QTRY_VERIFY(box(name)->hasFocus());
        QTest::keyClicks(box(name), text);
        QTest::keyClick(box(name), Qt::Key_Return);
    }
    // A null text stands for no message at all, so comparing with QString() checks that nothing
    // was reported since init() cleared the list.
    QString lastMessage() const {
        return MessageBox::messages().isEmpty() ? QString() : MessageBox::messages().last().text;
    }
    bool hasDatabase() const {
        return QFile::exists(tovarin::data::backup::databaseIn(folder->path()));
    }
    // Types the whole new-database page, Enter after every box.
    void typeNewDatabase(const QString& college, const QString& admin, const QString& password,
                         const QString& again) {
        enter("TxtNamaKampus", college);
        enter("TxtAlamat", "Jl. Merdeka 5");
        enter("TxtKota", "Ambon");
        enter("TxtTelepon", "(0911) 1234");
        enter("TxtEmail", "tu@akademi.ac.id");
        enter("TxtNamaAdmin", admin);
        enter("TxtPassword", password);
        // Callers look at the message and the signal count straight after this, without waiting,
        // so they rely on the Return finishing the work before it comes back.
        enter("TxtUlangi", again);
    }
    // Chooses the server with Alt+H and types its page, Enter after every box.
    void typeServer(const QString& host, const QString& port, const QString& dbname,
                    const QString& user, const QString& password = {}) {
        QTest::keyClick(window, Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(window->findChild<QRadioButton*>("OptServer")->isChecked());
        // The Return goes to the widget that has the focus after Alt+H, not to the window; enter()
        // then waits until TxtServer has been reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        enter("TxtServer", host);
        QTRY_VERIFY(box("TxtPort")->hasFocus());
        // Typing replaces whatever the box already holds. Without the selection a box holding 5432
        // could end up as 54325432. The focus is awaited first so that its arrival cannot change
        // the selection afterwards.
        box("TxtPort")->selectAll();
        enter("TxtPort", port);
        enter("TxtNamaDatabase", dbname);
        enter("TxtUser", user);
        enter("TxtSandi", password);
        // Stays empty, but its Return is needed: it is the last box, and the page is sent from
        // here.
        enter("TxtService", "");
    }
    // An existing database elsewhere, with one operator (or none).
    QString otherDatabase(QTemporaryDir& dir, bool withOperator) {
        // The space in the name has to survive both the connection string below and the typing of
        // the path in the window.
        const QString path = dir.filePath("arsip lama.mdb");
        tovarin::data::createDatabase(path);
        if (withOperator) {
            // The connection lives in this block alone, so it is destroyed before a caller reads
            // the file's bytes to compare them later.
            tovarin::data::Connection c;
            c.Open("PROVIDER=SQLite;Data Source=" + path);
            c.Execute("insert into Operator (NamaOpr, PasswordOpr, Status) values (?, ?, ?)",
                      {"SITI", tovarin::data::hashPassword("kunci"), "ADMINISTRATOR"});
        }
        return path;
    }

private slots:
    // Recording is switched on once for the whole run; lastMessage() reads from that record.
    void initTestCase() { MessageBox::setRecording(true); }

    // The folder and its kop.txt come before the window, and the signal spy before the first key,
    // so that no signal is missed.
    void init() {
        folder = std::make_unique<TestFolder>(QString(), false);
        // The letterhead is the one shipped with the program: the tests check that its comment
        // lines outlive a new database and that a refusal leaves it byte for byte the same.
        QVERIFY(QFile::copy(qEnvironmentVariable("TOVARIN_SOURCE_DIR") + "/reports/kop.txt",
                            folder->path() + "/kop.txt"));
        // Messages and the end count belong to the classes, not to the window, and would otherwise
        // carry over from the test before.
        MessageBox::clearMessages();
        Program::resetEndCount();
        window = new FirstStart;
        ready = std::make_unique<QSignalSpy>(window.data(), &FirstStart::databaseReady);
        window->show();
        window->activateWindow();
        // A widget has the focus only in an active window, so without this wait the focus checks
        // in enter() could fail.
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // The window goes before the folder, so that it never stands over a folder already removed.
    void cleanup() {
        ready.reset();
        delete window;
        folder.reset();
    }

    // The office types its college and first administrator; the login then
    // takes that administrator with every menu open.
    void newDatabaseHasTheAdministratorAndTheLetterhead() {
        // The quotes in the college name test the escaping in kop.txt, and the lower-case "ani"
        // tests that the name is stored as "ANI".
        typeNewDatabase("Akademi \"Maju\" Ambon", "ani", "rahasia", "rahasia");
        QCOMPARE(lastMessage(), QString());
        QCOMPARE(ready->count(), 1);
        QVERIFY(hasDatabase());

        const OperatorRow admin = operators(folder->path());
        QCOMPARE(admin.count, 1);
        QCOMPARE(admin.name, QString("ANI"));
        QCOMPARE(admin.status, QString("ADMINISTRATOR"));
        QVERIFY(tovarin::data::looksLikePasswordHash(admin.password));
        // Compared without regard to case, so the password may not show through in capitals
        // either.
        QVERIFY(!admin.password.contains("RAHASIA", Qt::CaseInsensitive));
        QVERIFY(tovarin::data::verifyPassword(admin.password, "rahasia"));

        const QString kop = QString::fromUtf8(read(folder->path() + "/kop.txt"));
        // Read back with the reports' own reader, which has to undo the doubled quotes and give
        // the name as it was typed.
        const auto head = tovarin::printing::readLetterhead(kop, "kop.txt");
        QCOMPARE(head.value("nama"), QString("Akademi \"Maju\" Ambon"));
        QCOMPARE(head.value("alamat"), QString("Jl. Merdeka 5"));
        QCOMPARE(head.value("kota"), QString("Ambon"));
        QCOMPARE(head.value("telepon"), QString("(0911) 1234"));
        QCOMPARE(head.value("email"), QString("tu@akademi.ac.id"));
        QVERIFY(kop.startsWith("# Kop laporan")); // the comments stay
        // Nothing is left of the database's making beside it.
        QCOMPARE(
            QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"DBNILAI.mdb", "kop.txt"}));

        // The login fills this pointer when it lets the operator in; "ani" has to match the stored
        // "ANI" there too.
        QPointer<Menu> menu;
        QPointer<Login> login = tovarin::test::openLogin(menu);
        QVERIFY(login);
        QVERIFY(tovarin::test::logIn(login, "ani", "rahasia", menu));
        QCOMPARE(menu->findChild<tovarin::ui::StatusBar*>("STBAR")->panelText(3),
                 QString("ADMINISTRATOR"));
        delete menu;
        delete login;
    }

    // The last column names the box that must have the focus after the refusal.
    void newDatabaseRefusals_data() {
        QTest::addColumn<QString>("college");
        QTest::addColumn<QString>("admin");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The college is two spaces rather than an empty text: blanks alone do not count as a
        // name.
        QTest::newRow("no college") << "  "
                                    << "ani"
                                    << "abc"
                                    << "abc"
                                    << "Nama kampus harus diisi"
                                    << "TxtNamaKampus";
        QTest::newRow("no administrator") << "Akademi"
                                          << ""
                                          << "abc"
                                          << "abc"
                                          << "Nama administrator harus diisi"
                                          << "TxtNamaAdmin";
        QTest::newRow("no password") << "Akademi"
                                     << "ani"
                                     << ""
                                     << ""
                                     << "Password harus diisi"
                                     << "TxtPassword";
        // The two differ by the added 1 as well as by the capital A, so they are unequal whether
        // or not letter case counts.
        QTest::newRow("typed differently") << "Akademi"
                                           << "ani"
                                           << "rahasia"
                                           << "rahasiA1"
                                           << "Password dan ulangannya tidak sama"
                                           << "TxtPassword";
    }
    void newDatabaseRefusals() {
        QFETCH(QString, college);
        QFETCH(QString, admin);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // Taken before any typing, to show that a refused page does not touch the letterhead.
        const QByteArray kop = read(folder->path() + "/kop.txt");
        typeNewDatabase(college, admin, password, again);
        QCOMPARE(lastMessage(), message);
        QCOMPARE(ready->count(), 0);
        QVERIFY(!hasDatabase());
        QCOMPARE(read(folder->path() + "/kop.txt"), kop);
        QTRY_VERIFY(box(focus.toLatin1())->hasFocus());
        // After a mismatch the repeated password must be gone from its box, to be typed anew. With
        // no password typed the condition holds by itself.
        if (focus == "TxtPassword")
            QVERIFY(box("TxtUlangi")->text().isEmpty() || password.isEmpty());
    }

    // Alt+S chooses the existing database; the file is checked, copied in,
    // and the office's own file is left exactly as it was.
    void existingDatabaseIsCopiedIn() {
        QTemporaryDir elsewhere;
        const QString source = otherDatabase(elsewhere, true);
        // The source is compared byte for byte afterwards, so even a change that leaves its rows
        // alike would show.
        const QByteArray before = read(source);
        QTest::keyClick(window, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(window->findChild<QRadioButton*>("OptBuka")->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        enter("TxtBerkas", source);
        QCOMPARE(lastMessage(), QString());
        QCOMPARE(ready->count(), 1);
        // SITI exists only in the file outside the folder, so finding her here proves that its
        // contents came in.
        QCOMPARE(operators(folder->path()).name, QString("SITI"));
        QCOMPARE(read(source), before);
    }

    // The message column holds a fragment, which is looked for inside the whole message.
    void existingDatabaseRefusals_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing"
                                 << "tidak ada";
        QTest::newRow("not a database") << "text"
                                        << "tidak dapat dipakai";
        QTest::newRow("no operator") << "empty"
                                     << "belum berisi operator";
    }
    void existingDatabaseRefusals() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir elsewhere;
        // For "missing" nothing is ever written at this path.
        QString path = elsewhere.filePath("DBNILAI.mdb");
        if (kind == "text") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Plain text under a database's file name: the name alone must not get it accepted.
            file.write("nama;nilai\nBUDI;80\n");
        } else if (kind == "empty") {
            // A database made like any other but without an operator, so nobody could log in to
            // it.
            path = otherDatabase(elsewhere, false);
        }
        // Chosen directly instead of by Alt+S, so no Return leads to the path box and it has to be
        // given the focus before enter() waits for it.
        window->findChild<QRadioButton*>("OptBuka")->setChecked(true);
        box("TxtBerkas")->setFocus();
        enter("TxtBerkas", path);
        QVERIFY2(lastMessage().contains(message), qPrintable(lastMessage()));
        QCOMPARE(ready->count(), 0);
        QVERIFY(!hasDatabase());
        QTRY_VERIFY(box("TxtBerkas")->hasFocus());
    }

    // The letterhead typed in the window replaces the entries of kop.txt in
    // place, once each, whatever their letter case; other lines stay.
    void letterheadEntriesAreRewrittenInPlace_data() {
        // A value is written in quotes with its own quotes doubled, so A "B" becomes "A ""B""".
        // The key is filled up with spaces to eight characters before it.
        QTest::addColumn<QString>("kop");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no file") << ""
                                 << "nama    \"A \"\"B\"\"\"\nkota    \"Ambon\"\n";
        // The whole line is replaced, so the remark after "Medan" goes with it, while the comment
        // line and the email entry stay as they are.
        QTest::newRow("entries there")
            << "# kop\nnama \"LAMA\"\nkota  \"Medan\"  # kota\nemail \"x@y\"\n"
            << "# kop\nnama    \"A \"\"B\"\"\"\nkota    \"Ambon\"\nemail \"x@y\"\n";
        // NAMA is found in spite of its capitals and comes out in small letters, and its CR LF
        // becomes a plain LF. The missing kota is added at the end.
        QTest::newRow("upper-case key, missing one")
            << "NAMA \"LAMA\"\r\n"
            << "nama    \"A \"\"B\"\"\"\nkota    \"Ambon\"\n";
        // Neither the commented-out nama nor namanya, which merely begins with the key, counts as
        // the entry, so both entries are added after them.
        QTest::newRow("a key inside another line is not an entry")
            << "# nama \"contoh\"\nnamanya \"x\"\n"
            << "# nama \"contoh\"\nnamanya \"x\"\nnama    \"A \"\"B\"\"\"\nkota    \"Ambon\"\n";
    }
    void letterheadEntriesAreRewrittenInPlace() {
        QFETCH(QString, kop);
        QFETCH(QString, expected);
        QCOMPARE(withLetterhead(kop, {{"nama", "A \"B\""}, {"kota", "Ambon"}}), expected);
    }

    // Alt+H chooses the server; what cannot be used is refused, the box to
    // correct gets the focus, and no setting is written.
    void serverRefusals_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("dbname");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no server") << " "
                                   << "5432"
                                   << "tovarin"
                                   << "tu"
                                   << "Server harus diisi"
                                   << "TxtServer";
        QTest::newRow("no database") << "127.0.0.1"
                                     << "5432"
                                     << ""
                                     << "tu"
                                     << "Nama database harus diisi"
                                     << "TxtNamaDatabase";
        QTest::newRow("no user") << "127.0.0.1"
                                 << "5432"
                                 << "tovarin"
                                 << ""
                                 << "Pengguna harus diisi"
                                 << "TxtUser";
        // A number, but above 65535, the highest port there is; it gets the same message as a text
        // that is no number.
        QTest::newRow("port out of range") << "127.0.0.1"
                                           << "99999"
                                           << "tovarin"
                                           << "tu"
                                           << "Port harus berupa angka"
                                           << "TxtPort";
        QTest::newRow("a comment sign") << "127.0.0.1"
                                        << "5432"
                                        << "tovarin#2"
                                        << "tu"
                                        << "Tanda #"
                                        << "TxtNamaDatabase";
        // Port 1 of this PC normally has no server behind it, so the connection fails without the
        // help of another machine.
        QTest::newRow("nobody listening") << "127.0.0.1"
                                          << "1"
                                          << "tovarin"
                                          << "tu"
                                          << "Server database tidak dapat dihubungi"
                                          << "TxtServer";
    }
    // Needs no test server, as every row is to fail before a usable database is reached.
    void serverRefusals() {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, dbname);
        QFETCH(QString, user);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        typeServer(host, port, dbname, user);
        QVERIFY2(lastMessage().contains(message), qPrintable(lastMessage()));
        QCOMPARE(ready->count(), 0);
        QVERIFY(!QFile::exists(folder->path() + "/DBNILAI.server"));
        QVERIFY(!tovarin::data::backup::hasDatabase(folder->path()));
        QTRY_VERIFY(box(focus.toLatin1())->hasFocus());
    }

    // A server that answers with Tovarin's tables is written down whole and
    // the login may open on it; one without them is refused with what to do.
    void serverConnection_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("Tovarin's database") << "ready" << QString();
        QTest::newRow("no operator") << "no operator"
                                     << "belum berisi operator: tambahkan dengan tovarin-admin";
        QTest::newRow("no tables") << "no tables"
                                   << "jalankan tovarin-admin init --server";
    }
    void serverConnection() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        if (!TestFolder::onServer())
            QSKIP("server only: a connection needs the test server");
        const TestFolder server; // its own setting names the throw-away server
        if (kind == "ready")
            server.addOperator("SITI", "kunci", "ADMINISTRATOR");
        // The window under test belongs to the first folder, so the program is pointed back at it
        // after the second TestFolder was made; the checks below look there.
        tovarin::data::setApplicationFolder(folder->path());
        const auto setting = tovarin::data::ServerSetting::find(server.path());
        QVERIFY(setting);
        // As a map the keywords can be looked up by name; should one occur twice, the later value
        // counts.
        QMap<QString, QString> values;
        for (const auto& [k, v] : setting->keywords)
            values[k] = v;
        // A PostgreSQL server normally has a database of this name from the start; it accepts the
        // connection but has none of the program's tables.
        const QString dbname = kind != "no tables" ? values["dbname"] : QString("postgres");
        // 5432 is PostgreSQL's usual port, used when the setting names none.
        typeServer(values["host"], values.value("port", "5432"), dbname, values["user"]);
        if (message.isEmpty()) {
            QCOMPARE(lastMessage(), QString());
            QCOMPARE(ready->count(), 1);
            const auto written = tovarin::data::ServerSetting::find(folder->path());
            QVERIFY(written);
            QCOMPARE(written->describe(), setting->describe());
            // Connects through the setting just written, which shows that it works and not merely
            // that it reads the same.
            QCOMPARE(operators(folder->path()).name, QString("SITI"));
        } else {
            QVERIFY2(lastMessage().contains(message), qPrintable(lastMessage()));
            QCOMPARE(ready->count(), 0);
            QVERIFY(!QFile::exists(folder->path() + "/DBNILAI.server"));
            QTRY_VERIFY(box("TxtServer")->hasFocus());
        }
    }

    // A password typed for the server is tried, then kept in the PC's
    // password file (readable by its owner alone), never in DBNILAI.server;
    // one the server does not take is refused at the password box and
    // nothing is written.
    void serverPassword_data() {
        // Without a line for the user the server's demand for a password is reported; with an
        // outdated line the client library sends that one and the server rejects it. Hence the two
        // different messages for an empty box.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("older"); // the file has an older password of the user
        QTest::newRow("taken") << "sandi-uji" << QString() << true;
        QTest::newRow("taken, a first line") << "sandi-uji" << QString() << false;
        QTest::newRow("none given") << ""
                                    << "Server meminta password untuk pengguna ini" << false;
        QTest::newRow("none given, the older one")
            << ""
            << "Server tidak menerima pengguna dan password" << true;
        QTest::newRow("wrong") << "sandi-lain"
                               << "Server tidak menerima pengguna dan password" << true;
    }
    void serverPassword() {
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(bool, older);
        if (!TestFolder::onServer())
            QSKIP("server only: a password needs the test server");
        const TestFolder server;
        server.addOperator("SITI", "kunci", "ADMINISTRATOR");
        QTemporaryDir home;
        const QString passfile = home.filePath("pgpass");
        // A line of another server is there, and maybe an older one of this
        // user's.
        const auto setting = tovarin::data::ServerSetting::find(server.path());
        QMap<QString, QString> values;
        for (const auto& [k, v] : setting->keywords)
            values[k] = v;
        // The fields are host, port, database, user and password, separated by colons.
        const QString stale = values["host"] + ":5432:" + values["dbname"] + ":tovarin_sandi:lama";
        // The host is kantor:2, its colon escaped by a backslash. This line must come through
        // unchanged, whatever happens to the one after it.
        const QByteArray other = "kantor\\:2:5432:*:siti:rahasia\n";
        const QByteArray before = older ? other + stale.toUtf8() + "\n" : other;
        {
            // The block closes the file, so that its bytes are written out before anyone else
            // reads it.
            QFile f(passfile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        // On Unix the PostgreSQL client library ignores a password file that group or others may
        // access.
        QFile::setPermissions(passfile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Leads the window and the client library to this file instead of the password file of
        // whoever runs the tests.
        qputenv("PGPASSFILE", passfile.toLocal8Bit());
        // Undone on every way out, also on the early return below and on a failed check, so that
        // later tests do not inherit the path.
        const auto restore = qScopeGuard([] { qunsetenv("PGPASSFILE"); });
        tovarin::data::setApplicationFolder(folder->path());
        typeServer(values["host"], values.value("port", "5432"), values["dbname"], "tovarin_sandi",
                   password);
        const QByteArray written = read(folder->path() + "/DBNILAI.server");
        if (!message.isEmpty()) {
            QVERIFY2(lastMessage().contains(message), qPrintable(lastMessage()));
            QCOMPARE(ready->count(), 0);
            QVERIFY(written.isEmpty());
            // A password that was refused must not replace or add a line.
            QCOMPARE(read(passfile), before);
            QTRY_VERIFY(box("TxtSandi")->hasFocus());
            return;
        }
        QCOMPARE(lastMessage(), QString());
        QCOMPARE(ready->count(), 1);
        QVERIFY(!written.contains(password.toUtf8()));
        // The setting does not name the password file either.
        QVERIFY(!written.contains("passfile"));
        // Qt reports the owner's rights a second time as those of the current user, so both pairs
        // are expected. Comparing for equality rules out rights for group and others.
        QCOMPARE(QFile::permissions(passfile), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadUser | QFileDevice::WriteUser);
        // Both accepted rows end alike: an older line has its lama replaced by sandi-uji in its
        // place, and without one the new line is added after the other server's.
        QCOMPARE(read(passfile),
                 other + QString(stale).replace(":lama", ":sandi-uji").toUtf8() + "\n");
        // The login's connection finds the password there.
        QCOMPARE(operators(folder->path()).name, QString("SITI"));
    }

    // Fields of a line are escaped as the server's client library reads them.
    void passwordFileEscapes() {
        QTemporaryDir dir;
        // The folder sub does not exist yet, so storing has to create it.
        const QString file = dir.filePath("sub/pgpass");
        tovarin::data::passwordfile::store(file, {"db:1", "5432", "tu\\nilai", "siti"}, "a:b");
        // The same four fields again: the escaped line has to be recognised and its password
        // replaced, leaving one line. In the file db:1 reads db\:1, and the single backslash of
        // the database name is doubled.
        tovarin::data::passwordfile::store(file, {"db:1", "5432", "tu\\nilai", "siti"}, "c");
        QCOMPARE(read(file), QByteArray("db\\:1:5432:tu\\\\nilai:siti:c\n"));
    }

    void escapeEndsTheProgram() {
        QTest::keyClick(box("TxtNamaKampus"), Qt::Key_Escape);
        // The end is counted rather than carried out, so the test can go on; init() had set the
        // count to 0.
        QCOMPARE(Program::endCount(), 1);
        QVERIFY(!hasDatabase());
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestFirstStart)
#include "test_firststart.moc"
