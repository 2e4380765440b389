// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/enter_press.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace keswold {
namespace {

class EnterPress : public QObject {
  public:
    // Parenting the filter to the button deletes it together with the button.
    explicit EnterPress(QAbstractButton* button) : QObject(button), button_(button) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier, so that modifier is masked off; any other modifier,
        // as in Ctrl+Enter, passes the key on untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Held down, Enter presses once, as Space does.
        if (!key->isAutoRepeat())
            button_->click();
        // Auto-repeated presses are consumed too, so they never reach the button.
        return true;
    }

  private:
    QAbstractButton* button_;
};

} // namespace

void pressOnEnter(QAbstractButton* button) {
    button->installEventFilter(new EnterPress(button));
}

} // namespace keswold
