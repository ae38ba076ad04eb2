#include "text/NameOrder.h"

#include <QLocale>

QCollator NameCollator() {
    QLocale locale;
    // The C locale compares character codes, which puts every accented
    // letter after "z".
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

bool NamesBefore(const QString& a, const QString& b) {
    static const QCollator collator = NameCollator();
    return collator.compare(a, b) < 0;
}
