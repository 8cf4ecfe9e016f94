// The letterhead file: one line "key "text"" for each of the college's
// name, address, city, telephone and e-mail, and the address where the
// office's printed documents are verified.

#include "ReportError.h"
#include "ReportFile.h"
#include "ReportLexer.h"

#include <QFileInfo>

namespace tovarin::printing {

// The lookup in readLetterhead() is made with the key in lower case, so a name added here must be
// in lower case too. The order is the one its error message shows.
const QStringList& letterheadKeys() {
    static const QStringList keys{QStringLiteral("nama"),  QStringLiteral("alamat"),
                                  QStringLiteral("kota"),  QStringLiteral("telepon"),
                                  QStringLiteral("email"), QStringLiteral("verifikasi")};
    return keys;
}

Letterhead readLetterhead(const QString& text, const QString& file) {
    Letterhead head;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNo = int(i) + 1;
        const auto tokens = reportfile::tokenize(lines[i], file, lineNo);
        // A line without tokens is skipped but still counted, so the line number in an error
        // matches the file.
        if (tokens.empty())
            continue;
        const QString key = tokens[0].text.toLower();
        // The key must stand without quotes: "nama" in quotes is refused even though the word is
        // known.
        if (tokens[0].quoted || !letterheadKeys().contains(key))
            throw ReportFileError(
                file, lineNo,
                QStringLiteral("isi kop tidak dikenal: %1 (yang ada: %2)")
                    .arg(tokens[0].text, letterheadKeys().join(QStringLiteral(", "))));
        if (tokens.size() != 2 || !tokens[1].quoted)
            throw ReportFileError(file, lineNo, QStringLiteral("tulis: %1 \"teks\"").arg(key));
        head.values.insert(key, tokens[1].text);
    }
    // A key the file leaves out is no error here.
    return head;
}

Letterhead readLetterheadFile(const QString& path) {
    const QString text =
        reportfile::readTextFile(path, QStringLiteral("Berkas kop laporan tidak ditemukan:\r%1"));
    // Errors in the content name only the file, while a file that is not found is reported with
    // its path.
    return readLetterhead(text, QFileInfo(path).fileName());
}

} // namespace tovarin::printing
