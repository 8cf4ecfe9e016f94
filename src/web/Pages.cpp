/*
 * Builds the HTML of the pages as strings from what the caller hands in; nothing here reads the
 * database or changes a session. A page function puts the notice box first in its body and passes
 * that body to the frame, which adds the document head, the navigation and the heading. The frame
 * escapes the title but takes the body as finished HTML, so values have to be escaped while the
 * body is put together. Posted forms carry the session's csrf token as a hidden field. The class
 * page names its fields by row number and looks up typed marks by NIM, and both schemes must stay
 * in step with the route that reads the form.
 */
#include "Pages.h"

#include "grades/GradeRule.h"

#include <QUrl>

namespace tovarin::web::pages {

// Escapes the name and the value itself, so callers pass raw text. Both go in through one arg
// call, which fills the placeholders in a single pass: a value that contains "%1" stays as it is.
// Two chained calls would replace it.
QString hidden(const QString& name, const QString& value) {
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
        .arg(escaped(name), escaped(value));
}

// Takes raw lines and escapes them here. Without lines it returns an empty string, so callers can
// put it in front of their content unconditionally and get no empty box. The id "pesan" is what
// refused marks on the class page refer to, so a page should hold one such box.
QString noticeHtml(const Notice& n) {
    if (n.lines.isEmpty())
        return {};
    QString items;
    for (const QString& line : n.lines)
        items += QStringLiteral("<li>") + escaped(line) + QStringLiteral("</li>");
    // An error gets the role "alert", which a screen reader announces at once; information gets
    // the quieter "status".
    return QStringLiteral("<div class=\"pesan %1\" role=\"%2\" id=\"pesan\"><ul>%3</ul></div>")
        .arg(n.kind == Notice::Error ? QStringLiteral("galat") : QStringLiteral("info"),
             n.kind == Notice::Error ? QStringLiteral("alert") : QStringLiteral("status"), items);
}

// The session may be null, for a page shown without one; then there is no navigation. The title is
// escaped here, the body is not.
QString frame(const Session* s, const QString& title, const QString& body) {
    QString nav;
    // A null session also falls to the lecturer's link, which has no effect, since the links are
    // used only for someone logged in.
    const QString links = s && s->student()
                              ? QStringLiteral("<a href=\"/nilai-saya\">Nilai Saya</a> "
                                               "<a href=\"/transkrip\">Transkrip</a> "
                                               "<a href=\"/remedial\">Remedial</a> ")
                              : QStringLiteral("<a href=\"/kelas\">Kelas Saya</a> ");
    // While the password must be changed the links are left out, "Ganti Sandi" included, and only
    // the name and the logout remain. The logout is a posted form, not a link, so that it can
    // carry the csrf token.
    if (s && s->loggedIn())
        nav = QStringLiteral("<nav><span class=\"dosen\">%1</span> ").arg(escaped(s->name())) +
              (s->mustChange ? QString()
                             : links + QStringLiteral("<a href=\"/sandi\">Ganti Sandi</a> ")) +
              QStringLiteral("<form method=\"post\" action=\"/keluar\" class=\"keluar\">%1"
                             "<button type=\"submit\">Keluar</button></form></nav>")
                  .arg(hidden(QStringLiteral("csrf"), s->csrf));
    // The title fills %1 twice, in the head and as the heading. All three values go in with one
    // arg call because the body may hold percent signs, from encoded links or typed marks, that
    // must not be read as placeholders.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"id\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, "
                          "initial-scale=1\"><title>%1 - Tovarin</title>"
                          "<link rel=\"stylesheet\" href=\"/gaya.css\"></head><body>"
                          "<header><span class=\"nama\">Tovarin Nilai</span>%2</header>"
                          "<main><h1>%1</h1>%3</main></body></html>\n")
        .arg(escaped(title), nav, body);
}

