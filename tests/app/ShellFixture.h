// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for tests that drive the real main window: a data directory it can
// open its session in, a recorder for help requests, and running code inside
// the modal dialog that a command opens.
#pragma once

#include "app/MainWindow.h"
#include "help/ShowHelp.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "support/DataDir.h"
#include "toolkit/MessageBox.h"
#include "store/ProgramDir.h"
#include "toolkit/Shell.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

struct HelpCall {
    QString file; // the file name without its directory
    HelpViewer::Command command;
    quint32 context;
    bool operator==(const HelpCall& o) const {
        return file == o.file && command == o.command && context == o.context;
    }
};

inline const char* CommandName(HelpViewer::Command c) {
    switch (c) {
    case HelpViewer::Command::Contents:
        return "Contents";
    case HelpViewer::Command::Context:
        return "Context";
    case HelpViewer::Command::HelpOnHelp:
        return "HelpOnHelp";
    case HelpViewer::Command::Quit:
        return "Quit";
    }
    return "?";
}

namespace QTest {
template <> inline char* toString(const HelpCall& call) {
    return qstrdup(QStringLiteral("%1 %2 %3")
                       .arg(call.file, QString::fromLatin1(CommandName(call.command)))
                       .arg(call.context)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

// Takes every request to the help viewer while it lives and answers it with
// `accept` (Quit is always accepted).
class HelpRecorder {
  public:
    explicit HelpRecorder(bool accept = true) : accept(accept) {
        SetHelpRequestForTests(
            [this](const QString& file, HelpViewer::Command command, quint32 context) {
                const HelpCall call{QFileInfo(file).fileName(), command, context};
                calls.append(call);
                if (onCall) {
                    onCall(call);
                }
                return command == HelpViewer::Command::Quit || this->accept;
            });
    }
    ~HelpRecorder() { SetHelpRequestForTests({}); }
    HelpRecorder(const HelpRecorder&) = delete;
    HelpRecorder& operator=(const HelpRecorder&) = delete;

    bool accept;
    QList<HelpCall> calls;
    std::function<void(const HelpCall&)> onCall;
};

// A fresh data directory for a main window, which opens the engine session
// itself. By default it holds a Checks table and a wedding record, so that
// the window starts without a box and without the first-run dialog.
class ShellData {
  public:
    explicit ShellData(bool withChecks = true, bool withWedding = true) : m_dir(false) {
        SetProgramDirectoryForTests(ProgramDir());
        if (!m_dir.ok() || engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok) {
            return;
        }
        bool ok = true;
        if (withChecks) {
            ok = engine::CreateIndexedTable(checks::Schema.name(), checks::Schema.fieldNames(),
                                            checks::Schema.typeCodes(),
                                            checks::Schema.keyFieldCount(), 0) == engine::Ok;
        }
        if (withWedding) {
            // Made here with no owner, so no command 1000 is posted.
            OpenWeddingRecord();
            ok = ok && WeddingRecord.isOpen();
            CloseLongLivedTables();
        }
        ok = engine::EndSession() == engine::Ok && ok && !EngineErrorFlag;
        EngineErrorFlag = false;
        m_ok = ok;
    }
    bool ok() const { return m_ok; }
    QString file(const QString& name) const { return m_dir.file(name); }

  private:
    DataDir m_dir;
    bool m_ok = false;
};

// What each main-window test starts from: no box record and no help
// context.
inline void StartShellTest() {
    MessageBox::reset();
    HelpContext = 0;
}

// Clears what a failed engine call leaves behind.
inline void ClearEngineFaults() {
    engine::ClearFaults();
    EngineErrorFlag = false;
}

// A main window made and set up the way the program does it.
inline std::unique_ptr<MainWindow> MakeMainWindow() {
    auto window = std::make_unique<MainWindow>();
    if (window->isMade()) {
        window->resize(900, 700);
        window->show();
        window->setup();
    }
    return window;
}

// The usual start of a main-window test: a ShellData directory with a main
// window made in it (none when the directory failed). Used like the pointer
// MakeMainWindow() returns.
class ShellWindow {
  public:
    explicit ShellWindow(bool withChecks = true, bool withWedding = true)
        : m_data(withChecks, withWedding) {
        if (m_data.ok()) {
            m_window = MakeMainWindow();
        }
    }
    bool ok() const { return m_data.ok() && m_window && m_window->isMade(); }
    const ShellData& data() const { return m_data; }

    MainWindow* get() const { return m_window.get(); }
    MainWindow* operator->() const { return m_window.get(); }
    MainWindow& operator*() const { return *m_window; }
    // Destroys the window; the data directory stays.
    void reset() { m_window.reset(); }

  private:
    ShellData m_data;
    std::unique_ptr<MainWindow> m_window;
};

// Runs `inside` once a modal dialog is up (the one that `start` opens) and
// is the active window, so that focus changes inside it send their focus
// events (it is activated when it is not); then closes that dialog if
// `inside` left it open. Returns the dialog's object name as it was seen, or
// an empty text when none came within 5 s (with " (never active)" after it
// when one came but never became active; it is closed then).
inline QString WithModal(const std::function<void()>& start,
                         const std::function<void(QWidget*)>& inside) {
    QString seen;
    auto* poll = new QTimer;
    poll->setInterval(10);
    QElapsedTimer clock;
    clock.start();
    QPointer<QWidget> activated;
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog that comes back on top is activated the way a window
        // manager does it.
        if (modal && modal->isVisible() && !modal->isActiveWindow() && activated != modal) {
            activated = modal;
            modal->activateWindow();
        }
        if (!modal || !modal->isVisible() || !modal->isActiveWindow()) {
            if (clock.elapsed() > 5000) {
                poll->stop();
                if (modal) {
                    seen = modal->objectName() + QStringLiteral(" (never active)");
                    modal->close();
                }
            }
            return;
        }
        poll->stop();
        seen = modal->objectName();
        inside(modal);
        if (QApplication::activeModalWidget() == modal && modal->isVisible()) {
            modal->close();
        }
    });
    poll->start();
    start();
    (void)QTest::qWaitFor([poll] { return !poll->isActive(); }, 6000);
    delete poll;
    return seen;
}
