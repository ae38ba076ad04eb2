// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/NameOrder.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {

// Compares names through one shared collator and refines that order into a total one for stored
// texts. CompareNames is the base: CompareStoredTexts asks it first and then breaks its ties, and
// NameOrderMark runs it over fixed probe texts to condense its behaviour into a number. The
// collator is built on first use with a fixed US English locale, so the user's own locale does not
// move names.
const QCollator& Collator() {
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::English, QLocale::UnitedStates)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

int CompareNames(const QString& a, const QString& b) {
    const int order = Collator().compare(a, b);
    // NameOrderMark needs exactly -1, 0 or 1 here: it adds the result to '1' and expects one of
    // '0', '1' and '2'.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int CompareStoredTexts(const char* a, int lengthA, const char* b, int lengthB) {
    const QString textA = QString::fromUtf8(a, lengthA);
    const QString textB = QString::fromUtf8(b, lengthB);
    int order = CompareNames(textA, textB);
    if (order == 0) {
        // Each later comparison runs only on a tie. "Zoe" and "zoe" tie here too, and the
        // case-sensitive step then puts "Zoe" first, as 'Z' (90) is below 'z' (122).
        order = textA.compare(textB, Qt::CaseInsensitive);
    }
    if (order == 0) {
        order = textA.compare(textB, Qt::CaseSensitive);
    }
    if (order == 0) {
        // Different malformed UTF-8 bytes can decode to the same replacement character, so texts
        // that are equal once decoded may still differ here. When the common bytes match, the
        // shorter text comes first.
        const int common = std::min(lengthA, lengthB);
        order = std::memcmp(a, b, static_cast<size_t>(common));
        if (order == 0) {
            order = lengthA - lengthB;
        }
    }
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

qint32 NameOrderMark() {
    static const qint32 mark = [] {
        // Texts whose order tells collation data apart: accents, case,
        // ligatures, letters of other alphabets, digits and punctuation.
        static const char* const probes[] = {
            "a",     "A",      "á",       "Á",      "à",        "ä",       "ae",       "æ",
            "Æ",     "b",      "c",       "ç",      "ch",       "d",       "ð",        "e",
            "é",     "ë",      "h",       "i",      "ı",        "İ",       "l",        "ł",
            "ll",    "n",      "ñ",       "Ñ",      "o",        "ö",       "oe",       "ø",
            "œ",     "s",      "ß",       "ss",     "š",        "t",       "þ",        "th",
            "u",     "ü",      "ue",      "z",      "ž",        "Zoë",     "Zoe",      "Núñez",
            "Nunez", "Nyberg", "O'Brien", "Obrien", "van Dyke", "Vandyke", "St. John", "Saint John",
            "-",     " ",      "'",       "0",      "1",        "10",      "2",        "9",
            "α",     "Ω",      "б",       "ж",      "ё",        "е",       "日",       "本",
            "가",    "ア",     "ǆ",       "Ǆ",      "ﬁ",        "fi"};
        constexpr int count = int(sizeof(probes) / sizeof(probes[0]));
        QByteArray signs;
        // Each pair is compared once: 78 probes give 78 * 77 / 2 = 3003 signs, within the 3042
        // reserved. Adding, removing or reordering probes can change the mark even when the
        // collation has not changed.
        signs.reserve(count * count / 2);
        for (int i = 0; i < count; ++i) {
            const QString a = QString::fromUtf8(probes[i]);
            for (int j = i + 1; j < count; ++j) {
                const int order = CompareNames(a, QString::fromUtf8(probes[j]));
                signs.append(char('1' + order));
            }
        }
        const QByteArray digest = QCryptographicHash::hash(signs, QCryptographicHash::Sha256);
        qint32 value = 0;
        std::memcpy(&value, digest.constData(), sizeof(value));
        // Never 0, which stands for "no mark kept".
        return value == 0 ? 1 : value;
    }();
    return mark;
}
