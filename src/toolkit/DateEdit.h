// SPDX-License-Identifier: GPL-3.0-or-later
// The edit of every date field. It refuses a badly typed date when Tab is
// pressed in it and when the focus leaves it for any control but OK and
// Cancel (control ids 1 and 2); dialogs call checkDate when OK is pressed.
// Typing itself is not filtered.
#pragma once

#include <QLineEdit>

class DateEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit DateEdit(QWidget* parent = nullptr);

    // True when the text is empty or a valid date. Otherwise shows
    // "Invalid date." and returns false; the caller keeps its dialog open.
    bool checkDate();

  protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool m_checking = false;
};
