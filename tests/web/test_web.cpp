// The routes of tovarin-web driven over HTTP as a browser would: the form
// fields of each page sent back, the session cookie kept, the database read
// back with plain SQL.

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/LecturerAccount.h"
#include "data/Recordset.h"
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

struct Page {
    int status = 0;
    QString body;
    QString location;
    QString setCookie;
    httplib::Headers headers;
};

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
    const qsizetype start = body.indexOf(QStringLiteral("action=\"%1\"").arg(action));
    const qsizetype end = body.indexOf(QStringLiteral("</form>"), start);
    const QString form = body.mid(start, end - start);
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
    f.exec(QStringLiteral("insert into DETAILDOSEN (KodeDsn, KodeMK, Kelas) values "
                          "('D01', '1101', 'MI1A'), ('D02', '1102', 'MI1B')"));
    const char* students[][3] = {{"2501001", "ANDI", "MI1A"},
                                 {"2501002", "CITRA", "MI1A"},
                                 {"2501003", "DEWI", "MI1A"},
                                 {"2502001", "EKO", "MI1B"}};
    for (const auto& s : students) {
        f.exec(QStringLiteral("insert into Mahasiswa (NIM, NamaMhs, Kelas) values (?, ?, ?)"),
               {s[0], s[1], s[2]});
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
    f.exec(QStringLiteral("do $$begin if not exists (select from pg_roles where rolname = "
                          "'tovarin_webtest') then create role tovarin_webtest login in role "
                          "tovarin_program, tovarin_web; end if; end$$"));
    QFile in(f.path() + QStringLiteral("/DBNILAI.server"));
    in.open(QIODevice::ReadOnly);
    QString setting = QString::fromUtf8(in.readAll());
    setting.replace(QRegularExpression(QStringLiteral("(^|\\n)user = [^\\n]*")),
                    QStringLiteral("\\1user = tovarin_webtest"));
    QFile out(dir.path() + QStringLiteral("/DBNILAI.server"));
    out.open(QIODevice::WriteOnly);
    out.write(setting.toUtf8());
    return dir.path();
}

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
    explicit Web(const TestFolder& f) : folder(f) {
        data::setApplicationFolder(QString());
        web::Settings settings;
        settings.folder = webFolder(f, m_dir);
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
    ~Web() {
        server->stop();
        m_thread.join();
    }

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
        httplib::MultipartFormDataItems items;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            items.push_back({it.key().toStdString(), it.value().toStdString(), "", ""});
        if (!fileName.isNull())
            items.push_back({"berkas", bytes.toStdString(), fileName.toStdString(),
                             "application/octet-stream"});
        return answer(client->Post("/unggah", withCookie({}), items));
    }
    Page logIn(const QString& kode, const QString& password) {
        auto form = formOf(get(QStringLiteral("/masuk")).body, QStringLiteral("/masuk"));
        form[QStringLiteral("kode")] = kode;
        form[QStringLiteral("sandi")] = password;
        return post(QStringLiteral("/masuk"), form);
    }
    // D01 logged in with his own password (the first one changed).
    void logInD01() { logInAs(QStringLiteral("D01")); }
    void logInAs(const QString& kode) {
        const QString first = firstPassword(folder, kode);
        logIn(kode, first);
        auto form = formOf(get(QStringLiteral("/sandi")).body, QStringLiteral("/sandi"));
        form[QStringLiteral("lama")] = first;
        form[QStringLiteral("baru")] = form[QStringLiteral("ulang")] = QStringLiteral("rahasia-1");
        QCOMPARE(post(QStringLiteral("/sandi"), form).status, 303);
    }
    QHash<QString, QString> classForm(const QString& mk = QStringLiteral("1101"),
                                      const QString& kelas = QStringLiteral("MI1A")) {
        const Page p = get(QStringLiteral("/nilai?mk=%1&kelas=%2").arg(mk, kelas));
        return formOf(p.body, QStringLiteral("/nilai"));
    }
    // The four marks of each of the class's rows, in the order of the page.
    static void type(QHash<QString, QString>& form, const QList<QStringList>& marks) {
        for (int i = 0; i < marks.size(); ++i)
            for (int m = 0; m < 4; ++m)
                form[QStringLiteral("%1%2").arg(QLatin1String(names[m])).arg(i)] = marks[i][m];
    }

    const TestFolder& folder;
    std::atomic<qint64> offset{0};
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
        if (!r)
            return p;
        p.status = r->status;
        p.body = QString::fromStdString(r->body);
        p.location = QString::fromStdString(r->get_header_value("Location"));
        p.setCookie = QString::fromStdString(r->get_header_value("Set-Cookie"));
        p.headers = r->headers;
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
    return rs.Eof() ? QVariant() : rs.Field(rs.FieldNames().value(0));
}

