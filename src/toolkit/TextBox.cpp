#include "TextBox.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace tovarin::ui {

namespace {
// The platform style with another password character; belongs to its box.
class MaskStyle : public QProxyStyle {
public:
    MaskStyle(QChar mask, QObject* owner) : m_mask(mask) { setParent(owner); }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_mask;
};
} // namespace

void setMaxLength(QLineEdit* box, int maxLength) {
    // Setting it sets the text again, which drops the selection: a key typed
    // over a selected, full box would then find no room.
    if (box->maxLength() != maxLength)
        box->setMaxLength(maxLength);
}

void setPasswordMask(QLineEdit* box, QChar mask) {
    box->setStyle(new MaskStyle(mask, box));
    // The echo mode reads the password character from the style.
    box->setEchoMode(QLineEdit::Normal);
    box->setEchoMode(QLineEdit::Password);
}

} // namespace tovarin::ui
