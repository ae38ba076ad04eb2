// SPDX-License-Identifier: GPL-3.0-or-later
// Invitation addresses: the layout dialog (its kinds, focus moves, help and
// the refusal of an envelope without a size), label strips and both kinds
// of envelope on the recording device, once into a PDF file, and the
// temporary family-name order dropped on every way out.
#include "cards/Invitations.h"

#include "device/PainterDevice.h"
#include "device/RecordingDevice.h"
#include "help/ShowHelp.h"
#include "print/PdfText.h"
#include "print/PrintDialogs.h"
#include "print/PrintSettings.h"
#include "print/ReportFont.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/TestHooks.h"
#include "support/DataDir.h"
#include "toolkit/MessageBox.h"
#include "toolkit/SharedControls.h"
#include "toolkit/Shell.h"

#include "CardsFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>
#include <QtTest>
#include <memory>

using namespace cardsdata;
using namespace tmpl::printinvite;

// QTest passes data columns through QVariant, so the enumeration must be a registered metatype
// before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(InvitationKind)

namespace {

// The printable area is 8 by 10.5 inches at the resolution given: 2400 by 3150 pixels at 300 dpi.
// The label strips reach 10.75 inches down, so their lower end lies outside it, which
// longTextsFitTheirAreas allows for by clipping.
RecordingSetup Setup(int dpi) {
    RecordingSetup setup;
    setup.dpiX = setup.dpiY = dpi;
    setup.printableWidth = dpi * 8;
    // Multiplying before halving keeps the half inch in whole numbers: 100 dpi gives 2100 / 2 =
    // 1050.
    setup.printableHeight = dpi * 21 / 2;
    return setup;
}

// Gives "left,top-right,bottom", the form in which the data tables below write their expected
// areas.
QString Rect(const PrintRect& r) {
    return QStringLiteral("%1,%2-%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

// Every TextOut as "page:x,y:font height:text".
QStringList TextOuts(const DeviceRecording& recording) {
    // A call recorded without a font shows height -1, so a text drawn before a font was selected
    // fails the comparison instead of crashing the test.
    QStringList texts;
    for (const DeviceCall& call : recording.callsOf(DeviceCall::TextOut)) {
        texts << QStringLiteral("%1:%2,%3:%4:%5")
                     .arg(call.page)
                     .arg(call.point.x())
                     .arg(call.point.y())
                     .arg(call.font ? call.font->height : -1)
                     .arg(call.text);
    }
    return texts;
}

// Every DrawText as "page:rect:font height/width:text".
QStringList DrawTexts(const DeviceRecording& recording) {
    QStringList texts;
    for (const DeviceCall& call : recording.callsOf(DeviceCall::DrawText)) {
        // The line breaks inside one DrawText become "|", so an address of two lines reads "1 Elm
        // Rd|Avon" in the expected lists.
        texts << QStringLiteral("%1:%2:%3/%4:%5")
                     .arg(call.page)
                     .arg(Rect(call.rect))
                     .arg(call.font ? call.font->height : -1)
                     .arg(call.font ? call.font->width : -1)
                     .arg(QString(call.text).replace("\r\n", "|"));
    }
    return texts;
}

// The temporary index is gone and no table is left open.
void VerifyOrderDropped() {
    // Asking to drop the index must answer "not found"; if it were still there, the call would
    // succeed and the comparison would fail. It comes before DeleteTable because it needs the
    // table to exist. The guest table is gone afterwards, so a test can call this only once it has
    // finished with its families.
    QCOMPARE(engine::DropIndex(guest::Schema.name(), guest::FamilyName),
             engine::SecondaryIndexNotFound);
    QCOMPARE(engine::DeleteTable(guest::Schema.name()), engine::Ok);
}

// Writes the return address and initial into the wedding record that init() opened. The checks
// here return only from this helper: on a failure QTest marks the test as failed, but the caller
// runs on.
void SetWedding(const QString& returnAddress, const QString& initial) {
    QVERIFY(WeddingRecord.isOpen());
    QCOMPARE(engine::PutText(WeddingRecord.record(), wedd::Address, returnAddress), engine::Ok);
    QCOMPARE(engine::PutText(WeddingRecord.record(), wedd::Initial, initial), engine::Ok);
    QCOMPARE(engine::UpdateRecord(WeddingRecord.record()), engine::Ok);
}

} // namespace

// QTest runs the private slots in the order declared and pairs each "_data" slot with the test of
// that name, once per row. init() and cleanup() run around every one of those rows, so each row
// starts with its own data directory, a freshly opened wedding record and empty dialog logs, and
// no row can lean on what another has stored.
class TestInvitations : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogOpensOnLabels();
    void dialogTextsReadable();
    void dialogKinds_data();
    void dialogKinds();
    void envelopeWithoutSizeRefused_data();
    void envelopeWithoutSizeRefused();
    void dialogHelp();

    void labelAreas_data();
    void labelAreas();
    void labelStrip();
    void sevenLabelsOnThreePages();
    void longTextsFitTheirAreas_data();
    void longTextsFitTheirAreas();
    void envelopes_data();
    void envelopes();
    void noGuests();
    void orderDroppedOnEveryWayOut_data();
    void orderDroppedOnEveryWayOut();
    void intoPdf_data();
    void intoPdf();
    void command();
    void outsideEnvelopePage_data();
    void outsideEnvelopePage();

  private:
    // Held by pointer so that init() can make a new directory for each row and cleanup() can
    // remove it at a chosen moment, after the tables in it are closed.
    std::unique_ptr<DataDir> m_dir;
    // The starting report font, set anew by init() and handed to the printing calls. The tests
    // that go through PrintLabelsCommand choose their font in the scripted font dialog instead.
    FontDescription m_font;
};

void TestInvitations::initTestCase() {
    InstallDialogTestMode();
}

// The logs are emptied first, so that whatever cleanup() finds in them belongs to this row. The
// data directory has to exist before the wedding record is opened in it.
void TestInvitations::init() {
    MessageBox::reset();
    MissedDialogs().clear();
    RecordHelpRequests();
    m_dir = std::make_unique<DataDir>();
    QVERIFY(m_dir->ok());
    OpenWeddingRecord();
    m_font = StartingReportFont();
}

// QTest calls this after a failed test too. The tables are closed before their directory goes. The
// two checks stand last because a failing QVERIFY2 returns at once and would skip any tidying
// placed after it, leaving hooks set for the next row.
void TestInvitations::cleanup() {
    CloseLongLivedTables();
    m_dir.reset();
    ResetTestHooks();
    QVERIFY2(MissedDialogs().isEmpty(), qPrintable(MissedDialogs().join(", ")));
    QVERIFY2(MessageBox::problems().isEmpty(), qPrintable(MessageBox::problems().join('\n')));
}

// ---- The dialog ------------------------------------------------------------------------

void TestInvitations::dialogOpensOnLabels() {
    // The results are gathered in local variables and checked only after the dialog has closed. A
    // failing QVERIFY inside the callback would return from the callback alone, skip the click on
    // Cancel and leave the dialog waiting.
    bool labels = false;
    bool focused = false;
    QStringList edits;
    QWidget* afterInside = nullptr;
    QWidget* afterOutside = nullptr;
    QWidget* inside = nullptr;
    QWidget* outside = nullptr;
    WhenUp("PrintInvite", [&](TemplateDialog* d) {
        labels = d->isChecked(Labels) && !d->isChecked(InsideEnvelope);
        focused = d->focusWidget() == d->control(Labels);
        // Counts on the four edits having consecutive ids from InsideWidth to OutsideHeight. The
        // four empty strings compared below also confirm that there are four of them.
        for (int id = InsideWidth; id <= OutsideHeight; ++id) {
            edits << d->controlText(id);
        }
        // These pointers are only compared with each other once the dialog is closed, never
        // followed, so it does not matter whether the widgets still exist by then.
        inside = d->control(InsideWidth);
        outside = d->control(OutsideWidth);
        // Choosing a kind of envelope must move the focus to that kind's width edit, ready for
        // typing. Both kinds are tried in turn.
        Click(d, InsideEnvelope);
        afterInside = d->focusWidget();
        Click(d, OutsideEnvelope);
        afterOutside = d->focusWidget();
        Click(d, dlg::IdCancel);
    });
    QVERIFY(!ChooseInvitationLayout(nullptr).confirmed);
    QVERIFY(labels);
    QVERIFY(focused);
    QCOMPARE(edits, QStringList(4, QString()));
    QCOMPARE(afterInside, inside);
    QCOMPARE(afterOutside, outside);
}

// Every caption has the room of its text and stands clear of the control
// after it, no control lies over another, five typed figures show whole, and
// the unit is named beside each edit.
void TestInvitations::dialogTextsReadable() {
    // Works from the geometry of the dialog while it is shown. Faults are collected as text rather
    // than stopping at the first, so one run names every control that is too small or too close.
    QStringList problems;
    int units = 0;
    WhenUp("PrintInvite", [&](TemplateDialog* d) {
        for (int id = InsideWidth; id <= OutsideHeight; ++id) {
            // Fills all four edits with five characters, so that the width check further down
            // measures a realistic size instead of an empty edit.
            Retype(d, id, "4.125");
        }
        QList<QWidget*> widgets;
        // Only direct children are taken: their geometries share the dialog's coordinates and can
        // be compared. Widgets nested inside another control would count as lying over it.
        for (QWidget* w : d->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible()) {
                widgets << w;
            }
        }
        for (QWidget* w : widgets) {
            const QFontMetrics metrics(w->font());
            // Where the control's text ends, for captions.
            int textEnd = -1;
            // Read as a property because the widgets are of different classes; one without a text
            // gives an empty string.
            const QString text = w->property("text").toString();
            if (auto* label = qobject_cast<QLabel*>(w)) {
                units += text == "in" ? 1 : 0;
                textEnd =
                    label->x() + label->contentsRect().left() + metrics.horizontalAdvance(text);
                // QRect::right() is the last pixel inside, so one is added to get the end. A label
                // at x 10 with width 40 has right() 49, and a text ending at 50 still fits.
                if (textEnd > label->geometry().right() + 1) {
                    problems << "label " + text + " is cut";
                }
            } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
                const QStyle* style = radio->style();
                // A radio button's text starts after its round indicator and the spacing that
                // follows, both of which depend on the style in use, so they are asked of the
                // style.
                textEnd = radio->x() +
                          style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) +
                          style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio) +
                          metrics.horizontalAdvance(text);
                if (textEnd > radio->geometry().right() + 1) {
                    problems << "radio button " + text + " is cut";
                }
            } else if (auto* button = qobject_cast<QPushButton*>(w)) {
                // The "&" marks the shortcut letter and is not drawn, so it is not measured. Six
                // pixels are kept free for the button's border: a text 44 wide needs a button of
                // at least 50.
                if (metrics.horizontalAdvance(QString(text).remove('&')) + 6 > button->width()) {
                    problems << "button " + text + " is cut";
                }
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                // The text, the edit's inner margins and its frame.
                const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
                // Two pixels of inner margin and one frame width are counted on either side. With
                // a frame of 1, a text 30 wide needs 30 + 4 + 2 = 36 pixels.
                if (metrics.horizontalAdvance(edit->text()) + 2 * 2 + 2 * frame > edit->width()) {
                    problems << "an edit shows only part of " + edit->text();
                }
            }
            for (QWidget* other : widgets) {
                if (other == w) {
                    continue;
                }
                const QRect a = w->geometry();
                const QRect b = other->geometry();
                // Comparing the pointers lets each pair be reported once, although the loops meet
                // it in both orders. The caption check below has a direction, from left to right,
                // and therefore needs both orders.
                if (w < other && a.intersects(b)) {
                    problems << text + " lies over " + other->property("text").toString();
                }
                // A caption keeps a few pixels from what follows on its row.
                const bool sameRow = a.top() <= b.bottom() && b.top() <= a.bottom();
                // Buttons and edits leave textEnd at -1 and skip this check. For captions, the
                // next control may start four pixels after the text at the earliest: text ending
                // at 96 is clear of a control at 100, text ending at 97 is not.
                if (textEnd >= 0 && sameRow && b.left() > a.left() && textEnd + 4 > b.left()) {
                    problems << text + " runs into the control after it";
                }
            }
        }
        Click(d, dlg::IdCancel);
    });
    QVERIFY(!ChooseInvitationLayout(nullptr).confirmed);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(", ")));
    // One "in" label for each of the four edits.
    QCOMPARE(units, 4);
}

