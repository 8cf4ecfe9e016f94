#pragma once

#include <QString>

// The transcripts drawn straight with QPainter on a QPdfWriter, without the
// report engine: no report file, no formula, no layout pass, the rows read by
// one plain query. The same texts, fonts, lines and page size as
// "Nilai Transkrip.rpt", so it is the limit the engine can approach.
// Returns the number of pages written.
int writeRawTranscripts(const QString& database, const QString& department, const QString& pdf);
