#pragma once

#include <QSet>
#include <QString>

namespace tovarin::sheets {

// The short texts that recur from line to line of a sheet (a mark, a
// department's code) held once, so that the records share one copy rather
// than each holding its own. A reader's own, for one file.
class ShortTexts {
public:
    QString operator()(const QString& text) {
        if (text.size() > maxLength)
            return text;
        const auto it = m_texts.constFind(text);
        if (it != m_texts.cend())
            return *it;
        if (m_texts.size() < maxTexts)
            m_texts.insert(text);
        return text;
    }

private:
    static constexpr qsizetype maxLength = 8;
    static constexpr qsizetype maxTexts = 4096;
    QSet<QString> m_texts;
};

} // namespace tovarin::sheets
