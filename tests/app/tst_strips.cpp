// SPDX-License-Identifier: GPL-3.0-or-later
// The status line, the speed bar, the main window's layout of its strips,
// and the panel frame with its button bar.
#include "app/ShellFixture.h"
#include "app/SpeedBar.h"
#include "app/StatusLine.h"
#include "toolkit/Commands.h"
#include "toolkit/PanelFrame.h"

#include <QMdiArea>
#include <QPushButton>

namespace {
// A window that records the commands sent to it.
class CommandSink : public QWidget {
  public:
    QList<int> commands;

  protected:
    bool event(QEvent* event) override {
        if (event->type() == post::CommandEvent::eventType()) {
            commands << static_cast<post::CommandEvent*>(event)->command();
            return true;
        }
        return QWidget::event(event);
    }
};

class RecordingPanel : public PanelFrame {
  public:
    QList<int> commands;
    QList<int> handled; // the commands it keeps

  protected:
    bool panelCommand(int command) override {
        commands << command;
        return handled.contains(command);
    }
};
} // namespace

class TestStrips : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { MessageBox::install(); }
    void init() { MessageBox::reset(); }

    void statusLineIdleText();
    void statusLinePainting();
    void statusLineCutsAt80_data();
    void statusLineCutsAt80();
    void speedBarPositions();
    void speedBarMissingPicture();
    void speedButtonPressAndRelease_data();
    void speedButtonPressAndRelease();
    void speedButtonGoesToTheActiveChild();
    void mainWindowLayout();
    void buttonBarGrowsWithItsButtons();
    void panelLayout_data();
    void panelLayout();
    void buttonBarCommands();
    void panelNumber();
};

void TestStrips::statusLineIdleText() {
    StatusLine line;
    QVERIFY(line.idleText().startsWith("Wedding Planner v1.00  "));
    QVERIFY(line.idleText().size() > QString("Wedding Planner v1.00  ").size());
    QCOMPARE(line.currentText(), QString());
    QCOMPARE(line.shownText(), line.idleText());
    line.SetStatusText("Print the guest list");
    QCOMPARE(line.shownText(), QString("Print the guest list"));
    line.SetStatusText(QString());
    QCOMPARE(line.shownText(), line.idleText());
    QCOMPARE(line.objectName(), QString("StatusWindow"));
    QVERIFY(line.lineFont().bold());
    QCOMPARE(line.lineHeight(), QFontMetrics(line.lineFont()).height() + 8);
}

// The sunken frame and the text are drawn inside the line's one-pixel
// border: the frame is the inner area moved in by 4, 2, 4 and 3, the text
// starts at (8, 3) of that area and is clipped 2 pixels short of the frame's
// right side.
void TestStrips::statusLinePainting() {
    StatusLine line;
    const int h = line.lineHeight();
    line.resize(400, h + 1);
    line.SetStatusText(QString(80, QLatin1Char('W')));
    const QImage image = line.grab().toImage();
    const int dpr = int(image.devicePixelRatio());
    auto at = [&](int x, int y) { return QColor(image.pixel(x * dpr, y * dpr)); };
    const QColor dark(128, 128, 128);
    const QColor face(192, 192, 192);
    // Inner area: x 1..398, y 1..h-1; frame from (1+4, 1+2) to (1+394, 1+h-4).
    const int left = 5, top = 3, right = 1 + (398 - 4), bottom = 1 + (h - 1 - 3);
    QCOMPARE(at(0, 0), QColor(Qt::black));
    QCOMPARE(at(200, h), QColor(Qt::black));
    QCOMPARE(at(left - 1, top), face);
    QCOMPARE(at(left, top + 1), dark);
    QCOMPARE(at(left, bottom), dark);
    QCOMPARE(at(right - 1, top), dark);
    QCOMPARE(at(right, top), QColor(Qt::white));
    QCOMPARE(at(right, bottom), QColor(Qt::white));
    QCOMPARE(at(left + 1, bottom), QColor(Qt::white));
    QCOMPARE(at(left, top - 1), face);

    // Text pixels only from x 9 on and never in the last 2 pixels inside the
    // frame or beyond.
    int firstInk = -1;
    int lastInk = -1;
    for (int x = 1; x < 399; ++x) { // inside the border
        for (int y = top + 1; y < bottom; ++y) {
            const QColor c = at(x, y);
            if (c.red() < 100 && c.green() < 100 && c.blue() < 100) {
                if (firstInk < 0) {
                    firstInk = x;
                }
                lastInk = x;
            }
        }
    }
    QVERIFY2(firstInk >= 9 && firstInk <= 11, qPrintable(QString::number(firstInk)));
    QVERIFY2(lastInk < right - 2 && lastInk > right - 20, qPrintable(QString::number(lastInk)));
}

