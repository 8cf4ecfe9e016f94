// A student's pages: his grades of a semester with the IPS ("Nilai Saya"),
// his transcript with the IPK, and his remedial registrations with their
// results. Each reads the rows of the session's own NIM, whatever the
// address asks; a grade whose class is not final yet is marked as such.

#include "Pages.h"
#include "StudentGrades.h"
#include "WebApp.h"
#include "printing/Evaluate.h"

#include <QUrl>

namespace tovarin::web {

using pages::escaped;
using pages::Notice;

namespace {

// Returns text already escaped for HTML, so callers put it into a cell as it is. Totals ask for 2
// decimals, the other values take the default.
QString number(const QVariant& v, int decimals = -1) {
    return escaped(printing::formatValue(v, decimals));
}

// `html` goes in as it stands, so the caller must escape stored text first. The three values go
// through one arg call, which does not look for place markers inside them: a course name with %1
// in it stays as typed.
QString cell(const QString& caption, const QString& html, const QString& cls = {}) {
    return QStringLiteral("<td%1 data-judul=\"%2\">%3</td>")
        .arg(cls.isEmpty() ? QString() : QStringLiteral(" class=\"%1\"").arg(cls), caption, html);
}

// "Final", or what it still is: a grade that may change.
QString stateCell(bool final, const QString& state) {
    return final ? cell(QStringLiteral("Status"), QStringLiteral("Final"))
                 : cell(QStringLiteral("Status"),
                        QStringLiteral("<strong>Belum final</strong> (%1)").arg(escaped(state)),
                        QStringLiteral("belum"));
}

QString gradeTable(const std::vector<GradeLine>& lines, bool withSemester) {
    // The head and the cells below are built apart and must keep the same columns in the same
    // order; `withSemester` adds Smt at the same place in both.
    QString head = QStringLiteral("<th>Kode</th><th>Mata Kuliah</th>");
    if (withSemester)
        head += QStringLiteral("<th>Smt</th>");
    head += QStringLiteral("<th>SKS</th><th>Absen</th><th>Tugas</th><th>UTS</th><th>UAS</th>"
                           "<th>Total</th><th>Grade</th><th>Ket</th><th>Status</th>");
    QString rows;
    for (const GradeLine& l : lines) {
        QString cells = cell(QStringLiteral("Kode"), escaped(l.kodeMK)) +
                        cell(QStringLiteral("Mata Kuliah"), escaped(l.namaMK));
        if (withSemester)
            cells += cell(QStringLiteral("Smt"), escaped(l.smt));
        cells += cell(QStringLiteral("SKS"), number(l.sks), QStringLiteral("angka")) +
                 cell(QStringLiteral("Absen"), number(l.absen), QStringLiteral("angka")) +
                 cell(QStringLiteral("Tugas"), number(l.tugas), QStringLiteral("angka")) +
                 cell(QStringLiteral("UTS"), number(l.uts), QStringLiteral("angka")) +
                 cell(QStringLiteral("UAS"), number(l.uas), QStringLiteral("angka")) +
                 cell(QStringLiteral("Total"), number(l.total, 2), QStringLiteral("angka")) +
                 cell(QStringLiteral("Grade"), escaped(l.grade)) +
                 cell(QStringLiteral("Ket"), escaped(l.ket)) + stateCell(l.final, l.state);
        rows += QStringLiteral("<tr>") + cells + QStringLiteral("</tr>");
    }
    return QStringLiteral("<table class=\"nilai saya\"><thead><tr>%1</tr></thead><tbody>%2</tbody>"
                          "</table>")
        .arg(head, rows);
}

QString notFinalNote(bool any) {
    return any ? QStringLiteral("<p class=\"catatan\">Nilai yang belum final masih dapat berubah "
                                "sampai disahkan bagian akademik.</p>")
               : QString();
}

// A template because the grade lines and the remedial lines are vectors of unrelated types, though
// the elements of both have `final`. An empty list gives false, so no note.
template <typename Lines> bool anyNotFinal(const Lines& lines) {
    for (const auto& l : lines)
        if (!l.final)
            return true;
    return false;
}

// Escapes both values itself, so callers pass the caption raw; escaping it there too would show
// the entities as text.
QString download(const QString& address, const QString& caption) {
    return QStringLiteral("<p class=\"unduh\"><a href=\"%1\">%2 (PDF)</a></p>")
        .arg(escaped(address), escaped(caption));
}

// The grades, their SKS and average (`average`: its caption), and the
// document to download.
QString gradesWithStanding(const std::vector<GradeLine>& lines, bool withSemester,
                           const QString& average, const QString& address, const QString& caption) {
    // Worked out from the very lines the table shows, so the caller decides what the average
    // means: one semester's lines give the IPS, all lines the IPK. Lines not yet final count in it
    // too.
    const Standing st = standingOf(lines);
    return gradeTable(lines, withSemester) +
           QStringLiteral("<p class=\"jumlah\">Jumlah SKS: <strong>%1</strong>. %2: "
                          "<strong>%3</strong></p>")
               .arg(escaped(st.sks), escaped(average), escaped(st.average)) +
           notFinalNote(anyNotFinal(lines)) + download(address, caption);
}

// The page function of WebApp.cpp is local to that file, so these pages build their reply here;
// the status and the rest keep the defaults of Reply.
Reply htmlPage(const QString& html) {
    Reply r;
    r.body = html;
    return r;
}

} // namespace

Reply WebApp::NilaiSaya_Get(const Request& r, Session& s) {
    // All semesters are read even when one is asked for, because the links and the choice of the
    // last semester need them.
    const std::vector<GradeLine> all =
        withDatabase(lecturerName(s), [&](data::Connection& c) { return gradesOf(c, s.nim); });
    const QStringList semesters = semestersOf(all);
    const QString asked = r.fields.value(QStringLiteral("smt")).trimmed();
    // The notice is copied out before it is cleared, and update stores the clearing, since `s` is
    // a copy and the next page would tell it again. This comes after the database read: when that
    // fails, the notice stays stored.
    Notice n = s.notice.isEmpty() ? Notice{} : Notice{Notice::Info, {s.notice}};
    s.notice.clear();
    m_sessions.update(s);
    // Without a known `smt` the last semester in the order of the query is shown. With semesters
    // 1, 2 and 3, no parameter shows 3, smt=2 shows 2, and smt=9 shows 3 with the error in place
    // of the notice.
    QString smt = semesters.isEmpty() ? QString() : semesters.last();
    if (!asked.isEmpty()) {
        if (semesters.contains(asked))
            smt = asked;
        else
            n = {Notice::Error, {QStringLiteral("Belum ada nilai Anda untuk semester itu.")}};
    }
    std::vector<GradeLine> lines;
    for (const GradeLine& l : all)
        if (l.smt == smt)
            lines.push_back(l);
    // The semester shown is plain text, the others are links. The same value is percent-encoded
    // for the address and HTML-escaped for the text.
    QString choice;
    for (const QString& each : semesters)
        choice += each == smt
                      ? QStringLiteral("<li><strong>Semester %1</strong></li>").arg(escaped(each))
                      : QStringLiteral("<li><a href=\"/nilai-saya?smt=%1\">Semester %2"
                                       "</a></li>")
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(each)), escaped(each));
    QString body = pages::noticeHtml(n);
    if (semesters.isEmpty()) {
        body += QStringLiteral("<p>Belum ada nilai Anda yang tersimpan.</p>");
    } else {
        // The other semesters a link away.
        if (semesters.size() > 1)
            body += QStringLiteral("<ul class=\"semester\">%1</ul>").arg(choice);
        // The Smt column is left out, as the heading names the semester. The download link carries
        // the semester shown, which may differ from the one asked for.
        body += QStringLiteral("<h2>Semester %1</h2>").arg(escaped(smt)) +
                gradesWithStanding(lines, false, QStringLiteral("Indeks Prestasi Semester (IPS)"),
                                   QStringLiteral("/unduh/khs?smt=") +
                                       QString::fromLatin1(QUrl::toPercentEncoding(smt)),
                                   QStringLiteral("Unduh Kartu Hasil Studi semester ") + smt);
    }
    return htmlPage(pages::frame(&s, QStringLiteral("Nilai Saya"), body));
}

