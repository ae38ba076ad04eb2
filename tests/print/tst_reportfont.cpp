// SPDX-License-Identifier: GPL-3.0-or-later
// The report font: ChooseReportFont always starting from bold Times New
// Roman, its cancel and failure paths, and the "Select a Font" dialog itself.
#include "print/CommonDialogErrors.h"
#include "print/FontsDialog.h"
#include "print/PrintDialogs.h"
#include "print/ReportFont.h"
#include "store/Notify.h"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// What the tests check of a message box. The icon and the buttons are not kept.
struct Box {
    QString text;
    QString caption;
};
QList<Box> g_boxes;

// Takes the place of a real message box: it notes the text and answers OK at once, so no modal
// window holds up the run.
int RecordBox(const QString& text, const QString& caption, notify::Icon, notify::Buttons) {
    g_boxes.append({text, caption});
    return notify::AnswerOk;
}

// The match is exact, so that "Bold" does not also find "Bold Italic". Making the line current is
// how the tests act as a user picking it.
void SelectLine(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(text));
    list->setCurrentItem(items.first());
}

// Runs `drive` on the modal dialog that the next call opens.
void WhenDialogOpens(std::function<void(FontsDialog*)> drive) {
    // Must be called before the function that opens the dialog, since that one blocks until the
    // dialog closes. The timer then fires inside the dialog's event loop. `drive` has to close the
    // dialog, or the blocked call never returns.
    QTimer::singleShot(0, qApp, [drive] {
        auto* dialog = qobject_cast<FontsDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QFAIL("no font dialog open");
        }
        drive(dialog);
    });
}

} // namespace

// Some tests script the answer and look at what ChooseReportFont asks for and returns; others
// build or drive the real FontsDialog. The box handler is installed once for the whole run, while
// init() clears the boxes and the error code before each test and row.
class TestReportFont : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();

    void everyChoiceStartsFromBoldTimesNewRoman();
    void cancelAndFailure_data();
    void cancelAndFailure();
    void dialogOffersFaceAndStyleOnly();
    void changingTheFaceKeepsTheStyle();
    void realDialogTwiceInARow();
};

void TestReportFont::initTestCase() {
    notify::SetHandler(RecordBox);
}

void TestReportFont::init() {
    g_boxes.clear();
    SetCommonDialogError(0);
}

// The first answer picks another face, weight and slant; the second accepts the dialog as it
// opened. If a choice were remembered, the second request would start from Liberation Sans at
// weight 400 in italics.
void TestReportFont::everyChoiceStartsFromBoldTimesNewRoman() {
    DialogScript script;
    script.answerFont(FontDialogAnswer::choose(QStringLiteral("Liberation Sans"), 400, true));
    script.answerFont(FontDialogAnswer::accept());
    QWidget owner;

    FontDescription font;
    QVERIFY(ChooseReportFont(&owner, font));
    QCOMPARE(font.faceName, QStringLiteral("Liberation Sans"));
    QCOMPARE(font.weight, 400);
    QVERIFY(font.italic);
    // The size is not the user's to choose.
    QCOMPARE(font.height, 26);
    QCOMPARE(font.width, 10);

    // The next choice does not start from the last one.
    QVERIFY(ChooseReportFont(&owner, font));
    QCOMPARE(script.fontRequests().size(), 2);
    // Both requests must be alike, although the second call was given a `font` that already held
    // the first choice.
    for (const FontDialogRequest& request : script.fontRequests()) {
        QCOMPARE(request.owner, &owner);
        QVERIFY(request.scalableOnly);
        const FontDescription& start = request.font;
        QCOMPARE(start.faceName, QStringLiteral("Times New Roman"));
        QCOMPARE(start.weight, 700);
        QCOMPARE(start.height, 26);
        QCOMPARE(start.width, 10);
        QCOMPARE(start.escapement, 0);
        QCOMPARE(start.orientation, 0);
        QVERIFY(!start.italic && !start.underline && !start.strikeOut);
        QCOMPARE(start.charSet, AnsiCharset);
        QCOMPARE(start.quality, ProofQuality);
        QCOMPARE(start.pitchAndFamily, VariablePitch);
    }
    // Accepting without a change writes the whole starting font over the earlier choice, the
    // italic flag included.
    QCOMPARE(font, StartingReportFont());
    QVERIFY(g_boxes.isEmpty());
}

