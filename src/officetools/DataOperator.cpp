/*
 * Lists the program's operators and adds, removes or changes them. The list is read through the
 * shared connection, but changes go over a separate owner connection opened in asOwner. Each
 * button checks the boxes with typedName and, where needed, typedPassword, then hands asOwner a
 * function that makes the change and returns an empty string or the reason for refusing. asOwner
 * shows the outcome and, on success, refills the list and clears the boxes. Form_Load tries the
 * owner connection early, so that a PC that cannot make changes says so before anything is typed.
 */
#include "DataOperator.h"

#include "ResultTable.h"

#include "data/Connection.h"
#include "data/History.h"
#include "data/Operator.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/KeyPressFilter.h"
#include "toolkit/Keys.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TextBox.h"
#include "toolkit/Window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace tovarin;
using data::Connection;
using data::DbError;
using ui::MessageBox;
namespace key = ui::key;

namespace {

// The restricted role offered beside the administrator's; any other stored
// role is offered too.
const QString restrictedStatus = QStringLiteral("OPERATOR");

// The limits of the login's boxes: a longer name or password could never be
// typed there.
constexpr int nameLength = 30;
constexpr int passwordLength = 10;

// The operator logged in to this program.
QString loggedIn() {
    // Asked at the moment of a change and passed to setOperatorStatus and removeOperator together
    // with the name to change.
    return data::history::currentOperator();
}

// Why this PC cannot change the operators, or empty when it can.
QString ownerMissing(Connection& owner) {
    // Expects a connection already opened with OpenAsOwner, as both callers do.
    return data::mayChangeOperators(owner) ? QString() : data::operatorsNeedOwner();
}

} // namespace

// Builds the widgets, then the layout, the limits of the boxes, the tab order and the handlers.
// The buttons' access keys A, S, P, H and T are distinct.
DataOperator::DataOperator(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("DataOperator"));
    setWindowTitle(QStringLiteral("Data Operator"));

    TblOperator = officetools::newResultTable(this, "TblOperator",
                                              {QStringLiteral("Nama"), QStringLiteral("Status")});
    TblOperator->horizontalHeader()->setStretchLastSection(true);
    TxtNama = ui::newTextBox(this, "TxtNama");
    CboStatus = ui::newComboBox(this, "CboStatus");
    TxtPassword = ui::newTextBox(this, "TxtPassword");
    TxtUlangi = ui::newTextBox(this, "TxtUlangi");
    CmdTambah = ui::newCommandButton(this, "CmdTambah", QStringLiteral("T&ambah"));
    CmdUbahStatus = ui::newCommandButton(this, "CmdUbahStatus", QStringLiteral("Ubah &Status"));
    CmdGantiPassword =
        ui::newCommandButton(this, "CmdGantiPassword", QStringLiteral("Ganti &Password"));
    CmdHapus = ui::newCommandButton(this, "CmdHapus", QStringLiteral("&Hapus"));
    CmdTutup = ui::newCommandButton(this, "CmdTutup", QStringLiteral("&Tutup"));
    LblCatatan = ui::newLabel(this, "LblCatatan",
                              QStringLiteral("Hanya peran ADMINISTRATOR membuka semua menu. "
                                             "Operator yang sedang login dan administrator "
                                             "terakhir tidak dapat dihapus."));
    // The label starts with a fixed note and may get a longer text in Form_Load, so it has to
    // wrap.
    LblCatatan->setWordWrap(true);

    auto* fields = new QGridLayout;
    fields->addWidget(ui::newLabel(this, "LblNama", QStringLiteral("Nama")), 0, 0);
    fields->addWidget(TxtNama, 0, 1);
    fields->addWidget(ui::newLabel(this, "LblStatus", QStringLiteral("Status")), 1, 0);
    fields->addWidget(CboStatus, 1, 1);
    fields->addWidget(ui::newLabel(this, "LblPassword", QStringLiteral("Password")), 2, 0);
    fields->addWidget(TxtPassword, 2, 1);
    fields->addWidget(ui::newLabel(this, "LblUlangi", QStringLiteral("Ulangi password")), 3, 0);
    fields->addWidget(TxtUlangi, 3, 1);
    fields->setRowStretch(4, 1);
    TxtNama->setMinimumWidth(260);
    auto* top = new QHBoxLayout;
    top->addWidget(TblOperator, 1);
    top->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CmdTambah, CmdUbahStatus, CmdGantiPassword, CmdHapus})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(CmdTutup);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(LblCatatan);
    layout->addLayout(buttons);
    resize(760, 420);
    ui::centerOnScreen(this);
    ui::closeOnEscape(this);

    // The limits apply to the new name and to both password boxes, so that the repeated password
    // can be as long as the first.
    ui::setMaxLength(TxtNama, nameLength);
    for (QLineEdit* box : {TxtPassword, TxtUlangi}) {
        ui::setMaxLength(box, passwordLength);
        ui::setPasswordMask(box);
    }
    QWidget* order[] = {TxtNama,       CboStatus,        TxtPassword, TxtUlangi, CmdTambah,
                        CmdUbahStatus, CmdGantiPassword, CmdHapus,    CmdTutup,  TblOperator};
    // Links neighbours, so ten widgets give nine pairs; the condition on i + 1 keeps the last step
    // from reading past the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // The operator chosen in the list is the one the buttons work on (the
    // row the list starts on is no choice).
    connect(TblOperator, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Filling the list also moves its current cell. Without the focus test that would
        // overwrite a name being typed.
        if (row < 0 || !TblOperator->hasFocus())
            return;
        const QStringList texts = officetools::rowTexts(TblOperator, row);
        TxtNama->setText(texts.value(0));
        // fillOperators puts each role in the list into the box as well, so the role is found. A
        // row with no role gives -1, which leaves the box without a choice.
        CboStatus->setCurrentIndex(CboStatus->findText(texts.value(1)));
    });
    connect(TblOperator, &QTableWidget::cellActivated, this, [this] { TxtNama->setFocus(); });
    ui::onKeyPress(TxtNama, [this](int& k) { TxtNama_KeyPress(k); });
    // The key comes by reference: Enter is set to 0 and moves the focus to the next box instead.
    // The other boxes do the same, which leads from the name through the role and both passwords
    // to "Tambah".
    ui::onKeyPress(CboStatus, [this](int& k) {
        if (k == key::Enter) {
            k = 0;
            TxtPassword->setFocus();
        }
    });
    ui::onKeyPress(TxtPassword, [this](int& k) { TxtPassword_KeyPress(k); });
    ui::onKeyPress(TxtUlangi, [this](int& k) {
        // Both password boxes change the typed keys in the same way, so that the comparison in
        // typedPassword can be exact.
        ui::keys::upperCase(k);
        if (k == key::Enter) {
            k = 0;
            CmdTambah->setFocus();
        }
    });
    connect(CmdTambah, &QPushButton::clicked, this, &DataOperator::CmdTambah_Click);
    connect(CmdUbahStatus, &QPushButton::clicked, this, &DataOperator::CmdUbahStatus_Click);
    connect(CmdGantiPassword, &QPushButton::clicked, this, &DataOperator::CmdGantiPassword_Click);
    connect(CmdHapus, &QPushButton::clicked, this, &DataOperator::CmdHapus_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &QWidget::close);
}