void TestInvitations::dialogKinds_data() {
    QTest::addColumn<int>("radio");
    QTest::addColumn<InvitationKind>("kind");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // The other kind's sizes are typed too; only the checked kind's count.
    QTest::newRow("labels") << int(Labels) << InvitationKind::Labels << 0.0 << 0.0;
    // Each row expects the figures typed for its own kind. They differ between the kinds, so a
    // mix-up of the two pairs of edits would show.
    QTest::newRow("inside") << int(InsideEnvelope) << InvitationKind::InsideEnvelope << 6.5
                            << 3.625;
    QTest::newRow("outside") << int(OutsideEnvelope) << InvitationKind::OutsideEnvelope << 9.5
                             << 4.125;
}

void TestInvitations::dialogKinds() {
    QFETCH(int, radio);
    QFETCH(InvitationKind, kind);
    QFETCH(double, width);
    QFETCH(double, height);
    WhenUp("PrintInvite", [&](TemplateDialog* d) {
        Retype(d, InsideWidth, "6.5");
        Retype(d, InsideHeight, "3.625");
        Retype(d, OutsideWidth, "9.5");
        Retype(d, OutsideHeight, "4.125");
        // The kind is clicked after all four sizes are typed, so the radio button named by the row
        // is the last choice made before OK.
        Click(d, radio);
        Click(d, dlg::IdOk);
    });
    const InvitationLayout layout = ChooseInvitationLayout(nullptr);
    QVERIFY(layout.confirmed);
    QCOMPARE(layout.kind, kind);
    QCOMPARE(layout.width, width);
    QCOMPARE(layout.height, height);
    QVERIFY(Boxes().isEmpty());
}

