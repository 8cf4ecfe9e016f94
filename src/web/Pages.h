#pragma once

#include "ClassMarks.h"
#include "Sessions.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The pages of tovarin-web, in Indonesian: plain HTML forms and one style
// sheet, no script; every value is escaped. A page reads on a phone and by
// keyboard (labels on every box, the natural tab order).
namespace tovarin::web::pages {

QString escaped(const QString& text);

// What a page tells above its content.
struct Notice {
    enum Kind { Info, Error } kind = Info;
    QStringList lines;
};

QString styleSheet();

// `kept`: the fields of a form the session's end interrupted, carried
// through the login so that nothing typed is lost.
// The one login of lecturers and students: "Masuk sebagai" Dosen or
// Mahasiswa (`student`: the choice made), the code or NIM and the password.
QString login(const Session& s, const QString& kode, bool student, const Notice& notice,
              const QHash<QString, QString>& kept = {});
// The first page of the session's kind ("/kelas", "/nilai-saya").
QString home(const Session& s);
// Whether a path is one of the students' pages (their documents included),
// or one of the lecturers' documents.
bool forStudents(const QString& path);
bool forLecturers(const QString& path);
QString changePassword(const Session& s, const Notice& notice);
// `states`: each class's state in the current period, as `teaching` lists them.
QString classes(const Session& s, const std::vector<Teaching>& teaching,
                const std::vector<grades::lifecycle::ClassState>& states, const Notice& notice);
// The class page: the rows with the typed marks in `typed` (by NIM) where
// given, else the rows' own; `asRead` what the form says the page read. A
// final class is shown only, without a form.
QString classPage(const Session& s, const Teaching& t, const ClassRows& shown,
                  const ClassRows& asRead, const QHash<QString, QString>& typed,
                  const Notice& notice, const QString& heldBy);
QString plain(const Session* s, const QString& title, const Notice& notice);
// A page whose content (`body`, escaped by its maker) a route builds itself.
QString withBody(const Session* s, const QString& title, const Notice& notice, const QString& body);

// A page of the site: its header with the session's links, the title and
// the body (HTML); the notice's own HTML.
QString frame(const Session* s, const QString& title, const QString& body);
QString noticeHtml(const Notice& n);
QString hidden(const QString& name, const QString& value);

} // namespace tovarin::web::pages
