// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen: centred, closed by its timer only (also while a modal
// dialog runs), and nothing at all without its picture.
#include "app/ShellFixture.h"
#include "app/TitleScreen.h"
#include "store/TestHooks.h"
#include "toolkit/Commands.h"

#include <QDialog>
#include <QScreen>

// Shows the title screen over a bare widget or through the whole main window, and follows it with
// a QPointer, which turns null once the screen is deleted. A test that depends on the period sets
// it before the screen appears: short where the timer must close it, a minute where only input
// could.
class TestTitleScreen : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { MessageBox::install(); }
    void init() { MessageBox::reset(); }
    // QtTest runs this after a failed test too, so a changed period cannot reach the next one.
    void cleanup() { ResetTestHooks(); }

    void placedAndTimed();
    void closesOnTimeUnderAModalDialog();
    void clicksAndKeysDoNotCloseIt();
    void noPictureNoWindow();
};

void TestTitleScreen::placedAndTimed() {
    QCOMPARE(TitleScreen::period(), 5000);
    TitleScreen::setPeriodForTests(150);
    QWidget client;
    client.resize(1000, 800);
    client.show();
    // Started before the screen is shown, so the time measured at the end cannot come out shorter
    // than the timer's own.
    QElapsedTimer clock;
    clock.start();
    QPointer<TitleScreen> title = TitleScreen::showOver(&client);
    QVERIFY(title);
    QCOMPARE(title->parentWidget(), &client);
    QVERIFY(title->isVisible());
    QCOMPARE(title->pictureShown().size(), QSize(257, 339));
    const QSize screen = client.screen()->size();
    // The place comes from the screen's size, not the client's: on 1920 by 1080 the corner is at
    // 831, 370. The window is one pixel larger each way than the picture.
    QCOMPARE(title->geometry(),
             QRect((screen.width() - 257) / 2, (screen.height() - 339) / 2, 258, 340));
    QVERIFY(title->isTimerRunning());

    // A one-pixel border all round; the picture starts inside it.
    const QImage shown = title->grab().toImage();
    const QImage picture = title->pictureShown().toImage();
    const int dpr = int(shown.devicePixelRatio());
    // The grabbed image is in device pixels: at a ratio of 2, point 128, 170 is read at 256, 340.
    auto at = [&](int x, int y) { return QColor(shown.pixel(x * dpr, y * dpr)); };
    for (const QPoint& border : {QPoint(0, 0), QPoint(128, 0), QPoint(0, 170), QPoint(257, 339),
                                 QPoint(257, 100), QPoint(100, 339)}) {
        QCOMPARE(at(border.x(), border.y()), QColor(Qt::black));
    }
    for (const QPoint& inside : {QPoint(1, 1), QPoint(128, 170), QPoint(200, 300)}) {
        QCOMPARE(at(inside.x(), inside.y()), QColor(picture.pixel(inside.x() - 1, inside.y() - 1)));
    }
    QTRY_VERIFY(title.isNull());
    QVERIFY(clock.elapsed() >= 150);
}

void TestTitleScreen::closesOnTimeUnderAModalDialog() {
    ShellData data;
    QVERIFY(data.ok());
    TitleScreen::setPeriodForTests(200);
    auto w = MakeMainWindow();
    QVERIFY(w->isMade());
    QCoreApplication::processEvents(); // command 1038
    QPointer<TitleScreen> title = w->client()->findChild<TitleScreen*>();
    QVERIFY(title);

    bool closedInside = false;
    QDialog dialog(w.get());
    // Fires only once exec() below runs its event loop, so the wait for the title happens inside
    // the modal dialog.
    QTimer::singleShot(0, &dialog, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(title.isNull(), 3000);
        closedInside = QApplication::activeModalWidget() == &dialog;
        dialog.accept();
    });
    dialog.exec();
    QVERIFY(closedInside);
}

void TestTitleScreen::clicksAndKeysDoNotCloseIt() {
    TitleScreen::setPeriodForTests(60000);
    QWidget client;
    client.resize(1000, 800);
    client.show();
    QPointer<TitleScreen> title = TitleScreen::showOver(&client);
    QVERIFY(title);
    QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::keyClick(title, Qt::Key_Escape);
    QTest::keyClick(title, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(title);
    // Catches a screen that was merely hidden, which the pointer alone would miss.
    QVERIFY(title->isVisible());
    // The minute is far from over; deleting a child also takes it off its parent, so the client
    // does not delete it again.
    delete title;
}

void TestTitleScreen::noPictureNoWindow() {
    QWidget client;
    client.show();
    QVERIFY(!TitleScreen::showOver(&client, "NoSuchPicture"));
    QCoreApplication::processEvents();
    QVERIFY(!client.findChild<TitleScreen*>());
    QVERIFY(MessageBox::shown().isEmpty());
}

QTEST_MAIN(TestTitleScreen)
#include "tst_titlescreen.moc"
