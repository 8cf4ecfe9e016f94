#pragma once

#include <QObject>
#include <QString>

#include <array>

class QLineEdit;
class QPushButton;
class QWidget;

// The master-data screens carry their mode in the captions of four buttons:
// input, edit, delete and close. At rest they read "&Input", "&Edit", "&Hapus"
// and "&Tutup"; the button of the mode being worked in reads its save caption
// and the close button "&Batal".
namespace tovarin::masterdata {

namespace mode {
inline const QString Input = QStringLiteral("&Input");
inline const QString Edit = QStringLiteral("&Edit");
inline const QString Hapus = QStringLiteral("&Hapus");
inline const QString Tutup = QStringLiteral("&Tutup");
inline const QString Simpan = QStringLiteral("&Simpan");
inline const QString Batal = QStringLiteral("&Batal");
} // namespace mode

// The four mode buttons of a screen and the moves between its modes. The
// buttons are children of `parent`, named as the screen names them, at least
// `minimumWidth` pixels wide, and start at rest.
class ModeButtons : public QObject {
public:
    struct Names {
        const char* input;
        const char* edit;
        const char* remove;
        const char* close;
    };

    ModeButtons(QWidget* parent, const Names& names, int minimumWidth = 90);

    QPushButton* input() const { return m_buttons[0]; }
    QPushButton* edit() const { return m_buttons[1]; }
    QPushButton* remove() const { return m_buttons[2]; }
    QPushButton* close() const { return m_buttons[3]; }
    // The four in the order above.
    const std::array<QPushButton*, 4>& all() const { return m_buttons; }

    // At rest: the resting captions, all enabled.
    void idle();
    // Input mode: the input button saves, edit and delete are disabled, close cancels.
    void startInput(const QString& save = mode::Simpan);
    // Edit mode: the edit button saves, input and delete are disabled, close cancels.
    void startEdit(const QString& save = mode::Simpan);
    // Delete mode: input and edit are disabled, close cancels; the delete
    // button keeps its caption.
    void startDelete();
    // The delete button's click: from rest it starts delete mode and opens
    // `codeBox`, with the focus, for the code of what is to be deleted; in any
    // other mode it does nothing.
    void deleteByCode(QLineEdit* codeBox);

private:
    std::array<QPushButton*, 4> m_buttons;
};

} // namespace tovarin::masterdata
