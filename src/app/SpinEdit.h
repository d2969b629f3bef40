// An integer field with up and down arrows. Unlike QSpinBox it lets any text be typed: text
// that is not an integer reads as the minimum, typed values are read unclamped and clamped when
// the field loses the focus. A range of 0 to 0 is unbounded.
#pragma once

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <optional>

namespace huecast::app {

class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT

  public:
    // typingLimit 0: no limit on the characters typed.
    SpinEdit(QWidget* parent, int minimum, int maximum, int value, int typingLimit);

    int value() const;
    // False while the text is not an integer, e.g. empty or "-" halfway through typing a value.
    bool HoldsInteger() const;
    // Sets the value clamped to the range, and signals a change.
    void setValue(int value);
    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int Clamp(int value) const;
    // What losing the focus does: the text becomes the clamped value it reads as.
    void Commit();
    // The text field, for typing into it.
    QLineEdit* editor() const { return lineEdit(); }

  signals:
    // Every change: typing, the arrows, setValue, the clamp when the focus leaves.
    void changed();

  protected:
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    std::optional<int> TextAsInteger() const;

    int minimum_;
    int maximum_;
    int typingLimit_;
};

// Commits the spin edit that has the keyboard focus, if any: a command started by a key while a
// field still holds a typed value out of its range reads the value the field will show.
void CommitFocusedSpinEdit();

}  // namespace huecast::app
