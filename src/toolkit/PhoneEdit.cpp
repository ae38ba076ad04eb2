// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/PhoneEdit.h"

#include "text/FieldText.h"

#include <QEvent>
#include <QLineEdit>
#include <QObject>

namespace {

constexpr qsizetype kPhoneTextLimit = 64;

class PhoneFocusFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                FormatPhone(edit);
            }
        }
        return false;
    }
};

} // namespace

void FormatPhone(QLineEdit* edit) {
    if (!edit) {
        return;
    }
    const QString typed = edit->text().left(kPhoneTextLimit);
    const QString formatted = FormatPhoneText(typed);
    // FormatPhoneText hands back its own text when it is no phone number, so
    // an unchanged result leaves the edit (even past 64 characters) as typed.
    if (formatted != typed) {
        edit->setText(formatted);
    }
}

void FormatPhoneOnFocusOut(QLineEdit* edit) {
    if (edit) {
        edit->installEventFilter(new PhoneFocusFilter(edit));
    }
}