void TestInvitations::envelopeWithoutSizeRefused_data() {
    QTest::addColumn<int>("radio");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    // The edit expected to have the focus after the refusal: the first of width and height that
    // does not give a number above 0. With both empty that is the width; with "9" and ".0" it is
    // the height.
    QTest::addColumn<int>("focus");
    QTest::newRow("inside, both empty") << int(InsideEnvelope) << ""
                                        << "" << int(InsideWidth);
    QTest::newRow("inside, height empty") << int(InsideEnvelope) << "6.5"
                                          << "" << int(InsideHeight);
    QTest::newRow("inside, width 0") << int(InsideEnvelope) << "0"
                                     << "4" << int(InsideWidth);
    QTest::newRow("outside, height .0") << int(OutsideEnvelope) << "9"
                                        << ".0" << int(OutsideHeight);
    QTest::newRow("outside, width x") << int(OutsideEnvelope) << "x"
                                      << "4" << int(OutsideWidth);
}

void TestInvitations::envelopeWithoutSizeRefused() {
    QFETCH(int, radio);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, focus);
    // Each height id directly follows its width id, which is why widthId + 1 is used for the
    // height below.
    const int widthId = radio == InsideEnvelope ? InsideWidth : OutsideWidth;
    QStringList boxes;
    bool stayed = false;
    bool focusOnEmpty = false;
    // Queued before the dialog opens, because the refusal box appears in the middle of the
    // callback, during the first click on OK.
    MessageBox::setNextAnswer(notify::AnswerOk);
    WhenUp("PrintInvite", [&](TemplateDialog* d) {
        Click(d, radio);
        Retype(d, widthId, width);
        Retype(d, widthId + 1, height);
        Click(d, dlg::IdOk);
        // Taken between the two clicks on OK, so the list shows what the first one brought up. The
        // dialog must still be open then, because the same callback goes on to type good sizes
        // into it.
        boxes = Boxes();
        stayed = d->isVisible();
        focusOnEmpty = d->focusWidget() == d->control(focus);
        // Sizes given: accepted.
        Retype(d, widthId, "5");
        Retype(d, widthId + 1, "3.5");
        Click(d, dlg::IdOk);
    });
    const InvitationLayout layout = ChooseInvitationLayout(nullptr);
    QCOMPARE(boxes, QStringList{"Print invitation addresses: Please enter the envelope's width "
                                "and height in inches (each more than 0)"});
    QVERIFY(stayed);
    QVERIFY(focusOnEmpty);
    QVERIFY(layout.confirmed);
    QCOMPARE(layout.width, 5.0);
    QCOMPARE(layout.height, 3.5);
}

void TestInvitations::dialogHelp() {
    QList<quint32> contexts;
    WhenUp("PrintInvite", [&](TemplateDialog* d) {
        // Covers seven controls with consecutive ids, the three kinds and then the four edits,
        // matching the contexts 3301 to 3307.
        for (int id = Labels; id <= OutsideHeight; ++id) {
            // A widget that already has the focus gets no new focus event, so the focus is first
            // parked on Cancel. Clearing HelpContext after that makes sure the number read is the
            // one set by the control under test and not left from the control before.
            d->control(dlg::IdCancel)->setFocus();
            HelpContext = 0;
            d->control(id)->setFocus();
            contexts << HelpContext;
        }
        // The Help button must ask for the topic of the control that had the focus, here 3306 for
        // the outside width, and not for one of its own.
        d->control(OutsideWidth)->setFocus();
        Click(d, Help);
        Click(d, dlg::IdCancel);
    });
    ChooseInvitationLayout(nullptr);
    QCOMPARE(contexts, (QList<quint32>{3301, 3302, 3303, 3304, 3305, 3306, 3307}));
    QCOMPARE(HelpRequests(), QList<quint32>{3306});
}

// ---- Printing --------------------------------------------------------------------------

void TestInvitations::labelAreas_data() {
    // In inches, a strip is 2.5 wide and the next one starts 2.75 further right. The address runs
    // from 0.25 to 5.375 down the page; the inside text from 5.625 to 10.75, starting 1.3125 into
    // the strip; the return address is 1.125 wide and ends at 9.25; the initial runs from 9.5 to
    // 10.75. Fractions of a pixel are dropped: 5.375 inches at 300 dpi is 1612.5 and becomes 1612.
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("strip");
    QTest::addColumn<QStringList>("areas"); // address, inside, return, initial
    QTest::newRow("100 dpi, second strip")
        << 100 << 1
        << QStringList{"275,25-525,537", "406,562-525,1075", "275,562-387,925", "275,950-387,1075"};
    QTest::newRow("300 dpi, first strip")
        << 300 << 0
        << QStringList{"0,75-750,1612", "393,1687-750,3225", "0,1687-337,2775", "0,2850-337,3225"};
    QTest::newRow("300 dpi, third strip")
        << 300 << 2
        << QStringList{"1650,75-2400,1612", "2043,1687-2400,3225", "1650,1687-1987,2775",
                       "1650,2850-1987,3225"};
    QTest::newRow("600 dpi, second strip")
        << 600 << 1
        << QStringList{"1650,150-3150,3225", "2437,3375-3150,6450", "1650,3375-2325,5550",
                       "1650,5700-2325,6450"};
}