Reply WebApp::Transkrip_Get(const Request&, Session& s) {
    // Despite its name, lecturerName gives the student's NIM and name here, since key() and name()
    // follow whoever is logged in.
    const std::vector<GradeLine> all =
        withDatabase(lecturerName(s), [&](data::Connection& c) { return gradesOf(c, s.nim); });
    QString body;
    if (all.empty()) {
        body = QStringLiteral("<p>Belum ada nilai Anda yang tersimpan.</p>");
    } else {
        body = gradesWithStanding(all, true, QStringLiteral("Indeks Prestasi Kumulatif (IPK)"),
                                  QStringLiteral("/unduh/transkrip"),
                                  QStringLiteral("Unduh Transkrip"));
    }
    return htmlPage(pages::frame(&s, QStringLiteral("Transkrip"), body));
}

Reply WebApp::Remedial_Get(const Request&, Session& s) {
    const std::vector<RemedialLine> lines =
        withDatabase(lecturerName(s), [&](data::Connection& c) { return remedialOf(c, s.nim); });
    QString body;
    if (lines.empty()) {
        body = QStringLiteral("<p>Anda tidak terdaftar pada ujian remedial.</p>");
    } else {
        QString rows;
        // A null mark or total becomes a dash before number is called, so a registration without a
        // result can be told from a mark of 0.
        for (const RemedialLine& l : lines)
            rows += QStringLiteral("<tr>") + cell(QStringLiteral("Kode"), escaped(l.kodeMK)) +
                    cell(QStringLiteral("Mata Kuliah"), escaped(l.namaMK)) +
                    cell(QStringLiteral("Smt"), escaped(l.smt)) +
                    cell(QStringLiteral("Nilai Remedial"),
                         l.nilaiHer.isNull() ? QStringLiteral("-") : number(l.nilaiHer),
                         QStringLiteral("angka")) +
                    cell(QStringLiteral("Total Akhir"),
                         l.total.isNull() ? QStringLiteral("-") : number(l.total, 2),
                         QStringLiteral("angka")) +
                    cell(QStringLiteral("Grade"), escaped(l.grade)) +
                    cell(QStringLiteral("Ket"), escaped(l.ket)) + stateCell(l.final, l.state) +
                    QStringLiteral("</tr>");
        // These headings repeat the captions of the cells above and must keep their order; the
        // note under the table explains the dash.
        body = QStringLiteral("<table class=\"nilai saya\"><thead><tr><th>Kode</th><th>Mata Kuliah"
                              "</th><th>Smt</th><th>Nilai Remedial</th><th>Total Akhir</th>"
                              "<th>Grade</th><th>Ket</th><th>Status</th></tr></thead><tbody>%1"
                              "</tbody></table><p class=\"catatan\">Tanda - : nilai remedial "
                              "belum dimasukkan.</p>")
                   .arg(rows) +
               notFinalNote(anyNotFinal(lines)) +
               download(QStringLiteral("/unduh/remedial"),
                        QStringLiteral("Unduh Daftar Nilai Remedial"));
    }
    return htmlPage(pages::frame(&s, QStringLiteral("Remedial"), body));
}

} // namespace tovarin::web
