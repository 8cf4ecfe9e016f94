// The routes of tovarin-web driven over HTTP as a browser would: the form
// fields of each page sent back, the session cookie kept, the database read
// back with plain SQL.

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/LecturerAccount.h"
#include "data/Recordset.h"
#include "data/StudentAccount.h"
#include "printing/Engine.h"
#include "printing/Verification.h"
#include "sheets/Sheet.h"
#include "sheets/Workbooks.h"
#include "support/Holds.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/Waiting.h"
#include "web/HttpServer.h"
#include "web/Pages.h"
#include "web/WebApp.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace tovarin;
using test::TestFolder;

namespace {

// One answer of the server, taken apart for the checks. A request that got no answer leaves status
// 0, so a comparison with an expected code fails. The same content is kept twice: body is decoded
// as UTF-8 for the pages, while bytes holds the raw data that a PDF needs.
struct Page {
    int status = 0;
    QString body;
    QString location;
    QString setCookie;
    // httplib::Headers is a multimap, so a header sent twice stays visible here; cookiesAndHeaders
    // counts the policies this way.
    httplib::Headers headers;
    QByteArray bytes;
};

// Undoes the page's escaping, with the ampersand replaced last. A value whose own text is &lt; is
// sent as &amp;lt; and must come back as &lt;; with the ampersand first it would be turned further
// into a bare less-than sign.
QString unescaped(QString s) {
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// The fields a browser sends of a page's form: its hidden and text boxes.
QHash<QString, QString> formOf(const QString& body, const QString& action) {
    QHash<QString, QString> fields;
    // The form is found by its action and cut off at the next closing tag, so fields of other
    // forms on the page, such as log-out or upload, are left out. When no form has that action
    // both searches give -1, the cut is empty and no fields are returned.
    const qsizetype start = body.indexOf(QStringLiteral("action=\"%1\"").arg(action));
    const qsizetype end = body.indexOf(QStringLiteral("</form>"), start);
    const QString form = body.mid(start, end - start);
    // Matches attributes written as name directly followed by value, in that order and in double
    // quotes, so a change of the order in the pages' inputs makes fields vanish here. The
    // expression is static, so it is compiled once.
    static const QRegularExpression input(QStringLiteral("name=\"([^\"]+)\" value=\"([^\"]*)\""));
    for (auto it = input.globalMatch(form); it.hasNext();) {
        const auto m = it.next();
        fields.insert(unescaped(m.captured(1)), unescaped(m.captured(2)));
    }
    return fields;
}

// A fresh database with two lecturers: D01 teaches 1101 to MI1A (three
// students), D02 teaches 1102 to MI1B (one student).
void fillCollege(const TestFolder& f) {
    f.exec(QStringLiteral("insert into Dosen (KodeDsn, NamaDsn) values ('D01', 'BUDI'), "
                          "('D02', 'SARI')"));
    f.exec(QStringLiteral("insert into MataKuliah (KodeMK, NamaMK) values ('1101', 'ALGORITMA'), "
                          "('1102', 'BASIS DATA')"));
    // The refusals in onlyTheLecturersOwnClasses rest on these two pairs: D01 has 1101 with MI1A,
    // so neither 1102 with MI1B nor 1101 with MI1B is his.
    f.exec(QStringLiteral("insert into DETAILDOSEN (KodeDsn, KodeMK, Kelas) values "
                          "('D01', '1101', 'MI1A'), ('D02', '1102', 'MI1B')"));
    // The class page numbers its rows in this order, and the tests count on it: 0 is ANDI, 1 is
    // CITRA and 2 is DEWI, so the field uts1 is CITRA's.
    const char* students[][3] = {{"2501001", "ANDI", "MI1A"},
                                 {"2501002", "CITRA", "MI1A"},
                                 {"2501003", "DEWI", "MI1A"},
                                 {"2502001", "EKO", "MI1B"}};
    for (const auto& s : students) {
        f.exec(QStringLiteral("insert into Mahasiswa (NIM, NamaMhs, Kelas) values (?, ?, ?)"),
               {s[0], s[1], s[2]});
        // The worksheet starts with zero marks and a dash as grade. Those zeros are what the class
        // page offers before anything is stored, and a save puts the class's rows back to this
        // state.
        f.exec(QStringLiteral("insert into TransNilai (NIM, NamaMhs, Kelas, Absen, Tugas, UTS, "
                              "UAS, Total, Grade, Ket) values (?, ?, ?, 0, 0, 0, 0, 0, '-', "
                              "'-')"),
               {s[0], s[1], s[2]});
    }
}

// The web's own application folder: on the server it logs in as a role of
// its own in tovarin_program and tovarin_web, as an office sets it up.
QString webFolder(const TestFolder& f, const QTemporaryDir& dir) {
    if (!TestFolder::onServer())
        return f.path();
    // Roles belong to the whole PostgreSQL server, not to one database, so the role made by an
    // earlier test can still exist; the check keeps the statement repeatable.
    f.exec(QStringLiteral("do $$begin if not exists (select from pg_roles where rolname = "
                          "'tovarin_webtest') then create role tovarin_webtest login in role "
                          "tovarin_program, tovarin_web; end if; end$$"));
    QFile in(f.path() + QStringLiteral("/DBNILAI.server"));
    in.open(QIODevice::ReadOnly);
    QString setting = QString::fromUtf8(in.readAll());
    // Replaces the login line and keeps the rest. Without multiline mode ^ matches just the start
    // of the text, so a later line is found through the line break before it; that break is
    // captured and put back by \1, otherwise the line would be joined to the one above.
    setting.replace(QRegularExpression(QStringLiteral("(^|\\n)user = [^\\n]*")),
                    QStringLiteral("\\1user = tovarin_webtest"));
    // The changed settings go into a directory of their own, because the test's folder must keep
    // its own login for exec and the checks.
    QFile out(dir.path() + QStringLiteral("/DBNILAI.server"));
    out.open(QIODevice::WriteOnly);
    out.write(setting.toUtf8());
    return dir.path();
}

// The grades of two students of MI1A in two semesters, their remedial
// registrations and results, and the report files beside the web's
// database. ANDI (2501001): 1101 A (3 SKS, final), 1102 B (2 SKS), 1201 C
// (2 SKS, semester 2), remedial 1201 with 65. CITRA (2501002), whose rows
// must never reach ANDI: 1101 D, remedial 1101 with 57.
void fillGrades(const TestFolder& f, const QString& webFolder) {
    // The averages expected in aStudentSeesHisGrades, 3,60 and 3,14, are weighted with these
    // credits, so a change here changes them.
    f.exec(QStringLiteral("update MataKuliah set SKS = 3, SMT = '1' where KodeMK = '1101'"));
    f.exec(QStringLiteral("update MataKuliah set SKS = 2, SMT = '1' where KodeMK = '1102'"));
    f.exec(QStringLiteral("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values ('1201', "
                          "'JARINGAN', 2, '2')"));
    f.exec(QStringLiteral("update Mahasiswa set Jurusan = 'MANAJEMEN INFORMATIKA'"));
    const char* grades[][8] = {{"2501001", "ANDI", "1101", "90", "91", "A", "MEMUASKAN"},
                               {"2501001", "ANDI", "1102", "84", "85", "B", "BAIK"},
                               {"2501001", "ANDI", "1201", "70", "71", "C", "CUKUP"},
                               {"2501002", "CITRA", "1101", "17", "44", "D", "KURANG"}};
    // One mark, g[3], fills all four mark columns. The total in g[4] differs from it, so a page
    // that shows 85,00 for ANDI's 1102 cannot have taken it from the mark 84. The values are bound
    // by position, so their order must follow the statement's columns.
    for (const auto& g : grades)
        f.exec(QStringLiteral("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, "
                              "UAS, Total, Grade, Ket) values ('MI1A', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "?)"),
               {g[2], g[0], g[1], g[3], g[3], g[3], g[3], g[4], g[5], g[6]});
    // The period is read from the Nilai row, so this must run after the grades are inserted. Just
    // 1101 becomes final; 1102 and 1201 stay drafts, which gives ANDI's semester 1 one course of
    // each state.
    f.exec(QStringLiteral("insert into StatusNilai (Periode, KodeMK, Kelas, Status) select "
                          "Periode, '1101', 'MI1A', 'Final' from Nilai where NIM = '2501001' and "
                          "KodeMK = '1101'"));
    f.exec(QStringLiteral("insert into PesertaHer (Nim, KodeMK) values ('2501001', '1201'), "
                          "('2501002', '1101')"));
    f.exec(QStringLiteral("insert into NilaiHer (KodeMK, NIM, Nilai) values ('1201', '2501001', "
                          "65), ('1101', '2501002', 57)"));
    // The reports are copied into the web's own folder, which on a server is not the folder of the
    // test. The download routes need them there.
    const QDir source(qEnvironmentVariable("TOVARIN_SOURCE_DIR") + QStringLiteral("/reports"));
    for (const QString& name :
         source.entryList({QStringLiteral("*.rpt"), QStringLiteral("*.txt")}, QDir::Files))
        QFile::copy(source.filePath(name), QDir(webFolder).filePath(name));
}

// The text of a PDF, as pdftotext reads it.
QString pdfText(const QByteArray& pdf) {
    // The two dashes stand for standard input and output, so no file is needed. The write channel
    // must be closed before waiting: until then pdftotext sees no end of its input and would run
    // into the timeout.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-"), QStringLiteral("-")});
    p.write(pdf);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives the student a random first password, as the office would, and returns it in clear, since
// the database keeps a hash. It connects as the owner because a clerk's login may not write the
// account tables.
QString studentPassword(const TestFolder& f, const QString& nim) {
    data::Connection owner;
    owner.OpenAsOwner(data::connectionStringFor(f.ownerPath()));
    const QString password = data::webaccount::randomPassword();
    data::webaccount::setFirstPassword(owner, data::student::kind, nim, password);
    return password;
}

// The lecturers' counterpart of studentPassword, with data::lecturer in place of the kind
// argument. The account is left marked for a change at first login, so a test that needs the class
// pages goes on through logInAs.
QString firstPassword(const TestFolder& f, const QString& kode) {
    data::Connection owner;
    owner.OpenAsOwner(data::connectionStringFor(f.ownerPath()));
    const QString password = data::lecturer::randomPassword();
    data::lecturer::setFirstPassword(owner, kode, password);
    return password;
}

// tovarin-web on a free port of this machine, on its own clock.
class Web {
public:
    // Starts a whole server for one test. The order matters: the settings are complete before
    // WebApp is made, HttpServer is given the app, bind asks for any free port with 0 and returns
    // it, and the thread starts after that, so the client can be built with a known port. The last
    // loop gives the server up to 100 tries, 20 ms apart, to answer.
    explicit Web(const TestFolder& f) : folder(f) {
        data::setApplicationFolder(QString());
        web::Settings settings;
        settings.folder = folderPath = webFolder(f, m_dir);
        // The app asks this function for the time, so a test moves the clock by setting offset and
        // need not wait. The lambda refers to this object, which is one reason why the server must
        // be stopped before the object goes.
        settings.now = [this] { return QDateTime::currentDateTimeUtc().addSecs(offset.load()); };
        app = std::make_unique<web::WebApp>(settings);
        server = std::make_unique<web::HttpServer>(*app);
        port = server->bind(QStringLiteral("127.0.0.1"), 0);
        m_thread = std::thread([this] { server->run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_read_timeout(30, 0);
        for (int i = 0; i < 100 && !client->Get("/gaya.css"); ++i)
            QTest::qWait(20);
    }
    // stop makes run return, and join waits for that. Both must happen before the members go,
    // since the thread uses the server, and destroying a std::thread that was not joined ends the
    // program.
    ~Web() {
        server->stop();
        m_thread.join();
    }

    // Sends the current cookie and passes the reply through answer, which may change the cookie
    // for the next call. Redirects are not followed, so a test can check status 303 and Location
    // itself.
    Page get(const QString& path, const httplib::Headers& extra = {}) {
        return answer(client->Get(path.toStdString().c_str(), withCookie(extra)));
    }
    Page post(const QString& path, const QHash<QString, QString>& fields,
              const httplib::Headers& extra = {}) {
        httplib::Params params;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            params.emplace(it.key().toStdString(), it.value().toStdString());
        return answer(client->Post(path.toStdString().c_str(), withCookie(extra), params));
    }
    // The class page's upload form sent with a file (none: no file chosen).
    Page upload(const QHash<QString, QString>& fields, const QString& fileName,
                const QByteArray& bytes) {
        // The text fields have neither file name nor type; the part berkas has both, as a browser
        // sends a chosen file. A null file name leaves that part out altogether, which differs
        // from an empty one.
        httplib::MultipartFormDataItems items;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            items.push_back({it.key().toStdString(), it.value().toStdString(), "", ""});
        if (!fileName.isNull())
            items.push_back({"berkas", bytes.toStdString(), fileName.toStdString(),
                             "application/octet-stream"});
        return answer(client->Post("/unggah", withCookie({}), items));
    }
    // Fetches the login page first, because the form's hidden fields belong to the session whose
    // cookie came with it. With a correct password the reply brings a new cookie, kept by answer.
    Page logIn(const QString& kode, const QString& password) {
        auto form = formOf(get(QStringLiteral("/masuk")).body, QStringLiteral("/masuk"));
        form[QStringLiteral("kode")] = kode;
        form[QStringLiteral("sandi")] = password;
        return post(QStringLiteral("/masuk"), form);
    }
    Page logInStudent(const QString& nim, const QString& password) {
        auto form = formOf(get(QStringLiteral("/masuk")).body, QStringLiteral("/masuk"));
        // peran separates the two kinds of account; logIn leaves the form's own value, which gets
        // a lecturer's login.
        form[QStringLiteral("peran")] = QStringLiteral("mahasiswa");
        form[QStringLiteral("kode")] = nim;
        form[QStringLiteral("sandi")] = password;
        return post(QStringLiteral("/masuk"), form);
    }
    // The student logged in with his own password (the first one changed).
    void logInAndi() {
        // The first password leads to /sandi, so the change is part of this login. Afterwards the
        // password is rahasia-1 and the session may open the student's pages. A failed QCOMPARE
        // leaves this helper alone: the test is marked as failed, but its next lines still run.
        const QString first = studentPassword(folder, QStringLiteral("2501001"));
        QCOMPARE(logInStudent(QStringLiteral("2501001"), first).location, QStringLiteral("/sandi"));
        auto form = formOf(get(QStringLiteral("/sandi")).body, QStringLiteral("/sandi"));
        form[QStringLiteral("lama")] = first;
        form[QStringLiteral("baru")] = form[QStringLiteral("ulang")] = QStringLiteral("rahasia-1");
        QCOMPARE(post(QStringLiteral("/sandi"), form).location, QStringLiteral("/nilai-saya"));
    }
    // D01 logged in with his own password (the first one changed).
    void logInD01() { logInAs(QStringLiteral("D01")); }
    // Logs in with a new first password and changes it at once, so that the session can open the
    // class pages. A test that logs in again later, such as anExpiredSessionKeepsTheTypedMarks,
    // depends on the password rahasia-1 set here.
    void logInAs(const QString& kode) {
        const QString first = firstPassword(folder, kode);
        logIn(kode, first);
        auto form = formOf(get(QStringLiteral("/sandi")).body, QStringLiteral("/sandi"));
        form[QStringLiteral("lama")] = first;
        form[QStringLiteral("baru")] = form[QStringLiteral("ulang")] = QStringLiteral("rahasia-1");
        QCOMPARE(post(QStringLiteral("/sandi"), form).status, 303);
    }
    // Reads the page afresh, so the form carries the token of the present session and the marks as
    // they stand at this moment. A form fetched before a change in the database is therefore out
    // of date, which the tests on stale pages use. For a session that may not open the page the
    // result has no fields.
    QHash<QString, QString> classForm(const QString& mk = QStringLiteral("1101"),
                                      const QString& kelas = QStringLiteral("MI1A")) {
        const Page p = get(QStringLiteral("/nilai?mk=%1&kelas=%2").arg(mk, kelas));
        return formOf(p.body, QStringLiteral("/nilai"));
    }
    // The four marks of each of the class's rows, in the order of the page.
    static void type(QHash<QString, QString>& form, const QList<QStringList>& marks) {
        // A field's name is the mark's name and the row's number, so marks[1][2] goes to uts1.
        // Rows beyond the list keep what the page held.
        for (int i = 0; i < marks.size(); ++i)
            for (int m = 0; m < 4; ++m)
                form[QStringLiteral("%1%2").arg(QLatin1String(names[m])).arg(i)] = marks[i][m];
    }

    const TestFolder& folder;
    // Equal to the test's folder when the database is a file, a private directory on a server.
    // Report files for the web's downloads must be put here.
    QString folderPath; // the web's own application folder
    std::atomic<qint64> offset{0};
    // The session's token without the cookie's name. Clearing it makes the next request come from
    // a browser without a session; saving and restoring it switches between sessions.
    QString cookie;
    std::unique_ptr<web::WebApp> app;
    std::unique_ptr<web::HttpServer> server;
    std::unique_ptr<httplib::Client> client;
    int port = 0;

private:
    static constexpr const char* names[] = {"absen", "tugas", "uts", "uas"};
    httplib::Headers withCookie(httplib::Headers h) const {
        if (!cookie.isEmpty())
            h.emplace("Cookie", (QStringLiteral("tovarin_sesi=") + cookie).toStdString());
        return h;
    }
    Page answer(const httplib::Result& r) {
        Page p;
        // No answer at all, for instance after a timeout, gives a Page with status 0 and leaves
        // the cookie as it was.
        if (!r)
            return p;
        p.status = r->status;
        p.body = QString::fromStdString(r->body);
        p.location = QString::fromStdString(r->get_header_value("Location"));
        p.setCookie = QString::fromStdString(r->get_header_value("Set-Cookie"));
        p.headers = r->headers;
        p.bytes = QByteArray::fromStdString(r->body);
        // The star accepts an empty value too, so a reply that clears the cookie also clears it
        // here. A reply without this cookie keeps the session as it is.
        static const QRegularExpression token(QStringLiteral("^tovarin_sesi=([0-9a-f]*)"));
        if (const auto m = token.match(p.setCookie); m.hasMatch())
            cookie = m.captured(1);
        return p;
    }
    QTemporaryDir m_dir;
    std::thread m_thread;
};

// A value of the accounts' table, which only its owner and the web read.
QVariant ownerScalar(const TestFolder& f, const QString& sql) {
    data::Connection owner;
    owner.OpenAsOwner(data::connectionStringFor(f.ownerPath()));
    data::Recordset rs;
    rs.Open(sql, owner);
    // Takes the first column of the first row; without a row the result is an invalid QVariant,
    // which reads as 0 or as empty text.
    return rs.Eof() ? QVariant() : rs.Field(rs.FieldNames().value(0));
}

// fillCollege stores no grades, so after it a count of 0 means that the request under test wrote
// none.
int nilaiRows(const TestFolder& f) {
    return test::scalar(f, QStringLiteral("select count(*) from Nilai")).toInt();
}

// The office prints the transcripts of the college's students, ANDI's with
// two grades and EKO's with one (the report files in the office's folder and
// in the web's); the codes by NIM.
QHash<QString, QString> printTranscripts(const TestFolder& f, const Web& web) {
    // Jurusan must be set because the report's formula below selects by it. CITRA and DEWI match
    // too but have no grades, so two codes come back, which aPrintedCopyIsVerified checks.
    f.exec(QStringLiteral("update Mahasiswa set Jurusan = 'MANAJEMEN INFORMATIKA'"));
    f.exec(QStringLiteral("update MataKuliah set SKS = 3, SMT = '1'"));
    f.exec(QStringLiteral("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, "
                          "UAS, Total, Grade, Ket) values ('MI1A', '1101', '2501001', 'ANDI', 80, "
                          "80, 80, 80, 85, 'A', 'MEMUASKAN'), ('MI1A', '1102', '2501001', "
                          "'ANDI', 70, 70, 70, 70, 70, 'B', 'BAIK'), ('MI1B', '1102', '2502001', "
                          "'EKO', 60, 60, 60, 60, 60, 'C', 'CUKUP')"));
    const QDir source(qEnvironmentVariable("TOVARIN_SOURCE_DIR") + QStringLiteral("/reports"));
    // With a database file both folders are the same; QFile::copy does not overwrite, so the
    // second round then changes nothing.
    for (const QString& folder : {f.path(), web.folderPath})
        for (const char* name : {"Nilai Transkrip.rpt", "kop.txt"})
            QFile::copy(source.filePath(QLatin1String(name)),
                        QDir(folder).filePath(QLatin1String(name)));
    printing::ReportRequest request;
    // The report is named with a backslash after the folder, so buildReport has to take that
    // separator on this platform too.
    request.reportFile = f.path() + QStringLiteral("\\Nilai Transkrip.rpt");
    request.formula = QStringLiteral("{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'");
    request.databasePath = f.databasePath();
    const auto doc = printing::buildReport(request);
    printing::PrintedCopy(*doc).issueAll();
    QHash<QString, QString> codes;
    // A row comes as its columns joined by a bar, NIM first, so section 0 is the key and the rest
    // is the code.
    for (const QString& row : test::rows(f, QStringLiteral("select NIM, Kode from Cetakan")))
        codes.insert(row.section(QLatin1Char('|'), 0, 0), row.section(QLatin1Char('|'), 1));
    return codes;
}

// A file of marks a lecturer keeps: a header, then NIM and four marks a line.
using Lines = QList<QStringList>;
const QStringList markHeader{"NIM", "Absen", "Tugas", "UTS", "UAS"};

QByteArray csvOf(const Lines& lines) {
    QByteArray csv = "\xEF\xBB\xBF";
    for (const QStringList& line : lines)
        csv += line.join(QLatin1Char(';')).toUtf8() + "\r\n";
    return csv;
}

// The same lines as a workbook saves them: the marks as numbers.
QByteArray workbookOf(const Lines& lines) {
    sheets::Sheet sheet{QStringLiteral("Nilai"), {}, {}};
    for (const QStringList& line : lines) {
        sheets::Row row;
        for (const QString& field : line) {
            bool number = false;
            const int mark = field.toInt(&number);
            // Marks become number cells while a NIM stays text: 80 and 100 have at most three
            // characters, 2501001 has seven. Headings fail toInt and are text too. So the import
            // meets both kinds of cell in one sheet.
            row.push_back(number && field.size() <= 3 ? sheets::Cell::ofNumber(mark)
                                                      : sheets::Cell::ofText(field));
        }
        sheet.rows.push_back(row);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nilai.xlsx"));
    sheets::writeXlsx({sheet}, path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A workbook of a line whose one member unpacks a thousand times larger.
QByteArray zipBomb() {
    namespace wb = test::workbooks;
    std::vector<wb::Member> members = wb::workbook(wb::sharedRow(1, {0}), wb::item("NIM"));
    // 16 << 20 is 16,777,216 zero bytes, which pack to a tiny fraction. The upload itself thus
    // stays under the limit on a request's size, so the refusal must come from the check on how
    // far a member unpacks.
    members.push_back({QStringLiteral("xl/media/isi.bin"), QByteArray(16 << 20, '\0')});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bom.xlsx"));
    wb::writeZip(path, members);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The same marks that marksAreSavedAsTheDesktopSavesThem types by hand, so both ways must give the
// totals 71, 100 and 23.6. With the heading at index 0, entry n is line n + 1 of the file.
const Lines classFile{markHeader,
                      {"2501001", "80", "90", "70", "60"},
                      {"2501002", "100", "100", "100", "100"},
                      {"2501003", "0", "10", "20", "39"}};

} // namespace

// Qt Test runs the slots in this order, and one with a partner ending in _data runs once for each
// row of it. State is not shared: the data and the server a slot needs are made inside it, so a
// slot can also be run singly.
class TestWeb : public QObject {
    Q_OBJECT
private slots:
    void firstLoginMustChangeThePassword();
    void passwordChangeRules_data();
    void passwordChangeRules();
    void marksAreSavedAsTheDesktopSavesThem();
    void badMarksStoreNothing_data();
    void badMarksStoreNothing();
    void onlyTheLecturersOwnClasses_data();
    void onlyTheLecturersOwnClasses();
    void aStalePageIsTold();
    void uploadedMarksArePreviewedThenSaved_data();
    void uploadedMarksArePreviewedThenSaved();
    void badUploadsStoreNothing_data();
    void badUploadsStoreNothing();
    void aPreviewMadeStaleIsNotStored();
    void aClassOpenOnAPcIsRefused();
    void lecturersSavingAtOnceAreEachRecorded();
    void aFinalClassIsRefused();
    void submittingAClass_data();
    void submittingAClass();
    void myClassesShowTheirState();
    void anExpiredSessionKeepsTheTypedMarks();
    void formsNeedTheirToken();
    void loginsAreThrottled();
    void cookiesAndHeaders();
    void oversizedRequestsAreRefused();
    void clerksCannotChangeTheAccounts();
    void aPrintedCopyIsVerified();
    void unknownCodesAreToldAndThrottled_data();
    void unknownCodesAreToldAndThrottled();
    void studentsLogInWithTheirNim();
    void aStudentSeesHisGrades();
    void aStudentReachesOnlyHisOwnRows_data();
    void aStudentReachesOnlyHisOwnRows();
    void sessionsKeepToTheirOwnPages_data();
    void sessionsKeepToTheirOwnPages();
    void lecturersDownloadTheirOwnClasses_data();
    void lecturersDownloadTheirOwnClasses();
};

void TestWeb::firstLoginMustChangeThePassword() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    const QString first = firstPassword(f, QStringLiteral("D01"));
    web.get(QStringLiteral("/masuk"));
    const QString before = web.cookie;
    // The code is typed in lower case and must be taken for D01.
    const Page in = web.logIn(QStringLiteral("d01"), first);
    QCOMPARE(in.status, 303);
    QCOMPARE(in.location, QStringLiteral("/sandi"));
    // The login gives a new session token.
    QVERIFY(!web.cookie.isEmpty() && web.cookie != before);
    // Nothing else opens before the change.
    QCOMPARE(web.get(QStringLiteral("/kelas")).location, QStringLiteral("/sandi"));
    QCOMPARE(web.get(QStringLiteral("/nilai?mk=1101&kelas=MI1A")).location,
             QStringLiteral("/sandi"));
    auto form = formOf(web.get(QStringLiteral("/sandi")).body, QStringLiteral("/sandi"));
    form[QStringLiteral("lama")] = first;
    form[QStringLiteral("baru")] = form[QStringLiteral("ulang")] = QStringLiteral("rahasia-1");
    const QString during = web.cookie;
    QCOMPARE(web.post(QStringLiteral("/sandi"), form).location, QStringLiteral("/kelas"));
    QVERIFY(web.cookie != during);
    QCOMPARE(ownerScalar(f, QStringLiteral("select HarusGanti from AkunDosen where KodeDsn = "
                                           "'D01'"))
                 .toInt(),
             0);
    // The notice is shown on the page after the redirect. Of the two courses D01 sees his own
    // alone.
    const Page classes = web.get(QStringLiteral("/kelas"));
    QVERIFY(classes.body.contains(QStringLiteral("Sandi sudah diganti.")));
    QVERIFY(classes.body.contains(QStringLiteral("1101 ALGORITMA")));
    QVERIFY(!classes.body.contains(QStringLiteral("1102")));
    // The first password no longer opens the account; the new one does.
    web.cookie.clear();
    QCOMPARE(web.logIn(QStringLiteral("D01"), first).status, 401);
    QCOMPARE(web.logIn(QStringLiteral("D01"), QStringLiteral("rahasia-1")).location,
             QStringLiteral("/kelas"));
}

void TestWeb::passwordChangeRules_data() {
    QTest::addColumn<QString>("lama");
    QTest::addColumn<QString>("baru");
    QTest::addColumn<QString>("ulang");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong present") << "salah"
                                   << "rahasia-1"
                                   << "rahasia-1"
                                   << "Sandi sekarang salah.";
    QTest::newRow("too short") << ""
                               << "pendek"
                               << "pendek"
                               << "Sandi baru harus paling sedikit 8 karakter.";
    QTest::newRow("not repeated") << ""
                                  << "rahasia-1"
                                  << "rahasia-2"
                                  << "Sandi baru dan ulangannya tidak sama.";
    // With all three blank the test sends the first password as the present one and its lower-case
    // form as the new one. The refusal shows that a change of case alone does not count as a
    // different password.
    QTest::newRow("same again") << ""
                                << ""
                                << ""
                                << "Sandi baru harus berbeda";
}

void TestWeb::passwordChangeRules() {
    QFETCH(QString, lama);
    QFETCH(QString, baru);
    QFETCH(QString, ulang);
    QFETCH(QString, message);
    TestFolder f;
    fillCollege(f);
    Web web(f);
    const QString first = firstPassword(f, QStringLiteral("D01"));
    web.logIn(QStringLiteral("D01"), first);
    // The stored hash before the attempt. It must be the same after the refusal, which a status
    // code alone would not show.
    const QString hash =
        ownerScalar(f, QStringLiteral("select Sandi from AkunDosen where KodeDsn = 'D01'"))
            .toString();
    auto form = formOf(web.get(QStringLiteral("/sandi")).body, QStringLiteral("/sandi"));
    // An empty column stands for the first password, which is random and so unknown when the rows
    // are made. As the new password it is sent in lower case.
    form[QStringLiteral("lama")] = lama.isEmpty() ? first : lama;
    form[QStringLiteral("baru")] = baru.isEmpty() ? first.toLower() : baru;
    form[QStringLiteral("ulang")] = ulang.isEmpty() ? first.toLower() : ulang;
    const Page p = web.post(QStringLiteral("/sandi"), form);
    QCOMPARE(p.status, 422);
    QVERIFY2(p.body.contains(message), qPrintable(p.body));
    QCOMPARE(ownerScalar(f, QStringLiteral("select Sandi from AkunDosen where KodeDsn = 'D01'"))
                 .toString(),
             hash);
    QCOMPARE(web.get(QStringLiteral("/kelas")).location, QStringLiteral("/sandi"));
}

void TestWeb::marksAreSavedAsTheDesktopSavesThem() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    auto form = web.classForm();
    QCOMPARE(form.value(QStringLiteral("nim2")), QStringLiteral("2501003"));
    Web::type(form,
              {{"80", "90", "70", "60"}, {"100", "100", "100", "100"}, {"0", "10", "20", "39"}});
    // "Hitung" shows the results and stores nothing.
    form[QStringLiteral("aksi")] = QStringLiteral("hitung");
    const Page computed = web.post(QStringLiteral("/nilai"), form);
    QCOMPARE(computed.status, 200);
    QVERIFY(computed.body.contains(QStringLiteral("BELUM disimpan")));
    QVERIFY(computed.body.contains(QStringLiteral("CUKUP")));
    QCOMPARE(nilaiRows(f), 0);
    form[QStringLiteral("aksi")] = QStringLiteral("simpan");
    const Page saved = web.post(QStringLiteral("/nilai"), form);
    // 303 makes the browser fetch the page anew, so reloading it does not send the marks a second
    // time.
    QCOMPARE(saved.status, 303);
    QCOMPARE(saved.location, QStringLiteral("/nilai?mk=1101&kelas=MI1A"));
    // The totals fit weights of 10, 20, 30 and 40 percent: 8 + 18 + 21 + 24 = 71 for the first
    // student and 0 + 2 + 6 + 15.6 = 23.6 for the third, where the fraction has to survive.
    QCOMPARE(test::rows(f, QStringLiteral("select NIM, Kelas, KodeMK, Absen, Tugas, UTS, UAS, "
                                          "Total, Grade, Ket from Nilai order by NIM")),
             QStringList({"2501001|MI1A|1101|80|90|70|60|71|C|CUKUP",
                          "2501002|MI1A|1101|100|100|100|100|100|A|MEMUASKAN",
                          "2501003|MI1A|1101|0|10|20|39|23.6|E|GAGAL"}));
    // The history names the source and the lecturer.
    QCOMPARE(test::rows(f, QStringLiteral("select distinct Operasi, NamaOpr, Aksi from "
                                          "RiwayatNilai")),
             QStringList({"web|D01 BUDI|TAMBAH"}));
    // The class's worksheet is reset, as after the window's save.
    QCOMPARE(test::scalar(f, QStringLiteral("select count(*) from TransNilai where Kelas = "
                                            "'MI1A' and Absen = 0 and Grade = '-'"))
                 .toInt(),
             3);
    const Page again = web.get(saved.location);
    QVERIFY(again.body.contains(QStringLiteral("Nilai 1101 kelas MI1A tersimpan.")));
    // A change of one student's mark changes that row only.
    auto second = formOf(again.body, QStringLiteral("/nilai"));
    // UTS goes from 70 to 90, and 20 x 0.3 lifts the total from 71 to 77.
    second[QStringLiteral("uts0")] = QStringLiteral("90");
    second[QStringLiteral("aksi")] = QStringLiteral("simpan");
    QCOMPARE(web.post(QStringLiteral("/nilai"), second).status, 303);
    QCOMPARE(test::rows(f, QStringLiteral("select NIM, UTS, Total from Nilai order by NIM")),
             QStringList({"2501001|90|77", "2501002|100|100", "2501003|20|23.6"}));
    // All three rows are sent again, yet the single entry shows that unchanged rows are not
    // written to the history.
    QCOMPARE(test::scalar(f, QStringLiteral("select count(*) from RiwayatNilai where Aksi = "
                                            "'UBAH'"))
                 .toInt(),
             1);
}

void TestWeb::badMarksStoreNothing_data() {
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("message");
    QTest::newRow("over 100") << "101"
                              << "UTS 2501002 CITRA: \"101\" lebih dari 100.";
    QTest::newRow("fraction") << "7.5"
                              << "UTS 2501002 CITRA: \"7.5\" bukan bilangan bulat 0 sampai 100.";
    QTest::newRow("negative") << "-1"
                              << "UTS 2501002 CITRA: \"-1\" bukan bilangan bulat 0 sampai 100.";
    QTest::newRow("letters") << "abc"
                             << "UTS 2501002 CITRA: \"abc\" bukan bilangan bulat 0 sampai 100.";
    QTest::newRow("empty") << ""
                           << "UTS 2501002 CITRA: belum diisi.";
    // 0100 equals 100 as a number but has four digits, so the check goes by the text and not by
    // the value alone.
    QTest::newRow("four digits")
        << "0100"
        << "UTS 2501002 CITRA: \"0100\" bukan bilangan bulat 0 sampai 100.";
}

void TestWeb::badMarksStoreNothing() {
    QFETCH(QString, mark);
    QFETCH(QString, message);
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    auto form = web.classForm();
    // The rows before and after the bad one are valid. With nothing stored at the end, the save is
    // shown to take the class as a whole or not at all.
    Web::type(form, {{"80", "90", "70", "60"}, {"80", "90", mark, "60"}, {"1", "2", "3", "4"}});
    form[QStringLiteral("aksi")] = QStringLiteral("simpan");
    const Page p = web.post(QStringLiteral("/nilai"), form);
    QCOMPARE(p.status, 422);
    // The message has quotation marks, which the page escapes, so the expected text is escaped in
    // the same way.
    QVERIFY2(p.body.contains(web::pages::escaped(message)), qPrintable(p.body));
    // What was typed stays in the form, the refused box marked and focused,
    // the others not.
    QCOMPARE(formOf(p.body, QStringLiteral("/nilai")).value(QStringLiteral("uts1")), mark);
    // Matches a box that is both marked as invalid and focused, and captures its id, here uts1.
    // The attributes must follow in this order.
    static const QRegularExpression marked(
        QStringLiteral("id=\"([a-z]+[0-9])\"[^>]*aria-invalid=\"true\"[^>]*autofocus"));
    QStringList boxes;
    for (auto it = marked.globalMatch(p.body); it.hasNext();)
        boxes << it.next().captured(1);
    QCOMPARE(boxes, QStringList{"uts1"});
    // The expression above misses a box that is marked without the focus, so the marks are counted
    // as well.
    QCOMPARE(p.body.count(QStringLiteral("aria-invalid")), 1);
    QCOMPARE(nilaiRows(f), 0);
}

void TestWeb::onlyTheLecturersOwnClasses_data() {
    QTest::addColumn<QString>("mk");
    QTest::addColumn<QString>("kelas");
    QTest::addColumn<QString>("nim0");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // An empty nim0 leaves the form's students alone and tests the class itself; a filled one
    // replaces the student of row 0.
    QTest::newRow("another's class") << "1102"
                                     << "MI1B"
                                     << "" << 403 << "Mata kuliah dan kelas ini tidak Anda ajar.";
    QTest::newRow("his course, another class") << "1101"
                                               << "MI1B"
                                               << "" << 403 << "tidak Anda ajar";
    // 2502001 is EKO of MI1B. The class sent is D01's own, so the refusal has to come from the
    // check of the students.
    QTest::newRow("another class's student")
        << "1101"
        << "MI1A"
        << "2502001" << 403 << "NIM 2502001 bukan mahasiswa kelas MI1A.";
    // Row 1 already holds 2501002, so writing it in row 0 too sends it twice and leaves 2501001
    // out.
    QTest::newRow("a student twice") << "1101"
                                     << "MI1A"
                                     << "2501002" << 403 << "NIM 2501002 dikirim dua kali.";
}

void TestWeb::onlyTheLecturersOwnClasses() {
    QFETCH(QString, mk);
    QFETCH(QString, kelas);
    QFETCH(QString, nim0);
    QFETCH(int, status);
    QFETCH(QString, message);
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    // The rows with a foreign class also try to open its page; those with a foreign student name a
    // page that D01 may open.
    if (nim0.isEmpty())
        QCOMPARE(web.get(QStringLiteral("/nilai?mk=%1&kelas=%2").arg(mk, kelas)).status, 403);
    // His own class's form, sent with another course, class or student.
    auto form = web.classForm();
    Web::type(form, {{"80", "90", "70", "60"}, {"80", "90", "70", "60"}, {"1", "2", "3", "4"}});
    form[QStringLiteral("mk")] = mk;
    form[QStringLiteral("kelas")] = kelas;
    if (!nim0.isEmpty())
        form[QStringLiteral("nim0")] = nim0;
    form[QStringLiteral("aksi")] = QStringLiteral("simpan");
    const Page p = web.post(QStringLiteral("/nilai"), form);
    QCOMPARE(p.status, status);
    QVERIFY2(p.body.contains(message), qPrintable(p.body));
    QCOMPARE(nilaiRows(f), 0);
}

void TestWeb::aStalePageIsTold() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    auto form = web.classForm();
    Web::type(form, {{"80", "90", "70", "60"}, {"80", "90", "70", "60"}, {"1", "2", "3", "4"}});
    form[QStringLiteral("aksi")] = QStringLiteral("simpan");
    QCOMPARE(web.post(QStringLiteral("/nilai"), form).status, 303);
    // Taken after the save, so the form is built on the grades now stored; the office's update
    // below then makes it old.
    auto page = web.classForm();
    // Meanwhile the office changes a mark.
    f.exec(QStringLiteral("update Nilai set UTS = 85, Total = 75.5 where NIM = '2501002'"));
    page[QStringLiteral("uas0")] = QStringLiteral("100");
    page[QStringLiteral("aksi")] = QStringLiteral("simpan");
    const Page p = web.post(QStringLiteral("/nilai"), page);
    QCOMPARE(p.status, 409);
    // Both changed columns are named with old and new value; 15 marks more in UTS at 30 percent
    // take the total from 71 to 75.5.
    QVERIFY2(p.body.contains(QStringLiteral("2501002 CITRA: UTS 70 menjadi 85, Total 71 menjadi "
                                            "75.5.")),
             qPrintable(p.body));
    QCOMPARE(test::rows(f, QStringLiteral("select NIM, UTS, UAS from Nilai order by NIM")),
             QStringList({"2501001|70|60", "2501002|85|60", "2501003|3|4"}));
    // The page shows what is stored now and keeps what was typed: sent again,
    // it is stored.
    auto again = formOf(p.body, QStringLiteral("/nilai"));
    QCOMPARE(again.value(QStringLiteral("uas0")), QStringLiteral("100"));
    again[QStringLiteral("aksi")] = QStringLiteral("simpan");
    QCOMPARE(web.post(QStringLiteral("/nilai"), again).status, 303);
    QCOMPARE(test::scalar(f, QStringLiteral("select UAS from Nilai where NIM = '2501001'")).toInt(),
             100);
}

void TestWeb::uploadedMarksArePreviewedThenSaved_data() {
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("untouched");
    // The result of classFile. Counted from 0, total, grade and remark are columns 5 to 7 of a
    // row; the test looks for these three on the preview.
    const QStringList asTyped{"2501001|80|90|70|60|71|C|CUKUP",
                              "2501002|100|100|100|100|100|A|MEMUASKAN",
                              "2501003|0|10|20|39|23.6|E|GAGAL"};
    QTest::newRow("a workbook, the first grades")
        << false << "Nilai MI1A.xlsx" << workbookOf(classFile) << asTyped << "";
    QTest::newRow("a CSV, the first grades")
        << false << "nilai.csv" << csvOf(classFile) << asTyped << "";
    // Without an ending the kind must be told from the content, and the workbook must still be
    // taken.
    QTest::newRow("a workbook without its name's ending")
        << false << "nilai" << workbookOf(classFile) << asTyped << "";
    // Stored grades are changed only where the file gives a student.
    QTest::newRow("a CSV of one student of stored grades")
        << true << "perbaikan.csv" << csvOf({markHeader, {"2501003", "60", "70", "80", "90"}})
        << QStringList{"2501001|1|1|1|1|1|E|GAGAL", "2501002|2|2|2|2|2|E|GAGAL",
                       "2501003|60|70|80|90|80|B|BAIK"}
        << "Tidak ada di berkas, nilainya tetap seperti tersimpan: 2501001 ANDI, 2501002 CITRA.";
}

// An uploaded file is read by the import's own check and shown as the class
// page would store it; only the page's "Simpan" stores it, through the
// class page's save.
void TestWeb::uploadedMarksArePreviewedThenSaved() {
    QFETCH(bool, storedBefore);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, stored);
    QFETCH(QString, untouched);
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    // Stores marks first, so that the file meets a class with grades. The totals are then 1, 2 and
    // 3, and a file with one student must leave the first two as they are.
    if (storedBefore) {
        auto form = web.classForm();
        Web::type(form, {{"1", "1", "1", "1"}, {"2", "2", "2", "2"}, {"3", "3", "3", "3"}});
        form[QStringLiteral("aksi")] = QStringLiteral("simpan");
        QCOMPARE(web.post(QStringLiteral("/nilai"), form).status, 303);
    }
    // All columns of all rows in one text, so that the preview cannot change anything in Nilai
    // unnoticed.
    const QString before =
        test::rows(f, QStringLiteral("select * from Nilai order by NIM")).join('\n');
    const Page classPage = web.get(QStringLiteral("/nilai?mk=1101&kelas=MI1A"));
    const Page preview =
        web.upload(formOf(classPage.body, QStringLiteral("/unggah")), fileName, bytes);
    QCOMPARE(preview.status, 200);
    QVERIFY2(preview.body.contains(QStringLiteral("BELUM disimpan")), qPrintable(preview.body));
    QCOMPARE(preview.body.contains(web::pages::escaped(untouched)), true);
    QCOMPARE(test::rows(f, QStringLiteral("select * from Nilai order by NIM")).join('\n'), before);
    // The preview shows each row's results as they will be stored.
    for (const QString& row : stored)
        for (const QString& result : row.split(QLatin1Char('|')).mid(5))
            QVERIFY2(preview.body.contains(QStringLiteral(">%1</td>").arg(result)),
                     qPrintable(result));
    // The preview is itself a class form with the file's marks filled in. It goes to /nilai like a
    // typed one, without the file, so the save takes the marks from the form.
    auto confirm = formOf(preview.body, QStringLiteral("/nilai"));
    confirm[QStringLiteral("aksi")] = QStringLiteral("simpan");
    QCOMPARE(web.post(QStringLiteral("/nilai"), confirm).status, 303);
    QCOMPARE(test::rows(f, QStringLiteral("select NIM, Absen, Tugas, UTS, UAS, Total, Grade, Ket "
                                          "from Nilai where KodeMK = '1101' and Kelas = 'MI1A' "
                                          "order by NIM")),
             stored);
    QCOMPARE(test::rows(f, QStringLiteral("select distinct Operasi, NamaOpr from RiwayatNilai")),
             QStringList({"web|D01 BUDI"}));
}

void TestWeb::badUploadsStoreNothing_data() {
    QTest::addColumn<QString>("mk");
    QTest::addColumn<QString>("kelas");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("message");
    Lines badMark = classFile;
    badMark[2][3] = QStringLiteral("101");
    Lines otherClass = classFile;
    otherClass << QStringList{"2502001", "50", "50", "50", "50"};
    const QString mk = QStringLiteral("1101"), kelas = QStringLiteral("MI1A");
    QTest::newRow("a bad mark")
        << mk << kelas << true << "nilai.csv" << csvOf(badMark) << 422
        << QStringList{"Berkas nilai.csv berisi baris yang salah, jadi tidak ada nilainya yang "
                       "diambil:",
                       "Baris 3: nilai UTS \"101\" bukan bilangan bulat 0 sampai 100."};
    QTest::newRow("a bad line of a workbook")
        << mk << kelas << true << "nilai.xlsx" << workbookOf(badMark) << 422
        << QStringList{"Baris 3: nilai UTS \"101\" bukan bilangan bulat 0 sampai 100."};
    QTest::newRow("a student not of the lecturer's class")
        << mk << kelas << true << "nilai.csv" << csvOf(otherClass) << 422
        << QStringList{"Baris 5: NIM 2502001 bukan mahasiswa kelas MI1A."};
    // mid(0, 3) keeps the heading and two students. A first save needs the whole class, whereas a
    // class with stored grades accepts a file of a single student, as
    // uploadedMarksArePreviewedThenSaved shows.
    QTest::newRow("a student left out of the first grades")
        << mk << kelas << true << "nilai.csv" << csvOf(classFile.mid(0, 3)) << 422
        << QStringList{"Nilai pertama 1101 disimpan untuk seluruh 3 mahasiswa kelas; belum ada: "
                       "2501003."};
    QTest::newRow("another lecturer's class")
        << "1102"
        << "MI1B" << true << "nilai.csv" << csvOf({markHeader, {"2502001", "50", "50", "50", "50"}})
        << 403 << QStringList{"Mata kuliah dan kelas ini tidak Anda ajar. Berkas tidak dibaca."};
    QTest::newRow("no token") << mk << kelas << false << "nilai.csv" << csvOf(classFile) << 403
                              << QStringList{"Formulir ini sudah tidak berlaku"};
    QTest::newRow("no file chosen")
        << mk << kelas << true << QString() << QByteArray() << 422
        << QStringList{"Pilih dahulu berkas nilai (.xlsx atau .csv) yang akan diunggah."};
    QTest::newRow("a text named as a workbook")
        << mk << kelas << true << "nilai.xlsx" << csvOf(classFile) << 422
        << QStringList{"Berkas nilai.xlsx tidak dapat dibaca: bukan buku kerja .xlsx yang utuh."};
    QTest::newRow("a zip bomb") << mk << kelas << true << "nilai.xlsx" << zipBomb() << 422
                                << QStringList{"dimampatkan lebih dari 100 kali"};
    // The length is given because the bytes end in a zero, which a plain C string would lose.
    QTest::newRow("a picture named as CSV")
        << mk << kelas << true << "nilai.csv" << QByteArray("\x89PNG\r\n\x1a\n\xff\xfe\x00", 11)
        << 422 << QStringList{"Berkas nilai.csv tidak dapat dibaca: bukan teks UTF-8"};
    // The file alone is as large as the limit on a request, so with the other parts around it the
    // body must exceed it.
    QTest::newRow("a file over the limit")
        << mk << kelas << true << "nilai.csv" << QByteArray(int(web::HttpServer::maxBodyBytes), ';')
        << 413 << QStringList{"lebih besar dari 2 MB, jadi ditolak. Tidak ada yang disimpan."};
}

void TestWeb::badUploadsStoreNothing() {
    QFETCH(QString, mk);
    QFETCH(QString, kelas);
    QFETCH(bool, withToken);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(QStringList, message);
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    // The form of his own class gives a valid token; mk and kelas are then replaced by those of
    // the row.
    auto form = formOf(web.get(QStringLiteral("/nilai?mk=1101&kelas=MI1A")).body,
                       QStringLiteral("/unggah"));
    form[QStringLiteral("mk")] = mk;
    form[QStringLiteral("kelas")] = kelas;
    if (!withToken)
        form.remove(QStringLiteral("csrf"));
    const Page p = web.upload(form, fileName, bytes);
    QCOMPARE(p.status, status);
    for (const QString& line : message)
        QVERIFY2(p.body.contains(web::pages::escaped(line)), qPrintable(p.body));
    QCOMPARE(nilaiRows(f), 0);
    // The page offers the marks as stored, none of the file's.
    if (status == 422)
        QCOMPARE(formOf(p.body, QStringLiteral("/nilai")).value(QStringLiteral("absen0")),
                 QStringLiteral("0"));
}

// The preview's "Simpan" is the class page's save: what changed since the
// file was read is told, and nothing is stored.
void TestWeb::aPreviewMadeStaleIsNotStored() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    const Page preview =
        web.upload(formOf(web.get(QStringLiteral("/nilai?mk=1101&kelas=MI1A")).body,
                          QStringLiteral("/unggah")),
                   QStringLiteral("nilai.csv"), csvOf(classFile));
    QCOMPARE(preview.status, 200);
    // DEWI's starting mark changes in the worksheet after the preview was made. The save compares
    // the state the preview was built on with the present one, so it notices this even though no
    // grade of the class is stored yet.
    f.exec(QStringLiteral("update TransNilai set Absen = 5 where NIM = '2501003'"));
    auto confirm = formOf(preview.body, QStringLiteral("/nilai"));
    confirm[QStringLiteral("aksi")] = QStringLiteral("simpan");
    const Page p = web.post(QStringLiteral("/nilai"), confirm);
    QCOMPARE(p.status, 409);
    QVERIFY2(p.body.contains(QStringLiteral("2501003 DEWI: Absen 0 menjadi 5.")),
             qPrintable(p.body));
    QCOMPARE(nilaiRows(f), 0);
}

// Two lecturers' saves at once, each request on a connection of its own:
// both wait for a clerk's save, and the history still names each lecturer
// with his own class's changes.
void TestWeb::lecturersSavingAtOnceAreEachRecorded() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    // SARI's form and cookie are prepared first and set aside, then the same Web is used for BUDI.
    // Both sessions are alive on the server at once; clearing the cookie below just starts a new
    // browser.
    web.logInAs(QStringLiteral("D02"));
    auto sari = web.classForm(QStringLiteral("1102"), QStringLiteral("MI1B"));
    Web::type(sari, {{"50", "50", "50", "50"}});
    sari[QStringLiteral("aksi")] = QStringLiteral("simpan");
    const httplib::Headers sariCookie{
        {"Cookie", (QStringLiteral("tovarin_sesi=") + web.cookie).toStdString()}};
    web.cookie.clear();
    web.logInD01();
    auto budi = web.classForm();
    Web::type(budi, {{"80", "90", "70", "60"}, {"80", "90", "70", "60"}, {"1", "2", "3", "4"}});
    budi[QStringLiteral("aksi")] = QStringLiteral("simpan");
    // Each status is written by one thread and read after both joins, so plain ints are enough. 0
    // stands for a request without an answer.
    int budiStatus = 0, sariStatus = 0;
    {
        // The writer must be in place before either thread posts, and the braces end its life
        // after both have finished. So the two saves are under way together instead of one
        // following the other.
        test::HeldElsewhere clerk(f, QStringLiteral("Nilai"), test::HeldElsewhere::How::Writing,
                                  1000);
        std::thread first([&] { budiStatus = web.post(QStringLiteral("/nilai"), budi).status; });
        // The second request has a client of its own, as web.post uses the shared client and
        // writes web.cookie; the first thread has those to itself.
        std::thread second([&] {
            httplib::Client client("127.0.0.1", web.port);
            client.set_read_timeout(30, 0);
            httplib::Params params;
            for (auto it = sari.cbegin(); it != sari.cend(); ++it)
                params.emplace(it.key().toStdString(), it.value().toStdString());
            const auto r = client.Post("/nilai", sariCookie, params);
            sariStatus = r ? r->status : 0;
        });
        first.join();
        second.join();
    }
    QCOMPARE(budiStatus, 303);
    QCOMPARE(sariStatus, 303);
    // distinct leaves one line for a class if all its changes carry the same name. A mix-up of the
    // two requests' lecturers would add lines or change names.
    QCOMPARE(test::rows(f, QStringLiteral("select distinct Kelas, NamaOpr, Operasi from "
                                          "RiwayatNilai order by Kelas")),
             QStringList({"MI1A|D01 BUDI|web", "MI1B|D02 SARI|web"}));
}

void TestWeb::aClassOpenOnAPcIsRefused() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    // The other PC has its hold before the page is opened. Reading the class is still possible; it
    // is the save that is refused.
    test::holdElsewhere(f, QStringLiteral("Kelas MI1A"));
    auto form = web.classForm();
    Web::type(form, {{"80", "90", "70", "60"}, {"80", "90", "70", "60"}, {"1", "2", "3", "4"}});
    form[QStringLiteral("aksi")] = QStringLiteral("simpan");
    const Page p = web.post(QStringLiteral("/nilai"), form);
    QCOMPARE(p.status, 409);
    QVERIFY2(p.body.contains(web::pages::escaped(test::heldMessage(QStringLiteral("Kelas MI1A")))),
             qPrintable(p.body));
    QVERIFY(p.body.contains(QStringLiteral("Nilai tidak disimpan")));
    QCOMPARE(nilaiRows(f), 0);
}

// A class whose grades are final in the current period takes no marks from
// the web: the page says who validated it, and nothing is stored.
void TestWeb::aFinalClassIsRefused() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    // The page was opened before the class was validated.
    auto form = web.classForm();
    // The state is written straight into the table, for the period marked as active, after the
    // form was fetched. The form's token and marks are thus valid and the state alone stands in
    // the way.
    f.exec(QStringLiteral("insert into StatusNilai (Periode, KodeMK, Kelas, Status, DisahkanOleh, "
                          "DisahkanPada) select Kode, '1101', 'MI1A', 'Final', 'RINA', "
                          "'2027-01-04 10:00:00' from Periode where Aktif = 1"));
    const QString note =
        QStringLiteral("Nilai kelas ini sudah final, disahkan oleh RINA pada 2027-01-04 10:00:00.");
    Web::type(form, {{"80", "90", "70", "60"}, {"80", "90", "70", "60"}, {"1", "2", "3", "4"}});
    form[QStringLiteral("aksi")] = QStringLiteral("simpan");
    const Page p = web.post(QStringLiteral("/nilai"), form);
    QCOMPARE(p.status, 409);
    QVERIFY2(p.body.contains(note), qPrintable(p.body));
    // Nor a file of its marks, which is not even read.
    const Page uploaded = web.upload(form, QStringLiteral("nilai.csv"), csvOf(classFile));
    QCOMPARE(uploaded.status, 409);
    QVERIFY2(uploaded.body.contains(note + QStringLiteral(" Berkas tidak dibaca.")),
             qPrintable(uploaded.body));
    QCOMPARE(nilaiRows(f), 0);
    // Opened now, the page shows the class without a box or a button.
    const Page shown = web.get(QStringLiteral("/nilai?mk=1101&kelas=MI1A"));
    QCOMPARE(shown.status, 200);
    QVERIFY2(shown.body.contains(note), qPrintable(shown.body));
    QVERIFY(shown.body.contains(QStringLiteral("2501003")));
    // The absence is tested through the form's action, the text boxes and both buttons' ids, so
    // whoever renames one of these in the page has to change it here too.
    for (const char* control : {"<form method=\"post\" action=\"/nilai\"", "<input type=\"text\"",
                                "id=\"simpan\"", "id=\"ajukan\""})
        QVERIFY2(!shown.body.contains(QLatin1String(control)), control);
    // Submitting is tried with the old form, as the page no longer offers the button. The state
    // must stay Final and not fall back to Diajukan.
    form[QStringLiteral("aksi")] = QStringLiteral("ajukan");
    const Page submitted = web.post(QStringLiteral("/nilai"), form);
    QCOMPARE(submitted.status, 409);
    QCOMPARE(test::scalar(f, QStringLiteral("select Status from StatusNilai")).toString(),
             QStringLiteral("Final"));
}

