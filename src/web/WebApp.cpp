/*
 * Turns a request into a reply: handle finds or opens the session, and route checks the form
 * token, the address, the login and the role before one handler runs. Handlers work on a copy of
 * the session, so what they change reaches the next request only through m_sessions.update.
 * Database work runs inside withDatabase, and a DbError that escapes a handler becomes a 503 page
 * in handle. After a save, a submission or a password change the handler leaves a notice in the
 * session and redirects, and the next page that takes the notice tells it once.
 */
#include "WebApp.h"

#include "ClassMarks.h"
#include "Pages.h"
#include "data/AppFolder.h"
#include "data/DbError.h"
#include "data/History.h"
#include "data/LecturerAccount.h"
#include "data/StudentAccount.h"

#include <QTextStream>
#include <QUrl>

namespace tovarin::web {

using pages::Notice;

namespace {

// Asked for when a password is changed, not at the login, so a shorter first password still works
// until then.
constexpr int minimumPasswordLength = 8;
// Failed logins from one address within the window before it must wait.
constexpr int addressAttempts = 20;
constexpr int addressWindowMinutes = 15;

Reply page(const QString& html, int status = 200) {
    Reply r;
    r.status = status;
    r.body = html;
    return r;
}

// A 303 makes the browser fetch the target with GET, so reloading the page after a save does not
// send the form again.
Reply redirect(const QString& to) {
    Reply r;
    r.status = 303;
    r.location = to;
    return r;
}

Notice error(const QStringList& lines) {
    return {Notice::Error, lines};
}

// An empty line gives an empty Notice, so handlers can pass s.notice without looking whether there
// is one.
Notice info(const QString& line) {
    return line.isEmpty() ? Notice{} : Notice{Notice::Info, {line}};
}

// Both values go into one arg call: percent signs from encoding the first, as in %20, are then not
// taken for place markers when the second is filled in.
QString classAddress(const Teaching& t) {
    return QStringLiteral("/nilai?mk=%1&kelas=%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(t.kodeMK)),
             QString::fromLatin1(QUrl::toPercentEncoding(t.kelas)));
}

// The marks typed into a class form, by field and NIM ("uts:2501001").
QHash<QString, QString> typedByNim(const QHash<QString, QString>& form) {
    // The rows are numbered from 0 and the loop stops at the first missing number: nim0, nim1,
    // nim3 gives two rows. Keying by NIM frees the marks from the row order, which may differ when
    // the class is read again. With nim0=2501001 and uts0=75 the entry is "uts:2501001" with "75".
    QHash<QString, QString> typed;
    for (int i = 0; form.contains(QStringLiteral("nim%1").arg(i)); ++i) {
        const QString nim = form.value(QStringLiteral("nim%1").arg(i)).trimmed();
        for (const char* m : {"absen", "tugas", "uts", "uas"})
            typed.insert(QLatin1String(m) + QLatin1Char(':') + nim,
                         form.value(QLatin1String(m) + QString::number(i)));
    }
    return typed;
}

// The class as the form says the page read it: the rows' marks and results
// from the form, so that what changed since is still told at the next save.
ClassRows asPosted(const ClassRows& now, const QHash<QString, QString>& form) {
    ClassRows read;
    read.state = now.state;
    // Any value but "ubah", or none, counts as a page that was opened for a first entry.
    read.read = form.value(QStringLiteral("baca")) == QLatin1String("ubah")
                    ? grades::SaveKind::Updated
                    : grades::SaveKind::Inserted;
    QHash<QString, QString> asli;
    for (int i = 0; form.contains(QStringLiteral("nim%1").arg(i)); ++i)
        asli.insert(form.value(QStringLiteral("nim%1").arg(i)).trimmed(),
                    form.value(QStringLiteral("asli%1").arg(i)));
    // The rows come from the class as it is now. A student the form does not mention keeps his
    // stored values, and a NIM that is only in the form adds no row.
    for (const grades::GradeRow& row : now.rows) {
        grades::GradeRow r = row;
        const QString nim = row.nim.toString();
        if (asli.contains(nim)) {
            // The cells stand in the fixed order of the names below, parted by bars. A text with
            // too few cells leaves the rest empty: "80|75|70" sets absen, tugas and uts, and the
            // other four become empty strings.
            const QStringList cells = asli.value(nim).split(QLatin1Char('|'));
            int k = 0;
            for (const char* name : {"absen", "tugas", "uts", "uas", "total", "grade", "ket"})
                r.set(QLatin1String(name), cells.value(k++));
        }
        read.rows.push_back(r);
    }
    return read;
}

// The lines of a database error the lecturer can read (what happened and
// what to do); the administrator's part goes to the log.
QStringList forLecturer(const data::DbError& e) {
    // The message parts its lines with carriage returns; empty ones are dropped here.
    QStringList lines = e.message().split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QLatin1String("Keterangan untuk administrator"))) {
            lines = lines.mid(0, i);
            break;
        }
    return lines;
}

