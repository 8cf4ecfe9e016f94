/*
 * Puts a message on screen in a modal box or, while recording is on, stores it and takes the reply
 * from a queue. yesNo and leftOut both end in show, which checks the recording flag before any box
 * is made, so a recorded call opens no window. The flag, the queue and the stored messages are one
 * state for the whole process.
 */
#include "MessageBox.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include <deque>

namespace tovarin::ui {

namespace {
struct State {
    bool recording = false;
    std::deque<MessageBox::Answer> answers;
    QList<MessageBox::Message> messages;
};
State& state() {
    static State s;
    return s;
}

// Runs the box modal, with the keyboard: the office answers it with Enter,
// also where no window manager hands the focus over.
void showActive(QMessageBox& box) {
    // The box has to be visible before it can be activated; exec then blocks until it is answered.
    box.show();
    box.activateWindow();
    box.exec();
    // Activation goes back to the top-level window around the parent, unless there is none or it
    // is hidden.
    QWidget* owner = box.parentWidget() ? box.parentWidget()->window() : nullptr;
    if (owner && owner->isVisible())
        owner->activateWindow();
}
} // namespace

const QString& MessageBox::applicationTitle() {
    static const QString title = QStringLiteral("Tovarin");
    return title;
}

MessageBox::Answer MessageBox::show(QWidget* parent, const QString& text, const QString& title,
                                    Buttons buttons) {
    const QString caption = title.isEmpty() ? applicationTitle() : title;
    State& s = state();
    if (s.recording) {
        // The text is kept with its carriage returns, since line ends are converted only for
        // display.
        s.messages.append({text, caption, buttons});
        // Answers are used up in the order queued, one per message, and an OK message takes one
        // too.
        if (!s.answers.empty()) {
            const Answer a = s.answers.front();
            s.answers.pop_front();
            return a;
        }
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
    }
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setIcon(QMessageBox::NoIcon);
    QString shown = text;
    // The pair goes first: replacing single returns first would turn "A\r\nB" into two line
    // breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    // Without this, text that looks like HTML could be rendered as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // Room around short messages, so that a one-line message is not a sliver.
    box.setContentsMargins(12, 8, 12, 4);
    // An empty row 300 pixels wide across all columns sets the minimum width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(300, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    if (buttons == Buttons::Ok) {
        QPushButton* okButton = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(okButton);
        box.setEscapeButton(okButton);
        showActive(box);
        return Answer::Ok;
    }
    QPushButton* yes = box.addButton(QStringLiteral("&Ya"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Tidak"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    showActive(box);
    // Escape counts as the "Tidak" button, so it gives No.
    return box.clickedButton() == yes ? Answer::Yes : Answer::No;
}

bool MessageBox::yesNo(QWidget* parent, const QString& text, const QString& title) {
    return show(parent, text, title, Buttons::YesNo) == Answer::Yes;
}

void MessageBox::setRecording(bool on) {
    // Switching either way empties the answer queue but keeps the recorded messages, which
    // clearMessages removes.
    state().recording = on;
    state().answers.clear();
}

bool MessageBox::recording() {
    return state().recording;
}

void MessageBox::setNextAnswer(Answer answer) {
    state().answers.push_back(answer);
}

const QList<MessageBox::Message>& MessageBox::messages() {
    return state().messages;
}

void MessageBox::clearMessages() {
    state().messages.clear();
}

void MessageBox::leftOut(QWidget* parent, const QStringList& lines) {
    if (lines.isEmpty())
        return;
    ok(parent, QStringLiteral("Baris berikut tidak disimpan:\r") + lines.join(QLatin1Char('\r')));
}

} // namespace tovarin::ui
