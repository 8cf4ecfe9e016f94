#pragma once

// Printed copies that anyone can verify. A report shows a code with
// {verifycode(F)} and its address with {verifyurl(F)} (as a text, or in a
// `qr` element) in the footer of group F, one student's document. While a
// copy is printed (PrintedCopy), each such document gets a code of its own,
// and the code's record keeps what was printed: the student, when, who, and
// the values of the document's table as printed. The verification page finds
// the record and prints the same document again to tell whether the values
// are still the student's.

#include "Document.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tovarin::data::printings {
struct Printing;
}

namespace tovarin::printing {

class ReportStream;

// Hands each student's document of a printed copy its code: one code for the
// records [begin, end) of group level `level`, the same however often a
// page is drawn.
class Issuer {
public:
    virtual ~Issuer() = default;
    virtual QString code(const Document& doc, int level, int begin, int end) = 0;
};

// What a code shows where no copy is printed (the preview on the screen): no
// code holds a 0.
inline const char* previewCode = "0000000000";
// The office's verification address when the letterhead names none (its key
// `verifikasi`).
inline const char* defaultVerificationAddress = "http://localhost:8080";

// The letterhead's verification address, or the default, + "/verifikasi/" + code.
QString verificationAddress(const Document& doc, const QString& code);

// Whether a text shows a code or its address; whether any of the report's does.
bool hasVerification(const Template& text);
bool verifies(const Report& report);

// The values of records [begin, end) as their table prints them: the
// columns' captions and each record's cells, as compact JSON.
QString printedValues(const Document& doc, int begin, int end);

// One printed copy of a document (the printer, a PDF): while it lives, each
// student's document whose footer shows a code is given a new one, and its
// record is written to the database the document was read from, naming the
// operator (or the computer's login) as who printed it. A document that shows
// no code is printed as it is.
class PrintedCopy {
public:
    explicit PrintedCopy(const Document& doc);
    ~PrintedCopy();
    PrintedCopy(const PrintedCopy&) = delete;
    PrintedCopy& operator=(const PrintedCopy&) = delete;
    // For a document laid out whole: every code of it, recorded in one
    // transaction before anything is printed. Throws ReportError.
    void issueAll();

private:
    class Recorder;
    const Document& m_doc;
    std::shared_ptr<Recorder> m_recorder;
};

// A printed copy written to a PDF file: the file opened first (a folder that
// cannot take it fails before any code is given), then every code recorded,
// then the pages written. Throws ReportError.
void writePrintedPdf(const Document& doc, const QString& path);

// A new reading of one report from its first record, the same each time it
// is called but for what changed in the database meanwhile.
using Reading = std::function<std::unique_ptr<ReportStream>()>;

// A printed copy of a document too long to hold, drawn as it is laid out, in
// two readings. The first is laid out without a page kept and keeps each
// code's record; once it has read to the end (the database let go), every
// code is recorded in one transaction. The second is then handed to `draw`,
// which draws its pages as they are laid out, each student's document with
// its code. Where a document's values are no longer those recorded (a grade
// stored between the readings), or a code recorded is not printed, it throws
// ReportError: what is drawn must then be thrown away. Only the documents
// that end on pages [from, to] (from 1; to < 0: to the end) get codes.
void printStreamed(const Reading& read, const std::function<void(ReportStream&)>& draw,
                   int from = 1, int to = -1);

// A printed copy of a document too long to hold, written to a PDF file in
// two readings as printStreamed(): the file opened first, every code
// recorded before a page is written, the file kept only when every page
// matches its record. Returns the pages written. Throws ReportError.
int writePrintedPdf(const Reading& read, const QString& path);

// The values the record's document would print now (the report file of the
// application folder `folder`, on `databasePath`), or none when it would
// print nothing for the student. Throws ReportError.
std::optional<QString> currentValues(const data::printings::Printing& printing,
                                     const QString& folder, const QString& databasePath);

} // namespace tovarin::printing