// The lecturer asked for a course and class he does not teach: refused
// before anything of it is read (`stored`: the refusal of a save says so).
Reply notTheirClass(Session& s, bool stored) {
    return page(
        pages::plain(&s, QStringLiteral("Bukan kelas Anda"),
                     error({QStringLiteral("Mata kuliah dan kelas ini tidak Anda ajar.") +
                            (stored ? QStringLiteral(" Tidak ada yang disimpan.") : QString())})),
        403);
}
} // namespace

// The other members read m_settings, not the parameter, which has been moved from by then. Members
// are initialised in the order of their declaration, so m_settings must stay declared before them.
WebApp::WebApp(Settings settings)
    : m_settings(std::move(settings)), m_sessions(m_settings.idleMinutes, m_settings.maxHours),
      m_addresses(addressAttempts, addressWindowMinutes),
      m_pool(m_settings.folder, m_settings.connections) {}

// Also used for students: key() and name() give the NIM and name when the session is a student's.
QString WebApp::lecturerName(const Session& s) {
    return s.key() + QLatin1Char(' ') + s.name();
}

Reply WebApp::handle(const Request& r) {
    // Answered before the session is looked up, so fetching the style sheet neither opens a
    // session nor counts as a visit to one.
    if (r.method == QLatin1String("GET") && r.path == QLatin1String("/gaya.css")) {
        Reply css = page(pages::styleSheet());
        css.contentType = QStringLiteral("text/css; charset=utf-8");
        return css;
    }
    const QDateTime now = m_settings.now();
    std::optional<Session> found = m_sessions.find(r.sessionToken, now);
    // A token came with the request but no live session has it: it ran out, was closed, or was
    // lost in a restart. A visitor without a cookie is not counted as expired.
    const bool expired = !found && !r.sessionToken.isEmpty();
    // `s` is a copy that the handlers change freely; the stored session follows only on update.
    Session s = found ? *found : m_sessions.open(now, r.sessionToken);
    Reply reply;
    try {
        // The new session has another form token than the form that was sent, so route would
        // refuse it as an invalid form. Catching it here lets the page say that the session ended
        // and keep the marks. The login form is left to route.
        if (expired && r.method == QLatin1String("POST") && r.path != QLatin1String("/masuk")) {
            // The session ended before the form was sent: nothing is done;
            // a class form's marks go through the login page untouched.
            QHash<QString, QString> kept;
            // The form token is left out because it belongs to the ended session, and the action
            // because nothing may be stored merely by logging in: Masuk_Post puts its own action
            // in.
            if (r.path == QLatin1String("/nilai"))
                for (auto it = r.fields.cbegin(); it != r.fields.cend(); ++it)
                    if (it.key() != QLatin1String("csrf") && it.key() != QLatin1String("aksi"))
                        kept.insert(it.key(), it.value());
            QStringList lines{QStringLiteral("Sesi Anda sudah berakhir; silakan masuk lagi.")};
            if (!kept.isEmpty())
                lines << QStringLiteral("Nilai yang Anda ketik BELUM disimpan; setelah masuk "
                                        "nilai itu ditampilkan lagi untuk disimpan.");
            if (r.path == QLatin1String("/unggah"))
                lines << QStringLiteral("Berkas yang Anda unggah belum dibaca; setelah masuk, "
                                        "unggah lagi berkas itu.");
            reply = page(pages::login(s, {}, false, error(lines), kept), 401);
        } else {
            reply = route(r, s);
        }
    } catch (const data::DbError& e) {
        // The whole message goes to the log, with its carriage returns made spaces so that it
        // stays on one line; the page gets only the part forLecturer keeps.
        QTextStream(stderr) << "tovarin-web: " << r.method << ' ' << r.path << ": "
                            << QString(e.message()).replace(QLatin1Char('\r'), QLatin1Char(' '))
                            << "\n";
        Notice n = error(forLecturer(e));
        n.lines << QStringLiteral("Tidak ada yang disimpan. Coba lagi sebentar lagi.");
        reply = page(pages::plain(&s, QStringLiteral("Database tidak dapat dipakai"), n), 503);
    }
    // Sends the cookie of a session opened above, unless the handler set its own token or dropped
    // the cookie. After a login s.token names a session that has already been replaced, so
    // overwriting the handler's token would log the visitor out at once.
    if (reply.cookieToken.isEmpty() && !found && !reply.dropCookie)
        reply.cookieToken = s.token;
    return reply;
}

