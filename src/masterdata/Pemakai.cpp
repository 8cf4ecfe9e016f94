/*
 * Keeps the rows of table Kasir through three text boxes, with the mode read from the button
 * captions and states. Enter on the code runs CariData, which leaves the row in m_kasir, and the
 * mode decides what follows. A stored password is shown as a row of asterisks, and m_standIn
 * records whether these are still untouched; saving an edit relies on that flag to keep or replace
 * the hash. The flag must therefore change together with the password box. KondisiAwalKasir brings
 * boxes, flag and buttons back to rest.
 */
#include "Pemakai.h"

#include "ModeButtons.h"
#include "data/Password.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"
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
using tovarin::ui::guarded;
using tovarin::ui::MessageBox;
using tovarin::ui::named;
namespace key = tovarin::ui::key;
namespace keys = tovarin::ui::keys;

namespace {

// What the password box holds for a stored password: the password itself is
// not known, only its hash.
const QString StandIn = QStringLiteral("********");

} // namespace

Pemakai::Pemakai(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("Pemakai"));
    setWindowTitle(QStringLiteral("Data Pemakai Aplikasi"));

    Frame1 = named(new QFrame(this), "Frame1");
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setFrameShadow(QFrame::Sunken);
    Label1 = tovarin::ui::newLabel(Frame1, "Label1", QStringLiteral(" Kode"));
    Text1 = tovarin::ui::newTextBox(Frame1, "Text1");
    Label2 = tovarin::ui::newLabel(Frame1, "Label2", QStringLiteral(" Nama"));
    Text2 = tovarin::ui::newTextBox(Frame1, "Text2");
    Label3 = tovarin::ui::newLabel(Frame1, "Label3", QStringLiteral(" Password"));
    Text3 = tovarin::ui::newTextBox(Frame1, "Text3");
    // The buttons become children of the frame and so lie inside its border, below the boxes.
    Modes = new tovarin::masterdata::ModeButtons(
        Frame1, {"CmdInput", "CmdEdit", "CmdHapus", "CmdTutup"}, 85);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Text1, 0, 1, Qt::AlignLeft);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Text2, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Text3, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    Text1->setFixedWidth(80);
    Text2->setMinimumWidth(280);
    Text3->setFixedWidth(130);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : Modes->all())
        buttons->addWidget(b);
    auto* inner = new QVBoxLayout(Frame1);
    inner->setContentsMargins(18, 18, 18, 14);
    inner->setSpacing(16);
    inner->addLayout(grid);
    inner->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(Frame1);
    // The users kept here are the office's list; logging in takes an operator.
    LblCatatan = tovarin::ui::newLabel(this, "LblCatatan",
                                       QStringLiteral("Pemakai di sini tidak dapat login; "
                                                      "yang login adalah operator."));
    outer->addWidget(LblCatatan);
    // The size is frozen at what the layout asks for, so every widget, the note included, has to
    // be added before this line.
    setFixedSize(sizeHint());
    tovarin::ui::centerOnScreen(this);

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Modes->input());
    setTabOrder(Modes->input(), Modes->edit());
    setTabOrder(Modes->edit(), Modes->remove());
    setTabOrder(Modes->remove(), Modes->close());

    connect(Modes->input(), &QPushButton::clicked, this, &Pemakai::CmdInput_Click);
    connect(Modes->edit(), &QPushButton::clicked, this, &Pemakai::CmdEdit_Click);
    connect(Modes->remove(), &QPushButton::clicked, this, &Pemakai::CmdHapus_Click);
    connect(Modes->close(), &QPushButton::clicked, this, &Pemakai::CmdTutup_Click);
    // The handlers can change the key before the box receives it, or swallow it by setting it to
    // 0.
    tovarin::ui::onKeyPress(Text1, [this](int& k) { Text1_KeyPress(k); });
    tovarin::ui::onKeyPress(Text2, [this](int& k) { Text2_KeyPress(k); });
    tovarin::ui::onKeyPress(Text3, [this](int& k) { Text3_KeyPress(k); });
    // Editing the stand-in in any other way than typing (Delete, a paste)
    // leaves no part of it behind.
    connect(Text3, &QLineEdit::textEdited, this, [this] {
        if (m_standIn) {
            m_standIn = false;
            Text3->clear();
        }
    });
}

