#pragma once

class QVariant;

namespace tovarin::printing {

struct Document;

// Places the bands of `doc.report` for `doc.rows` on pages.
void layoutDocument(Document& doc);

// Whether two values of a group field belong to the same group: text without
// regard to letter case, numbers by value, null as an empty text.
bool sameGroupValue(const QVariant& a, const QVariant& b);

} // namespace tovarin::printing