Reply WebApp::route(const Request& r, Session& s) {
    const bool get = r.method == QLatin1String("GET");
    const bool post = r.method == QLatin1String("POST");
    // Comes before the path is looked at, so it holds for the login form as well as for saving,
    // submitting and logging out.
    if (post && !Sessions::formTokenMatches(s, r.fields.value(QStringLiteral("csrf")))) {
        // A form of another session, an old page or another site's.
        Notice n = error({QStringLiteral("Formulir ini sudah tidak berlaku (halaman lama atau "
                                         "dari situs lain). Tidak ada yang disimpan; muat ulang "
                                         "halaman lalu coba lagi.")});
        return page(pages::plain(&s, QStringLiteral("Formulir tidak berlaku"), n), 403);
    }
    if (r.path == QLatin1String("/masuk"))
        return get ? Masuk_Get(r, s) : Masuk_Post(r, s);
    if (r.path == QLatin1String("/") && get)
        return redirect(s.loggedIn() ? pages::home(s) : QStringLiteral("/masuk"));
    // Must stand before the login check below, since whoever holds a printed copy has no account;
    // the path is not among the known ones either and would end as a 404.
    if (get && r.path.startsWith(QLatin1String("/verifikasi/")))
        return Verifikasi_Get(r);
    const bool forStudents = pages::forStudents(r.path);
    const bool known = r.path == QLatin1String("/keluar") || r.path == QLatin1String("/sandi") ||
                       r.path == QLatin1String("/kelas") || r.path == QLatin1String("/nilai") ||
                       r.path == QLatin1String("/unggah") || forStudents ||
                       pages::forLecturers(r.path);
    // An unknown address is told before the login is asked for, so a visitor gets the 404 and not
    // the login page.
    if (!known || !(get || post))
        return page(pages::plain(&s, QStringLiteral("Halaman tidak ada"),
                                 error({QStringLiteral("Alamat ini tidak ada.")})),
                    404);
    if (!s.loggedIn())
        return redirect(QStringLiteral("/masuk"));
    // Stands before the check of mustChange, so a user who has not yet changed the first password
    // can still log out. Opening the address with GET does not log out: that takes a POST with the
    // form token.
    if (r.path == QLatin1String("/keluar"))
        return post ? Keluar_Post(r, s) : redirect(pages::home(s));
    // Serves both roles, and must come before the redirect for mustChange, which would otherwise
    // send this page to itself without end.
    if (r.path == QLatin1String("/sandi"))
        return get ? Sandi_Get(r, s) : Sandi_Post(r, s);
    // Until the first password is changed, nothing else opens.
    if (s.mustChange)
        return redirect(QStringLiteral("/sandi"));
    // A student's session opens only the students' pages, a lecturer's only
    // the lecturers'.
    if (forStudents != s.student())
        return page(pages::plain(&s, QStringLiteral("Bukan halaman Anda"),
                                 error({s.student() ? QStringLiteral("Halaman ini untuk dosen.")
                                                    : QStringLiteral("Halaman ini untuk "
                                                                     "mahasiswa.")})),
                    403);
    // Both roles come through here; the check above has already matched the path with the kind of
    // session.
    if (r.path.startsWith(QLatin1String("/unduh/")))
        return get ? Unduh_Get(r, s) : redirect(pages::home(s));
    // The last branch takes every student path not named before it, so a page added to
    // pages::forStudents needs its own branch here or it shows the remedial page.
    if (forStudents)
        return !get                                     ? redirect(pages::home(s))
               : r.path == QLatin1String("/nilai-saya") ? NilaiSaya_Get(r, s)
               : r.path == QLatin1String("/transkrip")  ? Transkrip_Get(r, s)
                                                        : Remedial_Get(r, s);
    if (r.path == QLatin1String("/kelas"))
        return get ? KelasSaya_Get(r, s) : redirect(QStringLiteral("/kelas"));
    if (r.path == QLatin1String("/unggah"))
        return post ? Unggah_Post(r, s) : redirect(QStringLiteral("/kelas"));
    // What is left is treated as /nilai. A new lecturers' path must be handled above this line.
    return get ? Nilai_Get(r, s) : Nilai_Post(r, s);
}

