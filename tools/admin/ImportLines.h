#pragma once

#include "sheets/Csv.h"

#include <QString>

#include <vector>

namespace admin {

// Why a line of an imported file cannot be taken as a student's or a mark's
// fields, or empty: a quote still open at the end of the file (which would
// swallow every line after it), a field holding a line break, or a
// character a box of the program would not take (NUL, Escape, Bell,
// Backspace and every other control or format character).
QString badText(const tovarin::sheets::CsvRecord& record);

// The records of an import's CSV file. False after saying why the file cannot
// be read.
bool readImportFile(const QString& file, std::vector<tovarin::sheets::CsvRecord>& records);

// Connections of the imports wait for a lock held by another program as long
// as backup and restore do, before they give up and say so.
void waitForLocks();

} // namespace admin