// "Ajukan" submits the class's stored marks for the current period: refused,
// the class left a draft, while a student's mark is missing (the students
// named) or a typed mark is not stored yet.
void TestWeb::submittingAClass_data() {
    QTest::addColumn<bool>("saved");        // the class's marks stored first
    QTest::addColumn<QString>("meanwhile"); // run as the owner after that
    QTest::addColumn<QString>("uas0");      // typed before "Ajukan", if any
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QString>("state");
    QTest::newRow("nothing stored")
        << false << QString() << QString() << 409
        << QStringList{"Nilai mata kuliah 1101 kelas MI1A belum lengkap, tidak dapat diajukan.",
                       "<li>2501001 ANDI</li><li>2501002 CITRA</li><li>2501003 DEWI</li>"}
        << "";
    // A null in one of the four marks counts as missing, though the row exists. The closing list
    // tag in the expected text shows that DEWI is the last one named.
    QTest::newRow("a mark emptied elsewhere")
        << true << "update Nilai set UAS = null where NIM = '2501003'" << QString() << 409
        << QStringList{"belum lengkap", "<li>2501003 DEWI</li></ul>"} << "";
    QTest::newRow("a student new to the class")
        << true << "insert into Mahasiswa (NIM, NamaMhs, Kelas) values ('2501004', 'FAJAR', 'MI1A')"
        << QString() << 409 << QStringList{"<li>2501004 FAJAR</li></ul>"} << "";
    // 99 differs from the stored 60, and a submission takes the stored marks, so it is refused
    // instead of leaving the typed one behind.
    QTest::newRow("a mark typed, not stored")
        << true << QString() << "99" << 409
        << QStringList{"Nilai yang Anda ketik untuk 2501001 ANDI belum disimpan"} << "";
    QTest::newRow("complete") << true << QString() << QString() << 303
                              << QStringList{"Nilai 1101 kelas MI1A sudah diajukan."}
                              << "Diajukan|D01 BUDI";
}

