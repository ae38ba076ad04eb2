// SPDX-License-Identifier: GPL-3.0-or-later
// The place cards' picture files: one bitmap in the program's directory for
// each graphic, showing the picture the screen shows under the same name.
#include "cards/PlaceCardPictures.h"
#include "store/TestHooks.h"
#include "support/DataDir.h"
#include "toolkit/Artwork.h"
#include "store/ProgramDir.h"

#include <QDir>
#include <QImage>
#include <QtTest>

class TestPlaceCardPictures : public QObject {
    Q_OBJECT

  private slots:
    // Set once for the whole class, since the rows only read from this directory;
    // cleanupTestCase() takes the setting back.
    void initTestCase() { SetProgramDirectoryForTests(ProgramDir()); }
    void cleanupTestCase() { ResetTestHooks(); }

    void filesOfTheGraphics_data();
    void filesOfTheGraphics();
};

void TestPlaceCardPictures::filesOfTheGraphics_data() {
    QTest::addColumn<QString>("graphic");
    // None is included because it has a picture file like the others.
    for (const char* graphic : {"Couple", "Champgn", "Bells", "Flowers", "Roses", "None"}) {
        QTest::newRow(graphic) << QString::fromLatin1(graphic);
    }
}

void TestPlaceCardPictures::filesOfTheGraphics() {
    QFETCH(QString, graphic);
    const QString path = PlaceCardFile(graphic);
    // The capital extension matters: on a case-sensitive file system, Bells.bmp would be another
    // file.
    QCOMPARE(path, QDir(ProgramDir()).filePath(graphic + QStringLiteral(".BMP")));
    const QImage file(path);
    // Checked before the comparison, so an unreadable file is reported by its path and not as a
    // picture that differs.
    QVERIFY2(!file.isNull(), qPrintable(path));
    QCOMPARE(file.convertToFormat(QImage::Format_RGB32),
             PictureImage(graphic).convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(TestPlaceCardPictures)
#include "tst_placecardpictures.moc"
