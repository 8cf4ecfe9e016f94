#pragma once

#include <QString>

#include <stdexcept>

namespace tovarin::printing {

// An error of the report engine, with the text shown to the operator (lines
// separated by a carriage return, as every message of the program).
class ReportError : public std::runtime_error {
public:
    enum class Kind { MissingFile, ReportFile, Formula, Database };

    ReportError(Kind kind, QString message);

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

// A fault in a report file or in the letterhead file: the file, the line
// (1-based) and what is wrong.
class ReportFileError : public ReportError {
public:
    ReportFileError(QString file, int line, QString what);

    const QString& file() const { return m_file; }
    int line() const { return m_line; }
    const QString& what_() const { return m_what; }

private:
    QString m_file;
    int m_line;
    QString m_what;
};

// A selection formula that does not parse or names a field the report cannot
// select on. `position` is the 1-based character where the fault was found.
class FormulaError : public ReportError {
public:
    FormulaError(QString formula, int position, QString what);

    int position() const { return m_position; }
    const QString& what_() const { return m_what; }

private:
    int m_position;
    QString m_what;
};

} // namespace tovarin::printing