// An empty text stands for no box. The cancelled row expects code 0.
void TestReportFont::cancelAndFailure_data() {
    QTest::addColumn<bool>("fail");
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("cancelled") << false << 0u << QString();
    QTest::newRow("no fonts") << true << 0x2001u << "No fonts available";
    QTest::newRow("dialog could not start") << true << 0x0002u << "Could not initialize dialog box";
}

void TestReportFont::cancelAndFailure() {
    QFETCH(bool, fail);
    QFETCH(unsigned, code);
    QFETCH(QString, text);
    DialogScript script;
    script.answerFont(fail ? FontDialogAnswer::failed(code) : FontDialogAnswer::cancelled());
    FontDescription font;
    font.faceName = QStringLiteral("Liberation Mono");
    QVERIFY(!ChooseReportFont(nullptr, font));
    // ChooseReportFont returns false for a cancelled and for a failed dialog alike; the error code
    // tells them apart.
    QCOMPARE(CommonDialogError(), code);
    if (text.isEmpty()) {
        QVERIFY(g_boxes.isEmpty());
    } else {
        QCOMPARE(g_boxes.size(), 1);
        QCOMPARE(g_boxes.first().text, text);
        QCOMPARE(g_boxes.first().caption, QStringLiteral("Error..."));
    }
}

