#pragma once

#include <QSet>
#include <QString>

namespace tovarin::data {

// Marks a database file's session holds while it lives: byte ranges of a
// side file beside the database, locked for the open file of the session
// alone. The system lets go of them when the session closes the file or its
// program ends, killed or not, so another session sees at once that a
// program is gone. Another session's marks are seen; this one's own are
// known without asking.
class FileMarks {
public:
    explicit FileMarks(QString databasePath = {});
    ~FileMarks();
    FileMarks(const FileMarks&) = delete;
    FileMarks& operator=(const FileMarks&) = delete;

    // A mark that cannot be held (a folder that takes no locks) is not:
    // whoever asks then cannot see it, and goes by the heartbeat.
    void hold(qlonglong mark);
    void release(qlonglong mark);
    // Whether another session holds `mark`; true when that cannot be told
    // (the side file cannot be read), so that nobody is taken for gone.
    bool heldElsewhere(qlonglong mark);

    // The side file of a database.
    static QString sideFile(const QString& databasePath);

private:
    bool open();

    QString m_path;
    int m_fd = -1;
    QSet<qlonglong> m_held;
};

} // namespace tovarin::data