void TestInvitations::labelAreas() {
    QFETCH(int, dpi);
    QFETCH(int, strip);
    QFETCH(QStringList, areas);
    // The areas depend only on the resolution and the strip's number, so no device is needed to
    // check them.
    const LabelAreas a = LabelStripAreas(dpi, dpi, strip);
    QCOMPARE((QStringList{Rect(a.address), Rect(a.inside), Rect(a.returnAddress), Rect(a.initial)}),
             areas);
}

// One strip at 300 dpi. Large font 90 high (lines 135 apart) and 60 wide,
// small font 60 by 60 (lines 90 apart), initial 225 high.
void TestInvitations::labelStrip() {
    // Two lines of return address, an initial and one family fill all four areas of the strip.
    SetWedding("R. Orvelle\r\nBox 5", "O");
    QVERIFY(AddFamily(1, "Baker", {"Ann"}, "Ann Baker\r\n1 Main St\r\nSpringfield", "Ann and Bob"));
    RecordingDevice device(Setup(300));
    PrintInvitationAddresses(device, m_font, InvitationKind::Labels, 0, 0);
    // The text runs down the page, so lines follow each other from right to left. Three address
    // lines take 3 x 135 = 405 pixels, centred in the 750 of the strip: they start at x 442, 307
    // and 172. Each line is also centred along the strip by itself: "Ann Baker" is 9 x 60 = 540
    // long, and around the middle at 843 it starts at 573, while the longer "Springfield" starts
    // at 513.
    QCOMPARE(TextOuts(device.recording()),
             (QStringList{"1:442,573:90:Ann Baker", "1:307,573:90:1 Main St",
                          "1:172,513:90:Springfield", "1:526,2126:60:Ann and Bob",
                          "1:168,1931:60:R. Orvelle", "1:78,2081:60:Box 5", "1:56,2992:225:O"}));
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::TextOut)) {
        QCOMPARE(call.font->escapement, EscapementDown);
        QCOMPARE(call.font->faceName, m_font.faceName);
        // The initial is the one text placed by its baseline; the others are placed by the bottom
        // of their cells. The box computed in longTextsFitTheirAreas makes the same distinction.
        const unsigned vertical = call.text == "O" ? unsigned(PrintDevice::AlignBaseline)
                                                   : unsigned(PrintDevice::AlignBottom);
        QCOMPARE(call.align, vertical | PrintDevice::AlignLeft);
    }
    const DeviceCall* address = device.recording().findText("Ann Baker");
    QCOMPARE(address->font->width, 60);
    // The initial's font is asked for by height alone, with width 0, unlike the address font with
    // its set width of 60.
    QCOMPARE(device.recording().findText("O")->font->width, 0);
    QCOMPARE(device.recording().texts(DeviceCall::StartDoc), QStringList{"Place Cards"});
    QCOMPARE(device.recording().count(DeviceCall::StartPage), 1);
    QCOMPARE(device.recording().count(DeviceCall::EndPage), 1);
    // The font selected before the job is selected back at its end.
    QCOMPARE(device.selectedFont(), std::optional<FontDescription>());
    QVERIFY(Boxes().isEmpty());
    VerifyOrderDropped();
}

void TestInvitations::sevenLabelsOnThreePages() {
    // Stored out of name order, with every kind of invitation flag.
    const char* names[] = {"Gray", "Cole", "Ames", "Fox", "Baker", "Eddy", "Dunn"};
    // Gives each family a second member, so that a label printed per member instead of per family
    // would double the count.
    for (int i = 0; i < 7; ++i) {
        QVERIFY(AddFamily(i + 1, names[i], {"X"}, QStringLiteral("A"), QString()));
        QVERIFY(Insert(names::Schema, {{names::FamilyID, i + 1}, {names::MemberID, 2}}));
    }
    engine::TableHandle t = 0;
    engine::RecordHandle r = 0;
    QCOMPARE(engine::OpenTable(guest::Schema.name(), t), engine::Ok);
    QCOMPARE(engine::OpenRecord(t, r), engine::Ok);
    QCOMPARE(engine::GotoFirst(t), engine::Ok);
    // Walks the table from its first record and expects to meet the families in the order they
    // were added, so that names[i] becomes the address of family i + 1. The printed address then
    // tells which family a label belongs to.
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(engine::ReadRecord(r), engine::Ok);
        // The flags come out as 0, 9, 18, 27, 36, 45 and 54, different for each family. All seven
        // labels are expected whatever the flags hold.
        engine::PutShort(r, guest::Flags, std::int16_t(i * 9 % 0x80));
        engine::PutText(r, guest::Address, QString::fromLatin1(names[i]));
        QCOMPARE(engine::UpdateRecord(r), engine::Ok);
        engine::GotoNext(t);
    }
    // Both handles are closed before printing. VerifyOrderDropped deletes the table at the end and
    // takes success as proof that nothing was left open, so this test must not hold it open
    // itself.
    engine::CloseRecord(r);
    engine::CloseTable(t);

    RecordingDevice device(Setup(100));
    PrintInvitationAddresses(device, m_font, InvitationKind::Labels, 0, 0);
    // Large font at 100 dpi: 30 high, 20 wide; one line centred across the
    // strip's address area (x = m - p) and along it.
    QStringList placed;
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::TextOut)) {
        placed << QStringLiteral("%1:%2:%3").arg(call.page).arg(call.point.x()).arg(call.text);
    }
    // The address area is 250 pixels across and a line takes 45, so x is 125 - 22.5, cut to 102,
    // and each further strip adds 275. Three strips fill a page, so seven families need three
    // pages, the last with a single label.
    QCOMPARE(placed, (QStringList{"1:102:Ames", "1:377:Baker", "1:652:Cole", "2:102:Dunn",
                                  "2:377:Eddy", "2:652:Fox", "3:102:Gray"}));
    QCOMPARE(device.recording().count(DeviceCall::StartPage), 3);
    QCOMPARE(device.recording().count(DeviceCall::EndPage), 3);
    VerifyOrderDropped();
}

