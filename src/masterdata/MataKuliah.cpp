#include "MataKuliah.h"

#include "MataKuliahStore.h"
#include "ModeButtons.h"
#include "shell/core/Module1.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Guard.h"
#include "toolkit/KeyPressFilter.h"
#include "toolkit/Keys.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TextBox.h"
#include "toolkit/Window.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tovarin::masterdata::mode;
using tovarin::ui::MessageBox;
namespace key = tovarin::ui::key;
namespace keys = tovarin::ui::keys;

MataKuliah::MataKuliah(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("MataKuliah"));
    setWindowTitle(QStringLiteral("Data Mata Kuliah"));

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    auto label = [frame](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), frame);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto box = [frame](const char* name, int width) {
        auto* b = new QLineEdit(frame);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(width);
        return b;
    };
    Label1 = label("Label1", " Kode");
    Text1 = box("Text1", 70);
    Label2 = label("Label2", " Nama");
    Text2 = box("Text2", 300);
    Label3 = label("Label3", " SKS");
    Text3 = box("Text3", 40);
    Label4 = label("Label4", " SMT");
    Text4 = box("Text4", 40);

    auto* fields = new QGridLayout(frame);
    fields->setContentsMargins(14, 14, 14, 14);
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(8);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Text1, 0, 1, Qt::AlignLeft);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Text2, 1, 1, Qt::AlignLeft);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(Text3, 2, 1, Qt::AlignLeft);
    fields->addWidget(Label4, 3, 0);
    fields->addWidget(Text4, 3, 1, Qt::AlignLeft);
    fields->setColumnStretch(1, 1);

    using tovarin::masterdata::mode::button;
    Command1 = button(this, "Command1", Input);
    Command2 = button(this, "Command2", Edit);
    Command3 = button(this, "Command3", Hapus);
    Command4 = button(this, "Command4", Tutup);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton* b : {Command1, Command2, Command3, Command4})
        buttons->addWidget(b);
    buttons->addStretch(1);

    Adodc1 = new tovarin::ui::Adodc(this);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    DataGrid1 = new tovarin::ui::DataGrid(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setColumns({{QStringLiteral("Kode"), QStringLiteral("KodeMK"), false, 70},
                           {QStringLiteral("Nama Mata Kuliah"), QStringLiteral("NamaMK"), false, 300},
                           {QStringLiteral("SKS"), QStringLiteral("SKS"), false, 50},
                           {QStringLiteral("SMT"), QStringLiteral("SMT"), false, 50}});

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(frame, 1);
    top->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(12);
    outer->addLayout(top);
    outer->addWidget(DataGrid1, 1);
    resize(560, 560);
    tovarin::ui::centerOnScreen(this);

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Text4);
    setTabOrder(Text4, Command1);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    tovarin::ui::onKeyPress(Text1, [this](int& k) { Text1_KeyPress(k); });
    tovarin::ui::onKeyPress(Text2, [this](int& k) { Text2_KeyPress(k); });
    tovarin::ui::onKeyPress(Text3, [this](int& k) { Text3_KeyPress(k); });
    tovarin::ui::onKeyPress(Text4, [this](int& k) { Text4_KeyPress(k); });
}

void MataKuliah::Form_Load() {
    Module1::BukaKoneksi();
    tovarin::ui::setMaxLength(Text1, 4);
    tovarin::ui::setMaxLength(Text2, 30);
    tovarin::ui::setMaxLength(Text3, 1);
    tovarin::ui::setMaxLength(Text4, 1);
    KondisiAwalMK();
}

// Also run after every save, so that the grid shows the table as it now is. A
// row changed in the grid is stored first: a refresh would throw it away.
void MataKuliah::Form_Activate() {
    Adodc1->Update();
    Module1::BukaKoneksi();
    Adodc1->setConnectionString(Module1::ConnString);
    Adodc1->setRecordSource(QStringLiteral("matakuliah"));
    Adodc1->Refresh();
    DataGrid1->setDataSource(Adodc1);
}

void MataKuliah::KosongkanMK() {
    for (QLineEdit* box : {Text1, Text2, Text3, Text4})
        box->clear();
}

void MataKuliah::AktifkanMK() {
    for (QLineEdit* box : {Text2, Text3, Text4})
        box->setEnabled(true);
}

void MataKuliah::NonAktifkanMK() {
    for (QLineEdit* box : {Text2, Text3, Text4})
        box->setEnabled(false);
}

void MataKuliah::TampilkanMK() {
    Text2->setText(Module1::Rs4->Text(QStringLiteral("namamk")));
    Text3->setText(Module1::Rs4->Text(QStringLiteral("SKS")));
    Text4->setText(Module1::Rs4->Text(QStringLiteral("smt")));
}

void MataKuliah::CariMK() {
    Adodc1->Update();
    Module1::BukaKoneksi();
    Module1::Rs4->Open(QStringLiteral("select * from MataKuliah where KodeMK = ?"), *Module1::Conn,
                       {Text1->text()});
}