Reply WebApp::Masuk_Get(const Request& r, Session& s) {
    if (s.loggedIn())
        return redirect(pages::home(s));
    // `peran` in the address picks the student's form; anything else, or nothing, gives the
    // lecturer's.
    return page(pages::login(
        s, {}, r.fields.value(QStringLiteral("peran")) == QLatin1String("mahasiswa"), {}));
}

Reply WebApp::Masuk_Post(const Request& r, Session& s) {
    // The code is trimmed and put in capitals, so " d01 " becomes "D01"; the password is taken
    // exactly as typed.
    const QString kode = r.fields.value(QStringLiteral("kode")).trimmed().toUpper();
    const QString sandi = r.fields.value(QStringLiteral("sandi"));
    // Who logs in: a lecturer unless the form says a student.
    const bool student = r.fields.value(QStringLiteral("peran")) == QLatin1String("mahasiswa");
    const data::webaccount::Kind& kind = student ? data::student::kind : data::lecturer::kind;
    // Marks carried through the login form have the prefix "simpan_", 7 characters long:
    // "simpan_uts0" becomes "uts0" again. Each failed attempt below hands them back to the login
    // page, so a mistyped password does not lose them.
    QHash<QString, QString> kept;
    for (auto it = r.fields.cbegin(); it != r.fields.cend(); ++it)
        if (it.key().startsWith(QLatin1String("simpan_")))
            kept.insert(it.key().mid(7), it.value());
    const QDateTime now = m_settings.now();
    // Asked before the database is opened: while the address waits, its attempts never reach an
    // account.
    if (const int wait = m_addresses.waitMinutes(r.address, now); wait > 0)
        return page(pages::login(s, kode, student,
                                 error({QStringLiteral("Terlalu banyak percobaan masuk yang "
                                                       "gagal dari alamat ini. Coba lagi dalam "
                                                       "%1 menit.")
                                            .arg(wait)}),
                                 kept),
                    429);
    // Nobody is logged in yet, so there is no name to pass.
    const data::webaccount::Login login = withDatabase(QString(), [&](data::Connection& c) {
        return data::webaccount::logIn(c, kind, kode, sandi, now);
    });
    if (login.outcome == data::webaccount::Outcome::Locked) {
        // An attempt on a locked account counts against the address too, just like a refused one.
        m_addresses.failed(r.address, now);
        return page(
            pages::login(s, kode, student,
                         error({QStringLiteral("Akun %1 dikunci sampai pukul %2 karena sandi "
                                               "salah %3 kali berturut-turut. Coba lagi setelah "
                                               "itu, atau minta bagian akademik menyetel sandi "
                                               "baru.")
                                    .arg(login.key, login.lockedUntil.toLocalTime().toString(
                                                        QStringLiteral("HH:mm")))
                                    .arg(data::lecturer::attemptsBeforeLock)}),
                         kept),
            423);
    }
    if (login.outcome == data::webaccount::Outcome::Refused) {
        m_addresses.failed(r.address, now);
        // One message covers a wrong code and a wrong password, without saying which it was.
        return page(pages::login(s, kode, student,
                                 error({student ? QStringLiteral("NIM atau sandi salah.")
                                                : QStringLiteral("Kode dosen atau sandi salah.")}),
                                 kept),
                    401);
    }
    // A new session at the login: a token known before it is worth nothing.
    Session in = student
                     ? m_sessions.openStudent(now, s.token, login.key, login.name, login.mustChange)
                     : m_sessions.open(now, s.token, login.key, login.name, login.mustChange);
    Reply reply;
    // `in` is a copy as well, so the notice must be stored with update before the redirect, or the
    // password page would not have it.
    if (in.mustChange) {
        in.notice = QStringLiteral("Ini sandi pertama Anda dari bagian akademik: gantilah "
                                   "dahulu dengan sandi Anda sendiri.");
        m_sessions.update(in);
        reply = redirect(QStringLiteral("/sandi"));
    } else if (!kept.isEmpty() && !student) {
        // Goes straight to Nilai_Post without passing route again; this request has already shown
        // the token of the login form. The action "kembali" only displays the marks, so the
        // lecturer must click Simpan himself. The kept fields replace all others, and the password
        // is not among them.
        Request again = r;
        again.fields = kept;
        again.fields.insert(QStringLiteral("aksi"), QStringLiteral("kembali"));
        reply = Nilai_Post(again, in);
    } else {
        reply = redirect(pages::home(in));
    }
    // The session before the login has ended, so the browser must get the new token with this very
    // reply.
    reply.cookieToken = in.token;
    return reply;
}