void TestWeb::submittingAClass() {
    QFETCH(bool, saved);
    QFETCH(QString, meanwhile);
    QFETCH(QString, uas0);
    QFETCH(int, status);
    QFETCH(QStringList, told);
    QFETCH(QString, state);
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    if (saved) {
        auto form = web.classForm();
        Web::type(
            form,
            {{"80", "90", "70", "60"}, {"100", "100", "100", "100"}, {"0", "10", "20", "39"}});
        form[QStringLiteral("aksi")] = QStringLiteral("simpan");
        QCOMPARE(web.post(QStringLiteral("/nilai"), form).status, 303);
    }
    // Runs between the save and the opening of the page, so the form below is not stale and the
    // refusal comes from the missing marks.
    if (!meanwhile.isEmpty())
        f.exec(meanwhile);
    const QStringList stored = test::rows(f, QStringLiteral("select NIM, Absen, Tugas, UTS, UAS "
                                                            "from Nilai order by NIM"));
    auto form = web.classForm();
    if (!uas0.isEmpty())
        form[QStringLiteral("uas0")] = uas0;
    form[QStringLiteral("aksi")] = QStringLiteral("ajukan");
    Page p = web.post(QStringLiteral("/nilai"), form);
    QCOMPARE(p.status, status);
    // A success is a redirect whose target carries the notice; a refusal has its text in the
    // answer itself.
    if (status == 303)
        p = web.get(p.location);
    for (const QString& line : told)
        QVERIFY2(p.body.contains(line), qPrintable(p.body));
    // No row in StatusNilai means a draft, so an expected empty state is compared with an empty
    // list.
    QCOMPARE(test::rows(f, QStringLiteral("select Status, DiajukanOleh from StatusNilai")),
             state.isEmpty() ? QStringList() : QStringList{state});
    // A submission stores no mark.
    QCOMPARE(test::rows(f, QStringLiteral("select NIM, Absen, Tugas, UTS, UAS from Nilai order by "
                                          "NIM")),
             stored);
    if (!uas0.isEmpty())
        QCOMPARE(formOf(p.body, QStringLiteral("/nilai")).value(QStringLiteral("uas0")), uas0);
    if (state.isEmpty())
        return;
    // Submitted, the page says by whom and still takes marks, but no second
    // submission.
    QVERIFY(p.body.contains(QStringLiteral("Diajukan oleh D01 BUDI pada ")));
    QVERIFY(p.body.contains(QStringLiteral("id=\"simpan\"")));
    QVERIFY(!p.body.contains(QStringLiteral("id=\"ajukan\"")));
    // The page has no button now, so the action is set by hand to try a second submission.
    auto again = formOf(p.body, QStringLiteral("/nilai"));
    again[QStringLiteral("aksi")] = QStringLiteral("ajukan");
    const Page twice = web.post(QStringLiteral("/nilai"), again);
    QCOMPARE(twice.status, 409);
    QVERIFY2(
        twice.body.contains(QStringLiteral("Nilai mata kuliah 1101 kelas MI1A sudah diajukan")),
        qPrintable(twice.body));
}

