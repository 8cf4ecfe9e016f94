#pragma once

#include "SemesterPrep.h"
#include "toolkit/Screen.h"

#include <QString>

#include <functional>

class QPushButton;

// A window of the semester's preparation: one button `Command1` that runs one
// piece of work on the shared connection (opened when the window loads) with
// a busy cursor and progress; after it the window says so and closes itself.
// An engine error is shown, the tables stay as they were and the window stays.
class PreparationWindow : public tovarin::ui::Screen {
    Q_OBJECT
public:
    struct Texts {
        QString objectName, caption, button, busy, done;
    };
    using Work = std::function<void(tovarin::data::Connection&, const tovarin::data::Progress&)>;

    PreparationWindow(const Texts& texts, Work work, QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Command1_Click();

    Texts m_texts;
    Work m_work;
    QPushButton* Command1;
};
