// Steps of the seating dialog tests: acting on a nested modal dialog once it
// is up (from a queued call, as a user's clicks arrive), clicking its
// buttons, and reading back its lists and the boxes shown.
#pragma once

#include "toolkit/MessageBox.h"
#include "toolkit/TemplateDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

inline QStringList g_missed; // dialogs that a test waited for in vain

// Acts on the dialog of that template name as soon as it is the modal
// dialog on top (from a queued call, as a user's clicks arrive).
inline void WhenUp(const QString& name, std::function<void(TemplateDialog*)> action) {
    auto* poll = new QTimer(qApp);
    auto* deadline = new QElapsedTimer;
    deadline->start();
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto* top = qobject_cast<TemplateDialog*>(QApplication::activeModalWidget());
        const bool up = top && top->isVisible() && top->objectName() == name;
        if (!up && deadline->elapsed() < 10000) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        delete deadline;
        if (up) {
            action(top);
            return;
        }
        g_missed << name;
        while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modal->QDialog::done(QDialog::Rejected);
            QApplication::processEvents();
        }
    });
    poll->start(5);
}

inline void Click(TemplateDialog* dialog, int id) {
    auto* button = dialog->control<QAbstractButton>(id);
    QVERIFY2(button, qPrintable(QStringLiteral("no button %1").arg(id)));
    QTest::mouseClick(button, Qt::LeftButton);
}

inline QStringList Lines(TemplateDialog* dialog, int id) {
    QStringList lines;
    auto* list = dialog->control<QListWidget>(id);
    for (int i = 0; list && i < list->count(); ++i) {
        lines << list->item(i)->text().replace(QLatin1Char('\t'), QLatin1Char('|'));
    }
    return lines;
}

inline QStringList Boxes() {
    QStringList boxes;
    for (const MessageBox::Shown& box : MessageBox::shown()) {
        boxes << box.caption + QStringLiteral(": ") + box.text;
    }
    return boxes;
}

} // namespace
