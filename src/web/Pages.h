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
QString login(const Session& s, const QString& kodeDsn, const Notice& notice,
              const QHash<QString, QString>& kept = {});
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

} // namespace tovarin::web::pages