void TestWeb::myClassesShowTheirState() {
    TestFolder f;
    fillCollege(f);
    // D01 gets three courses in MI1A, one for each state: 1101 has no entry for the current
    // period, 1102 is submitted and 1103 final.
    f.exec(QStringLiteral("insert into MataKuliah (KodeMK, NamaMK) values ('1103', 'JARINGAN')"));
    f.exec(QStringLiteral("insert into DETAILDOSEN (KodeDsn, KodeMK, Kelas) values "
                          "('D01', '1102', 'MI1A'), ('D01', '1103', 'MI1A')"));
    f.exec(QStringLiteral("insert into StatusNilai (Periode, KodeMK, Kelas, Status, DiajukanOleh, "
                          "DiajukanPada, DisahkanOleh, DisahkanPada) select Kode, '1102', 'MI1A', "
                          "'Diajukan', 'D01 BUDI', '2027-01-03 09:00:00', null, null from Periode "
                          "where Aktif = 1 union all select Kode, '1103', 'MI1A', 'Final', "
                          "'D01 BUDI', '2027-01-03 09:00:00', 'RINA', '2027-01-04 10:00:00' from "
                          "Periode where Aktif = 1"));
    // A state of another period is not this one's.
    f.exec(QStringLiteral("insert into Periode (Kode, Nama, Mulai, Selesai, Aktif) values "
                          "('20092', 'LAMA', '2010-02-01', '2010-07-31', 0)"));
    // If the period were ignored, 1101 would appear as Final here.
    f.exec(QStringLiteral("insert into StatusNilai (Periode, KodeMK, Kelas, Status) values "
                          "('20092', '1101', 'MI1A', 'Final')"));
    Web web(f);
    web.logInD01();
    const QString body = web.get(QStringLiteral("/kelas")).body;
    // Captures the course code and the state's word of one list entry; the name between them is
    // skipped. An entry in another shape is not matched and makes the list shorter than expected.
    static const QRegularExpression item(
        QStringLiteral("<li><a [^>]*><span>([0-9]+) [^<]*</span> <span class=\"status "
                       "[a-z]+\">([A-Za-z]+)</span></a></li>"));
    QStringList states;
    for (auto it = item.globalMatch(body); it.hasNext();) {
        const auto m = it.next();
        states << m.captured(1) + QLatin1Char(' ') + m.captured(2);
    }
    QCOMPARE(states, QStringList({"1101 Draf", "1102 Diajukan", "1103 Final"}));
}

