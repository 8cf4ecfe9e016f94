/*
 * Composes the operator's message in the constructors; the derived errors also keep the bare
 * fault.
 */
#include "ReportError.h"

namespace tovarin::printing {

ReportError::ReportError(Kind kind, QString message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(std::move(message)) {}

// The base is initialised first, so the message is complete before file and what are moved into
// the members.
ReportFileError::ReportFileError(QString file, int line, QString what)
    : ReportError(
          Kind::ReportFile,
          QStringLiteral("Berkas laporan salah:\r%1, baris %2: %3").arg(file).arg(line).arg(what)),
      m_file(std::move(file)), m_line(line), m_what(std::move(what)) {}

// Filling %2 and %3 in one call keeps a "%3" inside the fault text from being replaced.
FormulaError::FormulaError(QString formula, int position, QString what)
    : ReportError(Kind::Formula, QStringLiteral("Rumus seleksi salah (karakter %1): %2\r%3")
                                     .arg(position)
                                     .arg(what, formula)),
      m_position(position), m_what(std::move(what)) {}

} // namespace tovarin::printing
