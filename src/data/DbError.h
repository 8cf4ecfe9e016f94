#pragma once

#include <QString>
#include <stdexcept>

namespace tovarin::data {

// An error reported by the database engine. `subject` is the database file for
// errors of opening, and the statement text for a statement the engine rejected.
class DbError : public std::runtime_error {
public:
    enum class Kind { Open, Statement, Usage };
    // What the office can do about it, whatever the engine: another program
    // holds a lock past the wait limit (wait and try again), the file or its
    // folder cannot be written (the folder's rights), the disk is full (free
    // space), two transactions could not both go on (try again), the link to
    // the server broke (check the network), the row being stored or deleted
    // is no longer the one that was read (look at it, do it again), the
    // server does not let the connection's role do it (ask the
    // administrator), the database is newer than the program (install the
    // newer program), or anything else.
    enum class Cause {
        Other,
        Busy,
        ReadOnly,
        Full,
        Serialization,
        ConnectionLost,
        ChangedElsewhere,
        Held,   // work held elsewhere: the message is the engine message, Indonesian already
        Denied, // the server refused it to the role this connection logged in as
        Newer   // the database was made by a newer version of the program: left unchanged
    };

    DbError(Kind kind, QString subject, QString engineMessage, Cause cause = Cause::Other);

    Kind kind() const { return m_kind; }
    Cause cause() const { return m_cause; }
    const QString& subject() const { return m_subject; }
    const QString& engineMessage() const { return m_engineMessage; }

    // Whether the database could not be reached at all: the server or the
    // link to it is gone, the file cannot be opened, or another program
    // holds it locked past the wait. Nothing can be stored until it is back.
    bool unreachable() const {
        return m_kind == Kind::Open || m_cause == Cause::ConnectionLost || m_cause == Cause::Busy;
    }

    // Whether the transaction the error met has been, or will be, rolled back
    // whole: the message then says that nothing was stored.
    bool nothingStored() const { return m_nothingStored; }
    void setNothingStored() { m_nothingStored = true; }
    // What the operator's work had stored before the failing operation (one
    // Indonesian sentence), told instead of "nothing was stored".
    void setStoredBefore(const QString& sentence) { m_storedBefore = sentence; }

    // The text shown to the operator; lines are separated by a carriage return.
    // What happened and what to do, in Indonesian; the subject (a statement, a
    // file) and the engine's own text only below "Keterangan untuk
    // administrator:".
    QString message() const;

    // The Indonesian texts of a cause other than Other (empty for Other): what
    // happened, and what to do. Shared by every message of the data layer.
    static QString summary(Cause cause);
    static QString advice(Cause cause);
    // What a message gives only the administrator to read, after what the
    // operator reads: the subject and the detail (the engine's own words).
    static QString forAdministrator(const QString& subject, const QString& detail);
    // The operator's line of a failure the operator can do nothing about.
    static QString passOn();

private:
    Kind m_kind;
    QString m_subject;
    QString m_engineMessage;
    Cause m_cause;
    bool m_nothingStored = false;
    QString m_storedBefore;
};

} // namespace tovarin::data
