/*
 * Puts a statement's text and the values of its first run on one line of a text log, and reads
 * such lines back. With logging off, watch() returns the statement it was given; otherwise it
 * wraps it, and the wrapper's first step() calls note() before the real statement runs. note()
 * drops repeats, formats the line through entry() and appends it. parse() undoes entry() and needs
 * neither the log nor its switch. The path, the mutex and the set of pairs already written are
 * shared by the whole process.
 */
#include "StatementLog.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <cmath>

namespace tovarin::data::statementlog {

namespace {

// The path is fixed at construction and so is read without the lock; `mutex` guards `written` and
// the append to the file.
struct Log {
    QString path = qEnvironmentVariable("TOVARIN_STATEMENT_LOG");
    QMutex mutex;
    // The values are not part of the key: a second run with other values adds nothing, while the
    // same text from another source file does.
    QSet<std::pair<QString, QString>> written; // statement, source file
};

Log& log() {
    // Built at the first call, which C++ makes safe between threads; the environment is read then,
    // and later changes to it go unseen.
    static Log instance;
    return instance;
}

QString literal(const QVariant& v) {
    switch (engine::boundKind(v)) {
    case engine::BoundKind::Null:
        return QStringLiteral("null");
    case engine::BoundKind::Boolean:
    case engine::BoundKind::Integer:
        return QString::number(v.toLongLong());
    case engine::BoundKind::Real: {
        QString s = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        // The shortest form of 3.0 is "3", which parse() would read back as a whole number, so it
        // becomes "3.0". A form such as "1e+20" is already recognisable, and infinities and NaN
        // take no suffix.
        if (std::isfinite(v.toDouble()) && !s.contains(QLatin1Char('.')) &&
            !s.contains(QLatin1Char('e')))
            s += QStringLiteral(".0");
        return s;
    }
    case engine::BoundKind::Bytes:
        return QStringLiteral("x'") + QString::fromLatin1(v.toByteArray().toHex()) +
               QLatin1Char('\'');
    case engine::BoundKind::Text:
        break;
    }
    return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// A statement watched until its first run.
class Watched final : public engine::Statement {
public:
    Watched(std::unique_ptr<engine::Statement> statement, QString text, std::source_location where)
        : m_statement(std::move(statement)), m_text(std::move(text)), m_where(where) {}

    int parameterCount() const override { return m_statement->parameterCount(); }
    void readInBatches() override { m_statement->readInBatches(); }
    void bind(const Params& params) override {
        m_statement->bind(params);
        // Until the first step the latest binding wins; after it the values are no longer needed
        // and the copy is saved.
        if (!m_recorded)
            m_params = params;
    }
    bool step() override {
        if (!m_recorded) {
            // Set before the call and not cleared by reset(), so a statement run many times is
            // noted once. Noting before the real step also records a statement whose run fails.
            m_recorded = true;
            note(m_text, m_params, m_where);
        }
        return m_statement->step();
    }
    void reset() override { m_statement->reset(); }
    int columnCount() const override { return m_statement->columnCount(); }
    QString columnName(int column) const override { return m_statement->columnName(column); }
    QString columnTable(int column) const override { return m_statement->columnTable(column); }
    QVariant value(int column) const override { return m_statement->value(column); }

private:
    std::unique_ptr<engine::Statement> m_statement;
    QString m_text;
    std::source_location m_where;
    Params m_params;
    bool m_recorded = false;
};

} // namespace

bool enabled() {
    static const bool on = !log().path.isEmpty();
    return on;
}

std::unique_ptr<engine::Statement> watch(std::unique_ptr<engine::Statement> statement,
                                         const QString& text, std::source_location where) {
    if (!enabled())
        return statement;
    return std::make_unique<Watched>(std::move(statement), text, where);
}

void note(const QString& text, const Params& params, std::source_location where) {
    // Needed here too, because note() can be called directly and not only through a wrapper.
    if (!enabled())
        return;
    Log& l = log();
    // The file as the compiler was given it (scripts/statements makes it
    // relative to the source tree).
    const QString source = QString::fromUtf8(where.file_name());
    // Held to the end of the function, so that two threads can neither both find a pair new nor
    // mix their writes.
    const QMutexLocker lock(&l.mutex);
    if (l.written.contains({text, source}))
        return;
    // Entered before the file is opened: if opening fails, this pair is not tried again in this
    // process.
    l.written.insert({text, source});
    // One write per entry on a file opened for appending: the test programs
    // that run at the same time each add whole lines.
    QFile file(l.path);
    if (!file.open(QIODevice::Append | QIODevice::Unbuffered))
        return;
    file.write((entry(text, params, source) + QLatin1Char('\n')).toUtf8());
}

QString entry(const QString& text, const Params& params, const QString& source) {
    QString line;
    line.reserve(text.size() + 16);
    // With tabs escaped, the first raw tab of a line always ends the statement, which parse()
    // relies on. Backslashes are doubled so that a backslash followed by an n in the statement is
    // not read back as a line break.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            line += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            line += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            line += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            line += QStringLiteral("\\r");
        else
            line += c;
    }
    QStringList values;
    for (const QVariant& v : params)
        values << literal(v);
    // The tab is written even without values, so the source stays in the third field.
    line += QLatin1Char('\t') + values.join(QStringLiteral(", "));
    if (!source.isEmpty())
        line += QLatin1Char('\t') + source;
    return line;
}

std::optional<Entry> parse(const QString& line) {
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    // Refuses a line with no tab (-1) and one with an empty statement (0).
    if (tab <= 0)
        return std::nullopt;
    Entry e;
    for (qsizetype i = 0; i < tab; ++i) {
        const QChar c = line[i];
        // A backslash just before the tab has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == tab) {
            e.text += c;
            continue;
        }
        const QChar next = line[++i];
        e.text += next == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                  : next == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                  : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                             : next;
    }
    const QString values = line.mid(tab + 1);
    qsizetype i = 0;
    const qsizetype n = values.size();
    // Each round takes one value and the comma after it, or the source. In "1, 'a'", a tab and
    // "x.cpp", the rounds yield 1, then a, then the source.
    while (i < n) {
        while (i < n && values[i] == QLatin1Char(' '))
            ++i;
        if (i == n)
            break;
        if (values[i] == QLatin1Char('\t')) {
            // The source files that issue it.
            e.source = values.mid(i + 1);
            break;
        }
        if (values[i] == QLatin1Char('\'')) {
            QString text;
            for (++i; i < n; ++i) {
                if (values[i] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the text; a single one ends it,
                    // so 'it''s' gives it's.
                    if (i + 1 < n && values[i + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += values[i];
            }
            e.params << text;
        } else {
            qsizetype end = i;
            while (end < n && values[end] != QLatin1Char(',') && values[end] != QLatin1Char('\t'))
                ++end;
            const QString word = values.mid(i, end - i).trimmed();
            i = end;
            // The order of the tests decides the type: "3" is taken as a whole number, "3.0" fails
            // that test and becomes a double. For x'0aff', 7 characters long, the 4 from position
            // 2 are the hex digits.
            bool ok = false;
            if (word == QLatin1String("null"))
                e.params << QVariant();
            else if (word.startsWith(QLatin1String("x'")) && word.endsWith(QLatin1Char('\'')))
                e.params << QByteArray::fromHex(word.mid(2, word.size() - 3).toLatin1());
            else if (const qlonglong whole = word.toLongLong(&ok); ok)
                e.params << whole;
            else if (const double d = word.toDouble(&ok); ok)
                e.params << d;
            else
                return std::nullopt;
        }
        while (i < n && values[i] == QLatin1Char(' '))
            ++i;
        // `i` stays on the tab, so that the next round finds it and takes the source.
        if (i < n && values[i] == QLatin1Char('\t'))
            continue; // the source follows
        if (i < n && values[i] != QLatin1Char(','))
            return std::nullopt;
        // Steps over the comma; at the end of the line it goes one past `n`, which ends the loop
        // as well.
        ++i;
    }
    return e;
}

} // namespace tovarin::data::statementlog