void TestInvitations::longTextsFitTheirAreas_data() {
    QTest::addColumn<InvitationKind>("kind");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QString>("outcome"); // of the family's texts: fits, smaller, cut
    // A single word with no space in it, so wrapping cannot help and only a smaller font can make
    // it fit.
    const QString longLine = QString(80, 'W');
    // Long, but with spaces. The inside envelope can wrap it and keep its size, while the label
    // has to print it smaller.
    const QString nine = "Konstantinos and Aikaterini, Eleftheria, Dimitrios, Georgios, "
                         "Panagiota, Sofia";
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c) {
        letters << QString(QChar(c));
    }
    // 26 lines, too many for a strip even at the smallest size.
    const QString manyLines = letters.join("\r\n");
    // Runs the same texts at two resolutions. The outcome must not change with the dpi, since
    // areas and fonts grow together.
    for (int dpi : {300, 600}) {
        const QByteArray at = QByteArray(" at ") + QByteArray::number(dpi);
        QTest::newRow("labels, short" + at) << InvitationKind::Labels << dpi << "1 Elm Rd\r\nAvon"
                                            << "Al"
                                            << "fits";
        // Running down the strip, a line of 80 wide letters is 16 inches
        // long at the strip's own size.
        QTest::newRow("labels, one long address line" + at)
            << InvitationKind::Labels << dpi << longLine << "Al"
            << "smaller";
        QTest::newRow("labels, names of nine as inside text" + at)
            << InvitationKind::Labels << dpi << "1 Elm Rd" << nine << "smaller";
        QTest::newRow("labels, twenty-six lines" + at)
            << InvitationKind::Labels << dpi << manyLines << "Al"
            << "cut";
        QTest::newRow("inside envelope, names of nine" + at)
            << InvitationKind::InsideEnvelope << dpi << "1 Elm Rd" << nine << "fits";
        // Narrowed to the face's own proportions, then smaller.
        QTest::newRow("inside envelope, one long word" + at)
            << InvitationKind::InsideEnvelope << dpi << "1 Elm Rd" << longLine << "smaller";
        QTest::newRow("inside envelope, twenty-six lines" + at)
            << InvitationKind::InsideEnvelope << dpi << "1 Elm Rd" << manyLines << "cut";
        QTest::newRow("outside envelope, twenty-six lines" + at)
            << InvitationKind::OutsideEnvelope << dpi << manyLines << "Al"
            << "cut";
        // At 300 dpi the envelope is 1087 pixels high and the address has the lower half, 544
        // pixels. Seven lines of 90 need at least 630, so they are too many for the normal size
        // but still fit when smaller.
        QTest::newRow("outside envelope, seven lines" + at)
            << InvitationKind::OutsideEnvelope << dpi << "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG"
            << "Al"
            << "smaller";
    }
}

// Every text stays in its area and in the printable area: smaller, wrapped
// at spaces (the inside text) or cut, and the family named accordingly.
void TestInvitations::longTextsFitTheirAreas() {
    QFETCH(InvitationKind, kind);
    QFETCH(int, dpi);
    QFETCH(QString, address);
    QFETCH(QString, inside);
    QFETCH(QString, outcome);
    SetWedding("R. Orvelle\r\nBox 5", "O");
    // The number 7 differs from the family's position in the table, so "Baker (#7)" in the result
    // can only come from the stored id.
    QVERIFY(AddFamily(7, "Baker", {"Bo"}, address, inside));
    RecordingSetup setup = Setup(dpi);
    RecordingDevice device(setup);
    const double width = 6.5;
    const double height = 3.625;
    const InvitationsResult result = PrintInvitationAddresses(device, m_font, kind, width, height);
    QVERIFY(result.printed);
    // The two lists exclude each other here: a family whose text had to be cut is named under cut
    // alone, although its text was made smaller first.
    QCOMPARE(result.smaller, outcome == "smaller" ? QStringList{"Baker (#7)"} : QStringList());
    QCOMPARE(result.cut, outcome == "cut" ? QStringList{"Baker (#7)"} : QStringList());
    const QRect printable(0, 0, setup.printableWidth, setup.printableHeight);
    QVector<QRect> areas;
    if (kind == InvitationKind::Labels) {
        const LabelAreas a = LabelStripAreas(dpi, dpi, 0);
        for (const PrintRect& r : {a.address, a.inside, a.returnAddress, a.initial}) {
            // Clipped to the page because the strip ends at 10.75 inches and the printable area at
            // 10.5: at 300 dpi the lower areas lose the pixels from 3150 to 3225.
            areas << QRect(r.left, r.top, r.width(), r.height()).intersected(printable);
        }
    } else {
        // For envelopes the whole envelope is the limit here. The tighter rectangle of each single
        // DrawText is checked further down.
        areas << QRect(0, 0, int(width * dpi), int(height * dpi)).intersected(printable);
    }
    QStringList drawn;
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::TextOut)) {
        // Running down the page, bottom-aligned (the initial: on its
        // baseline): the text's cell reaches its height to the right.
        const TextMetrics m = RecordingDevice::modelMetrics(*call.font, setup.defaultMetrics);
        const int left = call.text == "O" ? call.point.x() - m.descent : call.point.x();
        // Height and length change places because the text runs downwards: the cell's height goes
        // across the page and the characters add up along it. The initial's point lies on its
        // baseline, so its box begins one descent further left.
        const QRect box(left, call.point.y(), m.height, int(call.text.size()) * m.aveCharWidth);
        QVERIFY2(std::any_of(areas.begin(), areas.end(),
                             [&](const QRect& area) { return area.contains(box); }),
                 qPrintable(call.describe()));
        drawn << call.text;
    }
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::DrawText)) {
        const TextMetrics m = RecordingDevice::modelMetrics(*call.font, setup.defaultMetrics);
        // These are the lines after wrapping, so each one is measured as it was placed. An empty
        // line draws nothing and is let through.
        for (const PrintTextLine& line : call.lines) {
            const QRect box(line.x, line.y, int(line.text.size()) * m.aveCharWidth, m.height);
            QVERIFY2(line.text.isEmpty() || areas.first().contains(box),
                     qPrintable(line.text + " in " + call.describe()));
            QVERIFY2(line.text.isEmpty() ||
                         QRect(call.rect.left, call.rect.top, call.rect.width(), call.rect.height())
                             .contains(box),
                     qPrintable(line.text + " in " + call.describe()));
            drawn << line.text;
        }
    }
    // The text searched for in the output: the inside text on an inside envelope, and the address
    // on labels and outside envelopes.
    const QString text = kind == InvitationKind::InsideEnvelope ? inside : address;
    if (outcome == "cut") {
        // U+2026 is the ellipsis character, which has to appear wherever text was cut, so that the
        // reader can see that something is left out.
        QVERIFY2(drawn.join(' ').contains(QChar(0x2026)), qPrintable(drawn.join('|')));
    } else {
        // Whole: word for word, wrapped only at spaces.
        for (const QString& word : QString(text).replace("\r\n", " ").split(' ')) {
            // The lines are joined with spaces, so an unbroken word is followed by a space or
            // stands at the very end. A word split in the middle would match none of the three
            // conditions.
            QVERIFY2(drawn.contains(word) || drawn.join(' ').contains(word + ' ') ||
                         drawn.join(' ').endsWith(word),
                     qPrintable(word + " not in " + drawn.join('|')));
        }
    }
    VerifyOrderDropped();
}

