// SPDX-License-Identifier: GPL-3.0-or-later
// What "What's due" adds to start-up: the planner started on a wedding ten
// days away with the sixteen delivered checklists (nothing ticked, so every
// timed list is due) and vendors with four payments each around today, from
// the start of the process until everything the start-up shows has painted
// (the main window, the title screen's command done and, when it shows, the
// What's due window), with What's due shown at start against the same
// start-up with it turned off. Each side runs as a fresh child process of
// this program, alternately, at 50 vendors with 200 payments and at ten
// times that.
//
// Usage: bench_whatsdue [pairs]              (runs the comparison)
//        bench_whatsdue --with | --without   (one child)

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/WhatsDueDialog.h"
#include "services/VendorRecords.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Payments.h"
#include "store/Post.h"
#include "support/ChildRun.h"
#include "support/BenchTools.h"
#include "support/RuntimeDir.h"
#include "text/FieldText.h"
#include "toolkit/Commands.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Shell.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// Stops when the start-up has shown everything: the main window painted,
// the title screen's command handled and, with What's due on, its window
// painted; prints the milliseconds since the process started at the first
// idle moment after that, and leaves at once.
class StartupDoneClock : public QObject {
  public:
    StartupDoneClock(const QElapsedTimer& sinceStart, bool withWhatsDue, QString socketName)
        : m_sinceStart(sinceStart), m_with(withWhatsDue), m_socketName(std::move(socketName)) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (!m_mainPainted && MainFrame() && window == MainFrame()) {
                m_mainPainted = true;
                m_mainPaintMs = Ms();
            }
            m_duePainted = m_duePainted || window->objectName() == QLatin1String("WhatsDue");
            check();
            // What's due comes after the first paint; when it has come and
            // gone without showing, the run is no measure.
            auto* main = qobject_cast<MainWindow*>(MainFrame());
            if (m_with && m_titleDone && m_mainPainted && !m_duePainted && main &&
                !main->isWhatsDuePending() && !DueWindowShown()) {
                std::fprintf(stderr, "What's due did not show\n");
                leave(1);
            }
        } else if (event->type() == post::CommandEvent::eventType() &&
                   static_cast<post::CommandEvent*>(event)->command() == cmd::TitleScreen) {
            // Handled once this event is through.
            QTimer::singleShot(0, this, [this] {
                m_titleDone = true;
                check();
            });
        }
        return false;
    }

  private:
    static bool DueWindowShown() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("WhatsDue") && widget->isVisible()) {
                return true;
            }
        }
        return false;
    }
    void check() {
        if (m_stopping || !m_mainPainted || !m_titleDone || (m_with && !m_duePainted)) {
            return;
        }
        m_stopping = true;
        const double ms = Ms();
        QTimer::singleShot(0, this, [this, ms] {
            std::printf("%.3f %.3f\n", m_mainPaintMs, ms);
            std::fflush(stdout);
            leave(0);
        });
    }
    double Ms() const { return static_cast<double>(m_sinceStart.nsecsElapsed()) / 1e6; }
    void leave(int code) {
        QLocalServer::removeServer(m_socketName);
        _exit(code);
    }

    const QElapsedTimer& m_sinceStart;
    bool m_with;
    QString m_socketName;
    bool m_mainPainted = false;
    double m_mainPaintMs = -1;
    bool m_duePainted = false;
    bool m_titleDone = false;
    bool m_stopping = false;
};

int RunChild(int argc, char** argv, const QElapsedTimer& sinceStart, bool with) {
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBox::install();
    SetShowWhatsDueAtStart(with);
    const QString key = QStringLiteral("bench-whatsdue-%1").arg(getpid());
    StartupDoneClock clock(sinceStart, with, SingleInstance::serverName(key));
    Application app(key);
    if (app.start() != Application::Start::Running) {
        return 1;
    }
    return app.run();
}

std::int16_t AddVendor(const QString& name) {
    VendorStore store;
    std::int16_t id = 0;
    VendorTexts texts;
    texts.name = name;
    if (!store.open() || !store.prepareNew() || !store.currentId(id) || !store.save(texts, true)) {
        return 0;
    }
    return id;
}