void TestWeb::anExpiredSessionKeepsTheTypedMarks() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    auto form = web.classForm();
    Web::type(form, {{"80", "90", "70", "60"}, {"81", "91", "71", "61"}, {"1", "2", "3", "4"}});
    form[QStringLiteral("aksi")] = QStringLiteral("simpan");
    // 31 minutes pass on the app's clock, which is longer than a session lasts; the form and
    // cookie are those of the session that has ended.
    web.offset = 31 * 60;
    const Page expired = web.post(QStringLiteral("/nilai"), form);
    QCOMPARE(expired.status, 401);
    QVERIFY(expired.body.contains(QStringLiteral("Sesi Anda sudah berakhir")));
    QCOMPARE(nilaiRows(f), 0);
    auto login = formOf(expired.body, QStringLiteral("/masuk"));
    // The login page carries the typed fields along with simpan_ before the name, so 91 in tugas1
    // comes back as simpan_tugas1.
    QCOMPARE(login.value(QStringLiteral("simpan_tugas1")), QStringLiteral("91"));
    login[QStringLiteral("kode")] = QStringLiteral("D01");
    login[QStringLiteral("sandi")] = QStringLiteral("rahasia-1");
    const Page back = web.post(QStringLiteral("/masuk"), login);
    // The login answers with the filled page itself, not with a redirect, and does not save: the
    // marks still have to be confirmed.
    QCOMPARE(back.status, 200);
    QVERIFY(back.body.contains(QStringLiteral("BELUM disimpan")));
    QCOMPARE(nilaiRows(f), 0);
    auto again = formOf(back.body, QStringLiteral("/nilai"));
    // The prefix is gone again and the form belongs to the new session, so this post is an
    // ordinary save.
    QCOMPARE(again.value(QStringLiteral("tugas1")), QStringLiteral("91"));
    again[QStringLiteral("aksi")] = QStringLiteral("simpan");
    QCOMPARE(web.post(QStringLiteral("/nilai"), again).status, 303);
    QCOMPARE(
        test::scalar(f, QStringLiteral("select Tugas from Nilai where NIM = '2501002'")).toInt(),
        91);
    // A file sent as the session ended is not read: it is asked for again.
    const auto upload = formOf(web.get(QStringLiteral("/nilai?mk=1101&kelas=MI1A")).body,
                               QStringLiteral("/unggah"));
    // The clock is now 62 minutes ahead, 31 after the second login, so this session has ended too.
    web.offset = 2 * 31 * 60;
    const Page late = web.upload(upload, QStringLiteral("nilai.csv"), csvOf(classFile));
    QCOMPARE(late.status, 401);
    QVERIFY2(late.body.contains(QStringLiteral("Berkas yang Anda unggah belum dibaca; setelah "
                                               "masuk, unggah lagi berkas itu.")),
             qPrintable(late.body));
    // The file would have set 100 here, so 91 shows that it was not taken.
    QCOMPARE(
        test::scalar(f, QStringLiteral("select Tugas from Nilai where NIM = '2501002'")).toInt(),
        91);
}