void TestInvitations::envelopes_data() {
    QTest::addColumn<InvitationKind>("kind");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QStringList>("texts");
    // 6.5 x 3.625 inches at 100 dpi: X = 650, Y = 362.
    QTest::newRow("inside, 100 dpi")
        << InvitationKind::InsideEnvelope << 100 << 6.5 << 3.625
        << QStringList{"1:216,181-650,362:20/20:Mr and Mrs Adams",
                       "2:216,181-650,362:20/20:", "3:216,181-650,362:20/20:The Coles"};
    // 9.5 x 4.125 inches at 300 dpi: X = 2850, Y = 1237; the areas end at
    // the printable area's right edge, 8 inches across.
    QTest::newRow("outside, 300 dpi") << InvitationKind::OutsideEnvelope << 300 << 9.5 << 4.125
                                      << QStringList{"1:75,75-2400,618:60/60:R. Orvelle|Box 5",
                                                     "1:950,618-2400,1237:90/60:1 Elm Rd|Avon",
                                                     "2:75,75-2400,618:60/60:R. Orvelle|Box 5",
                                                     "2:950,618-2400,1237:90/60:2 Oak Ln|Bath",
                                                     "3:75,75-2400,618:60/60:R. Orvelle|Box 5",
                                                     "3:950,618-2400,1237:90/60:3 Ash Ct|Cork"};
    // Everything doubles from 300 dpi. The envelope is 5700 by 2475 pixels: the return address
    // starts a quarter inch in, at 150, and ends at half the height, 1237; the address starts at a
    // third of the width, 1900, and at that half height. The right edge is the printable 4800, not
    // 5700.
    QTest::newRow("outside, 600 dpi") << InvitationKind::OutsideEnvelope << 600 << 9.5 << 4.125
                                      << QStringList{"1:150,150-4800,1237:120/120:R. Orvelle|Box 5",
                                                     "1:1900,1237-4800,2475:180/120:1 Elm Rd|Avon",
                                                     "2:150,150-4800,1237:120/120:R. Orvelle|Box 5",
                                                     "2:1900,1237-4800,2475:180/120:2 Oak Ln|Bath",
                                                     "3:150,150-4800,1237:120/120:R. Orvelle|Box 5",
                                                     "3:1900,1237-4800,2475:180/120:3 Ash Ct|Cork"};
}

void TestInvitations::envelopes() {
    QFETCH(InvitationKind, kind);
    QFETCH(int, dpi);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QStringList, texts);
    SetWedding("R. Orvelle\r\nBox 5", "O");
    // Added in an order that is neither by name nor reversed, while the pages are expected as
    // Adams, Baker, Cole.
    QVERIFY(AddFamily(1, "Cole", {"Cy"}, "3 Ash Ct\r\nCork", "The Coles"));
    QVERIFY(AddFamily(2, "Adams", {"Al"}, "1 Elm Rd\r\nAvon", "Mr and Mrs Adams"));
    // Baker has no inside text. The inside envelope still gets its page, with an empty text on it,
    // so that pages and families stay in step.
    QVERIFY(AddFamily(3, "Baker", {"Bo"}, "2 Oak Ln\r\nBath", QString()));
    RecordingDevice device(Setup(dpi));
    PrintInvitationAddresses(device, m_font, kind, width, height);
    QCOMPARE(DrawTexts(device.recording()), texts);
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::DrawText)) {
        // On envelopes the text runs straight across, while labels turn it to run down the strip.
        QCOMPARE(call.font->escapement, 0);
        QCOMPARE(call.align, unsigned(PrintDevice::DrawLeft | PrintDevice::DrawExternalLeading));
    }
    QCOMPARE(device.recording().count(DeviceCall::TextOut), 0);
    QCOMPARE(device.recording().count(DeviceCall::StartPage), 3);
    QCOMPARE(device.recording().count(DeviceCall::EndPage), 3);
    VerifyOrderDropped();
}

void TestInvitations::noGuests() {
    RecordingDevice device(Setup(300));
    // The box needs an answer ready before it comes up. This test adds no family and creates no
    // guest table, whereas the "no families" row below creates an empty one and expects no box at
    // all.
    MessageBox::setNextAnswer(notify::AnswerOk);
    PrintInvitationAddresses(device, m_font, InvitationKind::Labels, 0, 0);
    QCOMPARE(Boxes(), QStringList{"Guests: There are no guests to print"});
    QCOMPARE(MessageBox::shown()[0].icon, notify::Icon::Stop);
    // The refusal comes before the device is touched, so not even a document is started.
    QCOMPARE(device.recording().calls.size(), 0);
}

void TestInvitations::orderDroppedOnEveryWayOut_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("pages");
    QTest::newRow("printed") << "printed" << QStringList() << 2;
    QTest::newRow("no families") << "empty" << QStringList() << 0;
    QTest::newRow("spooler refuses the job")
        << "StartDoc" << QStringList{"Error...: Spooler error.  Unable to print."} << 0;
    // The page count includes the refused attempt: the recording holds the call for the second
    // StartPage although it failed. No EndPage may follow it.
    QTest::newRow("spooler refuses the second page")
        << "StartPage" << QStringList{"Error...: Spooler error.  Unable to print."} << 2;
    // The first family is printed before the second read fails, so one page has been started by
    // then.
    QTest::newRow("a family cannot be read")
        << "ReadRecord" << QStringList{"Paradox Error: Table is corrupted"} << 1;
}

