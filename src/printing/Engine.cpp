#include "Engine.h"

#include "Formula.h"
#include "Layout.h"
#include "ReportData.h"
#include "ReportError.h"
#include "data/AppFolder.h"
#include "data/ConnectionString.h"

#include <QDir>
#include <QFileInfo>

namespace tovarin::printing {

QString resolveReportPath(const QString& given) {
    QString path = given;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder =
        slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : path.left(slash));
    const QString name = path.mid(slash + 1);
    const QString found = name.isEmpty() ? QString() : data::findFileIgnoringCase(folder, name);
    if (found.isEmpty() || !QFileInfo(found).isFile())
        throw ReportError(ReportError::Kind::MissingFile,
                          QStringLiteral("Berkas laporan tidak ditemukan:\r%1")
                              .arg(QDir::toNativeSeparators(path)));
    return found;
}

QString reportDatabasePath() {
    return data::ConnectionString::parse(data::connectionStringFor(data::applicationFolder()))
        .resolvedPath();
}

namespace {
// The texts a formula requires of fields ({Mahasiswa.Jurusan}='X' and ...):
// what the operator chose, for a report that finds no record to show it.
void collectChosen(const FormulaNode& node, const Report& report, std::vector<QString>& chosen) {
    if (node.kind == FormulaNode::Kind::And) {
        for (const auto& child : node.children)
            collectChosen(*child, report, chosen);
        return;
    }
    if (node.kind != FormulaNode::Kind::Equal || node.left.isField == node.right.isField)
        return;
    const auto& field = node.left.isField ? node.left : node.right;
    const auto& value = node.left.isField ? node.right : node.left;
    for (size_t i = 0; i < report.fields.size(); ++i)
        if (report.fields[i].table.compare(field.table, Qt::CaseInsensitive) == 0 &&
            report.fields[i].column.compare(field.column, Qt::CaseInsensitive) == 0 &&
            chosen[i].isEmpty())
            chosen[i] = value.literal;
}

// The values the formula's comparisons joined by "and" require, in order.
// A course code's first character goes with the department chosen before
// it and is no choice of its own.
void collectChoices(const FormulaNode& node, QStringList& choices) {
    if (node.kind == FormulaNode::Kind::And) {
        for (const auto& child : node.children)
            collectChoices(*child, choices);
        return;
    }
    if (node.kind != FormulaNode::Kind::Equal || node.left.isField == node.right.isField)
        return;
    const auto& field = node.left.isField ? node.left : node.right;
    const QString value = (node.left.isField ? node.right : node.left).literal.trimmed();
    if (field.character > 0 &&
        field.column.compare(QLatin1String("KodeMK"), Qt::CaseInsensitive) == 0)
        return;
    if (!value.isEmpty() && !choices.contains(value, Qt::CaseInsensitive))
        choices << value;
}
} // namespace

QString documentName(const Document& doc) {
    QString title = doc.report.title;
    if (title.isEmpty()) {
        title = QFileInfo(doc.report.file).fileName();
        if (title.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive))
            title.chop(4);
    }
    QStringList parts{title};
    parts << doc.choices;
    QString name = parts.join(QStringLiteral(" - "));
    for (QChar& c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('-');
    return name.trimmed();
}

std::shared_ptr<const Document> buildReport(const ReportRequest& request) {
    const QString path = resolveReportPath(request.reportFile);
    auto doc = std::make_shared<Document>();
    doc->report = readReportFile(path);
    doc->date = request.date.isValid() ? request.date : QDate::currentDate();
    const ReportDatabase db(request.databasePath.isEmpty() ? reportDatabasePath()
                                                           : request.databasePath);
    // An office on a server keeps its letterhead there, the same for every
    // PC; otherwise kop.txt beside the report file is the letterhead.
    if (doc->report.usesLetterhead) {
        if (const auto kept = db.letterhead())
            doc->letterhead = readLetterhead(*kept, QStringLiteral("kop (server)"));
        else
            doc->letterhead = readLetterheadFile(data::findFileIgnoringCase(
                QFileInfo(path).absolutePath(), QString::fromLatin1(letterheadFileName)));
    }
    checkReport(doc->report, db.schema(), db.path());
    // A report that takes no selection (an empty form) is not narrowed by a
    // formula the window's report control still holds from an earlier print.
    const QString formula = doc->report.takesSelection ? request.formula : QString();
    const ReportQuery query = buildQuery(doc->report, formula, db.schema());
    doc->rows = db.select(query.sql, query.params, int(doc->report.fields.size()));
    mergeRecords(doc->rows, doc->report);
    doc->chosen.assign(doc->report.fields.size(), QString());
    if (const auto node = parseFormula(formula)) {
        collectChosen(*node, doc->report, doc->chosen);
        collectChoices(*node, doc->choices);
    }
    layoutDocument(*doc);
    return doc;
}

} // namespace tovarin::printing
