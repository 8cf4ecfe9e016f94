#include "CetakNilaiTranskrip.h"

#include "PrintCommand.h"
#include "printing/preview/ReportControl.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using tovarin::ui::MessageBox;
namespace pw = tovarin::printwindows;

CetakNilaiTranskrip::CetakNilaiTranskrip(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("CetakNilaiTranskrip"));
    setWindowTitle(QStringLiteral("Nilai Transkrip"));

    Frame2 = tovarin::ui::named(new QFrame(this), "Frame2");
    Frame2->setFrameShape(QFrame::StyledPanel);
    Frame2->setFrameShadow(QFrame::Sunken);
    Combo1 = tovarin::ui::newListBox(Frame2, "Combo1", 30);
    Command1 =
        tovarin::ui::newCommandButton(Frame2, "Command1", QStringLiteral("Cetak Nilai Transkrip"));

    CR = tovarin::ui::named(new tovarin::printing::ReportControl(this), "CR");

    auto* row = new QHBoxLayout(Frame2);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    row->addWidget(Combo1, 1);
    row->addWidget(Command1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(Frame2);

    connect(Command1, &QPushButton::clicked, this, &CetakNilaiTranskrip::Command1_Click);

    pw::showText(Combo1, QStringLiteral("Jurusan"));
    setFixedSize(sizeHint());
    tovarin::ui::centerOnScreen(this);
    tovarin::ui::closeOnEscape(this);
    Combo1->setFocus();
}

void CetakNilaiTranskrip::Form_Load() {
    Module1::BukaKoneksi();
    pw::addDepartments({Combo1});
    pw::showText(Combo1, QStringLiteral("Jurusan"));
}

void CetakNilaiTranskrip::Command1_Click() {
    const QString department = Combo1->currentText();
    if (department == QLatin1String("Jurusan") || department.isEmpty()) {
        MessageBox::ok(this, QStringLiteral("Pilih Jurusannya"));
        pw::focusBox(Combo1);
        return;
    }
    if (!pw::picked(this, {{Combo1, "Jurusan"}}))
        return;
    tovarin::ui::guarded(this, [&] {
        CR->openInPreview(QStringLiteral("\\Nilai Transkrip.rpt"),
                          pw::departmentFormula(department));
    });
}