void TestStrips::statusLineCutsAt80_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    const QString eighty(80, QLatin1Char('x'));
    QTest::newRow("79") << eighty.left(79) << eighty.left(79);
    QTest::newRow("80") << eighty << eighty;
    QTest::newRow("81") << eighty + "y" << eighty;
    QTest::newRow("200") << QString(200, QLatin1Char('z')) << QString(80, QLatin1Char('z'));
}

void TestStrips::statusLineCutsAt80() {
    QFETCH(QString, text);
    QFETCH(QString, kept);
    StatusLine line;
    line.SetStatusText(text);
    QCOMPARE(line.currentText(), kept);
    // Setting the window text does the same.
    StatusLine other;
    other.setWindowTitle(text);
    QCOMPARE(other.currentText(), kept);
}

void TestStrips::speedBarPositions() {
    ShellWindow w;
    QVERIFY(w.ok());
    SpeedBar* bar = w->speedBar();
    QCOMPARE(bar->objectName(), QString("SpeedBar"));
    QList<int> commands;
    QList<int> xs;
    // Positions count from the inside of the bar's one-pixel border.
    const QPoint inside = bar->contentsRect().topLeft();
    QCOMPARE(inside, QPoint(1, 1));
    for (SpeedButton* button : bar->buttons()) {
        commands << button->command();
        xs << button->x() - inside.x();
        QCOMPARE(button->y() - inside.y(), 2);
        QCOMPARE(button->size(), QSize(40, 40));
    }
    // The eight buttons at their places, then "What's due" after a gap at
    // the end.
    QCOMPARE(commands, (QList<int>{1039, 1016, 1017, 1013, 1012, 1011, 1015, 24340, 1050}));
    QCOMPARE(xs, (QList<int>{2, 44, 86, 143, 185, 227, 269, 326, 383}));
    QCOMPARE(bar->barHeight(), 46);
    // In the main window the bar's top border is hidden above the client
    // area: two pixels of bar above each picture and two below it, then the
    // bar's bottom border just above the multiple-document area.
    const QRect first(bar->buttons().first()->mapTo(w->client(), QPoint(0, 0)), QSize(40, 40));
    QCOMPARE(first, QRect(3, 2, 40, 40));
    const int barBottom = bar->mapTo(w->client(), QPoint(0, bar->height() - 1)).y();
    QCOMPARE(barBottom - first.bottom() - 1, 2);
    QCOMPARE(w->mdiArea()->y(), barBottom + 1);
}

void TestStrips::speedBarMissingPicture() {
    StatusLine status;
    SpeedBar bar(&status);
    QVERIFY(bar.AddSpeedButton(cmd::Tips, "Tips"));
    const int next = bar.nextPosition();
    QVERIFY(!bar.AddSpeedButton(cmd::Guests, "NoSuchPicture"));
    QCOMPARE(bar.nextPosition(), next);
    QCOMPARE(bar.buttons().size(), 1);
    bar.AddSpeedGap();
    QCOMPARE(bar.nextPosition(), next + 46 / 3);
}