namespace {

// The state of a class as a label: "Draf", "Diajukan", "Final".
QString stateBadge(grades::lifecycle::State state) {
    // The lower-case text doubles as the style class: "Diajukan" gives "status diajukan", which
    // the style sheet colours. "draf" has no colour rule of its own and keeps the plain look of
    // ".status", so a changed state text needs its selector changed too.
    const QString text = grades::lifecycle::stateText(state);
    return QStringLiteral("<span class=\"status %1\">%2</span>").arg(text.toLower(), escaped(text));
}

// The class page's second form: a file of the class's marks, read into a
// preview of the class page (nothing stored until its "Simpan").
QString uploadForm(const Session& s, const Teaching& t) {
    // The multipart encoding is needed for the browser to send the file's content and not just its
    // name. The hidden "mk" and "kelas" tell the route which class the file is for. A browser
    // sends one form at a time, so marks typed in the other form but not saved do not come along
    // with the upload.
    return QStringLiteral(
               "<form method=\"post\" action=\"/unggah\" enctype=\"multipart/form-data\" "
               "class=\"unggah\">%1%2%3<label for=\"berkas\">Ambil nilai dari berkas (.xlsx "
               "atau .csv: NIM, Absen, Tugas, UTS, UAS satu baris per mahasiswa)</label>"
               "<input type=\"file\" id=\"berkas\" name=\"berkas\" accept=\".xlsx,.csv\" "
               "required><div class=\"tombol\"><button type=\"submit\" class=\"kedua\" "
               "id=\"unggah\">Unggah</button></div></form>")
        .arg(hidden(QStringLiteral("csrf"), s.csrf), hidden(QStringLiteral("mk"), t.kodeMK),
             hidden(QStringLiteral("kelas"), t.kelas));
}

} // namespace

// toHtmlEscaped covers the angle brackets, the ampersand and the double quote; the single quote is
// added so that the result also fits an attribute in single quotes. It has to come second:
// replaced first, the ampersand of its own "&#39;" would be escaped again and the page would show
// the code instead of the quote.
QString escaped(const QString& text) {
    QString e = text.toHtmlEscaped();
    e.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return e;
}

