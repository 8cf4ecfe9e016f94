#pragma once

#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace tovarin::printing {

class SchemaInfo;
struct FormulaNode;

enum class Align { Left, Center, Right };

// A field of the report's data, "Table.Column". As read it holds the names as
// written; checkReport() replaces them with the database's spelling.
struct FieldRef {
    QString table;
    QString column;
    int line = 0; // first line of the report file that names it
    QString written() const { return table + QLatin1Char('.') + column; }
};

// A text with placeholders in braces: fields, special values, aggregates.
struct Template {
    struct Part {
        enum class Kind {
            Literal, // text
            Field,   // field (index into Report::fields)
            Page,    // field >= 0: the page within that group's value (a document per student)
            Pages,   // field >= 0: the pages of that group's value
            Date,
            Title,
            RecordNumber,
            Letterhead, // text = key of the letterhead file
            Count,
            Sum,
            Average,
            Minimum,
            Maximum,
            GradePointAverage, // field = grade, field2 = credits
            GradePoints,       // field = grade (of the current record), field2 = credits or -1
            TotalGradePoints,  // sum of grade points times credits: field = grade, field2 = credits
            If,                // `then` where `condition` holds for the record
            Any,               // `then` where `condition` holds for a record of the band's records
            // The code of this printed copy of the group's document (field =
            // the group), and the address that verifies it.
            VerificationCode,
            VerificationAddress,
        };
        Kind kind = Kind::Literal;
        QString text;
        int field = -1;
        int field2 = -1;
        int decimals = -1; // -1: as the value comes
        QString empty;     // the text of a field or aggregate without a value ({NilaiHer.Nilai|-})
        // If, Any: a selection formula whose fields know their index in
        // Report::fields, and the text written where it holds.
        std::shared_ptr<const FormulaNode> condition;
        std::shared_ptr<const Template> then;
    };
    std::vector<Part> parts;
};

struct Element {
    enum class Kind { Text, Line, Box, Letterhead, TableHeader, TableRow, QrCode };
    Kind kind = Kind::Text;
    double x = 0, y = 0, w = 0, h = 0; // mm within the band; a line runs from (x, y) to (w, h)
    Template text;                     // a text's, or what a QR code holds
    Align align = Align::Left;
    bool bold = false, italic = false, underline = false, wrap = false, border = false;
    bool ifData = false; // left out when the report has no record
    // Moves up by the room the wrapping text before it in the band left
    // empty: an address right below a college name that takes one line.
    bool follows = false;
    double size = 0;  // points; 0 takes the report's font size
    double pen = 0.2; // mm
    int fill = -1;    // grey, percent of black; -1 none
    int line = 0;
};

struct Band {
    enum class Kind {
        ReportHeader,
        PageHeader,
        GroupHeader,
        Detail,
        GroupFooter,
        PageFooter,
        ReportFooter,
        NoData // below the page header when the selection finds no record
    };
    Kind kind = Kind::Detail;
    int group = -1; // group headers and footers
    double height = 0;
    // A group header printed again on each page its group continues on; a
    // group footer printed also at the foot of each page its group continues
    // from, below the page's last record (a second footer of the group).
    bool repeat = false;
    int keep = 0; // a footer stays on the page of the last `keep` records of its group
    std::vector<Element> elements;
    int line = 0;
};

struct Column {
    double width = 0;
    QString caption;
    Template content;
    Align align = Align::Left;
    int line = 0;
};

struct Report {
    QString file; // as named in messages
    QString title;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginTop = 15, marginRight = 15, marginBottom = 15, marginLeft = 15;
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;

    QString from;
    int fromLine = 0;
    // `data Table memory Column...`: the table is not the database's; the
    // program hands its rows in memory (memoryReport), with these columns.
    QStringList memoryColumns;
    struct Join {
        QString table;
        std::vector<std::pair<FieldRef, FieldRef>> on; // empty: every combination
        bool optional = false; // a record is kept without a row of this table (null fields)
        int line = 0;
    };
    std::vector<Join> joins;
    bool distinct = false;      // records that are alike in every field are taken once
    bool takesSelection = true; // false: a selection formula handed over is not applied
    // Joined tables whose rows are listed in one record: records alike but
    // for the fields of these tables are taken once, each such field holding
    // its different values, sorted, joined by " / " (the lecturers of a course).
    QStringList merged;

    std::vector<FieldRef> fields; // what the query selects, in this order
    struct SortKey {
        int field;
        bool descending;
    };
    std::vector<SortKey> sort;
    struct Group {
        int field;
        bool newPage;
        int line;
    };
    std::vector<Group> groups; // outermost first

    struct Cards {
        int across = 0, down = 0; // 0: no card layout
        double width = 0, height = 0, gapX = 0, gapY = 0;
        int group = -1;      // one card per instance of this group; -1: one per record
        bool border = false; // a frame around each card
    } cards;

    std::vector<Column> columns;
    double columnsX = 0;
    bool columnsGrid = true;
    int columnsFill = 12;

    std::vector<Band> bands;
    // The bands by their place in the layout: indexes into `bands` that the
    // reader sets and checks once, -1 where the report has no such band. A
    // report always has its detail band.
    struct BandIndex {
        int reportHeader = -1, pageHeader = -1, detail = -1;
        int pageFooter = -1, reportFooter = -1, noData = -1;
        // Per group level: its header, its ending footer, and its footer
        // repeated at the foot of each page it continues from.
        std::vector<int> groupHeaders, groupFooters, pageEnds;
    } bandIndex;
    bool usesLetterhead = false;

    const Band* band(Band::Kind kind, int group = -1) const;
    double pageWidth() const;  // mm, with the orientation
    double pageHeight() const; // mm
};

// Reads a report file's text; `file` names it in messages. Throws
// ReportFileError with the line and what is wrong.
Report readReport(const QString& text, const QString& file);
// Reads the file from disk (UTF-8). Throws ReportError when it is missing.
Report readReportFile(const QString& path);

// Checks every table and field against the database and the report's own
// data (from and join) and writes them as the database spells them. A table
// of the program's schema that the database lacks is reported as the
// database's fault (ReportError, kind Database, naming `database`).
void checkReport(Report& report, const SchemaInfo& schema, const QString& database = {});

// The letterhead file of the application folder: the college's name,
// address, city, telephone and e-mail, shared by every report.
struct Letterhead {
    QMap<QString, QString> values; // nama, alamat, kota, telepon, email
    QString value(const QString& key) const { return values.value(key); }
};
inline const char* letterheadFileName = "kop.txt";
const QStringList& letterheadKeys();
Letterhead readLetterhead(const QString& text, const QString& file);
// Reads the letterhead file from disk. Throws ReportError when it is missing.
Letterhead readLetterheadFile(const QString& path);

} // namespace tovarin::printing
