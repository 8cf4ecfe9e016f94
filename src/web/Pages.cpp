#include "Pages.h"

#include <QUrl>

namespace tovarin::web::pages {

namespace {

QString hidden(const QString& name, const QString& value) {
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
        .arg(escaped(name), escaped(value));
}

QString notice(const Notice& n) {
    if (n.lines.isEmpty())
        return {};
    QString items;
    for (const QString& line : n.lines)
        items += QStringLiteral("<li>") + escaped(line) + QStringLiteral("</li>");
    return QStringLiteral("<div class=\"pesan %1\" role=\"%2\" id=\"pesan\"><ul>%3</ul></div>")
        .arg(n.kind == Notice::Error ? QStringLiteral("galat") : QStringLiteral("info"),
             n.kind == Notice::Error ? QStringLiteral("alert") : QStringLiteral("status"), items);
}

QString frame(const Session* s, const QString& title, const QString& body) {
    QString nav;
    if (s && s->loggedIn())
        nav = QStringLiteral("<nav><span class=\"dosen\">%1</span> ").arg(escaped(s->namaDsn)) +
              (s->mustChange ? QString()
                             : QStringLiteral("<a href=\"/kelas\">Kelas Saya</a> "
                                              "<a href=\"/sandi\">Ganti Sandi</a> ")) +
              QStringLiteral("<form method=\"post\" action=\"/keluar\" class=\"keluar\">%1"
                             "<button type=\"submit\">Keluar</button></form></nav>")
                  .arg(hidden(QStringLiteral("csrf"), s->csrf));
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"id\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, "
                          "initial-scale=1\"><title>%1 - Tovarin</title>"
                          "<link rel=\"stylesheet\" href=\"/gaya.css\"></head><body>"
                          "<header><span class=\"nama\">Tovarin Nilai</span>%2</header>"
                          "<main><h1>%1</h1>%3</main></body></html>\n")
        .arg(escaped(title), nav, body);
}

// The class page's second form: a file of the class's marks, read into a
// preview of the class page (nothing stored until its "Simpan").
QString uploadForm(const Session& s, const Teaching& t) {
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

QString escaped(const QString& text) {
    QString e = text.toHtmlEscaped();
    e.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return e;
}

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
        "form.unggah{border-top:1px solid #ccc;margin-top:1.5em}"
        ".tombol{margin:1em 0;display:flex;gap:.8em;flex-wrap:wrap}"
        "ul.kelas{list-style:none;padding:0}ul.kelas li{background:#fff;border:1px solid #ccc;"
        "border-radius:4px;margin:.4em 0}ul.kelas a{display:block;padding:.7em 1em}"
        "@media (max-width:40em){"
        "table.nilai thead{display:none}"
        "table.nilai,table.nilai tbody,table.nilai tr,table.nilai td{display:block;width:100%}"
        "table.nilai tr{border:1px solid #ccc;margin:0 0 .7em;padding:.3em}"
        "table.nilai td{border:none;padding:.2em .3em}"
        "table.nilai td.nilai{display:inline-block;width:auto}"
        "table.nilai td[data-judul]::before{content:attr(data-judul) ' ';font-weight:bold}"
        "table.nilai td.hasil{display:inline-block;width:auto}"
        "}");
}

QString login(const Session& s, const QString& kodeDsn, const Notice& n,
              const QHash<QString, QString>& kept) {
    QString keptFields;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        keptFields += hidden(QStringLiteral("simpan_") + it.key(), it.value());
    return frame(
        &s, QStringLiteral("Masuk"),
        notice(n) +
            QStringLiteral(
                "<form method=\"post\" action=\"/masuk\">%1%2"
                "<label for=\"kode\">Kode Dosen</label>"
                "<input type=\"text\" id=\"kode\" name=\"kode\" value=\"%3\" autocomplete="
                "\"username\" autocapitalize=\"characters\" required autofocus>"
                "<label for=\"sandi\">Sandi</label>"
                "<input type=\"password\" id=\"sandi\" name=\"sandi\" autocomplete="
                "\"current-password\" required>"
                "<div class=\"tombol\"><button type=\"submit\" id=\"masuk\">Masuk</button></div>"
                "</form>")
                .arg(hidden(QStringLiteral("csrf"), s.csrf), keptFields, escaped(kodeDsn)));
}

QString changePassword(const Session& s, const Notice& n) {
    return frame(
        &s, QStringLiteral("Ganti Sandi"),
        notice(n) +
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

QString classes(const Session& s, const std::vector<Teaching>& teaching, const Notice& n) {
    QString items;
    for (const Teaching& t : teaching)
        items += QStringLiteral("<li><a href=\"/nilai?mk=%1&amp;kelas=%2\">%3 %4 &mdash; kelas "
                                "%5</a></li>")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(t.kodeMK)),
                          QString::fromLatin1(QUrl::toPercentEncoding(t.kelas)), escaped(t.kodeMK),
                          escaped(t.namaMK), escaped(t.kelas));
    if (teaching.empty())
        items = QStringLiteral("<li>Belum ada kelas yang Anda ajar.</li>");
    return frame(&s, QStringLiteral("Kelas Saya"),
                 notice(n) + QStringLiteral("<ul class=\"kelas\">") + items +
                     QStringLiteral("</ul>"));
}