void MataKuliah::KondisiAwalMK() {
    tovarin::masterdata::mode::idle(Command1, Command2, Command3, Command4);
    Text1->setEnabled(false);
    NonAktifkanMK();
    KosongkanMK();
}

bool MataKuliah::fieldsComplete(bool withCode) const {
    if (withCode && Text1->text().isEmpty())
        return false;
    return !Text2->text().isEmpty() && !Text3->text().isEmpty() && !Text4->text().isEmpty();
}

void MataKuliah::Command1_Click() {
    if (Command1->text() != Simpan) {
        tovarin::masterdata::mode::startInput(Command1, Command2, Command3, Command4);
        AktifkanMK();
        Text1->setEnabled(true);
        Text1->setFocus();
        return;
    }
    if (!fieldsComplete(true)) {
        MessageBox::ok(this, QStringLiteral("Data Belum Lengkap...!"));
        return;
    }
    // A statement the engine rejects is shown and the input stays for another
    // try; once the course is stored the window leaves input mode, also when
    // the grid cannot be shown again.
    if (!tovarin::ui::guarded(this, [&] {
            tovarin::masterdata::insertCourse(
                *Module1::Conn, {Text1->text(), Text2->text(), Text3->text(), Text4->text()});
        }))
        return;
    tovarin::ui::guarded(this, [&] { Form_Activate(); });
    KosongkanMK();
    NonAktifkanMK();
    KondisiAwalMK();
}

void MataKuliah::Command2_Click() {
    if (Command2->text() != Simpan) {
        tovarin::masterdata::mode::startEdit(Command1, Command2, Command3, Command4);
        AktifkanMK();
        Text1->setEnabled(true);
        Text1->setFocus();
        return;
    }
    if (!fieldsComplete(false)) {
        MessageBox::ok(this, QStringLiteral("Data Belum Lengkap...!"));
        return;
    }
    if (!tovarin::ui::guarded(this, [&] {
            tovarin::masterdata::updateCourse(
                *Module1::Conn, {Text1->text(), Text2->text(), Text3->text(), Text4->text()});
        }))
        return;
    tovarin::ui::guarded(this, [&] { Form_Activate(); });
    KosongkanMK();
    NonAktifkanMK();
    KondisiAwalMK();
}

void MataKuliah::Command3_Click() {
    tovarin::masterdata::mode::deleteByCode(Command1, Command2, Command3, Command4, Text1);
}

void MataKuliah::Command4_Click() {
    if (Command4->text() == Tutup) {
        close();
        return;
    }
    KosongkanMK();
    NonAktifkanMK();
    KondisiAwalMK();
}

void MataKuliah::Text1_KeyPress(int& KeyAscii) {
    if (KeyAscii == key::Enter && Text1->text().size() == 4)
        lookUpCode();
    keys::digitsOnly(KeyAscii);
}

// Enter on a complete code: what it means depends on the mode.
void MataKuliah::lookUpCode() {
    bool found = false;
    if (!tovarin::ui::guarded(this, [&] {
            CariMK();
            found = !Module1::Rs4->Eof();
        }))
        return;
    if (Command1->text() == Simpan) {
        if (!found) {
            Text4->setText(tovarin::masterdata::proposedSemester(Text1->text()));
            Text2->setFocus();
            return;
        }
        TampilkanMK();
        MessageBox::ok(this, QStringLiteral("Kode MataKuliah Sudah Terdaftar"));
        KosongkanMK();
        Text1->setFocus();
        return;
    }
    if (!found) {
        MessageBox::ok(this, QStringLiteral("Kode MataKuliah Tidak Terdaftar"));
        Text1->setFocus();
        return;
    }
    if (Command2->text() == Simpan) {
        Text1->setEnabled(false);
        TampilkanMK();
        AktifkanMK();
        Text2->setFocus();
        return;
    }
    if (Command3->text() != Hapus)
        return;
    TampilkanMK();
    if (!MessageBox::yesNo(this, QStringLiteral("Yakin data akan di hapus"),
                           QStringLiteral("Konfirmasi"))) {
        KondisiAwalMK();
        return;
    }
    // A delete the engine rejects is shown; the question has been answered
    // either way, so the window returns to its idle state.
    tovarin::ui::guarded(this, [&] {
        Module1::Rs4->Delete();
        Adodc1->Refresh();
    });
    KondisiAwalMK();
}

void MataKuliah::Text2_KeyPress(int& KeyAscii) {
    keys::upperCase(KeyAscii);
    if (KeyAscii == key::Enter) {
        KeyAscii = 0;
        Text3->setFocus();
    }
}

void MataKuliah::Text3_KeyPress(int& KeyAscii) {
    if (KeyAscii == key::Enter)
        Text4->setFocus();
    keys::digitsOnly(KeyAscii);
}

void MataKuliah::Text4_KeyPress(int& KeyAscii) {
    if (KeyAscii == key::Enter) {
        if (Command1->text() == Simpan)
            Command1->setFocus();
        else if (Command2->text() == Simpan)
            Command2->setFocus();
    }
    keys::digitsOnly(KeyAscii);
}
