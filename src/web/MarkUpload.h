#pragma once

#include "ClassMarks.h"
#include "WebApp.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace tovarin::data {
class Connection;
}

// A file of a class's marks uploaded from its class page (an .xlsx workbook
// or CSV, NIM and the four marks a line), read and checked by the mark
// import of the desktop and tovarin-admin, then shown as the class page
// would store it. Nothing is stored here: the page's "Simpan" sends the
// marks back as its own form, and the class page's save checks them again
// against the class as it is then.
namespace tovarin::web {

struct UploadCheck {
    // Why nothing of the file can be taken, in Indonesian: the file cannot
    // be read, or its bad lines ("Baris 4: ..."), each with its reason.
    QStringList problems;
    // When there are none: the class's rows as "Simpan" would store them
    // (the file's marks with total, grade and remark by the grade rule), the
    // marks to show in the form by field and NIM ("uts:2501001"), how many
    // students the file gives, and the students of a class with stored
    // grades it leaves out ("NIM NAME"), whose marks stay as stored.
    ClassRows computed;
    QHash<QString, QString> typed;
    int fromFile = 0;
    QStringList untouched;
};

// Reads `file` for the course and class `t`, whose rows are `now`. Throws
// DbError.
UploadCheck checkUpload(data::Connection& c, const Teaching& t, const ClassRows& now,
                        const UploadedFile& file);

} // namespace tovarin::web