int nilaiRows(const TestFolder& f) {
    return test::scalar(f, QStringLiteral("select count(*) from Nilai")).toInt();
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
    members.push_back({QStringLiteral("xl/media/isi.bin"), QByteArray(16 << 20, '\0')});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bom.xlsx"));
    wb::writeZip(path, members);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

const Lines classFile{markHeader,
                      {"2501001", "80", "90", "70", "60"},
                      {"2501002", "100", "100", "100", "100"},
                      {"2501003", "0", "10", "20", "39"}};

} // namespace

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
    void anExpiredSessionKeepsTheTypedMarks();
    void formsNeedTheirToken();
    void loginsAreThrottled();
    void cookiesAndHeaders();
    void oversizedRequestsAreRefused();
    void clerksCannotChangeTheAccounts();
};

void TestWeb::firstLoginMustChangeThePassword() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    const QString first = firstPassword(f, QStringLiteral("D01"));
    web.get(QStringLiteral("/masuk"));
    const QString before = web.cookie;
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
    const QString hash =
        ownerScalar(f, QStringLiteral("select Sandi from AkunDosen where KodeDsn = 'D01'"))
            .toString();
    auto form = formOf(web.get(QStringLiteral("/sandi")).body, QStringLiteral("/sandi"));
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
    QCOMPARE(saved.status, 303);
    QCOMPARE(saved.location, QStringLiteral("/nilai?mk=1101&kelas=MI1A"));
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
    second[QStringLiteral("uts0")] = QStringLiteral("90");
    second[QStringLiteral("aksi")] = QStringLiteral("simpan");
    QCOMPARE(web.post(QStringLiteral("/nilai"), second).status, 303);
    QCOMPARE(test::rows(f, QStringLiteral("select NIM, UTS, Total from Nilai order by NIM")),
             QStringList({"2501001|90|77", "2501002|100|100", "2501003|20|23.6"}));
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
    Web::type(form, {{"80", "90", "70", "60"}, {"80", "90", mark, "60"}, {"1", "2", "3", "4"}});
    form[QStringLiteral("aksi")] = QStringLiteral("simpan");
    const Page p = web.post(QStringLiteral("/nilai"), form);
    QCOMPARE(p.status, 422);
    QVERIFY2(p.body.contains(web::pages::escaped(message)), qPrintable(p.body));
    // What was typed stays in the form.
    QCOMPARE(formOf(p.body, QStringLiteral("/nilai")).value(QStringLiteral("uts1")), mark);
    QCOMPARE(nilaiRows(f), 0);
}

