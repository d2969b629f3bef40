/*
 * Implements SpinEdit on QAbstractSpinBox and keeps the number only as the line edit's text. value
 * reads that text back each time, Clamp applies the range, and setValue writes the clamped text
 * and emits changed. Typing emits changed through textEdited. Commit runs on focus loss or through
 * CommitFocusedSpinEdit, and rewrites text that is out of range or not in plain digits.
 */
#include "app/SpinEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <climits>

namespace huecast::app {

SpinEdit::SpinEdit(QWidget* parent, int minimum, int maximum, int value, int typingLimit)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum), typingLimit_(typingLimit) {
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    lineEdit()->setText(QString::number(Clamp(value)));
    // textEdited fires only for the user's typing, not for setText, which is why setValue emits
    // changed itself.
    connect(lineEdit(), &QLineEdit::textEdited, this, &SpinEdit::changed);
}

int SpinEdit::Clamp(int value) const {
    if (minimum_ == maximum_)
        return value;
    return value < minimum_ ? minimum_ : value > maximum_ ? maximum_ : value;
}

std::optional<int> SpinEdit::TextAsInteger() const {
    bool ok = false;
    const int parsed = lineEdit()->text().trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return parsed;
}

int SpinEdit::value() const {
    return TextAsInteger().value_or(minimum_);
}

bool SpinEdit::HoldsInteger() const {
    return TextAsInteger().has_value();
}

void SpinEdit::setValue(int value) {
    lineEdit()->setText(QString::number(Clamp(value)));
    emit changed();
}

void SpinEdit::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // Emits changed only when the current value falls outside the new range.
    const int current = value();
    if (Clamp(current) != current)
        setValue(current);
}

void SpinEdit::stepBy(int steps) {
    // Summed in long long, so stepping past INT_MAX or INT_MIN saturates instead of overflowing;
    // setValue then clamps to the range.
    const long long next = static_cast<long long>(value()) + steps;
    setValue(static_cast<int>(next > INT_MAX ? INT_MAX : next < INT_MIN ? INT_MIN : next));
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    // Both arrows stay enabled even at a bound; the clamp in setValue holds the value there.
    return StepUpEnabled | StepDownEnabled;
}

// Any text may be typed, up to the typing limit; set and stepped values are not bound by it.
QValidator::State SpinEdit::validate(QString& input, int&) const {
    return typingLimit_ > 0 && input.size() > typingLimit_ ? QValidator::Invalid
                                                           : QValidator::Acceptable;
}

void SpinEdit::fixup(QString&) const {}

void SpinEdit::Commit() {
    const int current = value();
    // Example: with a range of 0 to 3, text " 07" reads as 7 and becomes "3"; "2" is already plain
    // and emits nothing; "abc" becomes the minimum.
    if (Clamp(current) != current || lineEdit()->text() != QString::number(current))
        setValue(current);
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    Commit();
    QAbstractSpinBox::focusOutEvent(event);
}

void CommitFocusedSpinEdit() {
    // Climbs from the focused widget through its parents and stops at the top-level window, so a
    // spin edit above that window is never reached.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* spin = qobject_cast<SpinEdit*>(w))
            return spin->Commit();
        if (w->isWindow())
            return;
    }
}

}  // namespace huecast::app
