/*
 * Runs a piece of work handed in by a derived window when its one button is clicked. Loading the
 * window opens the shared connection, which the click then dereferences, so loading must come
 * first. Success closes the window; an error leaves it open for another try.
 */
#include "PreparationWindow.h"

#include "shell/core/Module1.h"
#include "toolkit/BusyWork.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QPushButton>
#include <QVBoxLayout>

PreparationWindow::PreparationWindow(const Texts& texts, Work work, QWidget* parent)
    : Screen(parent), m_texts(texts), m_work(std::move(work)) {
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);

    Command1 = tovarin::ui::newButton(this, "Command1", texts.button);
    Command1->setMinimumSize(220, 40);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 24);
    layout->addWidget(Command1);
    // The width is at least 300 pixels; the height stays what the layout asks for.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
    tovarin::ui::centerOnScreen(this);
    Command1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &PreparationWindow::Command1_Click);
}

void PreparationWindow::Form_Load() {
    Module1::BukaKoneksi();
}

void PreparationWindow::Command1_Click() {
    const bool done = tovarin::ui::guarded(this, [&] {
        // The busy state lives only inside the guarded call, so it has ended before the closing
        // message appears.
        tovarin::ui::BusyWork busy(this, m_texts.busy);
        m_work(*Module1::Conn, [&](int step, int steps) { busy.progress(step, steps); });
    });
    if (!done)
        return; // the engine's message has been shown; the tables are as they were
    tovarin::ui::MessageBox::ok(this, m_texts.done);
    close();
}