void TestWeb::onlyTheLecturersOwnClasses_data() {
    QTest::addColumn<QString>("mk");
    QTest::addColumn<QString>("kelas");
    QTest::addColumn<QString>("nim0");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("another's class") << "1102"
                                     << "MI1B"
                                     << "" << 403 << "Mata kuliah dan kelas ini tidak Anda ajar.";
    QTest::newRow("his course, another class") << "1101"
                                               << "MI1B"
                                               << "" << 403 << "tidak Anda ajar";
    QTest::newRow("another class's student")
        << "1101"
        << "MI1A"
        << "2502001" << 403 << "NIM 2502001 bukan mahasiswa kelas MI1A.";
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
    auto page = web.classForm();
    // Meanwhile the office changes a mark.
    f.exec(QStringLiteral("update Nilai set UTS = 85, Total = 75.5 where NIM = '2501002'"));
    page[QStringLiteral("uas0")] = QStringLiteral("100");
    page[QStringLiteral("aksi")] = QStringLiteral("simpan");
    const Page p = web.post(QStringLiteral("/nilai"), page);
    QCOMPARE(p.status, 409);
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
    const QStringList asTyped{"2501001|80|90|70|60|71|C|CUKUP",
                              "2501002|100|100|100|100|100|A|MEMUASKAN",
                              "2501003|0|10|20|39|23.6|E|GAGAL"};
    QTest::newRow("a workbook, the first grades")
        << false << "Nilai MI1A.xlsx" << workbookOf(classFile) << asTyped << "";
    QTest::newRow("a CSV, the first grades")
        << false << "nilai.csv" << csvOf(classFile) << asTyped << "";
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
    if (storedBefore) {
        auto form = web.classForm();
        Web::type(form, {{"1", "1", "1", "1"}, {"2", "2", "2", "2"}, {"3", "3", "3", "3"}});
        form[QStringLiteral("aksi")] = QStringLiteral("simpan");
        QCOMPARE(web.post(QStringLiteral("/nilai"), form).status, 303);
    }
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
    QTest::newRow("a picture named as CSV")
        << mk << kelas << true << "nilai.csv" << QByteArray("\x89PNG\r\n\x1a\n\xff\xfe\x00", 11)
        << 422 << QStringList{"Berkas nilai.csv tidak dapat dibaca: bukan teks UTF-8"};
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
    int budiStatus = 0, sariStatus = 0;
    {
        test::HeldElsewhere clerk(f, QStringLiteral("Nilai"), test::HeldElsewhere::How::Writing,
                                  1000);
        std::thread first([&] { budiStatus = web.post(QStringLiteral("/nilai"), budi).status; });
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
    QCOMPARE(test::rows(f, QStringLiteral("select distinct Kelas, NamaOpr, Operasi from "
                                          "RiwayatNilai order by Kelas")),
             QStringList({"MI1A|D01 BUDI|web", "MI1B|D02 SARI|web"}));
}

void TestWeb::aClassOpenOnAPcIsRefused() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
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
    f.exec(QStringLiteral("insert into StatusNilai (Periode, KodeMK, Kelas, Status, DisahkanOleh, "
                          "DisahkanPada) select Kode, '1101', 'MI1A', 'Final', 'RINA', "
                          "'2027-01-04 10:00:00' from Periode where Aktif = 1"));
    Web web(f);
    web.logInD01();
    auto form = web.classForm();
    Web::type(form, {{"80", "90", "70", "60"}, {"80", "90", "70", "60"}, {"1", "2", "3", "4"}});
    form[QStringLiteral("aksi")] = QStringLiteral("simpan");
    const Page p = web.post(QStringLiteral("/nilai"), form);
    QCOMPARE(p.status, 409);
    QVERIFY2(p.body.contains(QStringLiteral("Nilai kelas ini sudah final, disahkan oleh RINA pada "
                                            "2027-01-04 10:00:00.")),
             qPrintable(p.body));
    // Nor a file of its marks, which is not even read.
    const Page uploaded = web.upload(formOf(p.body, QStringLiteral("/unggah")),
                                     QStringLiteral("nilai.csv"), csvOf(classFile));
    QCOMPARE(uploaded.status, 409);
    QVERIFY2(uploaded.body.contains(QStringLiteral("Nilai kelas ini sudah final, disahkan oleh "
                                                   "RINA pada 2027-01-04 10:00:00. Berkas tidak "
                                                   "dibaca.")),
             qPrintable(uploaded.body));
    QCOMPARE(nilaiRows(f), 0);
}