void TestStrips::speedButtonPressAndRelease_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("releaseInside");
    QTest::addColumn<QList<HelpCall>>("calls");
    QTest::newRow("Help, clicked")
        << 1039 << "Get help on the currently selected object" << true
        << QList<HelpCall>{{"NUPTOVA.HLP", HelpViewer::Command::Contents, 0}};
    QTest::newRow("Tips, clicked")
        << 1016 << "Look up tips for your wedding" << true
        << QList<HelpCall>{{"TIPS.HLP", HelpViewer::Command::Contents, 0}};
    QTest::newRow("Tips, released outside")
        << 1016 << "Look up tips for your wedding" << false << QList<HelpCall>{};
    QTest::newRow("Guests, released outside")
        << 1011 << "Enter the guest info" << false << QList<HelpCall>{};
    QTest::newRow("Exit, released outside")
        << 24340 << "Exit this program" << false << QList<HelpCall>{};
}

// Holding a button shows its text; letting go empties the line, and only a
// release on the button sends the command.
void TestStrips::speedButtonPressAndRelease() {
    QFETCH(int, command);
    QFETCH(QString, status);
    QFETCH(bool, releaseInside);
    QFETCH(QList<HelpCall>, calls);
    HelpRecorder help;
    ShellWindow w;
    QVERIFY(w.ok());
    QCoreApplication::processEvents();
    SpeedButton* button = w->speedBar()->button(command);
    QVERIFY(button);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(w->statusLine()->currentText(), status);
    QVERIFY(button->isDown());
    QTest::mouseRelease(button, Qt::LeftButton, {},
                        releaseInside ? QPoint(20, 20) : QPoint(90, 90));
    QCOMPARE(w->statusLine()->currentText(), QString());
    QCOMPARE(help.calls, calls);
    QVERIFY(w->isVisible());
    QVERIFY(MessageBox::shown().isEmpty());
}

// A click goes to the current child window, which passes on what it does not
// handle to the main window.
void TestStrips::speedButtonGoesToTheActiveChild() {
    HelpRecorder help;
    ShellWindow w;
    QVERIFY(w.ok());
    auto* panel = new RecordingPanel;
    panel->handled << cmd::Etiquette;
    w->mdiArea()->addSubWindow(panel);
    panel->show();
    w->mdiArea()->setActiveSubWindow(panel);
    QCoreApplication::processEvents();
    QCOMPARE(ActiveChildWindow(), panel);

    QTest::mouseClick(w->speedBar()->button(cmd::Etiquette), Qt::LeftButton);
    QTest::mouseClick(w->speedBar()->button(cmd::Tips), Qt::LeftButton);
    QCOMPARE(panel->commands, (QList<int>{cmd::Etiquette, cmd::Tips}));
    // Only Tips, which the child passed on, reached the main window.
    QCOMPARE(help.calls, (QList<HelpCall>{{"TIPS.HLP", HelpViewer::Command::Contents, 0}}));
}

void TestStrips::mainWindowLayout() {
    ShellWindow w;
    QVERIFY(w.ok());
    w->resize(820, 640);
    QCoreApplication::processEvents();
    const int width = w->client()->width();
    const int height = w->client()->height();
    const int h = w->statusLine()->lineHeight();
    QCOMPARE(w->statusLine()->geometry(), QRect(-1, height - h, width + 2, h + 1));
    QCOMPARE(w->speedBar()->geometry(), QRect(0, -1, width + 1, 46));
    QCOMPARE(w->mdiArea()->geometry(), QRect(0, 45, width, height - h - 45));
}

void TestStrips::buttonBarGrowsWithItsButtons() {
    ButtonBar bar;
    QCOMPARE(bar.objectName(), QString("BottomButtons"));
    QCOMPARE(bar.barWidth(), 2);
    QCOMPARE(bar.barHeight(), 0);
    const char* captions[] = {"&Add", "&Delete", "&Print", "&Help", "&Save", "&Close"};
    int x = 10;
    for (int i = 0; i < 6; ++i) {
        QPushButton* b = bar.AddPanelButton(201 + i, captions[i], x, 3, 70, 30, i == 0);
        // Counted from the inside of the bar's one-pixel border.
        QCOMPARE(b->geometry(), QRect(x + 1, 3 + 1, 70, 30));
        QCOMPARE(b->isDefault(), i == 0);
        x += 80;
    }
    QCOMPARE(bar.barWidth(), 410 + 70 + 12);
    QCOMPARE(bar.barHeight(), 36);
    QCOMPARE(bar.button(204)->text(), QString("&Help"));
    QVERIFY(!bar.button(999));
}