void TestWeb::formsNeedTheirToken() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    auto form = web.classForm();
    Web::type(form, {{"80", "90", "70", "60"}, {"80", "90", "70", "60"}, {"1", "2", "3", "4"}});
    form[QStringLiteral("aksi")] = QStringLiteral("simpan");
    // Neither value is the token of this session. The cookie is valid both times, so the cookie
    // alone must not be enough.
    for (const QString& token : {QString(), QString(64, QLatin1Char('0'))}) {
        form[QStringLiteral("csrf")] = token;
        QCOMPARE(web.post(QStringLiteral("/nilai"), form).status, 403);
    }
    QCOMPARE(nilaiRows(f), 0);
    // Without the session's cookie the form is nobody's.
    const QString cookie = web.cookie;
    web.cookie.clear();
    QCOMPARE(web.post(QStringLiteral("/keluar"), form).status, 403);
    web.cookie = cookie;
    // The refused log-out has ended nothing: with the cookie put back the session still opens its
    // page.
    QCOMPARE(web.get(QStringLiteral("/kelas")).status, 200);
}

void TestWeb::loginsAreThrottled() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    const QString first = firstPassword(f, QStringLiteral("D01"));
    // Starting at 1, the loop makes one attempt fewer than the limit, each answered with 401; the
    // next wrong one reaches it and gives 423.
    for (int i = 1; i < data::lecturer::attemptsBeforeLock; ++i)
        QCOMPARE(web.logIn(QStringLiteral("D01"), QStringLiteral("salah")).status, 401);
    const Page locked = web.logIn(QStringLiteral("D01"), QStringLiteral("salah"));
    QCOMPARE(locked.status, 423);
    QVERIFY(locked.body.contains(QStringLiteral("Akun D01 dikunci sampai pukul")));
    // Locked, even the right password is refused, until the lock ends.
    QCOMPARE(web.logIn(QStringLiteral("D01"), first).status, 423);
    // One minute past the lock on the app's clock, which shows that the lock ends by itself.
    web.offset = (data::lecturer::lockMinutes + 1) * 60;
    QCOMPARE(web.logIn(QStringLiteral("D01"), first).status, 303);
    // One address trying many accounts is stopped too.
    web.cookie.clear();
    int status = 0;
    // Each try uses another code, so no single account reaches its own limit and the 429 must come
    // from counting by address. The bound of 40 ends the loop if that status does not come.
    for (int i = 0; i < 40 && status != 429; ++i)
        status = web.logIn(QStringLiteral("X%1").arg(i), QStringLiteral("salah")).status;
    QCOMPARE(status, 429);
    // The right password of an unlocked account does not help while the address is blocked.
    QCOMPARE(web.logIn(QStringLiteral("D01"), first).status, 429);
}

void TestWeb::cookiesAndHeaders() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    const Page plain = web.get(QStringLiteral("/masuk"));
    QVERIFY(plain.setCookie.contains(QStringLiteral("HttpOnly")));
    QVERIFY(plain.setCookie.contains(QStringLiteral("SameSite=Strict")));
    // A browser does not send a Secure cookie back over plain http, so the mark has to depend on
    // how the browser reached the server.
    QVERIFY(!plain.setCookie.contains(QStringLiteral("Secure")));
    QVERIFY(!plain.body.contains(QStringLiteral("<script")));
    const auto csp = plain.headers.find("Content-Security-Policy");
    QVERIFY(csp != plain.headers.end());
    QVERIFY(QString::fromStdString(csp->second).contains(QStringLiteral("default-src 'none'")));
    // A page refused by the routes has one policy, the one that lets its
    // style sheet in (the library's own answers have their own).
    const Page missing = web.get(QStringLiteral("/tidak-ada"));
    QCOMPARE(missing.status, 404);
    // equal_range finds all headers of this name, where find would hide a second one. Browsers
    // apply several policies together, so a stricter second one would block the style sheet.
    const auto policies = missing.headers.equal_range("Content-Security-Policy");
    QCOMPARE(std::distance(policies.first, policies.second), 1);
    QVERIFY(QString::fromStdString(policies.first->second)
                .contains(QStringLiteral("style-src "
                                         "'self'")));
    web.cookie.clear();
    // A proxy in front ends the encrypted connection, so the app learns of https from this header.
    // The cookie was cleared so that a new one is sent.
    const Page proxied = web.get(QStringLiteral("/masuk"), {{"X-Forwarded-Proto", "https"}});
    QVERIFY(proxied.setCookie.contains(QStringLiteral("; Secure")));
    // A page's values are escaped.
    f.exec(QStringLiteral("update Dosen set NamaDsn = '<b>BUDI</b>' where KodeDsn = 'D01'"));
    web.logInD01();
    QVERIFY(web.get(QStringLiteral("/kelas")).body.contains(QStringLiteral("&lt;b&gt;BUDI")));
}

void TestWeb::oversizedRequestsAreRefused() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    auto form = web.classForm();
    Web::type(form, {{"80", "90", "70", "60"}, {"80", "90", "70", "60"}, {"1", "2", "3", "4"}});
    form[QStringLiteral("aksi")] = QStringLiteral("simpan");
    // This extra field alone has as many characters as the limit allows for the body, so together
    // with the others the request is over it. The marks are valid, so the size is the one reason
    // for refusal.
    form[QStringLiteral("isi")] = QString(int(web::HttpServer::maxBodyBytes), QLatin1Char('x'));
    QCOMPARE(web.post(QStringLiteral("/nilai"), form).status, 413);
    QCOMPARE(nilaiRows(f), 0);
}

void TestWeb::clerksCannotChangeTheAccounts() {
    if (!TestFolder::onServer())
        QSKIP("the file has no roles");
    TestFolder f;
    fillCollege(f);
    firstPassword(f, QStringLiteral("D01"));
    studentPassword(f, QStringLiteral("2501001"));
    // A clerk's backup reads every table, the accounts too; no clerk changes
    // one, and the reports never see the hashes.
    data::Connection clerk;
    clerk.Open(f.connectionString());
    data::Connection reports;
    reports.OpenForReports(f.connectionString());
    // The web changes a password, but makes or removes no account.
    QTemporaryDir dir;
    data::Connection web;
    web.Open(data::connectionStringFor(webFolder(f, dir)));
    // Each entry pairs a login with a statement it must not run. What a login may do is not tried
    // here: the web's own updates of passwords are covered by the login tests.
    const QList<std::pair<data::Connection*, QString>> refusedActs{
        {&web, QStringLiteral("delete from AkunDosen")},
        {&web, QStringLiteral("insert into AkunDosen (KodeDsn, Sandi) values ('D09', 'x')")},
        {&web, QStringLiteral("delete from AkunMahasiswa")},
        {&web, QStringLiteral("insert into AkunMahasiswa (NIM, Sandi) values ('2509999', 'x')")},
        {&clerk, QStringLiteral("update AkunDosen set HarusGanti = 0")},
        {&clerk, QStringLiteral("update AkunDosen set Sandi = 'x'")},
        {&clerk, QStringLiteral("delete from AkunDosen")},
        {&clerk, QStringLiteral("insert into AkunDosen (KodeDsn, Sandi) values ('D09', 'x')")},
        {&reports, QStringLiteral("select Sandi from AkunDosen")},
        {&clerk, QStringLiteral("update AkunMahasiswa set HarusGanti = 0")},
        {&clerk, QStringLiteral("update AkunMahasiswa set Sandi = 'x'")},
        {&clerk, QStringLiteral("delete from AkunMahasiswa")},
        {&clerk, QStringLiteral("insert into AkunMahasiswa (NIM, Sandi) values ('2509999', 'x')")},
        {&reports, QStringLiteral("select Sandi from AkunMahasiswa")}};
    for (const auto& [connection, sql] : refusedActs) {
        // The flag starts anew for each statement, so one that succeeds is named in the failure. A
        // select goes through a Recordset and a change through Execute; either reports a refusal
        // by throwing DbError.
        bool refused = false;
        try {
            if (sql.startsWith(QLatin1String("select"))) {
                data::Recordset rs;
                rs.Open(sql, *connection);
            } else {
                connection->Execute(sql);
            }
        } catch (const data::DbError&) {
            refused = true;
        }
        QVERIFY2(refused, qPrintable(sql));
    }
}