// The boxes are limited, masked and locked before the database is opened, so
// that a database that cannot be opened never leaves the password box
// showing what is typed into it.
void Pemakai::Form_Load() {
    // Five characters is also the length Text1_KeyPress asks for.
    tovarin::ui::setMaxLength(Text1, 5);
    tovarin::ui::setMaxLength(Text2, 30);
    tovarin::ui::setMaxLength(Text3, 10);
    tovarin::ui::setPasswordMask(Text3);
    KondisiAwalKasir();
    Module1::BukaKoneksi();
}

// The flag falls with the text. Left set, it would make a later edit skip a newly typed password.
void Pemakai::KosongkanKasir() {
    Text1->clear();
    Text2->clear();
    Text3->clear();
    m_standIn = false;
}

// Opens the code box too, since input, edit and delete each begin with a code.
void Pemakai::AktifkanKasir() {
    for (QLineEdit* box : {Text1, Text2, Text3})
        box->setEnabled(true);
}

void Pemakai::NonAktifkanKasir() {
    for (QLineEdit* box : {Text1, Text2, Text3})
        box->setEnabled(false);
}

void Pemakai::KondisiAwalKasir() {
    KosongkanKasir();
    NonAktifkanKasir();
    Modes->idle();
}

// Leaves m_kasir on the user with the typed code, or at Eof when there is none. Database errors
// are left to the caller, which runs this inside guarded.
void Pemakai::CariData() {
    Module1::BukaKoneksi();
    m_kasir.Open(QStringLiteral("select * from Kasir where KodeKsr = ?"), *Module1::Conn,
                 {Text1->text()});
}

void Pemakai::TampilkanKasir() {
    // Without a row the boxes and the flag stay as they were.
    if (m_kasir.Eof())
        return;
    Text2->setText(m_kasir.Text(QStringLiteral("NamaKsr")));
    // The asterisks also keep the box from being empty, so an edit that changes only the name
    // passes the check for missing data.
    Text3->setText(StandIn);
    m_standIn = true;
}

void Pemakai::CmdInput_Click() {
    if (Modes->input()->text() == Input) {
        Modes->startInput();
        AktifkanKasir();
        KosongkanKasir();
        Text1->setFocus();
    } else if (Modes->input()->text() == Simpan) {
        // An insert needs all three values, the password included, as there is no stored one to
        // fall back on.
        if (Text1->text().isEmpty() || Text2->text().isEmpty() || Text3->text().isEmpty()) {
            MessageBox::ok(this, QStringLiteral("Data Belum Lengkap...!"));
            return;
        }
        guarded(this, [&] {
            Module1::Conn->Execute(
                QStringLiteral(
                    "insert into Kasir (KodeKsr, NamaKsr, PasswordKsr) values (?, ?, ?)"),
                {Text1->text(), Text2->text(), tovarin::data::hashPassword(Text3->text())});
            // Stands inside the guard, after the insert: a rejected statement skips it, and the
            // typed values stay for another try.
            KondisiAwalKasir();
        });
    }
}

void Pemakai::CmdEdit_Click() {
    if (Modes->edit()->text() == Edit) {
        Modes->startEdit();
        AktifkanKasir();
        Text1->setFocus();
    } else if (Modes->edit()->text() == Simpan) {
        // The code is not tested here; the look-up has locked it once a user was found.
        if (Text2->text().isEmpty() || Text3->text().isEmpty()) {
            MessageBox::ok(this, QStringLiteral("Masih Ada Data Yang Kosong"));
            return;
        }
        guarded(this, [&] {
            // With the asterisks untouched only the name is written. Hashing them would replace
            // the real password with "********".
            if (m_standIn) // the stored password stays
                Module1::Conn->Execute(
                    QStringLiteral("update Kasir set NamaKsr = ? where KodeKsr = ?"),
                    {Text2->text(), Text1->text()});
            else
                Module1::Conn->Execute(
                    QStringLiteral(
                        "update Kasir set NamaKsr = ?, PasswordKsr = ? where KodeKsr = ?"),
                    {Text2->text(), tovarin::data::hashPassword(Text3->text()), Text1->text()});
            // As with an insert, the window returns to rest only when the update went through.
            KondisiAwalKasir();
        });
    }
}

void Pemakai::CmdHapus_Click() {
    // Input and edit are disabled while the delete button stays enabled, and Text1_KeyPress knows
    // delete mode by that.
    Modes->startDelete();
    KosongkanKasir();
    AktifkanKasir();
    Text1->setFocus();
}

