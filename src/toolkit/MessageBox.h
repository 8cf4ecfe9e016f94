#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace tovarin::ui {

// Every message the screens show goes through here: modal, no icon, titled
// "Tovarin" unless a title is given, buttons "OK" or "Ya"/"Tidak". Lines of
// the text are separated by a carriage return (code 13).
//
// Tests switch on recording: messages are then kept (text, title, buttons)
// instead of shown, and answered from the queue of setNextAnswer (Yes/OK when
// the queue is empty).
class MessageBox {
public:
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };
    struct Message {
        QString text;
        QString title;
        Buttons buttons;
    };

    static const QString& applicationTitle(); // "Tovarin"

    static Answer show(QWidget* parent, const QString& text, const QString& title = QString(),
                       Buttons buttons = Buttons::Ok);
    static void ok(QWidget* parent, const QString& text) { show(parent, text); }
    // true for "Ya"
    static bool yesNo(QWidget* parent, const QString& text, const QString& title = QString());
    // After a save that stored the rest: the lines of a grid it left out, one
    // message line each ("No. 3: ..."), under "Baris berikut tidak disimpan:".
    // Nothing is shown when `lines` is empty.
    static void leftOut(QWidget* parent, const QStringList& lines);

    // Test hooks.
    static void setRecording(bool on);
    static bool recording();
    static void setNextAnswer(Answer answer);
    static const QList<Message>& messages();
    static void clearMessages();
};

} // namespace tovarin::ui
