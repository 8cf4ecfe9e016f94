#pragma once

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

// The master-data screens carry their mode in the captions of four buttons:
// input, edit, delete and close. At rest they read "&Input", "&Edit", "&Hapus"
// and "&Tutup"; the button of the mode being worked in reads its save caption
// and the close button "&Batal".
namespace tovarin::masterdata::mode {

inline const QString Input = QStringLiteral("&Input");
inline const QString Edit = QStringLiteral("&Edit");
inline const QString Hapus = QStringLiteral("&Hapus");
inline const QString Tutup = QStringLiteral("&Tutup");
inline const QString Simpan = QStringLiteral("&Simpan");
inline const QString Batal = QStringLiteral("&Batal");

// A mode button named `name` with `caption`, at least 90 pixels wide.
QPushButton* button(QWidget* parent, const char* name, const QString& caption);

// The four buttons at rest: their resting captions, all enabled.
void idle(QPushButton* input, QPushButton* edit, QPushButton* remove, QPushButton* close);
// Input mode: the input button saves, edit and delete are disabled, close cancels.
void startInput(QPushButton* input, QPushButton* edit, QPushButton* remove, QPushButton* close,
                const QString& save = Simpan);
// Edit mode: the edit button saves, input and delete are disabled, close cancels.
void startEdit(QPushButton* input, QPushButton* edit, QPushButton* remove, QPushButton* close,
               const QString& save = Simpan);
// Delete mode: input and edit are disabled, close cancels; the delete button
// keeps its caption.
void startDelete(QPushButton* input, QPushButton* edit, QPushButton* close);
// The delete button's click: from rest it starts delete mode and opens
// `codeBox`, with the focus, for the code of what is to be deleted; in any
// other mode it does nothing.
void deleteByCode(QPushButton* input, QPushButton* edit, QPushButton* remove, QPushButton* close,
                  QLineEdit* codeBox);

} // namespace tovarin::masterdata::mode