// Shows the dialog without running it modally, so its controls can be inspected directly. The
// window has to be on screen first, because isVisible() is false for every child of a hidden
// window.
void TestReportFont::dialogOffersFaceAndStyleOnly() {
    FontsDialog dialog(StartingReportFont());
    QCOMPARE(dialog.objectName(), QStringLiteral("Fonts"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select a Font"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QStringList labels;
    for (QWidget* widget : dialog.controls()) {
        // Only visible labels count, as controls that are not offered still exist in the dialog.
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->isVisible()) {
            labels << label->text();
        }
    }
    QVERIFY(labels.contains(QStringLiteral("&Font:")));
    QVERIFY(labels.contains(QStringLiteral("Font St&yle:")));
    QCOMPARE(dialog.control<QGroupBox>(fontsdlg::IdSampleFrame)->title(), QStringLiteral("Sample"));
    // Ids 1 and 2 are the two buttons: in the last test, pressing 1 accepts the font and pressing
    // 2 cancels.
    for (int id : {fontsdlg::IdFaceList, fontsdlg::IdStyleList, fontsdlg::IdSampleFrame, 1, 2}) {
        QVERIFY2(dialog.control(id)->isVisible(), qPrintable(QString::number(id)));
    }
    // No size, effects, colour, Apply or Help for the user.
    for (int id :
         {fontsdlg::IdSizeList, fontsdlg::IdEffectsFrame, fontsdlg::IdStrikeOut,
          fontsdlg::IdUnderline, fontsdlg::IdColorList, fontsdlg::IdApply, fontsdlg::IdHelp}) {
        QWidget* control = dialog.control(id);
        // The control must exist and yet be hidden. The null check comes first because the next
        // line dereferences it.
        QVERIFY2(control, qPrintable(QString::number(id)));
        QVERIFY2(!control->isVisible(), qPrintable(QString::number(id)));
    }
    // The size list is not only hidden but also placed at or beyond the dialog's right edge.
    QVERIFY(dialog.control(fontsdlg::IdSizeList)->geometry().left() >= dialog.width());

    // Scalable faces only, the Liberation faces among them.
    const QStringList faces = dialog.faces();
    for (const char* face : {"Liberation Serif", "Liberation Sans", "Liberation Mono"}) {
        QVERIFY2(faces.contains(QLatin1String(face)), face);
    }
    // Each real face once: no symbol faces, no generic names standing for
    // another face, no foundry duplicates.
    for (const QString& face : faces) {
        QVERIFY2(QFontDatabase::isSmoothlyScalable(face), qPrintable(face));
        // QFontInfo gives the family really used, so a generic name that resolves to another
        // family fails here. section() cuts off a foundry suffix, turning "Name [Foundry]" into
        // "Name".
        QCOMPARE(QFontInfo(QFont(face)).family().section(QStringLiteral(" ["), 0, 0), face);
        QVERIFY(!QFontDatabase::writingSystems(face).contains(QFontDatabase::Symbol));
        QCOMPARE(faces.count(face), 1);
    }
    QVERIFY(!faces.contains(QStringLiteral("Serif")));
    // The order ignores case, so a face starting with a small letter is sorted among the capitals
    // instead of after them.
    QVERIFY(std::is_sorted(faces.begin(), faces.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
    // "Times New Roman" opens on the face that serves it, in bold.
    QCOMPARE(dialog.currentFace(), QStringLiteral("Liberation Serif"));
    QCOMPARE(dialog.currentStyle(), QStringLiteral("Bold"));
    auto* styles = dialog.control<QListWidget>(fontsdlg::IdStyleList);
    QStringList styleNames;
    for (int i = 0; i < styles->count(); ++i) {
        styleNames << styles->item(i)->text();
    }
    QCOMPARE(styleNames, (QStringList{"Regular", "Italic", "Bold", "Bold Italic"}));
    // QFontInfo describes the font actually drawn, which shows that the sample follows the
    // selection and not merely that a font was requested.
    const QFontInfo sample(dialog.control<QLabel>(fontsdlg::IdSampleText)->font());
    QCOMPARE(sample.family(), QStringLiteral("Liberation Serif"));
    QVERIFY(sample.bold());
}

// Changes the face twice with a style change in between. Bold survives the move to Liberation
// Sans, then Italic is picked and survives the move to Liberation Mono.
void TestReportFont::changingTheFaceKeepsTheStyle() {
    FontsDialog dialog(StartingReportFont());
    SelectLine(dialog.control<QListWidget>(fontsdlg::IdFaceList),
               QStringLiteral("Liberation Sans"));
    QCOMPARE(dialog.currentStyle(), QStringLiteral("Bold"));
    SelectLine(dialog.control<QListWidget>(fontsdlg::IdStyleList), QStringLiteral("Italic"));
    const QFontInfo sample(dialog.control<QLabel>(fontsdlg::IdSampleText)->font());
    QCOMPARE(sample.family(), QStringLiteral("Liberation Sans"));
    QVERIFY(sample.italic());
    QVERIFY(!sample.bold());
    SelectLine(dialog.control<QListWidget>(fontsdlg::IdFaceList),
               QStringLiteral("Liberation Mono"));
    QCOMPARE(dialog.currentStyle(), QStringLiteral("Italic"));

    const FontDescription chosen = dialog.chosenFont();
    QCOMPARE(chosen.faceName, QStringLiteral("Liberation Mono"));
    QCOMPARE(chosen.weight, 400);
    QVERIFY(chosen.italic);
    // The expected font is the starting font with only face, weight and italic replaced, so the
    // comparison also proves that size and the remaining fields were left alone.
    FontDescription expected = StartingReportFont();
    expected.faceName = chosen.faceName;
    expected.weight = 400;
    expected.italic = true;
    QCOMPARE(chosen, expected);
}

// Goes through the real dialog twice. The first run picks Liberation Sans in Bold Italic and
// accepts; the second must open on Liberation Serif in Bold again, although `font` still holds the
// first choice.
void TestReportFont::realDialogTwiceInARow() {
    QWidget owner;
    owner.show();
    QString openedFace;
    QString openedStyle;
    WhenDialogOpens([](FontsDialog* dialog) {
        SelectLine(dialog->control<QListWidget>(fontsdlg::IdFaceList),
                   QStringLiteral("Liberation Sans"));
        SelectLine(dialog->control<QListWidget>(fontsdlg::IdStyleList),
                   QStringLiteral("Bold Italic"));
        QTest::mouseClick(dialog->control<QPushButton>(1), Qt::LeftButton);
    });
    FontDescription font;
    QVERIFY(ChooseReportFont(&owner, font));
    QCOMPARE(font.faceName, QStringLiteral("Liberation Sans"));
    // "Bold Italic" comes back as two separate values: weight 700 and the italic flag.
    QCOMPARE(font.weight, 700);
    QVERIFY(font.italic);
    QCOMPARE(font.height, 26);

    // The face and style are read before the cancel button is pressed, while the dialog still
    // exists. The captured locals outlive it, because ChooseReportFont returns only after the
    // dialog has closed.
    WhenDialogOpens([&](FontsDialog* dialog) {
        openedFace = dialog->currentFace();
        openedStyle = dialog->currentStyle();
        QTest::mouseClick(dialog->control<QPushButton>(2), Qt::LeftButton);
    });
    QVERIFY(!ChooseReportFont(&owner, font));
    QCOMPARE(openedFace, QStringLiteral("Liberation Serif"));
    QCOMPARE(openedStyle, QStringLiteral("Bold"));
    QVERIFY(g_boxes.isEmpty());
}

QTEST_MAIN(TestReportFont)
#include "tst_reportfont.moc"