// Whoever holds a printed transcript opens its code's page without a login:
// the student's name and NIM, when, the document and its values as printed,
// and whether a grade was corrected since. Nothing else of the student.
void TestWeb::aPrintedCopyIsVerified() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    const QHash<QString, QString> codes = printTranscripts(f, web);
    QCOMPARE(codes.size(), 2);
    const QString path = QStringLiteral("/verifikasi/") + codes[QStringLiteral("2501001")];
    Page p = web.get(path);
    QCOMPARE(p.status, 200);
    for (const char* shown :
         {"Dokumen ini asli", "<dd id=\"dokumen\">Transkrip Nilai</dd>",
          "<dd id=\"nama\">ANDI</dd>", "<dd id=\"nim\">2501001</dd>",
          // (as printed: the class's grades are not final yet)
          "<td>1101</td><td>ALGORITMA</td><td>1</td><td>3</td><td>85,00</td><td>A *)</td>",
          "<td>1102</td><td>BASIS DATA</td><td>1</td><td>3</td><td>70,00</td><td>B *)</td>"})
        QVERIFY2(p.body.contains(QLatin1String(shown)), shown);
    // The month's name is expected in Indonesian, whatever the machine's own language is.
    const QString today = QLocale(QLocale::Indonesian, QLocale::Indonesia)
                              .toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy"));
    QVERIFY2(p.body.contains(QStringLiteral("<dd id=\"dicetak\">") + today), qPrintable(p.body));
    // Neither the student's class and department, nor another's grades,
    // nor who printed it.
    for (const char* hidden : {"MI1A", "MANAJEMEN INFORMATIKA", "EKO", "login komputer", "Kelas"})
        QVERIFY2(!p.body.contains(QLatin1String(hidden)), hidden);
    QVERIFY(!p.body.contains(QStringLiteral("<script")));
    // The code as a person types it.
    QCOMPARE(web.get(path.toLower()).status, 200);
    // A corrected grade: the page says so and which row no longer holds; the
    // other student's copy still holds.
    f.exec(QStringLiteral("update Nilai set Total = 90, Grade = 'A' where NIM = '2501001' and "
                          "KodeMK = '1102'"));
    p = web.get(path);
    QCOMPARE(p.status, 200);
    QVERIFY2(p.body.contains(QStringLiteral("Nilai mahasiswa ini telah berubah sejak dokumen ini "
                                            "dicetak (perbaikan nilai)")),
             qPrintable(p.body));
    QVERIFY(p.body.contains(QStringLiteral("<td>A *)</td><td>4</td><td>12</td><td>sama</td>")));
    // Printed were 70,00 and B, 3 x 3 SKS = 9 points. They stay on the page though the database
    // now holds 90 and A; the last cell alone tells of the change.
    QVERIFY(p.body.contains(QStringLiteral("<td>70,00</td><td>B *)</td><td>3</td><td>9</td><td "
                                           "class=\"berubah\"><strong>berubah</strong>")));
    QVERIFY(web.get(QStringLiteral("/verifikasi/") + codes[QStringLiteral("2502001")])
                .body.contains(QStringLiteral("Dokumen ini asli")));
    // Every grade of the student gone: changed, too.
    f.exec(QStringLiteral("delete from Nilai where NIM = '2501001'"));
    QVERIFY(web.get(path).body.contains(QStringLiteral("telah berubah")));
    // The web only reads the record.
    QCOMPARE(test::count(f, QStringLiteral("Cetakan")), 2);
}

void TestWeb::unknownCodesAreToldAndThrottled_data() {
    QTest::addColumn<QString>("code");
    QTest::newRow("no printing's") << "AAAAAAAAAA";
    QTest::newRow("too short") << "ABC";
    // Decoded this is A' or '1'='1, which would match all rows if it were put into the query's
    // text.
    QTest::newRow("sql in the code") << "A'%20or%20'1'='1";
    QTest::newRow("very long") << QString(500, QLatin1Char('K'));
}
void TestWeb::unknownCodesAreToldAndThrottled() {
    QFETCH(QString, code);
    TestFolder f;
    fillCollege(f);
    Web web(f);
    // Real codes exist in the table, so the 404 shows a code that does not match and not an empty
    // table.
    const QHash<QString, QString> codes = printTranscripts(f, web);
    const Page p = web.get(QStringLiteral("/verifikasi/") + code);
    QCOMPARE(p.status, 404);
    QVERIFY2(p.body.contains(QStringLiteral("tidak dikenal: tidak ada dokumen yang dicetak "
                                            "dengan kode ini")),
             qPrintable(p.body));
    QVERIFY(!p.body.contains(QStringLiteral("ANDI")));
    // One address guessing codes waits, even for a real one; another does not.
    int status = 0;
    // The first unknown code was answered with 404; repeating it from the same address must lead
    // to 429 within 40 tries.
    for (int i = 0; i < 40 && status != 429; ++i)
        status = web.get(QStringLiteral("/verifikasi/") + code).status;
    QCOMPARE(status, 429);
    const QString real = QStringLiteral("/verifikasi/") + codes[QStringLiteral("2501001")];
    QCOMPARE(web.get(real).status, 429);
    // The other address is given through X-Real-IP, as a proxy would pass it on; the limit
    // therefore does not stop other readers.
    QCOMPARE(web.get(real, {{"X-Real-IP", "192.0.2.7"}}).status, 200);
    web.offset = 16 * 60;
    QCOMPARE(web.get(real).status, 200);
}

void TestWeb::studentsLogInWithTheirNim() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    const QString first = studentPassword(f, QStringLiteral("2501001"));
    const QString lecturers = firstPassword(f, QStringLiteral("D01"));
    // A NIM is no lecturer's code, nor a code a NIM: each kind has its own
    // accounts.
    const Page asLecturer = web.logIn(QStringLiteral("2501001"), first);
    // The password is right but belongs to a student's account, so the answer is that of a wrong
    // code or password.
    QCOMPARE(asLecturer.status, 401);
    QVERIFY(asLecturer.body.contains(QStringLiteral("Kode dosen atau sandi salah.")));
    const Page codeAsNim = web.logInStudent(QStringLiteral("D01"), lecturers);
    QCOMPARE(codeAsNim.status, 401);
    QVERIFY(codeAsNim.body.contains(QStringLiteral("NIM atau sandi salah.")));
    // The choice made is kept on the page that refused.
    QVERIFY(codeAsNim.body.contains(QStringLiteral("value=\"mahasiswa\" checked")));
    QCOMPARE(web.logInStudent(QStringLiteral("2501001"), QStringLiteral("salah")).status, 401);
    // The first password must be changed first, not to the NIM.
    QCOMPARE(web.logInStudent(QStringLiteral("2501001"), first).location, QStringLiteral("/sandi"));
    QCOMPARE(web.get(QStringLiteral("/nilai-saya")).location, QStringLiteral("/sandi"));
    QCOMPARE(web.get(QStringLiteral("/unduh/transkrip")).location, QStringLiteral("/sandi"));
    auto form = formOf(web.get(QStringLiteral("/sandi")).body, QStringLiteral("/sandi"));
    form[QStringLiteral("lama")] = first;
    form[QStringLiteral("baru")] = form[QStringLiteral("ulang")] = QStringLiteral("2501001");
    const Page nim = web.post(QStringLiteral("/sandi"), form);
    QCOMPARE(nim.status, 422);
    QVERIFY(nim.body.contains(QStringLiteral("Sandi baru tidak boleh sama dengan NIM.")));
    form[QStringLiteral("baru")] = form[QStringLiteral("ulang")] = QStringLiteral("rahasia-1");
    QCOMPARE(web.post(QStringLiteral("/sandi"), form).location, QStringLiteral("/nilai-saya"));
    QCOMPARE(ownerScalar(f, QStringLiteral("select HarusGanti from AkunMahasiswa where NIM = "
                                           "'2501001'"))
                 .toInt(),
             0);
    // Five wrong passwords lock the student's account as a lecturer's.
    web.cookie.clear();
    // One wrong password was already sent further up. That the full number is needed again shows
    // that the login or the change of password in between set the count back.
    for (int i = 0; i < data::webaccount::attemptsBeforeLock - 1; ++i)
        QCOMPARE(web.logInStudent(QStringLiteral("2501001"), QStringLiteral("salah")).status, 401);
    QCOMPARE(web.logInStudent(QStringLiteral("2501001"), QStringLiteral("salah")).status, 423);
    QCOMPARE(web.logInStudent(QStringLiteral("2501001"), QStringLiteral("rahasia-1")).status, 423);
    // The lecturer's account is another's: not locked.
    QCOMPARE(web.logIn(QStringLiteral("D01"), lecturers).location, QStringLiteral("/sandi"));
}

void TestWeb::aStudentSeesHisGrades() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    // Needs the web's folder, so Web is made first; the reports have to lie there before a
    // download is asked for.
    fillGrades(f, web.folderPath);
    web.logInAndi();
    // The newest semester first, each other one a link away.
    const Page newest = web.get(QStringLiteral("/nilai-saya"));
    QCOMPARE(newest.status, 200);
    QVERIFY(newest.body.contains(QStringLiteral("<h2>Semester 2</h2>")));
    QVERIFY(newest.body.contains(QStringLiteral("href=\"/nilai-saya?smt=1\"")));
    const Page first = web.get(QStringLiteral("/nilai-saya?smt=1"));
    QVERIFY(first.body.contains(QStringLiteral("ALGORITMA")));
    QVERIFY(first.body.contains(QStringLiteral("BASIS DATA")));
    QVERIFY(!first.body.contains(QStringLiteral("JARINGAN")));
    // The four marks, the total as the report writes it, the grade and remark.
    QVERIFY(first.body.contains(QStringLiteral("data-judul=\"UAS\">84<")));
    QVERIFY(first.body.contains(QStringLiteral("data-judul=\"Total\">85,00<")));
    QVERIFY(first.body.contains(QStringLiteral("MEMUASKAN")));
    // (A 4 x 3 + B 3 x 2) / 5 SKS; the final class is final, the other not.
    QVERIFY2(first.body.contains(QStringLiteral("Jumlah SKS: <strong>5</strong>. Indeks Prestasi "
                                                "Semester (IPS): <strong>3,60</strong>")),
             qPrintable(first.body));
    // 1102 has no entry in StatusNilai and is the one draft of the semester; the count shows that
    // the final course does not carry the remark.
    QCOMPARE(first.body.count(QStringLiteral("<strong>Belum final</strong> (Draf)")), 1);
    QVERIFY(first.body.contains(QStringLiteral("data-judul=\"Status\">Final<")));
    // The transcript: every semester, (12 + 6 + 4) / 7 SKS.
    const Page transcript = web.get(QStringLiteral("/transkrip"));
    QVERIFY(transcript.body.contains(QStringLiteral("JARINGAN")));
    QVERIFY(transcript.body.contains(QStringLiteral("Indeks Prestasi Kumulatif (IPK): "
                                                    "<strong>3,14</strong>")));
    const Page remedial = web.get(QStringLiteral("/remedial"));
    QVERIFY(remedial.body.contains(QStringLiteral("JARINGAN")));
    QVERIFY(remedial.body.contains(QStringLiteral("data-judul=\"Nilai Remedial\">65<")));
    // ALGORITMA is CITRA's remedial course, so it must not appear with ANDI.
    QVERIFY(!remedial.body.contains(QStringLiteral("ALGORITMA")));
    // A semester without his grades is told, not another's shown.
    QVERIFY(web.get(QStringLiteral("/nilai-saya?smt=7"))
                .body.contains(QStringLiteral("Belum ada nilai Anda untuk semester itu.")));
    // The documents are the report files' own, with his figures.
    const Page khs = web.get(QStringLiteral("/unduh/khs?smt=1"));
    QCOMPARE(khs.status, 200);
    QCOMPARE(QString::fromStdString(khs.headers.find("Content-Type")->second),
             QStringLiteral("application/pdf"));
    QVERIFY(khs.bytes.startsWith("%PDF"));
    const QString khsText = pdfText(khs.bytes);
    QVERIFY2(khsText.contains(QStringLiteral("KARTU HASIL STUDI")), qPrintable(khsText));
    QVERIFY(khsText.contains(QStringLiteral("3,60")));
    QVERIFY(!khsText.contains(QStringLiteral("JARINGAN")));
    const QString transcriptText = pdfText(web.get(QStringLiteral("/unduh/transkrip")).bytes);
    QVERIFY(transcriptText.contains(QStringLiteral("3,14")));
    // Each download is a printed copy like any other (its text layer writes
    // "fi" as one ligature): its own code, recorded
    // for him, which the verification page knows.
    QStringList codes;
    for (const QString& text : {khsText, transcriptText}) {
        // In the pattern \S* takes the ligature, whatever character pdftotext gives for it. The
        // ten characters captured are capital letters and digits from 2 to 9.
        const QRegularExpressionMatch code =
            QRegularExpression(QStringLiteral("Kode veri\\S*kasi: ([A-Z2-9]{10})")).match(text);
        QVERIFY2(code.hasMatch(), qPrintable(text));
        codes << code.captured(1);
        QVERIFY(web.get(QStringLiteral("/verifikasi/") + codes.last())
                    .body.contains(QStringLiteral("Dokumen ini asli")));
    }
    QVERIFY(codes[0] != codes[1]);
    QCOMPARE(
        test::scalar(f, QStringLiteral("select count(*) from Cetakan where NIM = ?"), {"2501001"})
            .toInt(),
        2);
}