void TestInvitations::orderDroppedOnEveryWayOut() {
    QFETCH(QString, way);
    QFETCH(QStringList, boxes);
    QFETCH(int, pages);
    // Makes the table exist even in the row without families; otherwise that row would end in the
    // "no guests" box instead of an empty job.
    QVERIFY(CreateTableIfMissing(guest::Schema));
    if (way != "empty") {
        QVERIFY(AddFamily(1, "Cole", {"Cy"}, "3 Ash Ct", "The Coles"));
        QVERIFY(AddFamily(2, "Adams", {"Al"}, "1 Elm Rd", "Mr and Mrs Adams"));
    }
    RecordingDevice device(Setup(300));
    if (way == "StartDoc") {
        device.recording().failNth(DeviceCall::StartDoc, 1);
    } else if (way == "StartPage") {
        device.recording().failNth(DeviceCall::StartPage, 2);
    } else if (way == "ReadRecord") {
        // Set only after the families are stored, so that storing them cannot run into the fault.
        // The second read fails, leaving one good page before it.
        engine::InjectFault("ReadRecord", 2, engine::TableCorrupted);
    }
    // Queues one answer for each box the row expects.
    for (int i = 0; i < boxes.size(); ++i) {
        MessageBox::setNextAnswer(notify::AnswerOk);
    }
    PrintInvitationAddresses(device, m_font, InvitationKind::InsideEnvelope, 5, 4);
    QCOMPARE(Boxes(), boxes);
    QCOMPARE(device.recording().count(DeviceCall::StartPage), pages);
    // A job that started is ended, and a page only when one is open.
    QCOMPARE(device.recording().count(DeviceCall::EndDoc), way == "StartDoc" ? 0 : 1);
    for (const DeviceCall& call : device.recording().callsOf(DeviceCall::EndPage)) {
        QVERIFY(call.inPage);
    }
    // Faults are cleared first, so that the checks on the index and the table run on an engine
    // behaving normally.
    engine::ClearFaults();
    VerifyOrderDropped();
}

void TestInvitations::intoPdf_data() {
    QTest::addColumn<InvitationKind>("kind");
    // Texts expected on the first page. Labels put both families there, side by side; envelopes
    // take a page each, so only Adams, first by name, appears.
    QTest::addColumn<QStringList>("page1");
    QTest::newRow("labels") << InvitationKind::Labels
                            << QStringList{"Ann Adams",  "1 Elm Rd", "Avon",     "Ann and Al",
                                           "R. Orvelle", "Box 5",    "Bo Baker", "2 Oak Ln"};
    QTest::newRow("inside envelopes")
        << InvitationKind::InsideEnvelope << QStringList{"Ann and Al"};
    QTest::newRow("outside envelopes")
        << InvitationKind::OutsideEnvelope
        << QStringList{"R. Orvelle", "Box 5", "Ann Adams", "1 Elm Rd", "Avon"};
}

void TestInvitations::intoPdf() {
    QFETCH(InvitationKind, kind);
    QFETCH(QStringList, page1);
    // The text is read back with the external pdftotext program. Without it the test is skipped
    // rather than failed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QSKIP("pdftotext is not installed");
    }
    SetWedding("R. Orvelle\r\nBox 5", "O");
    QVERIFY(AddFamily(1, "Baker", {"Bo"}, "Bo Baker\r\n2 Oak Ln\r\nBath", "Bo"));
    QVERIFY(AddFamily(2, "Adams", {"Al"}, "Ann Adams\r\n1 Elm Rd\r\nAvon", "Ann and Al"));
    const QString file = m_dir->file("addresses.pdf");
    {
        // The device lives in a block of its own, so that it is destroyed, and done with the file,
        // before the file is read below.
        PainterDevice device(PdfSetup(file));
        PrintInvitationAddresses(device, m_font, kind, 6.5, 3.625);
    }
    // Two families share one page of three strips but need two envelopes.
    QCOMPARE(pdftest::PageCount(file), kind == InvitationKind::Labels ? 1 : 2);
    const QString text = pdftest::Text(file, false, 1);
    for (const QString& expected : page1) {
        QVERIFY2(text.contains(expected), qPrintable(expected + " not in:\n" + text));
    }
    if (kind == InvitationKind::InsideEnvelope) {
        // The inside envelope carries the inside text alone, neither the guests' address nor the
        // return address.
        QVERIFY2(!text.contains("Avon") && !text.contains("Orvelle"), qPrintable(text));
    }
    QVERIFY(Boxes().isEmpty());
}

void TestInvitations::command() {
    QVERIFY(AddFamily(1, "Adams", {"Al"}, "1 Elm Rd", "Mr and Mrs Adams"));
    // The recording is shared with the device because the command receives the device as a
    // unique_ptr and may destroy it before the test looks at the calls.
    auto recording = std::make_shared<DeviceRecording>();
    SetPrintDeviceFactoryForTests([recording](const PrinterSetup&) -> std::unique_ptr<PrintDevice> {
        return std::make_unique<RecordingDevice>(recording, Setup(300));
    });
    DialogScript dialogs;
    dialogs.answerFont(FontDialogAnswer::choose(QStringLiteral("Liberation Sans")));
    dialogs.answerPrint(PrintDialogAnswer::choose(PdfSetup(m_dir->file("labels.pdf"))));
    bool fontFirst = false;
    WhenUp("PrintInvite", [&](TemplateDialog* d) {
        // Read while the layout dialog is up, which fixes the order of the three dialogs: font,
        // then layout, then printer.
        fontFirst = dialogs.fontRequests().size() == 1 && dialogs.printRequests().isEmpty();
        Click(d, InsideEnvelope);
        Retype(d, InsideWidth, "6");
        Retype(d, InsideHeight, "4");
        Click(d, dlg::IdOk);
    });
    PrintLabelsCommand(nullptr);
    QVERIFY(fontFirst);
    QCOMPARE(dialogs.printRequests().size(), 1);
    // 6 by 4 inches at 300 dpi is 1800 by 1200 pixels. The text starts at a third of the width and
    // half of the height, both 600 here.
    QCOMPARE(DrawTexts(*recording), QStringList{"1:600,600-1800,1200:60/60:Mr and Mrs Adams"});
    QCOMPARE(recording->callsOf(DeviceCall::DrawText)[0].font->faceName,
             QStringLiteral("Liberation Sans"));
    // Cancel in the layout dialog: no printer is asked for.
    WhenUp("PrintInvite", [](TemplateDialog* d) { Click(d, dlg::IdCancel); });
    dialogs.answerFont(FontDialogAnswer::accept());
    PrintLabelsCommand(nullptr);
    QCOMPARE(dialogs.fontRequests().size(), 2);
    // Still one request, from the first run: cancelling the layout ends the command before the
    // printer dialog, so no second printer answer is prepared.
    QCOMPARE(dialogs.printRequests().size(), 1);
    QVERIFY(Boxes().isEmpty());
}

