/*
 * Starts the program's own tools and the zip and PDF utilities as child processes, waits for each
 * within a time limit and returns what it wrote, decoded as UTF-8. The program's tools are found
 * through TOVARIN_APP_DIR, the utilities by bare name on the search path. Nothing is kept between
 * calls.
 */
#include "Tools.h"

#include <QProcess>
#include <QRegularExpression>

namespace tovarin::test {

QString toolPath(const QString& name) {
    return qEnvironmentVariable("TOVARIN_APP_DIR") + QLatin1Char('/') + name;
}

int runTool(const QString& name, const QStringList& args, QString* output, const QByteArray& input,
            const QProcessEnvironment& environment, int timeoutMs) {
    QProcess p;
    // The given variables are laid over the system's, so the tool keeps PATH and the rest; with
    // none given, it simply inherits them.
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(environment);
        p.setProcessEnvironment(env);
    }
    p.start(toolPath(name), args);
    p.write(input);
    // Ends the tool's standard input: one that reads up to end of file would otherwise wait until
    // the timeout.
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(timeoutMs);
    // Read before the kill below, so a tool that timed out still shows what it had written. Errors
    // follow the whole output, not interleaved with it.
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    // A tool that could not be started also ends here.
    if (!finished) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString zipMember(const QString& zip, const QString& name) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, name});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList pdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    // A form feed ends each page, so two pages "a\fb\f" split into three pieces, the last one
    // empty and dropped.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

namespace {
// What pdftotext writes for one page (from 1) with `option`; empty when it fails.
QString pdfToText(const QString& pdf, int page, const QString& option) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {option, QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

QString pdfPageText(const QString& pdf, int page) {
    return pdfToText(pdf, page, QStringLiteral("-layout"));
}

QString pdfPageBoxes(const QString& pdf, int page) {
    return pdfToText(pdf, page, QStringLiteral("-bbox"));
}

int pdfPageCount(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace tovarin::test
