#include "TransferMhs.h"

#include "SemesterPrep.h"
#include "shell/core/Module1.h"
#include "toolkit/BusyWork.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QPushButton>
#include <QVBoxLayout>

using tovarin::ui::MessageBox;

TransferMhs::TransferMhs(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("TransferMhs"));
    setWindowTitle(QStringLiteral("Transfer Data Mahasiswa"));

    Command1 = new QPushButton(QStringLiteral("Transfer Data Mahasiswa"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setMinimumSize(220, 40);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 24);
    layout->addWidget(Command1);
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
    tovarin::ui::centerOnScreen(this);
    Command1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &TransferMhs::Command1_Click);
}

void TransferMhs::Form_Load() {
    Module1::BukaKoneksi();
}

void TransferMhs::Command1_Click() {
    const bool done = tovarin::ui::guarded(this, [&] {
        tovarin::ui::BusyWork busy(this, QStringLiteral("Sedang mentransfer data mahasiswa..."));
        tovarin::semester::transferMahasiswa(
            *Module1::Conn, [&](int step, int steps) { busy.progress(step, steps); });
    });
    if (!done)
        return; // the engine's message has been shown; TransNilai is as it was
    MessageBox::ok(this, QStringLiteral("Transfer Data Mahasiswa sukses"));
    close();
}
