#pragma once

#include "data/Connection.h"

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace tovarin::ui {

// What a screen holds while its clerk works on it (data/Holds.h): taken when
// the screen opens or the class is picked, renewed by a timer while the
// program runs, and let go when the screen lets go of it or is closed
// (hidden by the program, not minimised). It keeps
// a connection of its own, so that its holds never join the screen's work,
// and its heartbeat runs on a thread with another: a beat that meets another
// program's lock waits there, never in the window (nor does letting go
// wait for it), and one that fails is tried again a few seconds later.
class WorkHold : public QObject {
    Q_OBJECT
public:
    explicit WorkHold(QWidget* screen);
    ~WorkHold() override;

    // Takes `what` on the database of `connectionString`, letting go of what
    // was held before. When another PC holds it, says who in a message box and
    // returns false; this program then holds nothing. A database without the
    // table of holds (a server's made before them) holds nothing: every take
    // succeeds, as before. Throws DbError.
    bool take(const QString& connectionString, const QString& what);
    // take() for a screen that cannot be used without it: refused, the
    // screen closes once the message has been read.
    bool takeOrClose(const QString& connectionString, const QString& what);
    // Lets go of what is held (nothing when nothing is).
    void release();
    QString held() const { return m_what; }
    // Renews the hold now instead of at the next beat; returns at once.
    void beat();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Heartbeat;
    static void retire(std::unique_ptr<Heartbeat> beat);

    QWidget* m_screen;
    std::unique_ptr<data::Connection> m_connection;
    QString m_connectionString;
    QString m_what;
    std::unique_ptr<Heartbeat> m_heartbeat;
    bool m_available = true;
};

} // namespace tovarin::ui
