#include "PasswordPrompt.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// The terminal's settings while echo is off, for the signal handler.
termios savedTerminal{};
volatile sig_atomic_t echoOff = 0;

constexpr int interrupting[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

void restoreTerminal() {
    if (echoOff) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
        echoOff = 0;
    }
}

// Ctrl-C and the like at the prompt: echo back on, then the signal's usual
// effect (ending the tool, or stopping it for Ctrl-Z).
void onSignal(int signal) {
    restoreTerminal();
    const char newline = '\n';
    (void)!write(STDERR_FILENO, &newline, 1);
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    sigaction(signal, &usual, nullptr);
    raise(signal);
}

// Echo is off while this lives, and back on however the reading ends.
class QuietTerminal {
public:
    QuietTerminal() {
        if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
            return;
        struct sigaction handler {};
        handler.sa_handler = onSignal;
        sigemptyset(&handler.sa_mask);
        for (size_t i = 0; i < std::size(interrupting); ++i)
            sigaction(interrupting[i], &handler, &m_previous[i]);
        termios quiet = savedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        echoOff = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        m_active = true;
    }
    ~QuietTerminal() {
        if (!m_active)
            return;
        restoreTerminal();
        for (size_t i = 0; i < std::size(interrupting); ++i)
            sigaction(interrupting[i], &m_previous[i], nullptr);
        std::fprintf(stderr, "\n");
    }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

private:
    struct sigaction m_previous[std::size(interrupting)]{};
    bool m_active = false;
};

} // namespace

bool readPassword(const QString& prompt, QString& password) {
    std::string line;
    bool ok;
    if (isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "%s", prompt.toLocal8Bit().constData());
        std::fflush(stderr);
        QuietTerminal quiet;
        ok = bool(std::getline(std::cin, line));
    } else {
        ok = bool(std::getline(std::cin, line));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    password = QString::fromStdString(line);
    return ok;
}
