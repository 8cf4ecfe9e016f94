#pragma once

#include "data/Connection.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QWidget;

namespace tovarin::ui {

// What a screen holds while its clerk works on it (data/Holds.h): taken when
// the screen opens or the class is picked, renewed by a timer while the
// program runs, and let go when the screen lets go of it or is closed
// (hidden by the program, not minimised). It keeps
// a connection of its own, so that the heartbeat never joins the screen's
// work.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beat();

    QWidget* m_screen;
    std::unique_ptr<data::Connection> m_connection;
    QString m_what;
    QTimer m_timer;
    bool m_available = true;
};

} // namespace tovarin::ui
