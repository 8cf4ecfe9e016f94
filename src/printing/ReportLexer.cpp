/*
 * Cuts a line of a report file into tokens in one pass from left to right, and loads such a file
 * as text with '\n' line ends. tokenize() picks a branch by the character at i; the helpers for
 * quotes and words share that index and leave it just past what they took. The quoted flag travels
 * with each token, so a quoted "end" does not match the keyword in isWord().
 */
#include "ReportLexer.h"

#include "ReportError.h"

#include <QFile>

namespace tovarin::printing::reportfile {

namespace {

// The text of the quote that opens at line[i]; moves i past its closing quote.
QString quotedText(const QString& line, qsizetype& i, const QString& file, int lineNo) {
    const qsizetype n = line.size();
    QString text;
    ++i;
    while (i < n) {
        if (line[i] == QLatin1Char('"')) {
            // A doubled quote has to be tested before the closing one: "a""b" gives a"b as one
            // text.
            if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                text += QLatin1Char('"');
                i += 2;
                continue;
            }
            ++i;
            return text;
        }
        text += line[i++];
    }
    throw ReportFileError(file, lineNo, QStringLiteral("tanda petik \" tidak ditutup"));
}

// The word that begins at line[i], up to a blank, comma, '#', quote or '=';
// moves i past it.
QString bareWord(const QString& line, qsizetype& i) {
    const qsizetype n = line.size();
    const qsizetype start = i;
    // These stops match the branches of tokenize(), so a word begun there has at least one
    // character and its loop moves on. A new separator belongs in both places.
    while (i < n && !line[i].isSpace() && line[i] != QLatin1Char(',') &&
           line[i] != QLatin1Char('#') && line[i] != QLatin1Char('"') &&
           line[i] != QLatin1Char('='))
        ++i;
    return line.mid(start, i - start);
}

} // namespace

bool isWord(const Token& t, const char* word) {
    return !t.quoted && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

std::vector<Token> tokenize(const QString& line, const QString& file, int lineNo) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c.isSpace() || c == QLatin1Char(',')) {
            ++i;
        } else if (c == QLatin1Char('#')) {
            break;
        } else if (c == QLatin1Char('"')) {
            // An empty quote still makes a token, with empty text.
            tokens.push_back({quotedText(line, i, file, lineNo), true});
        } else if (c == QLatin1Char('=')) {
            tokens.push_back({QStringLiteral("="), false});
            ++i;
        } else {
            tokens.push_back({bareWord(line, i), false});
        }
    }
    return tokens;
}

QString readTextFile(const QString& path, const QString& missing) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(ReportError::Kind::MissingFile, missing.arg(path));
    QString text = QString::fromUtf8(f.readAll());
    // Dropped wherever it stands, so "\r\n" becomes "\n".
    text.remove(QLatin1Char('\r'));
    if (text.startsWith(QChar(0xFEFF))) // written by an editor that marks UTF-8
        text.remove(0, 1);
    return text;
}

bool isName(const QString& s) {
    // The test for empty comes first, as s[0] needs a character.
    if (s.isEmpty() || !(s[0].isLetter() || s[0] == QLatin1Char('_')))
        return false;
    for (QChar c : s)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return false;
    return true;
}

} // namespace tovarin::printing::reportfile