void TestStrips::panelLayout_data() {
    QTest::addColumn<int>("title"); // height of the title strip; -1 none
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<QRect>("titleRect");
    QTest::addColumn<QRect>("barRect");
    QTest::addColumn<QRect>("clientRect");
    // Area 400 x 300; the bar is 36 high.
    QTest::newRow("client and buttons")
        << -1 << true << QRect() << QRect(-1, 265, 402, 36) << QRect(-1, -1, 402, 267);
    QTest::newRow("title, client and buttons")
        << 20 << true << QRect(-1, -1, 402, 21) << QRect(-1, 264, 402, 36)
        << QRect(-1, 19, 402, 246);
    QTest::newRow("client only") << -1 << false << QRect() << QRect() << QRect(-1, -1, 402, 302);
}

void TestStrips::panelLayout() {
    QFETCH(int, title);
    QFETCH(bool, buttons);
    QFETCH(QRect, titleRect);
    QFETCH(QRect, barRect);
    QFETCH(QRect, clientRect);
    PanelFrame frame;
    auto* client = new QWidget;
    frame.setClientArea(client);
    QWidget* strip = nullptr;
    if (title >= 0) {
        strip = new QWidget;
        frame.setTitleStrip(strip, title);
    }
    ButtonBar* bar = nullptr;
    if (buttons) {
        bar = frame.makeButtonBar();
        bar->AddPanelButton(201, "&Print", 10, 3, 70, 30, true);
    }
    frame.layoutParts(400, 300);
    QCOMPARE(client->geometry(), clientRect);
    if (strip) {
        QCOMPARE(strip->geometry(), titleRect);
    }
    if (bar) {
        QCOMPARE(bar->geometry(), barRect);
    }
}

void TestStrips::buttonBarCommands() {
    HelpRecorder help;
    ShellWindow w;
    QVERIFY(w.ok());
    auto* panel = new RecordingPanel;
    ButtonBar* bar = panel->makeButtonBar();
    QPushButton* tips = bar->AddPanelButton(cmd::Tips, "&Tips", 10, 3, 70, 30, false);
    w->mdiArea()->addSubWindow(panel);
    panel->show();
    w->mdiArea()->setActiveSubWindow(panel);
    QCoreApplication::processEvents();

    // No target: the current child window, then on to the main window.
    QTest::mouseClick(tips, Qt::LeftButton);
    QCOMPARE(panel->commands, QList<int>{cmd::Tips});
    QCOMPARE(help.calls.size(), 1);

    // With a target, the command goes there unchanged.
    CommandSink sink;
    bar->SetButtonTarget(&sink);
    QTest::mouseClick(tips, Qt::LeftButton);
    QCOMPARE(sink.commands, QList<int>{cmd::Tips});
    QCOMPARE(panel->commands.size(), 1);
    QCOMPARE(help.calls.size(), 1);
}

// The main window finds an open panel by its number and brings it forward.
void TestStrips::panelNumber() {
    ShellWindow w;
    QVERIFY(w.ok());
    auto* groom = new PanelFrame;
    QCOMPARE(groom->panelNumber(), -1);
    QVERIFY(!groom->HasPanelNumber(7));
    groom->SetPanelNumber(7);
    QVERIFY(groom->HasPanelNumber(7));
    auto* other = new PanelFrame;
    other->SetPanelNumber(9);
    for (PanelFrame* p : {groom, other}) {
        w->mdiArea()->addSubWindow(p);
        p->show();
    }
    QCOMPARE(PanelFrame::findOpen(7), groom);
    QCOMPARE(PanelFrame::findOpen(9), other);
    QVERIFY(!PanelFrame::findOpen(3));

    groom->showMinimized();
    w->mdiArea()->setActiveSubWindow(other);
    groom->comeForward();
    QVERIFY(!groom->isMinimized());
    QCOMPARE(w->mdiArea()->currentSubWindow(), groom);
}

QTEST_MAIN(TestStrips)
#include "tst_strips.moc"
