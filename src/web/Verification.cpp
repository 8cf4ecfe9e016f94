// The public page of a printed copy's code, /verifikasi/KODE: whoever holds
// the paper (an employer, another college) sees what the office printed for
// whom and when, and whether those are still the student's values. Nothing
// else of the student is shown, and nobody needs to log in.

#include "printing/Verification.h"
#include "Pages.h"
#include "WebApp.h"
#include "data/AppFolder.h"
#include "data/ConnectionString.h"
#include "data/Printings.h"
#include "printing/ReportError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTextStream>

namespace tovarin::web {

namespace {

using pages::escaped;
using pages::Notice;

enum class Standing { Same, Changed, NotCompared };

// The captions and rows of a record's values.
struct Values {
    QStringList captions;
    std::vector<QStringList> rows;
};

Values valuesOf(const QString& json) {
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    Values v;
    for (const QJsonValue& c : o.value(QStringLiteral("kolom")).toArray())
        v.captions << c.toString();
    for (const QJsonValue& row : o.value(QStringLiteral("baris")).toArray()) {
        QStringList cells;
        for (const QJsonValue& c : row.toArray())
            cells << c.toString();
        v.rows.push_back(cells);
    }
    return v;
}

QString when(const QDateTime& t) {
    const QLocale id(QLocale::Indonesian, QLocale::Indonesia);
    return id.toString(t.toLocalTime(), QStringLiteral("d MMMM yyyy, 'pukul' HH.mm"));
}

// The record's facts and its values as printed; with the grades changed,
// each row says whether it still holds.
QString body(const data::printings::Printing& p, const Values& printed,
             const std::optional<Values>& now, Standing standing) {
    QString html = QStringLiteral("<dl class=\"cetakan\">");
    const std::pair<QString, QString> facts[] = {
        {QStringLiteral("Dokumen"), p.kind},
        {QStringLiteral("Nama"), p.name},
        {QStringLiteral("NIM"), p.nim},
        {QStringLiteral("Dicetak"), when(p.when)},
        {QStringLiteral("Kode verifikasi"), p.code},
    };
    for (const auto& [label, value] : facts)
        html += QStringLiteral("<dt>%1</dt><dd id=\"%2\">%3</dd>")
                    .arg(escaped(label), escaped(label.section(QLatin1Char(' '), 0, 0).toLower()),
                         escaped(value));
    // On a phone (where a QR code is read) the table scrolls sideways alone.
    html += QStringLiteral("</dl><h2>Nilai yang dicetak</h2><div class=\"gulir\"><table "
                           "id=\"nilai\"><thead><tr>");
    for (const QString& c : printed.captions)
        html += QStringLiteral("<th>") + escaped(c) + QStringLiteral("</th>");
    if (standing == Standing::Changed)
        html += QStringLiteral("<th>Saat ini</th>");
    html += QStringLiteral("</tr></thead><tbody>");
    for (const QStringList& row : printed.rows) {
        // A changed row is tinted whole: on a phone its last cell, which
        // says so, lies beyond the screen's edge.
        const bool holds =
            standing != Standing::Changed ||
            (now && std::find(now->rows.begin(), now->rows.end(), row) != now->rows.end());
        html += holds ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"berubah\">");
        for (const QString& cell : row)
            html += QStringLiteral("<td>") + escaped(cell) + QStringLiteral("</td>");
        if (standing == Standing::Changed)
            html += holds ? QStringLiteral("<td>sama</td>")
                          : QStringLiteral("<td class=\"berubah\"><strong>berubah</strong></td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</tbody></table></div>");
}

} // namespace

Reply WebApp::Verifikasi_Get(const Request& r) {
    const QString code = r.path.mid(int(qstrlen("/verifikasi/")));
    const QString title = QStringLiteral("Verifikasi Dokumen");
    const QDateTime now = m_settings.now();
    Reply reply;
    if (const int wait = m_unknownCodes.waitMinutes(r.address, now); wait > 0) {
        reply.status = 429;
        // Whoever reads this page has no page of the web to go back to.
        reply.body = pages::withBody(
            nullptr, title,
            {Notice::Error,
             {QStringLiteral("Terlalu banyak kode yang tidak dikenal dari alamat ini. Coba "
                             "lagi dalam %1 menit.")
                  .arg(wait)}},
            QString());
        return reply;
    }
    const auto printing = withDatabase(
        QString(), [&](data::Connection& c) { return data::printings::find(c, code); });
    if (!printing) {
        m_unknownCodes.failed(r.address, now);
        reply.status = 404;
        reply.body = pages::withBody(
            nullptr, title,
            {Notice::Error,
             {QStringLiteral("Kode verifikasi %1 tidak dikenal: tidak ada dokumen yang dicetak "
                             "dengan kode ini. Periksa kode pada dokumen, atau tanyakan kepada "
                             "bagian akademik.")
                  .arg(code.left(data::printings::codeLength * 2))}},
            QString());
        return reply;
    }
    // The same document printed again for the student, now.
    Standing standing = Standing::NotCompared;
    std::optional<Values> current;
    try {
        const auto values = printing::currentValues(
            *printing, m_settings.folder,
            data::ConnectionString::parse(data::connectionStringFor(m_settings.folder))
                .resolvedPath());
        if (values)
            current = valuesOf(*values);
        standing = values && data::printings::valuesHash(*values) == printing->hash
                       ? Standing::Same
                       : Standing::Changed;
    } catch (const printing::ReportError& e) {
        QTextStream(stderr) << "tovarin-web: " << r.path << ": "
                            << QString(e.message()).replace(QLatin1Char('\r'), QLatin1Char(' '))
                            << "\n";
    }
    Notice n;
    switch (standing) {
    case Standing::Same:
        n = {Notice::Info,
             {QStringLiteral("Dokumen ini asli: dicetak oleh bagian akademik, dan nilainya sama "
                             "dengan nilai mahasiswa saat ini.")}};
        break;
    case Standing::Changed:
        n = {Notice::Error,
             {QStringLiteral("Nilai mahasiswa ini telah berubah sejak dokumen ini dicetak "
                             "(perbaikan nilai). Di bawah ini nilai pada saat dicetak; dokumen "
                             "ini tidak lagi berlaku, mintalah yang baru kepada bagian "
                             "akademik.")}};
        break;
    case Standing::NotCompared:
        n = {Notice::Info,
             {QStringLiteral("Dokumen ini dicetak oleh bagian akademik. Nilainya tidak dapat "
                             "dibandingkan dengan nilai saat ini sekarang; coba lagi nanti.")}};
        break;
    }
    reply.body = pages::withBody(nullptr, title, n,
                                 body(*printing, valuesOf(printing->values), current, standing));
    return reply;
}

} // namespace tovarin::web
