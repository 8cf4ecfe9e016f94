#pragma once

#include "data/ShareLock.h"
#include "support/TestFolder.h"

#include <QString>

namespace tovarin::test {

// Declares the folder shared, as an office does for a share this PC does not
// recognise: one program at a time on its database.
void declareShared(const TestFolder& folder);

// Another PC's program that has the database of a shared folder: SITI on
// TU-PC3 since `since` by that PC's clock, its lock file beside the database,
// rewritten every beat as that program would, until it stops beating (killed:
// the file stays where it is).
class OtherPcOnShare {
public:
    explicit OtherPcOnShare(const TestFolder& folder,
                            const QString& since = QStringLiteral("2026-12-21 14:05"));
    ~OtherPcOnShare();
    OtherPcOnShare(const OtherPcOnShare&) = delete;
    OtherPcOnShare& operator=(const OtherPcOnShare&) = delete;

    void stopBeating();
    const data::sharelock::Holder& holder() const { return m_holder; }
    // What a program refused by it is told.
    QString message() const { return m_holder.message(); }

private:
    QString m_file;
    data::sharelock::Holder m_holder;
    data::sharelock::Heartbeat m_heartbeat;
};

// The holder the folder's lock file names, or an empty one when there is none.
data::sharelock::Holder lockHolder(const TestFolder& folder);

} // namespace tovarin::test