Reply WebApp::Keluar_Post(const Request&, Session& s) {
    // Closing the session on the server is what ends it; dropping the cookie only tidies the
    // browser. dropCookie also keeps handle from sending a token again.
    m_sessions.close(s.token);
    Reply reply = redirect(QStringLiteral("/masuk"));
    reply.dropCookie = true;
    return reply;
}

Reply WebApp::Sandi_Get(const Request&, Session& s) {
    // Copied out before the clearing, which update then stores, so that the notice is not told
    // twice.
    const Notice n = info(s.notice);
    s.notice.clear();
    m_sessions.update(s);
    return page(pages::changePassword(s, n));
}

Reply WebApp::Sandi_Post(const Request& r, Session& s) {
    const QString lama = r.fields.value(QStringLiteral("lama"));
    const QString baru = r.fields.value(QStringLiteral("baru"));
    const QString ulang = r.fields.value(QStringLiteral("ulang"));
    // All problems are collected before answering, so the user can mend them in one go.
    QStringList problems;
    if (baru.size() < minimumPasswordLength)
        problems << QStringLiteral("Sandi baru harus paling sedikit %1 karakter.")
                        .arg(minimumPasswordLength);
    if (baru != ulang)
        problems << QStringLiteral("Sandi baru dan ulangannya tidak sama.");
    // Passwords match without regard to case (Password.h).
    if (baru.compare(lama, Qt::CaseInsensitive) == 0)
        problems << QStringLiteral("Sandi baru harus berbeda dari sandi sekarang.");
    // The key is compared without regard to case, like the password itself. A lecturer or student
    // who types his own code gets this line besides the others that apply: the NIM 2501001 has 7
    // characters and is also told to be too short.
    if (baru.compare(s.key(), Qt::CaseInsensitive) == 0)
        problems << (s.student()
                         ? QStringLiteral("Sandi baru tidak boleh sama dengan NIM.")
                         : QStringLiteral("Sandi baru tidak boleh sama dengan kode dosen."));
    const data::webaccount::Kind& kind = s.student() ? data::student::kind : data::lecturer::kind;
    // The current password is checked even when the new one already has problems, and its message
    // is put first. The change runs only with an empty list, on the same connection as the check.
    const bool changed = withDatabase(lecturerName(s), [&](data::Connection& c) {
        if (!data::webaccount::isPassword(c, kind, s.key(), lama))
            problems.prepend(QStringLiteral("Sandi sekarang salah."));
        if (!problems.isEmpty())
            return false;
        data::webaccount::changePassword(c, kind, s.key(), baru);
        return true;
    });
    if (!changed)
        return page(pages::changePassword(s, error(problems)), 422);
    // The session that knew the first password ends with it.
    Session in = s.student()
                     ? m_sessions.openStudent(m_settings.now(), s.token, s.nim, s.namaMhs, false)
                     : m_sessions.open(m_settings.now(), s.token, s.kodeDsn, s.namaDsn, false);
    // The new session was opened with mustChange false, which lifts the redirect in route. The
    // token it replaced is gone, so the cookie below has to go out with this reply.
    in.notice = QStringLiteral("Sandi sudah diganti.");
    m_sessions.update(in);
    Reply reply = redirect(pages::home(in));
    reply.cookieToken = in.token;
    return reply;
}

