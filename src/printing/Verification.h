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

#include <memory>
#include <optional>

namespace tovarin::data::printings {
struct Printing;
}

namespace tovarin::printing {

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

// The values the record's document would print now (the report file of the
// application folder `folder`, on `databasePath`), or none when it would
// print nothing for the student. Throws ReportError.
std::optional<QString> currentValues(const data::printings::Printing& printing,
                                     const QString& folder, const QString& databasePath);

} // namespace tovarin::printing
