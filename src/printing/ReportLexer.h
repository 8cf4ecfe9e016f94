#pragma once

#include <QString>

#include <vector>

// The words of a report file's line, shared by the report reader and the
// letterhead reader.
namespace tovarin::printing::reportfile {

struct Token {
    QString text;
    bool quoted = false;
};

// Whether `t` is the unquoted keyword `word` (in any letter case).
bool isWord(const Token& t, const char* word);

// Splits one line into words and "quoted texts" ("" inside a text is one
// quote). Outside quotes '#' begins a comment, commas separate like blanks
// and '=' is a word of its own. Throws ReportFileError for an open quote.
std::vector<Token> tokenize(const QString& line, const QString& file, int lineNo);

// The text of a file as an editor wrote it: UTF-8, with Unix or Windows
// line ends, with or without a byte-order mark. Throws ReportError with
// `missing` (%1: the path) when the file cannot be opened.
QString readTextFile(const QString& path, const QString& missing);

// A name of a table or field: a letter or '_', then letters, digits or '_'.
bool isName(const QString& s);

} // namespace tovarin::printing::reportfile
