#pragma once

#include "Engine.h"

#include <QString>

#include <memory>
#include <optional>
#include <source_location>

// A record of the statements the program issues, for the test that runs each
// of them on both engines. When the environment variable TOVARIN_STATEMENT_LOG
// names a file, every distinct statement text prepared through the data layer
// is appended to it once per process and source file that issues it, in the
// program's own dialect, with the values bound the first time it ran. Off by
// default; off, it costs one test of a flag per prepared statement.
namespace tovarin::data::statementlog {

// Whether statements are being recorded (read once, at the first call).
bool enabled();

// Wraps a prepared statement so that its first run is recorded.
// `where` is the code that issues it.
std::unique_ptr<engine::Statement> watch(std::unique_ptr<engine::Statement> statement,
                                         const QString& text, std::source_location where);

// Records a statement run without a prepared statement of the engine
// interface.
void note(const QString& text, const Params& params = {},
          std::source_location where = std::source_location::current());

// One entry of the record: the statement on one line (backslash, line break
// and tab written as \\, \n and \t), a tab, its values as SQL literals
// separated by ", " (whole numbers as digits, fractions always with a point
// or an exponent, texts in single quotes, null, blobs as x'..'), a tab, and
// the source file that issues it (none when `source` is empty).
QString entry(const QString& text, const Params& params, const QString& source = {});
struct Entry {
    QString text;
    Params params;
    QString source; // the source files that issue it (empty in a line that has none)
};
// The statement and values of an entry; nullopt when the line is not one.
std::optional<Entry> parse(const QString& line);

} // namespace tovarin::data::statementlog
