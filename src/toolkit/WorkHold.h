#pragma once

#include "data/Connection.h"
#include "data/Holds.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace tovarin::ui {

// What a screen holds while its clerk works on it (data/Holds.h): taken when
// the screen opens or the class is picked, renewed by a timer while the
// program runs, and let go when the screen lets go of it or is closed
// (hidden by the program, not minimised). It keeps a connection of its own,
// so that its holds never join the screen's work, and that connection holds
// the program's mark as long as the screen holds anything; its heartbeat runs
// on a thread with another (which holds the mark too): a beat that meets
// another program's lock waits there, never in the window (nor does letting
// go wait for it), and one that fails is tried again a few seconds later.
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
    // take() of several things at once, all or none, without a message: the
    // hold of another PC that refused it, if one did.
    std::optional<data::holds::Hold> tryTake(const QString& connectionString,
                                             const QStringList& whats);
    // take() of one thing more, keeping what is held: refused, says who has
    // it and keeps the rest.
    bool takeAlso(const QString& connectionString, const QString& what);
    // Holds the program's mark while the screen lives, holding nothing: for
    // a screen whose working rows are its own, so that no other program
    // takes them for those of a program that ended.
    void keepAlive(const QString& connectionString);
    // take() for a screen that cannot be used without it: refused, the
    // screen closes once the message has been read.
    bool takeOrClose(const QString& connectionString, const QString& what);
    // Lets go of what is held (nothing when nothing is).
    void release();
    QStringList held() const { return m_whats; }
    // Whether what was taken is still this program's: when another PC took
    // it over meanwhile (this one did not answer for too long) or it was
    // cleared, lets go of the rest and returns the hold now on it. Throws
    // DbError.
    std::optional<data::holds::Hold> lost();
    // Renews the hold now instead of at the next beat; returns at once.
    void beat();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Heartbeat;
    static void retire(std::unique_ptr<Heartbeat> beat);
    // Opens the connection of the holds once; false on a database without
    // them.
    bool openLink(const QString& connectionString);

    QWidget* m_screen;
    std::unique_ptr<data::Connection> m_connection;
    QString m_connectionString;
    QStringList m_whats;
    std::unique_ptr<Heartbeat> m_heartbeat;
    bool m_available = true;
};

} // namespace tovarin::ui
