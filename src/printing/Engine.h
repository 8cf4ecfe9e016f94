#pragma once

#include "Document.h"

#include <QDate>
#include <QString>

#include <memory>

namespace tovarin::printing {

// The report file a print command names: the application folder followed by
// a literal that begins with "\" (either separator works), the file's name
// matched without regard to letter case. Throws ReportError (MissingFile).
QString resolveReportPath(const QString& given);

// The database the report reads: the application folder's DBNILAI.mdb.
QString reportDatabasePath();

struct ReportRequest {
    QString reportFile;   // as given by the print command
    QString formula;      // empty: every record
    QString databasePath; // empty: reportDatabasePath()
    QDate date;           // print date; invalid: today
};

// Reads and checks the report file and the letterhead, runs the query with
// the formula and lays out every page. Throws ReportError (or one of its
// kinds) before anything is shown or written.
std::shared_ptr<const Document> buildReport(const ReportRequest& request);

} // namespace tovarin::printing
