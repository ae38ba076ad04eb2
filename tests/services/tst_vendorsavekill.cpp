// SPDX-License-Identifier: GPL-3.0-or-later
// A vendor's save, its fields together with its notes memo, survives a crash
// whole or not at all: a child process alternately adds a vendor and changes
// the one it just added (every field and a long note), and is killed at a
// random moment among its saves.
#include "services/VendorRecords.h"

#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "support/DataDir.h"
#include "support/KillRounds.h"
#include "text/FieldText.h"

#include <QtTest>

namespace {

// Notes long enough to take several pages of the memo file.
QString Notes(int n, const QString& word) {
    QString notes;
    for (int line = 0; notes.size() < 1500 + n % 400; ++line) {
        notes += QStringLiteral("%1 %2 line %3\r\n").arg(word).arg(n).arg(line);
    }
    return notes;
}

// Vendor k as added by save k (k even) and as changed by save k + 1.
VendorTexts Added(int k) {
    VendorTexts texts;
    texts.name = QStringLiteral("Vendor %1").arg(k);
    texts.address = QStringLiteral("%1 Main St\r\nSuite %1").arg(k);
    texts.service = QStringLiteral("Catering");
    texts.phone = QStringLiteral("(555) 010-%1").arg(k % 10000, 4, 10, QLatin1Char('0'));
    texts.quote = QStringLiteral("%1.50").arg(k * 10);
    texts.contact = QStringLiteral("Ann %1").arg(k);
    texts.notes = Notes(k, QStringLiteral("first"));
    return texts;
}

VendorTexts Changed(int k) {
    VendorTexts texts = Added(k);
    texts.address = QStringLiteral("%1 Elm St\r\nFloor 2\r\nBack door").arg(k);
    texts.service = QStringLiteral("Flowers");
    texts.quote = QStringLiteral("%1.25").arg(k * 10 + 3);
    texts.contact = QStringLiteral("Bob %1").arg(k);
    texts.date = QStringLiteral("6/14/27");
    texts.notes = Notes(k + 1, QStringLiteral("second"));
    return texts;
}

QString Row(const VendorTexts& texts) {
    return QStringList{texts.name,  texts.address, texts.service, texts.phone,
                       texts.quote, texts.contact, texts.date,    texts.notes}
        .join(QLatin1Char('|'));
}

QStringList Expected(int saves) {
    QStringList rows;
    for (int k = 0; k < saves; k += 2) {
        rows << Row(k + 1 < saves ? Changed(k) : Added(k));
    }
    return rows;
}

// Every vendor in ID order, its texts as the dialog would show them.
QStringList Stored() {
    TableRecord vendors;
    std::int32_t count = 0;
    if (!vendors.open(vendor::Schema) ||
        engine::CountRecords(vendors.table(), count) != engine::Ok ||
        (count > 0 && engine::GotoFirst(vendors.table()) != engine::Ok)) {
        return {QStringLiteral("cannot open Vendor")};
    }
    QStringList rows;
    for (std::int32_t i = 0; i < count; ++i) {
        if (engine::ReadRecord(vendors.record()) != engine::Ok) {
            return {QStringLiteral("cannot read Vendor")};
        }
        const auto text = [&](vendor::Field field) {
            return FieldText(vendors.table(), vendors.record(), field);
        };
        VendorTexts texts;
        texts.name = text(vendor::Name);
        texts.address = text(vendor::Address);
        texts.service = text(vendor::Service);
        texts.phone = text(vendor::Phone);
        texts.quote = text(vendor::Quote);
        texts.contact = text(vendor::Contact);
        texts.date = text(vendor::Date);
        bool read = false;
        texts.notes = ReadNotes(vendors.record(), vendor::Notes, &read);
        rows << (read ? Row(texts) : QStringLiteral("notes unreadable"));
        engine::GotoNext(vendors.table());
    }
    return rows;
}

} // namespace

class TestVendorSaveKill : public QObject {
    Q_OBJECT

  private slots:
    void killedSavesAreWholeOrAbsent();
};

void TestVendorSaveKill::killedSavesAreWholeOrAbsent() {
    DataDir dir(false);
    QVERIFY(dir.ok());
    // The wedding record and the Vendor table exist before the first child
    // starts, so that every kill lands in a vendor's save.
    QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    OpenWeddingRecord();
    QVERIFY(WeddingRecord.isOpen());
    QVERIFY(CreateTableIfMissing(vendor::Schema));
    CloseLongLivedTables();
    QCOMPARE(engine::EndSession(), engine::Ok);

    VendorStore store;
    killrounds::Plan plan;
    plan.open = [&] {
        OpenWeddingRecord();
        return WeddingRecord.isOpen() && store.open();
    };
    plan.save = [&](int n) {
        if (n % 2 == 0) {
            return store.prepareNew() && store.save(Added(n), true);
        }
        VendorTexts shown;
        return store.find(Added(n - 1).name) && store.load(shown) && shown == Added(n - 1) &&
               store.save(Changed(n - 1), false);
    };
    plan.stored = Stored;
    plan.expected = Expected;
    killrounds::Run(plan, 20, 4);
}

QTEST_GUILESS_MAIN(TestVendorSaveKill)
#include "tst_vendorsavekill.moc"