// Every student route, with every parameter pointing at CITRA's rows: what
// comes back is ANDI's, or nothing of anybody's.
void TestWeb::aStudentReachesOnlyHisOwnRows_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shows"); // of ANDI's, on the page or in the PDF
    // Names the other student under several parameter names a route might read, and a class as
    // well. The session decides whose rows are shown, so these parameters must make no difference.
    const QString other = QStringLiteral("nim=2501002&NIM=2501002&kode=2501002&mk=1101&kelas="
                                         "MI1A");
    // A row is made once as GET and once as POST; the test turns the query into form fields for
    // the second.
    for (const char* m : {"GET", "POST"}) {
        const QString method = QLatin1String(m);
        const auto row = [&](const char* name, const QString& path, const char* shows) {
            QTest::newRow(qPrintable(method + QLatin1Char(' ') + QLatin1String(name)))
                << method << path << QString::fromLatin1(shows);
        };
        row("grades", QStringLiteral("/nilai-saya?smt=1&") + other, "MEMUASKAN");
        // Decoded the semester is 1' or '1'='1. No text is expected in return; what counts is that
        // nothing of CITRA's appears.
        row("grades of a semester of the other",
            QStringLiteral("/nilai-saya?smt=1%27%20or%20"
                           "%271%27=%271&") +
                other,
            "");
        row("transcript", QStringLiteral("/transkrip?") + other, "MEMUASKAN");
        row("remedial", QStringLiteral("/remedial?") + other, "JARINGAN");
        row("semester report", QStringLiteral("/unduh/khs?smt=1&") + other, "ALGORITMA");
        row("semester report, a formula for a semester",
            QStringLiteral("/unduh/khs?smt=1%27%20or%20%271%27=%271&") + other, "");
        row("transcript document", QStringLiteral("/unduh/transkrip?") + other, "JARINGAN");
        row("remedial document", QStringLiteral("/unduh/remedial?") + other, "JARINGAN");
        row("a lecturer's form", QStringLiteral("/unduh/form?") + other, "");
        row("a lecturer's class", QStringLiteral("/unduh/kelas?") + other, "");
        // As a POST this is a complete change of ANDI's own password, with parameters beside it
        // that name CITRA; her account must stay as it was.
        row("password",
            QStringLiteral("/sandi?lama=rahasia-1&baru=ganti-123&ulang=ganti-123&") + other, "");
    }
}

void TestWeb::aStudentReachesOnlyHisOwnRows() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, shows);
    TestFolder f;
    fillCollege(f);
    Web web(f);
    fillGrades(f, web.folderPath);
    web.logInAndi();
    // CITRA's account is left as it is, whatever ANDI sends.
    studentPassword(f, QStringLiteral("2501002"));
    // Password hash and change flag in one text, so one comparison covers both.
    const auto citra = [&] {
        return ownerScalar(f, QStringLiteral("select Sandi || HarusGanti from AkunMahasiswa "
                                             "where NIM = '2501002'"))
            .toString();
    };
    const QString before = citra();
    Page p;
    if (method == QLatin1String("GET")) {
        p = web.get(path);
    } else {
        // The same fields posted as a form, with the session's token.
        QHash<QString, QString> form;
        const QString query = path.mid(path.indexOf(QLatin1Char('?')) + 1);
        // A pair is split at its first equals sign: smt=1%27%20or%20%271%27=%271 gives the name
        // smt and keeps the second sign in the value. Decoding comes after the splitting, so an
        // encoded separator would not be taken for a real one.
        for (const QString& pair : query.split(QLatin1Char('&')))
            form.insert(QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 0, 0).toUtf8()),
                        QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 1).toUtf8()));
        // The token comes from the log-out form, which stands on the student's page. With it the
        // request is a valid form, and a refusal cannot be laid to a missing token.
        form[QStringLiteral("csrf")] =
            formOf(web.get(QStringLiteral("/nilai-saya")).body, QStringLiteral("/keluar"))
                .value(QStringLiteral("csrf"));
        p = web.post(path.left(path.indexOf(QLatin1Char('?'))), form);
        QCOMPARE(citra(), before);
        // Back to the student's first page: a form changes nothing here, but
        // his own password.
        if (p.status == 303) {
            QCOMPARE(p.location, QStringLiteral("/nilai-saya"));
            return;
        }
    }
    QCOMPARE(citra(), before);
    // A download is searched through its text, since the raw bytes of a PDF need not show a name
    // that is printed in it.
    const QString text = p.bytes.startsWith("%PDF") ? pdfText(p.bytes) : p.body;
    QVERIFY2(!text.contains(QStringLiteral("CITRA")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("2501002")), qPrintable(text));
    // KURANG is the remark of CITRA's grade, so her row is recognised even when it comes without
    // name or number.
    QVERIFY2(!text.contains(QStringLiteral("KURANG")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("DEWI")), qPrintable(text));
    // An empty shows leaves the status open: a refusal and a page without data are both right.
    if (!shows.isEmpty()) {
        QCOMPARE(p.status, 200);
        QVERIFY2(text.contains(shows), qPrintable(text));
    }
}

void TestWeb::sessionsKeepToTheirOwnPages_data() {
    QTest::addColumn<bool>("student");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    const QString klass = QStringLiteral("mk=1101&kelas=MI1A");
    // Four addresses by two methods give eight rows for the student; the lecturer gets six, with
    // GET alone.
    for (const char* path : {"/kelas", "/nilai", "/unduh/form", "/unduh/kelas"})
        for (const char* m : {"GET", "POST"})
            QTest::newRow(qPrintable(QStringLiteral("student %1 %2").arg(m, path)))
                << true << QString::fromLatin1(m) << QLatin1String(path) + QLatin1Char('?') + klass;
    for (const char* path : {"/nilai-saya", "/transkrip", "/remedial", "/unduh/khs",
                             "/unduh/transkrip", "/unduh/remedial"})
        QTest::newRow(qPrintable(QStringLiteral("lecturer GET %1").arg(path)))
            << false << QStringLiteral("GET")
            << QLatin1String(path) + QStringLiteral("?smt=1&nim=2501001");
}

void TestWeb::sessionsKeepToTheirOwnPages() {
    QFETCH(bool, student);
    QFETCH(QString, method);
    QFETCH(QString, path);
    TestFolder f;
    fillCollege(f);
    Web web(f);
    fillGrades(f, web.folderPath);
    if (student)
        web.logInAndi();
    else
        web.logInD01();
    Page p;
    if (method == QLatin1String("GET")) {
        p = web.get(path);
    } else {
        // classForm gives no fields here, as the student is refused the page, so the fields a save
        // needs are filled in by hand. The marks are 0, which would replace ANDI's stored 90 if
        // the save went through.
        auto form = web.classForm(); // (the student's session has none)
        form[QStringLiteral("mk")] = QStringLiteral("1101");
        form[QStringLiteral("kelas")] = QStringLiteral("MI1A");
        form[QStringLiteral("nim0")] = QStringLiteral("2501001");
        form[QStringLiteral("absen0")] = form[QStringLiteral("tugas0")] =
            form[QStringLiteral("uts0")] = form[QStringLiteral("uas0")] = QStringLiteral("0");
        form[QStringLiteral("aksi")] = QStringLiteral("simpan");
        // The token is valid for this session; the 403 must then come from the kind of account,
        // which the message checked below confirms.
        form[QStringLiteral("csrf")] =
            formOf(web.get(QStringLiteral("/nilai-saya")).body, QStringLiteral("/keluar"))
                .value(QStringLiteral("csrf"));
        p = web.post(path.left(path.indexOf(QLatin1Char('?'))), form);
    }
    QCOMPARE(p.status, 403);
    QVERIFY(!p.bytes.startsWith("%PDF"));
    QVERIFY(p.body.contains(student ? QStringLiteral("Halaman ini untuk dosen.")
                                    : QStringLiteral("Halaman ini untuk mahasiswa.")));
    QVERIFY(!p.body.contains(QStringLiteral("CITRA")));
    QVERIFY(!p.body.contains(QStringLiteral("MEMUASKAN")));
    // ANDI's 90 is stored as it was.
    QCOMPARE(test::scalar(f, QStringLiteral("select Absen from Nilai where NIM = '2501001' and "
                                            "KodeMK = '1101'"))
                 .toInt(),
             90);
}

void TestWeb::lecturersDownloadTheirOwnClasses_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("shows");
    QTest::addColumn<QStringList>("hides");
    // The class is written in lower case and must still be found as MI1A.
    QTest::newRow("his class's form")
        << "/unduh/form?mk=1101&kelas=mi1a" << 200 << QStringList{"DAFTAR NILAI", "ANDI", "DEWI"}
        << QStringList{"EKO"};
    // The grades of 1101 alone: ANDI's other courses are in the same class and must not come
    // along.
    QTest::newRow("his class's grades")
        << "/unduh/kelas?mk=1101&kelas=MI1A" << 200 << QStringList{"ANDI", "CITRA"}
        << QStringList{"BASIS DATA", "JARINGAN", "EKO"};
    QTest::newRow("another's class")
        << "/unduh/kelas?mk=1102&kelas=MI1B" << 403 << QStringList{} << QStringList{"EKO"};
    QTest::newRow("his course, another class")
        << "/unduh/form?mk=1101&kelas=MI1B" << 403 << QStringList{} << QStringList{"EKO"};
    // ANDI has a grade in 1102, and D01 teaches MI1A, but not this course there. The pair of
    // course and class is what counts.
    QTest::newRow("another's course, his class")
        << "/unduh/kelas?mk=1102&kelas=MI1A" << 403 << QStringList{} << QStringList{"ANDI"};
    // Decoded the class is MI1A' or '1'='1, which is no class of his and must not widen the
    // report's selection.
    QTest::newRow("a formula for a class")
        << "/unduh/form?mk=1101&kelas=MI1A%27%20or%20%271%27=%271" << 403 << QStringList{}
        << QStringList{"ANDI"};
}

void TestWeb::lecturersDownloadTheirOwnClasses() {
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QStringList, shows);
    QFETCH(QStringList, hides);
    TestFolder f;
    fillCollege(f);
    Web web(f);
    fillGrades(f, web.folderPath);
    web.logInD01();
    // The class page offers both documents.
    const QString classPage = web.get(QStringLiteral("/nilai?mk=1101&kelas=MI1A")).body;
    // The ampersand between the parameters is escaped in the attribute, hence &amp; in the
    // expected text.
    QVERIFY(classPage.contains(QStringLiteral("href=\"/unduh/form?mk=1101&amp;kelas=MI1A\"")));
    QVERIFY(classPage.contains(QStringLiteral("href=\"/unduh/kelas?mk=1101&amp;kelas=MI1A\"")));
    const Page p = web.get(path);
    QCOMPARE(p.status, status);
    const QString text = p.bytes.startsWith("%PDF") ? pdfText(p.bytes) : p.body;
    for (const QString& s : shows)
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(": ") + text));
    // The refused rows expect no text but do name a student who must not appear on the page of
    // refusal.
    for (const QString& s : hides)
        QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(": ") + text));
}

QTEST_MAIN(TestWeb)
#include "test_web.moc"
