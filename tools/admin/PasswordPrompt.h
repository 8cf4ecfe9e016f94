#pragma once

#include <QString>

// Reads one line: from the terminal without echo when standard input is one,
// otherwise from standard input as it comes. Returns false at end of input.
bool readPassword(const QString& prompt, QString& password);