// The data directory: the delivered checklists, the wedding ten days away,
// `vendors` vendors with four payments each, due from twenty days ago to
// forty days ahead, every third one paid.
bool PrepareDataDir(const QString& dir, const QString& programDir, int vendors) {
    QDir::setCurrent(dir);
    for (const char* table : {"Checks.DB", "Budget.DB"}) {
        QFile::remove(QString::fromLatin1(table));
        if (!QFile::copy(QDir(programDir).filePath(QString::fromLatin1(table)),
                         QString::fromLatin1(table))) {
            std::fprintf(stderr, "no delivered %s in %s\n", table, qPrintable(programDir));
            return false;
        }
        QFile::setPermissions(QString::fromLatin1(table),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok) {
        return false;
    }
    OpenWeddingRecord();
    bool ok = WeddingRecord.isOpen();
    const QDate wedding = QDate::currentDate().addDays(10);
    engine::Date stored = 0;
    ok = ok &&
         engine::EncodeDate(wedding.month(), wedding.day(), wedding.year(), stored) == engine::Ok &&
         engine::PutDate(WeddingRecord.record(), wedd::Date, stored) == engine::Ok &&
         engine::UpdateRecord(WeddingRecord.record()) == engine::Ok;
    int made = 0;
    for (int v = 1; ok && v <= vendors; ++v) {
        const std::int16_t id = AddVendor(QStringLiteral("Vendor %1").arg(v));
        std::vector<PaymentRow> payments;
        for (int p = 0; p < 4; ++p) {
            PaymentRow row;
            row.label = p == 0 ? QStringLiteral("Deposit") : QStringLiteral("Instalment %1").arg(p);
            row.amount = 100.0 * v + p;
            row.due = QDate::currentDate().addDays(-20 + (v * 7 + p * 13) % 60);
            row.paid = (v + p) % 3 == 0;
            row.paidOn = row.paid ? QDate::currentDate().addDays(-1) : QDate();
            payments.push_back(row);
        }
        ok = id > 0 && SaveVendorPayments(id, payments);
        made += ok ? 4 : 0;
    }
    CloseLongLivedTables();
    engine::EndSession();
    return ok && made == 4 * vendors;
}

// The main window's first paint and the moment everything had painted, in
// milliseconds since the child started; false when it failed.
bool RunOne(const QString& self, const QString& mode, const QString& dir, double& paint,
            double& done) {
    std::vector<double> numbers;
    if (!RunChildNumbers(self, {mode}, dir, 2, numbers, nullptr, 60000)) {
        return false;
    }
    paint = numbers[0];
    done = numbers[1];
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc > 1 && (qstrcmp(argv[1], "--with") == 0 || qstrcmp(argv[1], "--without") == 0)) {
        return RunChild(argc, argv, sinceStart, qstrcmp(argv[1], "--with") == 0);
    }

    RuntimeDir runtime; // the children inherit it
    const int pairs = PairCount(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir config;
    if (!config.isValid()) {
        return 1;
    }
    // The children's settings (the start-up switch) go to a place of their own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString programDir = QDir(QCoreApplication::applicationDirPath()).filePath("../bin");
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("Start-up with What's due shown against it turned off: to the main window's first "
                "paint, and until everything shown has painted (median of %d alternating "
                "pairs):\n",
                pairs);
    int exitCode = 0;
    double smallMs = 0;
    for (const int vendors : {50, 500}) {
        QTemporaryDir dir;
        if (!dir.isValid() || !PrepareDataDir(dir.path(), programDir, vendors)) {
            std::fprintf(stderr, "could not prepare the data directory\n");
            return 1;
        }
        // One warm-up of each, then alternate, each side first in turn.
        double paint = 0;
        double done = 0;
        if (!RunOne(self, "--with", dir.path(), paint, done) ||
            !RunOne(self, "--without", dir.path(), paint, done)) {
            return 1;
        }
        std::vector<double> withPaint, withDone, withoutPaint, withoutDone;
        const auto run = [&](bool with) {
            if (!RunOne(self, with ? "--with" : "--without", dir.path(), paint, done)) {
                return false;
            }
            (with ? withPaint : withoutPaint).push_back(paint);
            (with ? withDone : withoutDone).push_back(done);
            return true;
        };
        for (int i = 0; i < pairs; ++i) {
            if (!(i % 2 == 0 ? run(true) && run(false) : run(false) && run(true))) {
                return 1;
            }
        }
        const bool judged = vendors == 50;
        const QString note = QStringLiteral("%1 vendors, 16 checklists").arg(vendors);
        const Paired first = FromPairs(withPaint, withoutPaint);
        PrintRatio("first paint", 4 * vendors, "payments", first, 1.10, judged, note);
        // Until What's due itself has painted too: shown, not judged.
        PrintRatio("all shown", 4 * vendors, "payments", FromPairs(withDone, withoutDone), 1.10,
                   false, note);
        if (judged && first.ratio > 1.10) {
            exitCode = 2;
        }
        if (vendors == 50) {
            smallMs = first.ours;
        } else {
            PrintScaling("first paint", 200, 2000, "payments", smallMs, first.ours);
        }
        QDir::setCurrent(QDir::tempPath());
    }
    return exitCode;
}