Reply WebApp::KelasSaya_Get(const Request&, Session& s) {
    // Filled in step with the list of classes: states[i] belongs to teaching[i], and the page gets
    // both. Changing the order of one alone would show the wrong state beside a class.
    std::vector<grades::lifecycle::ClassState> states;
    const std::vector<Teaching> teaching = withDatabase(lecturerName(s), [&](data::Connection& c) {
        std::vector<Teaching> list = teachingOf(c, s.kodeDsn);
        for (const Teaching& t : list)
            states.push_back(stateOf(c, t));
        return list;
    });
    const Notice n = info(s.notice);
    s.notice.clear();
    m_sessions.update(s);
    return page(pages::classes(s, teaching, states, n));
}

Reply WebApp::Nilai_Get(const Request& r, Session& s) {
    return withDatabase(lecturerName(s), [&](data::Connection& c) {
        // The course and class come from the address, but the lecturer's code comes from the
        // session, so only a class he teaches is found.
        const std::optional<Teaching> t =
            findTeaching(c, s.kodeDsn, r.fields.value(QStringLiteral("mk")),
                         r.fields.value(QStringLiteral("kelas")));
        if (!t)
            return notTheirClass(s, false);
        const ClassRows now = readClass(c, *t);
        const Notice n = info(s.notice);
        s.notice.clear();
        m_sessions.update(s);
        // `now` is passed twice: as the rows to show and as the class the page has read, which the
        // next save is compared with.
        return page(pages::classPage(s, *t, now, now, {}, n, heldElsewhere(c, *t)));
    });
}

