// SPDX-License-Identifier: GPL-3.0-or-later
// The vendor records: one record of the Vendor table per service hired for
// the wedding, and the store operations the services dialog performs on it.
// Every engine result passes through EngineFailed; an operation stops at the
// first failure and reports it.
#pragma once

#include "store/Engine.h"
#include "store/Records.h"
#include "store/Schema.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// What the services dialog shows of one vendor: the texts of fields 2 to 8
// (the quote with two decimals, the date as M/D/YY) and the notes memo.
struct VendorTexts {
    QString name;
    QString address; // lines separated by CR LF
    QString service;
    QString phone;
    QString quote;
    QString contact;
    QString date;
    QString notes;

    bool operator==(const VendorTexts&) const = default;
};

// The Vendor table as the services dialog holds it for its life: the table
// open on its primary index, one record buffer (the vendor on screen) and the
// number of vendors, counted at opening and kept up to date.
class VendorStore {
  public:
    VendorStore() = default;
    VendorStore(const VendorStore&) = delete;
    VendorStore& operator=(const VendorStore&) = delete;

    // Creates the table (with its primary index) when it does not exist,
    // opens it and its record buffer and counts the vendors. A table that
    // cannot be opened shows "Vendor database is corrupted."; other failures
    // show EngineFailed's box. True when the table is open.
    bool open();
    bool isOpen() const { return m_vendors.isOpen(); }

    // One line per vendor, its Name, in record order (ID order).
    QStringList listNames();
    // Makes the first vendor of that name (in ID order) the current record.
    // False after EngineFailed's box when the put or the search failed.
    bool find(const QString& name);
    // Makes the vendor of that ID the current record; found tells whether
    // there is one. False after EngineFailed's box.
    bool findId(std::int16_t id, bool& found);
    // Clears the buffer and gives it a newly drawn vendor ID (the counter is
    // stored at once, so an unsaved new vendor still uses up its number).
    bool prepareNew();
    // Reads the current record into the buffer and gives its texts. False
    // when any engine step failed (the texts are then incomplete).
    bool load(VendorTexts& texts);
    // Puts the texts (each at most 127 characters read) and the notes into
    // the buffer; inserts it as a new vendor (counted) when isNew, otherwise
    // updates the current record. False when any step failed.
    bool save(const VendorTexts& texts, bool isNew);
    // The ID in the buffer (the loaded vendor's, or the one drawn for a new
    // vendor); 0 while blank.
    bool currentId(std::int16_t& id) const;
    // Deletes the current record and its payments together; the count goes
    // down only when it went.
    bool remove();

    engine::TableHandle table() const { return m_vendors.table(); }
    engine::RecordHandle record() const { return m_vendors.record(); }
    std::int32_t vendorCount() const { return m_count; }

  private:
    TableRecord m_vendors;
    std::int32_t m_count = 0;
};
