// SPDX-License-Identifier: GPL-3.0-or-later
// Records every box shown through notify::Show while it lives, answering
// each with a chosen answer (OK or Yes by default).
#pragma once

#include "store/Notify.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ShownBox {
    QString text;
    QString caption;
    notify::Icon icon;
    notify::Buttons buttons;
};

class BoxLog {
  public:
    BoxLog();
    ~BoxLog();
    BoxLog(const BoxLog&) = delete;
    BoxLog& operator=(const BoxLog&) = delete;

    QList<ShownBox> boxes;
    // Each box as "caption: text", in the order shown.
    QStringList texts() const;
    QList<int> answers; // taken from the front; empty = default answer

  private:
    notify::Handler m_previous;
};