// The selectors depend on the class names the page functions write, so rename both together. The
// phone layout also relies on the column order of the class table: in a grid of four columns the
// NIM takes the first and the name the other three, the four marks fill the next line, then Total
// and Grade take one column each and Ket the last two. The table head is hidden there, so each
// caption comes from the cell's data-judul.
QString styleSheet() {
    return QStringLiteral(
        "*{box-sizing:border-box}"
        "body{margin:0;font-family:'DejaVu Sans',Arial,sans-serif;font-size:16px;color:#1a1a1a;"
        "background:#f4f5f7}"
        "header{display:flex;flex-wrap:wrap;align-items:center;justify-content:space-between;"
        "gap:.5em;background:#1f4e79;color:#fff;padding:.6em 1em}"
        "header .nama{font-weight:bold}"
        "nav{display:flex;flex-wrap:wrap;align-items:center;gap:.8em}"
        "nav a{color:#fff}nav .dosen{opacity:.9}"
        "form.keluar{display:inline;margin:0}"
        "main{max-width:60em;margin:0 auto;padding:1em}"
        "h1{font-size:1.4em;margin:.3em 0 .8em}"
        "label{display:block;font-weight:bold;margin:.8em 0 .2em}"
        "input[type=text],input[type=password]{font-size:1em;padding:.45em;border:1px solid "
        "#888;border-radius:4px;width:100%;max-width:22em}"
        "button{font-size:1em;padding:.5em 1.2em;border-radius:4px;border:1px solid #1f4e79;"
        "background:#1f4e79;color:#fff;cursor:pointer}"
        "button.kedua{background:#fff;color:#1f4e79}"
        "header button{padding:.3em .8em;background:#fff;color:#1f4e79}"
        ":focus{outline:3px solid #f0a800;outline-offset:1px}"
        ".pesan{border-radius:4px;padding:.4em 1em;margin:0 0 1em}"
        ".pesan ul{margin:.3em 0;padding-left:1.2em}"
        ".galat{background:#fde8e8;border:1px solid #c0392b;color:#7b1d13}"
        ".info{background:#e8f4fd;border:1px solid #2e86c1;color:#154360}"
        "table{border-collapse:collapse;width:100%;background:#fff}"
        "th,td{border:1px solid #ccc;padding:.35em .5em;text-align:left}"
        "th{background:#e9eef4}"
        "td input{width:3.6em;max-width:3.6em;text-align:right}"
        "td.angka{text-align:right}"
        ".status{display:inline-block;font-size:.85em;font-weight:bold;padding:.1em .6em;"
        "border-radius:1em;border:1px solid #888;background:#fff;color:#333}"
        ".status.diajukan{border-color:#2e86c1;color:#154360;background:#e8f4fd}"
        ".status.final{border-color:#1e8449;color:#145a32;background:#e9f7ef}"
        ".keadaan{font-weight:bold}.catatan{font-size:.9em;color:#444;margin:0 0 1em}"
        "h2{font-size:1.1em;margin:1.2em 0 .5em}"
        "dl.cetakan{display:grid;grid-template-columns:max-content 1fr;gap:.3em 1em;margin:0;"
        "background:#fff;border:1px solid #ccc;border-radius:4px;padding:.7em 1em}"
        "dl.cetakan dt{font-weight:bold}dl.cetakan dd{margin:0}"
        "tr.berubah td{background:#fde8e8;color:#7b1d13}"
        ".gulir{overflow-x:auto}"
        "form.unggah{border-top:1px solid #ccc;margin-top:1.5em}"
        ".tombol{margin:1em 0;display:flex;gap:.8em;flex-wrap:wrap}"
        "fieldset.peran{border:none;padding:0;margin:.5em 0}"
        "fieldset.peran legend{font-weight:bold;padding:0}"
        "fieldset.peran label{display:inline-block;font-weight:normal;margin:.4em 1.5em .2em 0}"
        "td.belum{color:#7b1d13}.catatan{font-size:.9em;color:#444}"
        "ul.semester{list-style:none;padding:0;display:flex;flex-wrap:wrap;gap:.4em 1em}"
        "ul.semester li,p.unduh a{display:inline-block;padding:.4em 0}"
        "ul.kelas{list-style:none;padding:0}ul.kelas li{background:#fff;border:1px solid #ccc;"
        "border-radius:4px;margin:.4em 0}ul.kelas a{display:flex;flex-wrap:wrap;gap:.5em;"
        "justify-content:space-between;align-items:center;padding:.7em 1em;text-decoration:none}"
        "ul.kelas a span:first-child{text-decoration:underline}"
        "input.salah{border:2px solid #c0392b;background:#fde8e8}"
        // On a phone each student is a card: NIM and name, the four marks
        // side by side under their names, then the results.
        "@media (max-width:40em){"
        "table.nilai thead{display:none}"
        "table.nilai,table.nilai tbody{display:block;width:100%;background:none}"
        "table.nilai tr{display:grid;grid-template-columns:repeat(4,minmax(0,1fr));"
        "gap:.3em .6em;border:1px solid #ccc;border-radius:4px;margin:0 0 .7em;padding:.5em;"
        "background:#fff}"
        "table.nilai td{display:block;border:none;padding:0;text-align:left}"
        "table.nilai td:nth-child(2){grid-column:2/-1;font-weight:bold}"
        "table.nilai td[data-judul]::before{content:attr(data-judul);display:block;"
        "font-size:.85em;font-weight:bold;color:#444}"
        "table.nilai td input{width:100%;max-width:none}"
        "table.nilai td.ket{grid-column:3/-1}"
        "}");
}

