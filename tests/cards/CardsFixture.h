// SPDX-License-Identifier: GPL-3.0-or-later
// Fixtures of the place-card and invitation tests: records written straight
// into the tables and bitmap files made byte by byte (acting on a modal
// dialog once it is up, clicking and reading the boxes shown:
// support/ModalScript.h).
#pragma once

#include "support/ModalScript.h"

#include "help/ShowHelp.h"
#include "store/Engine.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "toolkit/MessageBox.h"
#include "toolkit/SharedControls.h"
#include "toolkit/Shell.h"
#include "toolkit/TemplateDialog.h"

#include <QApplication>
#include <QByteArray>
#include <QLineEdit>
#include <QStringList>
#include <QVector>
#include <QtEndian>
#include <QtTest>

namespace cardsdata {

// Inserts one row: short fields and text fields by field number.
inline bool Insert(const schema::Table& schema, const QVector<QPair<int, int>>& shorts,
                   const QVector<QPair<int, QString>>& texts = {}) {
    if (!CreateTableIfMissing(schema)) {
        return false;
    }
    engine::TableHandle t = 0;
    engine::RecordHandle r = 0;
    if (engine::OpenTable(schema.name(), t) != engine::Ok) {
        return false;
    }
    bool ok = engine::OpenRecord(t, r) == engine::Ok;
    for (const auto& [field, value] : shorts) {
        ok = ok &&
             engine::PutShort(r, engine::FieldNumber(field), std::int16_t(value)) == engine::Ok;
    }
    for (const auto& [field, text] : texts) {
        ok = ok && engine::PutText(r, engine::FieldNumber(field), text) == engine::Ok;
    }
    ok = ok && engine::InsertRecord(r) == engine::Ok;
    engine::CloseRecord(r);
    engine::CloseTable(t);
    return ok;
}

// A family with members numbered 1, 2, ... in the order given.
inline bool AddFamily(int id, const QString& familyName, const QStringList& members,
                      const QString& address = QString(), const QString& inside = QString()) {
    bool ok = CreateTableIfMissing(names::Schema) && Insert(guest::Schema, {{guest::ID, id}},
                                                            {{guest::FamilyName, familyName},
                                                             {guest::Address, address},
                                                             {guest::Inside, inside}});
    for (int m = 0; ok && m < members.size(); ++m) {
        ok = Insert(names::Schema, {{names::FamilyID, id}, {names::MemberID, m + 1}},
                    {{names::Name, members[m]}});
    }
    return ok;
}

inline bool AddTable(int id) {
    return Insert(tables::Schema, {{tables::ID, id}, {tables::Type, 1}, {tables::NumOfPeople, 8}});
}

inline bool Seat(int family, int member, int table) {
    return Insert(seat::Schema,
                  {{seat::FamilyID, family}, {seat::MemberID, member}, {seat::TableID, table}});
}

// ---- Bitmap files ---------------------------------------------------------------

inline void Put16(QByteArray& bytes, int at, quint16 value) {
    qToLittleEndian(value, bytes.data() + at);
}
inline void Put32(QByteArray& bytes, int at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
}

// A well-formed uncompressed bitmap file: a grey colour table and rows whose
// pixel (x, y) (y counted from the top) has the colour index (x + 2y) modulo
// the number of colours.
inline QByteArray MakeBmp(int width, int height, int bits) {
    const int colours = 1 << bits;
    const int rowBytes = ((width * bits + 31) / 32) * 4;
    const int offset = 14 + 40 + 4 * colours;
    QByteArray bytes(offset + rowBytes * height, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, quint32(bytes.size()));
    Put32(bytes, 10, quint32(offset));
    Put32(bytes, 14, 40);
    Put32(bytes, 18, quint32(width));
    Put32(bytes, 22, quint32(height));
    Put16(bytes, 26, 1);
    Put16(bytes, 28, quint16(bits));
    Put32(bytes, 34, quint32(rowBytes * height));
    Put32(bytes, 46, quint32(colours));
    for (int c = 0; c < colours; ++c) {
        const char grey = char(c * 255 / (colours - 1));
        bytes[54 + 4 * c] = grey;
        bytes[54 + 4 * c + 1] = grey;
        bytes[54 + 4 * c + 2] = grey;
    }
    for (int y = 0; y < height; ++y) {
        char* row = bytes.data() + offset + (height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const int index = (x + 2 * y) % colours;
            const int bit = x * bits;
            row[bit / 8] = char(row[bit / 8] | (index << (8 - bits - bit % 8)));
        }
    }
    return bytes;
}

// Boxes as the program shows them: scripted answers, every box recorded,
// and control help contexts made the current help context.
inline void InstallDialogTestMode() {
    MessageBox::install();
    MessageBox::setTestMode(true);
    SharedControls::install();
    TemplateDialog::setHelpContextSink([](quint32 context) { HelpContext = context; });
}

// The contexts asked for in the main help file since the last call.
inline QList<quint32>& HelpRequests() {
    static QList<quint32> requests;
    return requests;
}
inline void RecordHelpRequests() {
    HelpRequests().clear();
    SetHelpRequestForTests([](const QString& file, HelpViewer::Command, quint32 context) {
        if (file == MainHelpFile()) {
            HelpRequests() << context;
        }
        return true;
    });
}

// Replaces an edit's text by typing.
inline void Retype(QLineEdit* edit, const QString& text) {
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}
inline void Retype(TemplateDialog* dialog, int id, const QString& text) {
    Retype(dialog->control<QLineEdit>(id), text);
}

} // namespace cardsdata
