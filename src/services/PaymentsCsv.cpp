// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/PaymentsCsv.h"

#include "text/Csv.h"
#include "text/FieldText.h"
#include "toolkit/CsvFile.h"

#include <algorithm>

namespace paymentscsv {

// Builds the payments as CSV text and supplies it to the save command. The titles here and the
// cells written for each payment must keep the same number and order, as nothing else ties them
// together.
QStringList Headers() {
    return {QStringLiteral("Vendor"), QStringLiteral("Payment"), QStringLiteral("Amount"),
            QStringLiteral("Due"),    QStringLiteral("Paid"),    QStringLiteral("Paid on")};
}

} // namespace paymentscsv

QString PaymentsCsv(std::vector<PaymentRow> payments, const QHash<std::int16_t, QString>& vendors) {
    // By due day, those without one last; one day's in vendor order.
    std::stable_sort(payments.begin(), payments.end(),
                     [](const PaymentRow& a, const PaymentRow& b) {
                         // Two payments without a due day compare as equal, and equal ones stay as
                         // they came. Vendor order within a day therefore depends on the order of
                         // the rows passed in.
                         if (a.due.isValid() != b.due.isValid()) {
                             return a.due.isValid();
                         }
                         return a.due < b.due;
                     });
    const auto day = [](const QDate& date) {
        return date.isValid() ? date.toString(Qt::ISODate) : QString();
    };
    QString out = csv::Line(paymentscsv::Headers());
    // A vendor id missing from the map gives an empty name. The day paid is written only for a
    // payment marked paid.
    for (const PaymentRow& payment : payments) {
        // The names are guarded against being run as formulas; the amount is
        // a number and stays one.
        out += csv::Line({csv::GuardCell(vendors.value(payment.vendorId)),
                          csv::GuardCell(payment.label), NumberText(payment.amount, 2),
                          day(payment.due),
                          payment.paid ? QStringLiteral("Yes") : QStringLiteral("No"),
                          payment.paid ? day(payment.paidOn) : QString()});
    }
    return out;
}

void ExportPaymentsCommand(QWidget* parent) {
    // The callback returns no bytes when a read failed; with no payments stored it still gives the
    // heading line.
    ExportCsvFile(parent, QStringLiteral("Export payments"), QStringLiteral("Payments.csv"),
                  []() -> std::optional<QByteArray> {
                      std::vector<PaymentRow> payments;
                      QHash<std::int16_t, QString> vendors;
                      if (!LoadPayments(payments) || !ReadVendorNames(vendors)) {
                          return std::nullopt; // the engine's box has been shown
                      }
                      return csv::FileBytes(PaymentsCsv(std::move(payments), vendors));
                  });
}
