#include "PrintCommand.h"

#include "data/AppFolder.h"
#include "data/Department.h"
#include "data/Recordset.h"
#include "printing/preview/ReportControl.h"
#include "toolkit/ComboBox.h"
#include "toolkit/MessageBox.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>

namespace tovarin::printwindows {

QString literal(const QString& text) {
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString departmentFormula(const QString& department) {
    return QStringLiteral("{Mahasiswa.Jurusan}=") + literal(department);
}

QString departmentSemesterFormula(const QString& department, const QString& digit,
                                  const QString& semester) {
    return departmentFormula(department) + QStringLiteral(" and {matakuliah.kodemk}[1]=") +
           literal(digit) + QStringLiteral(" and {matakuliah.smt}[1]=") + literal(semester);
}

void printReport(printing::ReportControl* CR, const QString& file,
                 const std::optional<QString>& formula) {
    if (formula)
        CR->setSelectionFormula(*formula);
    CR->setReportFileName(data::applicationFolder() + file);
    CR->setWindowState(printing::ReportControl::Maximized);
    CR->refreshDataLocations();
    CR->setAction(1);
}

std::optional<QString> departmentDigit(const QString& department) {
    const auto found = data::departmentByFullName(department);
    if (!found || found->courseDigit.isEmpty())
        return std::nullopt;
    return found->courseDigit;
}

bool remedialChoiceMade(QWidget* window, QComboBox* department, const QComboBox* semester,
                        const QString& digit) {
    if (semester->currentText() != QLatin1String("Semester") && !digit.isEmpty())
        return true;
    ui::MessageBox::ok(window, QStringLiteral("Pilih Jurusan dan semesternya..!"));
    focusBox(department);
    return false;
}

void focusBox(QComboBox* box) {
    box->setFocus();
    if (QLineEdit* edit = box->lineEdit())
        edit->selectAll();
}

void addRows(data::Recordset& rs, const QString& field, std::initializer_list<QComboBox*> boxes) {
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString text = rs.Text(field);
        for (QComboBox* box : boxes)
            box->addItem(text);
    }
}

QComboBox* newCombo(QWidget* parent, const QString& name, int characters,
                    std::function<void()> onPick) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    ui::setupCombo(box, std::move(onPick), nullptr);
    box->setMaxVisibleItems(12);
    const QFontMetrics metrics(box->font());
    box->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('M')) * characters * 3 / 4 + 40);
    return box;
}

void showText(QComboBox* box, const QString& text) {
    box->setCurrentIndex(-1);
    box->setEditText(text);
    // Typing replaces the initial text rather than adding to it.
    if (QLineEdit* edit = box->lineEdit())
        edit->selectAll();
}

QPushButton* newButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setMinimumWidth(QFontMetrics(button->font()).horizontalAdvance(caption) + 36);
    return button;
}

namespace {
// An Escape that no control of the window takes (an open list does, and
// closes) reaches the window and closes it.
class EscapeCloses : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                static_cast<QWidget*>(watched)->close();
                return true;
            }
        }
        return false;
    }
};
} // namespace

void closeOnEscape(QWidget* window) {
    window->installEventFilter(new EscapeCloses(window));
}

} // namespace tovarin::printwindows