// Refills the code and the chosen role after a refused login, while the password box comes back
// empty.
QString login(const Session& s, const QString& kode, bool student, const Notice& n,
              const QHash<QString, QString>& kept) {
    // The prefix keeps carried fields apart from the login's own "kode", "sandi", "peran" and
    // "csrf": a kept "uts0" travels as "simpan_uts0". The hash gives them in no fixed order, which
    // does not matter as each has its own name.
    QString keptFields;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        keptFields += hidden(QStringLiteral("simpan_") + it.key(), it.value());
    // The leading space separates the attribute from the value before it. Exactly one of the two
    // radio buttons gets it, so a role is chosen from the start.
    const QString checked = QStringLiteral(" checked");
    return frame(
        &s, QStringLiteral("Masuk"),
        noticeHtml(n) +
            QStringLiteral(
                "<form method=\"post\" action=\"/masuk\">%1%2"
                "<fieldset class=\"peran\"><legend>Masuk sebagai</legend>"
                "<label><input type=\"radio\" name=\"peran\" id=\"peran-dosen\" "
                "value=\"dosen\"%4> Dosen</label>"
                "<label><input type=\"radio\" name=\"peran\" id=\"peran-mahasiswa\" "
                "value=\"mahasiswa\"%5> Mahasiswa</label></fieldset>"
                "<label for=\"kode\">Kode Dosen atau NIM</label>"
                "<input type=\"text\" id=\"kode\" name=\"kode\" value=\"%3\" autocomplete="
                "\"username\" autocapitalize=\"characters\" required autofocus>"
                "<label for=\"sandi\">Sandi</label>"
                "<input type=\"password\" id=\"sandi\" name=\"sandi\" autocomplete="
                "\"current-password\" required>"
                "<div class=\"tombol\"><button type=\"submit\" id=\"masuk\">Masuk</button></div>"
                "</form>")
                .arg(hidden(QStringLiteral("csrf"), s.csrf), keptFields, escaped(kode),
                     student ? QString() : checked, student ? checked : QString()));
}

// The same paths stand in the navigation links and in the way back on a plain page; change them
// together.
QString home(const Session& s) {
    return s.student() ? QStringLiteral("/nilai-saya") : QStringLiteral("/kelas");
}

// Compares the whole path, case included, so it must come without its query. A new page for
// students answers false until it is added to this list.
bool forStudents(const QString& path) {
    for (const char* p : {"/nilai-saya", "/transkrip", "/remedial", "/unduh/khs",
                          "/unduh/transkrip", "/unduh/remedial"})
        if (path == QLatin1String(p))
            return true;
    return false;
}

// Names just the two class downloads. False does not mean that a path is for students: "/kelas"
// and "/nilai" give false here and in forStudents alike.
bool forLecturers(const QString& path) {
    return path == QLatin1String("/unduh/form") || path == QLatin1String("/unduh/kelas");
}

// For someone who must change the password first, the frame shows no links, so this form and the
// logout are all the page offers. The browser applies the minimum length the label names; that the
// two new entries agree is not checked by the form. Nothing typed is filled in again after a
// refusal.
QString changePassword(const Session& s, const Notice& n) {
    return frame(
        &s, QStringLiteral("Ganti Sandi"),
        noticeHtml(n) +
            QStringLiteral(
                "<form method=\"post\" action=\"/sandi\">%1"
                "<label for=\"lama\">Sandi sekarang</label>"
                "<input type=\"password\" id=\"lama\" name=\"lama\" autocomplete="
                "\"current-password\" required autofocus>"
                "<label for=\"baru\">Sandi baru (paling sedikit 8 karakter)</label>"
                "<input type=\"password\" id=\"baru\" name=\"baru\" autocomplete=\"new-password\" "
                "required minlength=\"8\">"
                "<label for=\"ulang\">Ulangi sandi baru</label>"
                "<input type=\"password\" id=\"ulang\" name=\"ulang\" autocomplete="
                "\"new-password\" required minlength=\"8\">"
                "<div class=\"tombol\"><button type=\"submit\" id=\"ganti\">Simpan Sandi</button>"
                "</div></form>")
                .arg(hidden(QStringLiteral("csrf"), s.csrf)));
}

