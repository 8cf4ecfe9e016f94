#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <libpq-fe.h>

#include <vector>

namespace tovarin::data {

// libpq's connection keywords and their values, in order (a keyword given
// again takes the place of the earlier value), held as UTF-8 for
// PQconnectdbParams.
class PgKeywords {
public:
    PgKeywords() = default;
    explicit PgKeywords(const QList<QPair<QString, QString>>& keywords) {
        for (const auto& [k, v] : keywords)
            add(k.toUtf8(), v.toUtf8());
    }

    void add(const QByteArray& keyword, const QByteArray& value) {
        m_keywords.push_back(keyword);
        m_values.push_back(value);
    }

    // A new connection made with them; the caller finishes it (PQfinish).
    PGconn* connect() const {
        std::vector<const char*> k, v;
        for (size_t i = 0; i < m_keywords.size(); ++i) {
            k.push_back(m_keywords[i].constData());
            v.push_back(m_values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        return PQconnectdbParams(k.data(), v.data(), 0);
    }

private:
    std::vector<QByteArray> m_keywords, m_values;
};

} // namespace tovarin::data