// Handles the whole class form, and the order of its steps matters: own class, own students, marks
// coming back after a login, changes by others, then submitting, calculating or saving. Each
// refusal returns before anything is stored. The typed marks go back to the page except where the
// form names foreign students or a submission is refused.
Reply WebApp::Nilai_Post(const Request& r, Session& s) {
    const QString aksi = r.fields.value(QStringLiteral("aksi"));
    return withDatabase(lecturerName(s), [&](data::Connection& c) {
        // Only the lecturer's own course and class, whatever the form says.
        const std::optional<Teaching> t =
            findTeaching(c, s.kodeDsn, r.fields.value(QStringLiteral("mk")),
                         r.fields.value(QStringLiteral("kelas")));
        if (!t)
            return notTheirClass(s, true);
        // The class as stored at this moment; the checks below compare the form with it.
        const ClassRows now = readClass(c, *t);
        const Posted posted = readPosted(r.fields);
        const QHash<QString, QString> typed = typedByNim(r.fields);
        const QString held = heldElsewhere(c, *t);
        if (const QStringList foreign = unknownStudents(now, posted, *t); !foreign.isEmpty())
            return page(
                pages::classPage(s, *t, now, now, {},
                                 error(foreign + QStringList{QStringLiteral("Tidak ada yang "
                                                                            "disimpan.")}),
                                 held),
                403);
        // Stands before the check for changes because nothing is stored here. asPosted keeps the
        // values the form was opened with, so that check still works at the next Simpan.
        if (aksi == QLatin1String("kembali"))
            return page(pages::classPage(
                s, *t, now, asPosted(now, r.fields), typed,
                error({QStringLiteral("Sesi Anda sempat berakhir sebelum nilai disimpan. Nilai "
                                      "yang Anda ketik ada di bawah ini dan BELUM disimpan: "
                                      "periksa, lalu klik Simpan.")}),
                held));
        // Guards against overwriting a change made meanwhile. If the page was opened with UTS 70
        // and 75 has been stored since, this save is refused. The page sent back has read 75, so
        // the next click passes here unless something changes again.
        if (const QStringList changes = changedSince(now, r.fields); !changes.isEmpty()) {
            QStringList lines{QStringLiteral("Nilai kelas ini berubah sejak halaman ini dibuka, "
                                             "jadi nilai Anda TIDAK disimpan:")};
            lines << changes;
            if (const QString last = lastChange(c, *t); !last.isEmpty())
                lines << last;
            lines << QStringLiteral("Ketikan Anda masih ada di bawah; periksa dengan nilai yang "
                                    "tersimpan sekarang, lalu klik Simpan lagi.");
            return page(pages::classPage(s, *t, now, now, typed, error(lines), held), 409);
        }
        if (aksi == QLatin1String("ajukan")) {
            // What is submitted is what is stored: marks typed and not yet
            // stored would be left out unseen.
            if (const QStringList unsaved = unsavedMarks(now, posted); !unsaved.isEmpty())
                return page(
                    pages::classPage(
                        s, *t, now, now, typed,
                        error({QStringLiteral("Nilai yang Anda ketik untuk %1 belum disimpan, "
                                              "jadi kelas ini BELUM diajukan. Klik Simpan "
                                              "dahulu, lalu Ajukan.")
                                   .arg(unsaved.join(QStringLiteral(", ")))}),
                        held),
                    409);
            // submitClass returns the reason of a refusal, its lines parted by carriage returns,
            // or nothing when the class was submitted.
            if (const std::optional<QString> refused = submitClass(c, *t, lecturerName(s)))
                return page(pages::classPage(s, *t, now, now, {},
                                             error(refused->split(QLatin1Char('\r'))), held),
                            409);
            s.notice = QStringLiteral("Nilai %1 kelas %2 sudah diajukan.").arg(t->kodeMK, t->kelas);
            m_sessions.update(s);
            return redirect(classAddress(*t));
        }
        QStringList problems;
        // No rows at all come back when a mark cannot be accepted, so a class is not stored in
        // part; the reasons are added to `problems`.
        const auto rows = typedRows(now, posted, *t, problems);
        if (!rows) {
            problems << QStringLiteral("Tidak ada yang disimpan; perbaiki nilai itu lalu klik "
                                       "Simpan lagi.");
            return page(pages::classPage(s, *t, now, now, typed, error(problems), held), 422);
        }
        // The typed rows with the way and state the class was read in. The page shows these rows
        // but still gets `now` as what was read, since they are not stored.
        ClassRows computed{now.read, *rows, now.state};
        // Only the exact word "simpan" stores. Any other action, or none, ends here with the
        // results calculated and shown.
        if (aksi != QLatin1String("simpan"))
            return page(pages::classPage(
                s, *t, computed, now, typed,
                info(QStringLiteral("Total, grade dan keterangan sudah dihitung, tetapi BELUM "
                                    "disimpan. Klik Simpan untuk menyimpan.")),
                held));
        // `now` goes along with the new rows, so saveMarks knows what they are based on. On a
        // refusal the calculated rows and the typed marks stay on the page.
        if (const std::optional<QString> refused = saveMarks(c, *t, now, *rows))
            return page(pages::classPage(s, *t, computed, now, typed,
                                         error(refused->split(QLatin1Char('\r'))), held),
                        409);
        s.notice = QStringLiteral("Nilai %1 kelas %2 tersimpan.").arg(t->kodeMK, t->kelas);
        m_sessions.update(s);
        return redirect(classAddress(*t));
    });
}

} // namespace tovarin::web