void TestInvitations::outsideEnvelopePage_data() {
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("answer"); // to the question; 0: no question
    QTest::addColumn<bool>("printed");
    // The columns work together: an answer other than 0 means the question about the paper must
    // come up first, and printed tells whether the command goes on after it.
    QTest::newRow("a PDF file takes the envelope's size") << true << "9.5" << 0 << true;
    QTest::newRow("a printer that cannot, printed anyway")
        << false << "9.5" << int(notify::AnswerYes) << true;
    QTest::newRow("a printer that cannot, not printed")
        << false << "9.5" << int(notify::AnswerNo) << false;
    // Wider than the largest page of a PDF file (200 inches).
    QTest::newRow("a PDF file, an envelope wider than a PDF page")
        << true << "250" << int(notify::AnswerNo) << false;
}

// An outside envelope prints on a page of the envelope's size, landscape;
// a printer that cannot take that size prints on its own paper only after
// a question.
void TestInvitations::outsideEnvelopePage() {
    QFETCH(bool, pdf);
    QFETCH(QString, width);
    QFETCH(int, answer);
    QFETCH(bool, printed);
    SetWedding("R. Orvelle", "O");
    QVERIFY(AddFamily(1, "Adams", {"Al"}, "1 Elm Rd\r\nAvon", "Al"));
    // Eighty letters without a space cannot keep their size, so this family brings up the box
    // after printing that names "Baker (#2)".
    QVERIFY(AddFamily(2, "Baker", {"Bo"}, QString(80, 'W'), "Bo"));
    auto recording = std::make_shared<DeviceRecording>();
    // Collects the setup of each device the command opens. It stays empty when printing is
    // refused, and otherwise shows which page layout was used.
    QVector<PrinterSetup> opened;
    SetPrintDeviceFactoryForTests(
        [recording, &opened](const PrinterSetup& setup) -> std::unique_ptr<PrintDevice> {
            opened << setup;
            RecordingSetup measures = Setup(300);
            if (setup.pageLayout.isValid()) {
                // The recording device takes its printable area from the layout it is opened with.
                // An envelope page of 9.5 inches without margins becomes 2850 pixels wide; Letter
                // with quarter-inch margins leaves 8 inches, 2400 pixels.
                const QRect paint = setup.pageLayout.paintRectPixels(300);
                measures.printableWidth = paint.width();
                measures.printableHeight = paint.height();
            }
            return std::make_unique<RecordingDevice>(recording, measures);
        });
    DialogScript dialogs;
    dialogs.answerFont(FontDialogAnswer::choose(QStringLiteral("Liberation Sans")));
    PrinterSetup chosen =
        pdf ? PdfSetup(m_dir->file("envelopes.pdf")) : QueueSetup("No Such Printer Here");
    // The user's choice is upright Letter with margins, so a landscape page without margins in the
    // result can only have been set by the command.
    chosen.pageLayout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                    QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    dialogs.answerPrint(PrintDialogAnswer::choose(chosen));
    WhenUp("PrintInvite", [&](TemplateDialog* d) {
        Click(d, OutsideEnvelope);
        Retype(d, OutsideWidth, width);
        Retype(d, OutsideHeight, "4.125");
        Click(d, dlg::IdOk);
    });
    // Answers are queued in the order the boxes appear: the question about the paper first, the
    // report on smaller texts second. A row that does not print gets no second answer.
    if (answer != 0) {
        MessageBox::setNextAnswer(notify::Answer(answer));
    }
    if (printed) {
        MessageBox::setNextAnswer(notify::AnswerOk); // the box after printing
    }
    PrintLabelsCommand(nullptr);
    QStringList boxes = Boxes();
    if (answer != 0) {
        QVERIFY(!boxes.isEmpty());
        // Takes the question off the list, so that what remains can be compared with the boxes
        // expected after it. The paper size in the message, 8.5 by 11, is that of the Letter
        // layout chosen above.
        QCOMPARE(boxes.takeFirst(),
                 QString("Print invitation addresses: The printer chosen cannot take paper of "
                         "the envelope's size (" +
                         width +
                         " \u00D7 4.125 in). Printed on its own paper "
                         "(8.5 \u00D7 11 in), parts of the envelopes may be cut off.\n"
                         "Print anyway?"));
    }
    // Answering No must leave everything alone: no device is opened and no further box appears.
    // The checks below need a printed job, so the row ends here.
    if (!printed) {
        QVERIFY(opened.isEmpty());
        QVERIFY(boxes.isEmpty());
        QCOMPARE(recording->calls.size(), 0);
        return;
    }
    QCOMPARE(opened.size(), 1);
    const QPageLayout& page = opened[0].pageLayout;
    if (pdf) {
        QCOMPARE(page.orientation(), QPageLayout::Landscape);
        // In points, 72 to the inch, the envelope is 684 by 297, wider than high.
        QCOMPARE(page.fullRect(QPageLayout::Point), QRectF(0, 0, 9.5 * 72, 4.125 * 72));
        QCOMPARE(page.margins(QPageLayout::Inch), QMarginsF());
    } else {
        // A printer that cannot take the size keeps exactly the layout the user chose.
        QCOMPARE(page, chosen.pageLayout);
    }
    QCOMPARE(recording->count(DeviceCall::StartPage), 2);
    // The family whose address had to be made smaller is named afterwards.
    QCOMPARE(boxes, QStringList{"Print invitation addresses: The texts of these families were "
                                "printed smaller to fit their envelopes:\nBaker (#2)"});
    // Every line of the addresses is on the envelope and the page.
    const int right = pdf ? 2850 : 8 * 300;
    for (const DeviceCall& call : recording->callsOf(DeviceCall::DrawText)) {
        QVERIFY2(call.rect.right <= right, qPrintable(call.describe()));
    }
}

// Supplies main() with an application object, which the dialogs need. The moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestInvitations)
#include "tst_invitations.moc"