void Pemakai::CmdTutup_Click() {
    // The caption decides: "&Tutup" closes the window, "&Batal" drops the work and returns to
    // rest.
    if (Modes->close()->text() == Tutup) {
        close();
    } else if (Modes->close()->text() == Batal) {
        NonAktifkanKasir();
        KondisiAwalKasir();
    }
}

// Enter runs the length check and then the look-up of the mode, each in turn.
void Pemakai::Text1_KeyPress(int& KeyAscii) {
    // Runs before the test for Enter, so that each letter typed enters the code in upper case.
    keys::upperCase(KeyAscii);
    if (KeyAscii != key::Enter)
        return;
    // Enter is swallowed here, as all that follows is done by this handler itself.
    KeyAscii = 0;
    if (Text1->text().size() < 5) {
        MessageBox::ok(this, QStringLiteral("Kode Harus 5 Digit"));
        Text1->setFocus();
    } else {
        Text2->setFocus();
    }
    // One guard covers the look-ups and the delete, so an error in any of them is shown and ends
    // the rest of the block.
    guarded(this, [&] {
        if (Modes->input()->text() == Simpan) {
            CariData();
            if (!m_kasir.Eof()) {
                // The user who already has the code is shown behind the message, then the boxes
                // are emptied and input mode goes on.
                TampilkanKasir();
                MessageBox::ok(this, QStringLiteral("Kode Kasir Sudah Ada"));
                KosongkanKasir();
                Text1->setFocus();
            } else {
                Text2->setFocus();
            }
        }
        if (Modes->edit()->text() == Simpan) {
            CariData();
            if (!m_kasir.Eof()) {
                TampilkanKasir();
                // Locks the key of the update, so that the save reaches the user shown. Name and
                // password stay open.
                Text1->setEnabled(false);
                Text2->setFocus();
            } else {
                MessageBox::ok(this, QStringLiteral("Kode Kasir Tidak Ada"));
                Text1->clear();
                Text1->setFocus();
            }
        }
        // Input and edit mode disable the delete button, so neither gets in here. At rest it is
        // enabled as well, but then the code box is locked and receives no Enter.
        if (Modes->remove()->isEnabled()) {
            CariData();
            if (!m_kasir.Eof()) {
                TampilkanKasir();
                if (MessageBox::yesNo(this, QStringLiteral("Yakin akan dihapus"))) {
                    // The code is read from the box, so the delete has to run before
                    // KondisiAwalKasir empties it.
                    Module1::Conn->Execute(QStringLiteral("delete from Kasir where KodeKsr = ?"),
                                           {Text1->text()});
                    KondisiAwalKasir();
                } else {
                    // Nothing is deleted; the window returns to rest with the focus on the delete
                    // button, ready for another code.
                    KondisiAwalKasir();
                    Modes->remove()->setFocus();
                }
            } else {
                // Delete mode goes on with the code still in the box, so it can be corrected.
                MessageBox::ok(this, QStringLiteral("Data Tidak ditemukan"));
                Text1->setFocus();
            }
        }
    });
}

void Pemakai::Text2_KeyPress(int& KeyAscii) {
    keys::upperCase(KeyAscii);
    if (KeyAscii == key::Enter) {
        KeyAscii = 0;
        Text3->setFocus();
    }
}

void Pemakai::Text3_KeyPress(int& KeyAscii) {
    // The hash is taken from these characters, so typed letters count as upper case in the
    // password.
    keys::upperCase(KeyAscii);
    if (KeyAscii == key::Enter) {
        KeyAscii = 0;
        // Input mode leaves the input button enabled and edit mode the edit button, so the focus
        // lands on the one that saves. In delete mode both are disabled and it stays.
        if (Modes->input()->isEnabled())
            Modes->input()->setFocus();
        else if (Modes->edit()->isEnabled())
            Modes->edit()->setFocus();
        return;
    }
    // A typed password replaces the stand-in as a whole; a key that types
    // nothing (Escape) leaves it.
    if (m_standIn && (KeyAscii == key::Backspace || KeyAscii >= 32)) {
        // The flag has to fall before the key reaches the box, or the textEdited handler would
        // wipe the character just typed.
        m_standIn = false;
        Text3->clear();
        // The box is already empty, so Backspace has nothing left to remove; other keys go on as
        // the first character of the new password.
        if (KeyAscii == key::Backspace)
            KeyAscii = 0;
    }
}