// The list, and whether this PC may change it: on a server without the
// owner's login the window says so at once.
void DataOperator::Form_Load() {
    Module1::BukaKoneksi();
    // Read through the shared connection, so the list appears even where the owner connection
    // below fails.
    fillOperators();
    QString missing;
    // A DbError here only changes the note; the window still opens and shows the operators.
    try {
        Connection owner;
        owner.OpenAsOwner(Module1::ConnString);
        missing = ownerMissing(owner);
    } catch (const DbError& e) {
        missing = data::operatorsNeedOwner() + QStringLiteral("\r") + e.message();
    }
    // When nothing is missing, the standard note from the constructor stays. A QLabel breaks lines
    // at a line feed, so the carriage returns are replaced.
    if (!missing.isEmpty())
        LblCatatan->setText(QString(missing).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    TxtNama->setFocus();
}

void DataOperator::fillOperators() {
    officetools::clearRows(TblOperator);
    // The two known roles come first, then other stored roles in the order met, each once: with
    // two operators of a role KASIR, the box gets one KASIR as its third entry.
    QStringList statuses{data::administratorStatus, restrictedStatus};
    for (const data::OperatorEntry& e : data::listOperators(*Module1::Conn)) {
        officetools::addRow(TblOperator, {e.name, e.status});
        if (!e.status.isEmpty() && !statuses.contains(e.status))
            statuses << e.status;
    }
    officetools::fitColumns(TblOperator);
    // No operator is chosen until the list is moved through.
    TblOperator->setCurrentCell(-1, -1);
    // Kept before the box is cleared, so that refilling does not lose the chosen role. If it is
    // not found, as on the first filling, findText gives -1 and max turns that into the first
    // entry.
    const QString chosen = CboStatus->currentText();
    CboStatus->clear();
    CboStatus->addItems(statuses);
    CboStatus->setCurrentIndex(std::max(0, CboStatus->findText(chosen)));
}

// The role box is left alone, so several operators of the same role can be added in a row.
void DataOperator::clearBoxes() {
    for (QLineEdit* box : {TxtNama, TxtPassword, TxtUlangi})
        box->clear();
    TxtNama->setFocus();
}

void DataOperator::TxtNama_KeyPress(int& KeyAscii) {
    ui::keys::upperCase(KeyAscii);
    if (KeyAscii == key::Enter) {
        KeyAscii = 0;
        CboStatus->setFocus();
    }
}

void DataOperator::TxtPassword_KeyPress(int& KeyAscii) {
    ui::keys::upperCase(KeyAscii);
    if (KeyAscii == key::Enter) {
        KeyAscii = 0;
        TxtUlangi->setFocus();
    }
}

QString DataOperator::typedName() {
    // Upper case is applied again because pasted text does not pass through the key handler. An
    // empty result has already been reported to the operator, so callers just return.
    const QString name = TxtNama->text().trimmed().toUpper();
    if (name.isEmpty()) {
        MessageBox::ok(this, QStringLiteral("Isi dulu nama operator"));
        TxtNama->setFocus();
    }
    return name;
}

bool DataOperator::typedPassword() {
    // Not trimmed, unlike the name: spaces count as part of the password.
    if (TxtPassword->text().isEmpty()) {
        MessageBox::ok(this, QStringLiteral("Password harus diisi"));
        TxtPassword->setFocus();
        return false;
    }
    if (TxtPassword->text() != TxtUlangi->text()) {
        // Only the repetition is cleared; the first entry stays, and the focus returns to it.
        TxtUlangi->clear();
        MessageBox::ok(this, QStringLiteral("Password dan ulangannya tidak sama"));
        TxtPassword->setFocus();
        return false;
    }
    return true;
}

// Runs change on an owner connection and reports the result. An empty string from change means it
// was done, any other text is the refusal to show. change runs before this method returns, so
// callers may capture their locals by reference.
void DataOperator::asOwner(const std::function<QString(Connection&)>& change, const QString& done) {
    QString refused;
    if (!ui::guarded(this, [&] {
            try {
                Connection owner;
                owner.OpenAsOwner(Module1::ConnString);
                refused = ownerMissing(owner);
                if (refused.isEmpty())
                    refused = change(owner);
            } catch (const DbError& e) {
                // Only a denied login or right is turned into the explanation about the owner;
                // other database errors go on to guarded.
                if (e.cause() != DbError::Cause::Denied)
                    throw;
                refused = data::operatorsNeedOwner();
            }
        }))
        return;
    // After a refusal or an error the boxes keep their contents, so the operator can correct them
    // and try again.
    if (!refused.isEmpty()) {
        MessageBox::ok(this, refused);
        TxtNama->setFocus();
        return;
    }
    // Guarded on its own: the change is already made, so a failure to read the list again must not
    // hold back the message that it was done.
    ui::guarded(this, [&] { fillOperators(); });
    clearBoxes();
    MessageBox::ok(this, done);
}

void DataOperator::CmdTambah_Click() {
    const QString name = typedName();
    // The password is checked only once there is a name, so one message appears at a time.
    if (name.isEmpty() || !typedPassword())
        return;
    // Copied before the change, since the boxes are refilled or cleared before the final message
    // is shown.
    const QString status = CboStatus->currentText();
    const QString password = TxtPassword->text();
    asOwner(
        [&](Connection& owner) {
            data::Transaction transaction(owner);
            // Locked before looking for the name. Otherwise two PCs could both find it free and
            // both add it.
            owner.LockForWriting(QStringLiteral("Operator"));
            if (data::operatorExists(owner, name))
                return QStringLiteral("Operator %1 sudah ada").arg(name);
            // Reached only for a free name; the refusal above leaves the transaction without a
            // commit and nothing added.
            data::addOperator(owner, name, password, status);
            transaction.commit();
            return QString();
        },
        QStringLiteral("Operator %1 ditambahkan dengan peran %2.").arg(name, status));
}

void DataOperator::CmdUbahStatus_Click() {
    const QString name = typedName();
    if (name.isEmpty())
        return;
    const QString status = CboStatus->currentText();
    // The rules for changing a role are left to setOperatorStatus, whose text is passed on
    // unchanged as the refusal.
    asOwner(
        [&](Connection& owner) { return data::setOperatorStatus(owner, name, status, loggedIn()); },
        QStringLiteral("Peran operator %1 sekarang %2.").arg(name, status));
}

void DataOperator::CmdGantiPassword_Click() {
    const QString name = typedName();
    if (name.isEmpty() || !typedPassword())
        return;
    const QString password = TxtPassword->text();
    asOwner(
        [&](Connection& owner) {
            data::Transaction transaction(owner);
            // Checked in the same transaction as the change, so a mistyped name gets a refusal
            // instead of the message that the password was replaced.
            if (!data::operatorExists(owner, name))
                return QStringLiteral("Operator %1 tidak ada.").arg(name);
            data::setOperatorPassword(owner, name, password);
            transaction.commit();
            return QString();
        },
        QStringLiteral("Password operator %1 sudah diganti.").arg(name));
}

void DataOperator::CmdHapus_Click() {
    const QString name = typedName();
    if (name.isEmpty())
        return;
    // Asked before the owner connection is opened. The name comes from the box, so it may be typed
    // without choosing a row in the list.
    if (!MessageBox::yesNo(this, QStringLiteral("Operator %1 akan dihapus. Lanjutkan?").arg(name),
                           QStringLiteral("Hapus Operator")))
        return;
    asOwner([&](Connection& owner) { return data::removeOperator(owner, name, loggedIn()); },
            QStringLiteral("Operator %1 sudah dihapus.").arg(name));
}
