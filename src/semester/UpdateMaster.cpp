#include "UpdateMaster.h"

#include "SemesterPrep.h"
#include "shell/core/Module1.h"
#include "toolkit/BusyWork.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QPushButton>
#include <QVBoxLayout>

using tovarin::ui::MessageBox;

UpdateMaster::UpdateMaster(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("UpdateMaster"));
    setWindowTitle(QStringLiteral("Updating Tabel Master"));

    Command1 = new QPushButton(QStringLiteral("Update Tabel Master"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setMinimumSize(220, 40);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 24);
    layout->addWidget(Command1);
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
    tovarin::ui::centerOnScreen(this);
    Command1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &UpdateMaster::Command1_Click);
}

void UpdateMaster::Form_Load() {
    Module1::BukaKoneksi();
}

void UpdateMaster::Command1_Click() {
    const bool done = tovarin::ui::guarded(this, [&] {
        tovarin::ui::BusyWork busy(this, QStringLiteral("Sedang mengisi tabel Master..."));
        tovarin::semester::rebuildMaster(*Module1::Conn,
                                         [&](int step, int steps) { busy.progress(step, steps); });
    });
    if (!done)
        return; // the engine's message has been shown; Master is as it was
    MessageBox::ok(this, QStringLiteral("Updating Berhasil"));
    close();
}