// The two lists are matched by position, so they must be in the same order.
QString classes(const Session& s, const std::vector<Teaching>& teaching,
                const std::vector<grades::lifecycle::ClassState>& states, const Notice& n) {
    QString items;
    for (size_t i = 0; i < teaching.size(); ++i) {
        const Teaching& t = teaching[i];
        // A class beyond the end of the states counts as a draft: with three classes and two
        // states, the third shows "Draf".
        const grades::lifecycle::State state =
            i < states.size() ? states[i].state : grades::lifecycle::State::Draf;
        // Percent encoding makes the codes fit for the link, and its output needs no HTML
        // escaping. A class "A 1" becomes "A%201"; since arg fills all six places in one pass,
        // that "%20" is not mistaken for a placeholder.
        items += QStringLiteral("<li><a href=\"/nilai?mk=%1&amp;kelas=%2\"><span>%3 %4 &mdash; "
                                "kelas %5</span> %6</a></li>")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(t.kodeMK)),
                          QString::fromLatin1(QUrl::toPercentEncoding(t.kelas)), escaped(t.kodeMK),
                          escaped(t.namaMK), escaped(t.kelas), stateBadge(state));
    }
    // Keeps the list from being empty, and tells the lecturer why there is nothing to open.
    if (teaching.empty())
        items = QStringLiteral("<li>Belum ada kelas yang Anda ajar.</li>");
    return frame(&s, QStringLiteral("Kelas Saya"),
                 noticeHtml(n) + QStringLiteral("<ul class=\"kelas\">") + items +
                     QStringLiteral("</ul>"));
}

