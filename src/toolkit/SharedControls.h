// SPDX-License-Identifier: GPL-3.0-or-later
// The keys every push button, check box, radio button, edit (QLineEdit,
// QTextEdit, QPlainTextEdit), list box (QListWidget, QListView) and combo
// box of the program's dialogs and panels share:
//   F1      posts message 1128 (context help) to the main window;
//   F9      posts message 1130 (minimise) to the main window;
//   Delete  posts message 1129 to the control's own dialog or panel; inside
//           an edit the key still deletes as usual.
// Every other key, and these keys with Alt held, are handled as usual. F1
// and F9 are taken by the control (they reach no shortcut); Delete is taken
// by controls that are not edits.
//
// One event filter on the application does this. A control qualifies when
// it lies inside a TemplateDialog or inside a widget marked as a panel
// (markPanel) and is not marked plain (markPlain, the dynamic property
// "plainControl" = true, as checklist item check boxes are). Its dialog or
// panel is the nearest such ancestor (a dialog ends the search).
#pragma once

#include "toolkit/Messages.h"

#include <QObject>
#include <QPointer>

class QWidget;

class SharedControls : public QObject {
    Q_OBJECT

  public:
    // Installs the filter on the application (once; later calls do nothing).
    static void install();
    static void setMainWindow(QObject* mainWindow);
    static QObject* mainWindow();

    // Gives the controls inside the widget the shared keys (panels such as a
    // checklist's button bar).
    static void markPanel(QWidget* panel);
    // Takes the shared keys away from one control.
    static void markPlain(QWidget* control);

    // Whether the widget gets the shared keys, and where its Delete goes.
    static bool isShared(const QWidget* widget);
    static QWidget* ownerOf(const QWidget* widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using QObject::QObject;
};