void TestWeb::anExpiredSessionKeepsTheTypedMarks() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    web.logInD01();
    auto form = web.classForm();
    Web::type(form, {{"80", "90", "70", "60"}, {"81", "91", "71", "61"}, {"1", "2", "3", "4"}});
    form[QStringLiteral("aksi")] = QStringLiteral("simpan");
    web.offset = 31 * 60;
    const Page expired = web.post(QStringLiteral("/nilai"), form);
    QCOMPARE(expired.status, 401);
    QVERIFY(expired.body.contains(QStringLiteral("Sesi Anda sudah berakhir")));
    QCOMPARE(nilaiRows(f), 0);
    auto login = formOf(expired.body, QStringLiteral("/masuk"));
    QCOMPARE(login.value(QStringLiteral("simpan_tugas1")), QStringLiteral("91"));
    login[QStringLiteral("kode")] = QStringLiteral("D01");
    login[QStringLiteral("sandi")] = QStringLiteral("rahasia-1");
    const Page back = web.post(QStringLiteral("/masuk"), login);
    QCOMPARE(back.status, 200);
    QVERIFY(back.body.contains(QStringLiteral("BELUM disimpan")));
    QCOMPARE(nilaiRows(f), 0);
    auto again = formOf(back.body, QStringLiteral("/nilai"));
    QCOMPARE(again.value(QStringLiteral("tugas1")), QStringLiteral("91"));
    again[QStringLiteral("aksi")] = QStringLiteral("simpan");
    QCOMPARE(web.post(QStringLiteral("/nilai"), again).status, 303);
    QCOMPARE(
        test::scalar(f, QStringLiteral("select Tugas from Nilai where NIM = '2501002'")).toInt(),
        91);
    // A file sent as the session ended is not read: it is asked for again.
    const auto upload = formOf(web.get(QStringLiteral("/nilai?mk=1101&kelas=MI1A")).body,
                               QStringLiteral("/unggah"));
    web.offset = 2 * 31 * 60;
    const Page late = web.upload(upload, QStringLiteral("nilai.csv"), csvOf(classFile));
    QCOMPARE(late.status, 401);
    QVERIFY2(late.body.contains(QStringLiteral("Berkas yang Anda unggah belum dibaca; setelah "
                                               "masuk, unggah lagi berkas itu.")),
             qPrintable(late.body));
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
    QCOMPARE(web.get(QStringLiteral("/kelas")).status, 200);
}

void TestWeb::loginsAreThrottled() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    const QString first = firstPassword(f, QStringLiteral("D01"));
    for (int i = 1; i < data::lecturer::attemptsBeforeLock; ++i)
        QCOMPARE(web.logIn(QStringLiteral("D01"), QStringLiteral("salah")).status, 401);
    const Page locked = web.logIn(QStringLiteral("D01"), QStringLiteral("salah"));
    QCOMPARE(locked.status, 423);
    QVERIFY(locked.body.contains(QStringLiteral("Akun D01 dikunci sampai pukul")));
    // Locked, even the right password is refused, until the lock ends.
    QCOMPARE(web.logIn(QStringLiteral("D01"), first).status, 423);
    web.offset = (data::lecturer::lockMinutes + 1) * 60;
    QCOMPARE(web.logIn(QStringLiteral("D01"), first).status, 303);
    // One address trying many accounts is stopped too.
    web.cookie.clear();
    int status = 0;
    for (int i = 0; i < 40 && status != 429; ++i)
        status = web.logIn(QStringLiteral("X%1").arg(i), QStringLiteral("salah")).status;
    QCOMPARE(status, 429);
    QCOMPARE(web.logIn(QStringLiteral("D01"), first).status, 429);
}

void TestWeb::cookiesAndHeaders() {
    TestFolder f;
    fillCollege(f);
    Web web(f);
    const Page plain = web.get(QStringLiteral("/masuk"));
    QVERIFY(plain.setCookie.contains(QStringLiteral("HttpOnly")));
    QVERIFY(plain.setCookie.contains(QStringLiteral("SameSite=Strict")));
    QVERIFY(!plain.setCookie.contains(QStringLiteral("Secure")));
    QVERIFY(!plain.body.contains(QStringLiteral("<script")));
    const auto csp = plain.headers.find("Content-Security-Policy");
    QVERIFY(csp != plain.headers.end());
    QVERIFY(QString::fromStdString(csp->second).contains(QStringLiteral("default-src 'none'")));
    web.cookie.clear();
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
    // A clerk's backup reads every table, the accounts too; no clerk changes
    // one, and the reports never see the hashes.
    data::Connection clerk;
    clerk.Open(f.connectionString());
    data::Connection reports;
    reports.OpenForReports(f.connectionString());
    const QList<std::pair<data::Connection*, QString>> refusedActs{
        {&clerk, QStringLiteral("update AkunDosen set HarusGanti = 0")},
        {&clerk, QStringLiteral("update AkunDosen set Sandi = 'x'")},
        {&clerk, QStringLiteral("delete from AkunDosen")},
        {&clerk, QStringLiteral("insert into AkunDosen (KodeDsn, Sandi) values ('D09', 'x')")},
        {&reports, QStringLiteral("select Sandi from AkunDosen")}};
    for (const auto& [connection, sql] : refusedActs) {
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

QTEST_GUILESS_MAIN(TestWeb)
#include "test_web.moc"