QString classPage(const Session& s, const Teaching& t, const ClassRows& shown,
                  const ClassRows& asRead, const QHash<QString, QString>& typed, const Notice& n,
                  const QString& heldBy) {
    static const char* const marks[] = {"absen", "tugas", "uts", "uas"};
    static const char* const captions[] = {"Absen", "Tugas", "UTS", "UAS"};
    QString rows;
    for (size_t i = 0; i < shown.rows.size(); ++i) {
        const grades::GradeRow& row = shown.rows[i];
        const QString nim = cellText(row.nim);
        const QString name = cellText(row.namaMhs);
        QString cells =
            QStringLiteral("<td>%1%2</td><td>%3</td>")
                .arg(escaped(nim), hidden(QStringLiteral("nim%1").arg(i), nim), escaped(name));
        for (int m = 0; m < 4; ++m) {
            const QString field = QLatin1String(marks[m]) + QString::number(i);
            const QString key = QLatin1String(marks[m]) + QLatin1Char(':') + nim;
            const QString value =
                typed.contains(key) ? typed.value(key) : cellText(row.get(QLatin1String(marks[m])));
            cells +=
                QStringLiteral(
                    "<td class=\"nilai\" data-judul=\"%2\"><input type=\"text\" id=\"%1\" "
                    "name=\"%1\" value=\"%4\" inputmode=\"numeric\" "
                    "maxlength=\"3\" aria-label=\"%2 %3\" "
                    "placeholder=\"%2\" title=\"%2\"></td>")
                    .arg(escaped(field), QLatin1String(captions[m]), escaped(name), escaped(value));
        }
        cells += QStringLiteral("<td class=\"angka hasil\" data-judul=\"Total\">%1</td>"
                                "<td class=\"hasil\" data-judul=\"Grade\">%2</td>"
                                "<td class=\"hasil\" data-judul=\"Ket\">%3</td>")
                     .arg(escaped(cellText(row.total)), escaped(cellText(row.grade)),
                          escaped(cellText(row.ket)));
        const grades::GradeRow& read = i < asRead.rows.size() ? asRead.rows[i] : row;
        cells += hidden(QStringLiteral("asli%1").arg(i), asReadText(read));
        rows += QStringLiteral("<tr>") + cells + QStringLiteral("</tr>");
    }
    Notice shownNotice = n;
    if (!heldBy.isEmpty())
        shownNotice.lines << heldBy +
                                 QStringLiteral(": nilai baru dapat disimpan setelah kelas itu "
                                                "ditutup di sana.");
    const QString form =
        QStringLiteral(
            "<p>%1 %2 &mdash; kelas %3, %4 mahasiswa.</p>"
            "<form method=\"post\" action=\"/nilai\">%5%6%7%8"
            "<table class=\"nilai\"><thead><tr><th>NIM</th><th>Nama Mahasiswa</th>"
            "<th>Absen</th><th>Tugas</th><th>UTS</th><th>UAS</th><th>Total</th><th>Grade</th>"
            "<th>Ket</th></tr></thead><tbody>%9</tbody></table>"
            "<div class=\"tombol\"><button type=\"submit\" name=\"aksi\" value=\"simpan\" "
            "id=\"simpan\">Simpan</button><button type=\"submit\" name=\"aksi\" "
            "value=\"hitung\" class=\"kedua\" id=\"hitung\">Hitung</button></div></form>")
            .arg(escaped(t.kodeMK), escaped(t.namaMK), escaped(t.kelas),
                 QString::number(shown.rows.size()), hidden(QStringLiteral("csrf"), s.csrf),
                 hidden(QStringLiteral("mk"), t.kodeMK), hidden(QStringLiteral("kelas"), t.kelas),
                 hidden(QStringLiteral("baca"), asRead.read == grades::SaveKind::Updated
                                                    ? QStringLiteral("ubah")
                                                    : QStringLiteral("baru")),
                 rows);
    return frame(&s, QStringLiteral("Nilai Kelas ") + t.kelas,
                 notice(shownNotice) + form + uploadForm(s, t));
}

QString plain(const Session* s, const QString& title, const Notice& n) {
    return frame(s, title,
                 notice(n) + QStringLiteral("<p><a href=\"/kelas\">Kembali ke Kelas Saya</a></p>"));
}

} // namespace tovarin::web::pages
