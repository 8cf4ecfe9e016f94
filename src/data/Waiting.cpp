#include "Waiting.h"

#include <atomic>

namespace tovarin::data::waiting {

namespace {
std::atomic<Observer*> installed{nullptr};
// Whether a wait of this thread is being told to the observer.
thread_local bool announcing = false;
} // namespace

void setObserver(Observer* observer) {
    installed = observer;
}

int noticeAfterMs() {
    return 1000;
}

int stepMs() {
    return 25;
}

QString generalText() {
    return QStringLiteral("Menunggu program lain selesai memakai database ...");
}

QString holderText(const QStringList& holders) {
    if (holders.isEmpty())
        return generalText();
    return QStringLiteral("Menunggu %1 selesai memakai database ...")
        .arg(holders.join(QStringLiteral(", ")));
}

Wait::Wait() {
    m_started.start();
}

Wait::~Wait() {
    if (!m_told)
        return;
    try {
        m_told->end();
    } catch (...) {
        // An observer's failure never stops the statement's own ending.
    }
    announcing = false;
}

void Wait::step(const std::function<QString()>& what) {
    try {
        if (m_told) {
            m_told->still();
            return;
        }
        if (announcing || m_started.elapsed() < noticeAfterMs())
            return;
        Observer* observer = installed;
        if (!observer)
            return;
        const QString text = what ? what() : generalText();
        announcing = true;
        m_told = observer;
        observer->begin(text);
    } catch (...) {
        // The wait goes on untold.
    }
}

} // namespace tovarin::data::waiting
