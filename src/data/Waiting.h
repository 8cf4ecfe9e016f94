#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>

// A statement that waits for a lock another program holds says so while it
// waits, whatever the engine: once the wait has lasted noticeAfterMs(), the
// process's observer (installed by the windows) is told what is waited for,
// and then told again at every short step until the wait ends, so that it can
// keep its windows painted. Engines call it from whatever thread runs the
// statement; the observer decides what to show, and where.
namespace tovarin::data::waiting {

class Observer {
public:
    virtual ~Observer() = default;
    // The wait has lasted noticeAfterMs(); `what` is an Indonesian sentence
    // ("Menunggu program lain selesai memakai database ...").
    virtual void begin(const QString& what) = 0;
    // The wait goes on (every stepMs() or so).
    virtual void still() = 0;
    // The wait ended: the lock was granted, the limit ran out, or the
    // statement failed. Called once for every begin().
    virtual void end() = 0;
};

// The process's observer (nullptr: nobody is told). Not owned.
void setObserver(Observer* observer);

// How long a wait goes unannounced, and how often a waiting engine looks
// again at the lock or the server.
int noticeAfterMs();
int stepMs();

// The sentence of a wait whose holder is not known.
QString generalText();
// The sentence naming who is waited for: "Menunggu SITI di TU-PC3 ...".
QString holderText(const QStringList& holders);

// One wait of an engine, from its first step to its end (the object's).
// While one is announced on a thread, a wait begun in the observer's own
// work on that thread is not announced again.
class Wait {
public:
    Wait();
    ~Wait();
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;

    // A step of the wait: announces it once it has lasted noticeAfterMs()
    // (`what` is asked for then, once), and tells the observer at every step
    // after. Never throws.
    void step(const std::function<QString()>& what);
    qint64 elapsedMs() const { return m_started.elapsed(); }

private:
    QElapsedTimer m_started;
    Observer* m_told = nullptr; // the observer told of begin(), until its end()
};

} // namespace tovarin::data::waiting