// Builds the table rows first, then the notice, the state line and the heading, and only then
// decides between a page to look at and a form. `shown` supplies the names, results and state,
// `typed` overrides single marks, and `asRead` goes into hidden fields so that it comes back with
// the form. `shown` and `asRead` are paired by position and must list the students in the same
// order.
QString classPage(const Session& s, const Teaching& t, const ClassRows& shown,
                  const ClassRows& asRead, const QHash<QString, QString>& typed, const Notice& n,
                  const QString& heldBy) {
    // Runs parallel to the captions below, in the order of the table head. Each name serves three
    // times: for the field, for the key in `typed` and for the lookup in the row.
    static const char* const marks[] = {"absen", "tugas", "uts", "uas"};
    static const char* const captions[] = {"Absen", "Tugas", "UTS", "UAS"};
    namespace lifecycle = grades::lifecycle;
    const lifecycle::ClassState& state = shown.state;
    const bool final = state.state == lifecycle::State::Final;
    QString rows;
    // Lives outside the row loop, since one box on the whole page may take the focus, not one in
    // each row.
    bool focusGiven = false;
    for (size_t i = 0; i < shown.rows.size(); ++i) {
        const grades::GradeRow& row = shown.rows[i];
        const QString nim = cellText(row.nim);
        const QString name = cellText(row.namaMhs);
        // Where `asRead` has fewer rows, the shown row stands in for what was read.
        const grades::GradeRow& read = i < asRead.rows.size() ? asRead.rows[i] : row;
        // The row number ties a student's fields together: row 12 sends "nim12", "asli12" and
        // "absen12" to "uas12". "asli" holds the row as read, not as shown, so newly computed
        // results do not alter it. On a final class these hidden fields are written too, but
        // outside a form, so they are not sent.
        QString cells =
            QStringLiteral("<td>%1%2%3</td><td>%4</td>")
                .arg(escaped(nim), hidden(QStringLiteral("nim%1").arg(i), nim),
                     hidden(QStringLiteral("asli%1").arg(i), asReadText(read)), escaped(name));
        for (int m = 0; m < 4; ++m) {
            // The field goes by position ("uts0"), the key by student ("uts:2501001"), so a typed
            // mark stays with its student even if the rows are ordered differently the next time.
            const QString field = QLatin1String(marks[m]) + QString::number(i);
            const QString key = QLatin1String(marks[m]) + QLatin1Char(':') + nim;
            // Asks whether the key is there, not whether its value is empty: a mark the lecturer
            // cleared is shown as an empty box and not replaced by the stored one.
            const QString value =
                typed.contains(key) ? typed.value(key) : cellText(row.get(QLatin1String(marks[m])));
            // A final class gets text instead of a box. The caption is still needed for the phone
            // layout.
            if (final) {
                cells += QStringLiteral("<td class=\"nilai angka\" data-judul=\"%1\">%2</td>")
                             .arg(QLatin1String(captions[m]), escaped(value));
                continue;
            }
            // A mark the save refused is marked, the first one focused.
            QString refused;
            // Only marks from `typed` are tested; the row's own are shown without a mark of
            // refusal. Spaces around the number do not count against it, though they are shown as
            // typed. The description points to the notice box, which exists only when the notice
            // has a line.
            if (typed.contains(key) && !grades::typedMark(value.trimmed())) {
                refused = QStringLiteral(" class=\"salah\" aria-invalid=\"true\" "
                                         "aria-describedby=\"pesan\"");
                if (!focusGiven)
                    refused += QStringLiteral(" autofocus");
                focusGiven = true;
            }
            // The label joins caption and student name, because the column head alone does not
            // name the box for a screen reader.
            cells += QStringLiteral(
                         "<td class=\"nilai\" data-judul=\"%2\"><input type=\"text\" id=\"%1\" "
                         "name=\"%1\" value=\"%4\" inputmode=\"numeric\" "
                         "maxlength=\"3\" aria-label=\"%2 %3\" "
                         "placeholder=\"%2\" title=\"%2\"%5></td>")
                         .arg(escaped(field), QLatin1String(captions[m]), escaped(name),
                              escaped(value), refused);
        }
        // The results come from `shown` and not from `typed`, so they fit the typed marks only if
        // the caller has computed them beforehand. They are plain text and are not sent back.
        cells += QStringLiteral("<td class=\"angka hasil\" data-judul=\"Total\">%1</td>"
                                "<td class=\"hasil\" data-judul=\"Grade\">%2</td>"
                                "<td class=\"hasil ket\" data-judul=\"Ket\">%3</td>")
                     .arg(escaped(cellText(row.total)), escaped(cellText(row.grade)),
                          escaped(cellText(row.ket)));
        rows += QStringLiteral("<tr>") + cells + QStringLiteral("</tr>");
    }
    // A copy, because a line about the holder may be added. That line takes over the kind of the
    // notice, so it stands in the error box after a refusal and in the information box otherwise.
    // A final class does not get it, as there is nothing to save.
    Notice shownNotice = n;
    // Said once: a refused save names the holder already.
    if (!heldBy.isEmpty() && !final && !n.lines.join(QLatin1Char('\n')).contains(heldBy))
        shownNotice.lines << heldBy +
                                 QStringLiteral(": nilai baru dapat disimpan setelah kelas itu "
                                                "ditutup di sana.");
    // Stays empty for a draft, and the heading then leaves out the paragraph. It is put together
    // from raw text and escaped once in the heading; escaping the parts here would do it twice.
    QString stateLine;
    if (state.state == lifecycle::State::Diajukan)
        stateLine = QStringLiteral("Diajukan oleh %1 pada %2; bagian akademik belum "
                                   "mengesahkannya.")
                        .arg(state.diajukanOleh, state.diajukanPada);
    else if (final)
        stateLine =
            lifecycle::finalNote(state) + QStringLiteral(" Nilainya hanya dapat dilihat di sini.");
    const QString heading =
        QStringLiteral("<p>%1 %2 &mdash; kelas %3, %4 mahasiswa. Status: %5</p>%6")
            .arg(escaped(t.kodeMK), escaped(t.namaMK), escaped(t.kelas),
                 QString::number(shown.rows.size()), stateBadge(state.state),
                 stateLine.isEmpty() ? QString()
                                     : QStringLiteral("<p class=\"keadaan\" id=\"keadaan\">%1</p>")
                                           .arg(escaped(stateLine)));
    // The nine heads must keep the order in which the loop above adds its cells.
    const QString table =
        QStringLiteral("<table class=\"nilai\"><thead><tr><th>NIM</th><th>Nama "
                       "Mahasiswa</th><th>Absen</th><th>Tugas</th><th>UTS</th><th>UAS</th>"
                       "<th>Total</th><th>Grade</th><th>Ket</th></tr></thead><tbody>") +
        rows + QStringLiteral("</tbody></table>");
    // The class's documents, whatever its state.
    const QString query = QStringLiteral("mk=%1&amp;kelas=%2")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(t.kodeMK)),
                                   QString::fromLatin1(QUrl::toPercentEncoding(t.kelas)));
    // Both links share the query, whose ampersand is already written for HTML, so it must not be
    // escaped again.
    const QString downloads =
        QStringLiteral("<p class=\"unduh\"><a href=\"/unduh/form?%1\">Unduh formulir daftar "
                       "nilai (PDF)</a></p><p class=\"unduh\"><a href=\"/unduh/kelas?%1\">Unduh "
                       "rincian nilai kelas (PDF)</a></p>")
            .arg(query);
    // Leaves before a form is built: a final class has no save, calculation, submission or upload,
    // but keeps its documents.
    if (final)
        return frame(&s, QStringLiteral("Nilai Kelas ") + t.kelas,
                     noticeHtml(shownNotice) + heading + table + downloads +
                         QStringLiteral("<p><a href=\"/kelas\">Kembali ke Kelas Saya</a></p>"));
    // "Ajukan" only while the class is a draft: it submits the stored marks.
    const QString submit =
        state.state == lifecycle::State::Draf
            ? QStringLiteral("<button type=\"submit\" name=\"aksi\" value=\"ajukan\" "
                             "class=\"kedua\" id=\"ajukan\" aria-describedby=\"tentang-ajukan\">"
                             "Ajukan</button></div><p class=\"catatan\" id=\"tentang-ajukan\">"
                             "Ajukan menyerahkan nilai yang sudah tersimpan kepada bagian "
                             "akademik untuk disahkan; setelah disahkan (final) nilai tidak "
                             "dapat diubah lagi di sini.</p>")
            : QStringLiteral("</div>");
    // The button row's div is opened here and closed inside `submit`, in both of its cases; for a
    // draft the note has to follow after the closing tag. "Simpan" stands first because Enter in a
    // text box presses a form's first submit button. Only the pressed button sends its "aksi".
    // "baca" tells whether the rows as read were an update ("ubah") or not ("baru").
    const QString form =
        QStringLiteral(
            "<form method=\"post\" action=\"/nilai\">%1%2%3%4%5"
            "<div class=\"tombol\"><button type=\"submit\" name=\"aksi\" value=\"simpan\" "
            "id=\"simpan\">Simpan</button><button type=\"submit\" name=\"aksi\" "
            "value=\"hitung\" class=\"kedua\" id=\"hitung\">Hitung</button>%6</form>")
            .arg(hidden(QStringLiteral("csrf"), s.csrf), hidden(QStringLiteral("mk"), t.kodeMK),
                 hidden(QStringLiteral("kelas"), t.kelas),
                 hidden(QStringLiteral("baca"), asRead.read == grades::SaveKind::Updated
                                                    ? QStringLiteral("ubah")
                                                    : QStringLiteral("baru")),
                 table, submit);
    // The upload form follows the marks form and is not put inside it, as HTML does not allow
    // nested forms.
    return frame(&s, QStringLiteral("Nilai Kelas ") + t.kelas,
                 noticeHtml(shownNotice) + heading + form + uploadForm(s, t) + downloads);
}

// Takes a pointer because such a page may be shown without a session; the way back then leads to
// "/kelas". home() needs a session, so the choice is made here again.
QString plain(const Session* s, const QString& title, const Notice& n) {
    const bool student = s && s->student();
    return frame(
        s, title,
        noticeHtml(n) +
            QStringLiteral("<p><a href=\"%1\">Kembali ke %2</a></p>")
                .arg(student ? QStringLiteral("/nilai-saya") : QStringLiteral("/kelas"),
                     student ? QStringLiteral("Nilai Saya") : QStringLiteral("Kelas Saya")));
}

// Pass the title as raw text: the frame escapes it, and one escaped beforehand would show its
// codes to the reader.
QString withBody(const Session* s, const QString& title, const Notice& n, const QString& body) {
    return frame(s, title, noticeHtml(n) + body);
}

} // namespace tovarin::web::pages
