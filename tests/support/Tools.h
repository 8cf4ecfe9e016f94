#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tovarin::test {

// The path of one of the program's command-line tools ("tovarin-admin",
// "tovarin-report") in the build.
QString toolPath(const QString& name);

// Runs a tool of the program with `args`, `input` on its standard input and,
// when given, `environment` added to this one's. Its exit status, or -1 when
// it crashed or did not end within `timeoutMs`; its output and errors into
// `output` when given.
int runTool(const QString& name, const QStringList& args, QString* output = nullptr,
            const QByteArray& input = {}, const QProcessEnvironment& environment = {},
            int timeoutMs = 120000);

// One file of a zip package (an .xlsx), read with unzip.
QString zipMember(const QString& zip, const QString& name);

// The text of every page of a PDF, in order, read with pdftotext.
QStringList pdfPages(const QString& pdf);
// The text of one page (from 1).
QString pdfPageText(const QString& pdf, int page);
// Every word of one page (from 1) with its box, as pdftotext -bbox writes it.
QString pdfPageBoxes(const QString& pdf, int page);
// How many pages the PDF has, as pdfinfo tells it; -1 when it cannot.
int pdfPageCount(const QString& pdf);

} // namespace tovarin::test
