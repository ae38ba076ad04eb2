// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableSources.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace maketables {

namespace {

// Turns two line-based text sources into checklists and budget rows, checking order, counts and
// text widths on the way. Both readers call ReadLines first, which drops blank and comment lines
// but keeps the original line numbers, then go through the lines once and stop at the first fault.
// ReadLines also puts the path into the shared SourceError; later checks add only line and message
// through Fail, so that order must stay. After a failure the output vector may hold the part read
// so far and is complete only when the result is true.
struct SourceLine {
    int number = 0;
    QString text; // trimmed
};

// The non-empty, non-comment lines of a source file, trimmed.
bool ReadLines(const QString& path, QVector<SourceLine>& lines, SourceError& error) {
    error = SourceError{path, 0, QString()};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error.message = QStringLiteral("cannot be read: %1").arg(file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The file is decoded in one call, so a multi-byte character cut off at the end has to count
    // as an error and not wait for more data, hence stateless.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString all = decoder.decode(bytes);
    if (decoder.hasError()) {
        error.message = QStringLiteral("is not valid UTF-8 text");
        return false;
    }
    const QStringList raw = all.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        // Trimming also removes the carriage return of a Windows line end, as the split is at the
        // newline only.
        const QString text = raw[i].trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // The index starts at 0 and line numbers at 1. Skipped lines still advance the index, so
        // the numbers match the file.
        lines.push_back(SourceLine{i + 1, text});
    }
    return true;
}

// Tests the Unicode control category, which includes the tab. The callers pass trimmed text, so
// what it finds stands inside the text.
bool HasControlCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

// Leaves the file name in the error untouched and returns false, so a check can report and leave
// in one statement.
bool Fail(SourceError& error, int line, const QString& message) {
    error.line = line;
    error.message = message;
    return false;
}

// The checks shared by titles, items and labels.
bool CheckText(const QString& text, const QString& what, int width, int line, SourceError& error) {
    if (text.isEmpty()) {
        return Fail(error, line, QStringLiteral("%1 is empty").arg(what));
    }
    if (HasControlCharacter(text)) {
        return Fail(error, line,
                    QStringLiteral("%1 contains a tab or control character").arg(what));
    }
    // The size counts UTF-16 units, so a character outside the basic plane counts as two. A text
    // of exactly the width passes.
    if (text.size() > width) {
        return Fail(error, line,
                    QStringLiteral("%1 is %2 characters long; at most %3 fit")
                        .arg(what)
                        .arg(text.size())
                        .arg(width));
    }
    return true;
}

// A title has two limits: as written it must fit the stored text field, and with the longest name
// filled in it must fit the shown width.
bool CheckTitle(const QString& title, int line, SourceError& error) {
    if (!CheckText(title, QStringLiteral("title"), ItemTextWidth, line, error)) {
        return false;
    }
    // A lone "%" is refused here as well, so past this point a leading % means a full
    // two-character placeholder.
    if (title.startsWith(QLatin1Char('%')) && !title.startsWith(QLatin1String("%B")) &&
        !title.startsWith(QLatin1String("%G"))) {
        return Fail(error, line,
                    QStringLiteral("a title that starts with % must start with %B (the "
                                   "bride's name) or %G (the groom's name)"));
    }
    // The search starts at the second character to spare a leading placeholder. It applies to
    // plain titles too, so "Pay 50% now" is refused.
    if (title.indexOf(QLatin1Char('%'), 1) >= 0) {
        return Fail(error, line,
                    QStringLiteral("%B or %G stands for a name only at the start of a title; "
                                   "a % elsewhere would be shown as it is"));
    }
    // Uses the longest name allowed: "%G's list" has 9 characters and counts as 25 + 9 - 2 = 32. A
    // title with a placeholder may therefore have up to 41 characters as written.
    const int shown = ResolvedTitleLength(title, NameWidth);
    if (shown > TitleShownWidth) {
        // Mentions the name only when there is a placeholder; otherwise the number in the message
        // would not match what the source shows.
        const QString length = title.startsWith(QLatin1Char('%'))
                                   ? QStringLiteral("%1 characters long with a %2-character name")
                                         .arg(shown)
                                         .arg(NameWidth)
                                   : QStringLiteral("%1 characters long").arg(shown);
        return Fail(error, line,
                    QStringLiteral("title is %1; at most %2 fit").arg(length).arg(TitleShownWidth));
    }
    return true;
}

} // namespace

// Gives "checks.txt:12: title is empty" for a fault in a line and leaves out the number when the
// line is 0.
QString SourceError::text() const {
    if (line > 0) {
        return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message);
    }
    return QStringLiteral("%1: %2").arg(file, message);
}

// Takes the two placeholder characters off and adds the name. It does not look at the letter after
// the %; CheckTitle has done that before it calls. A lone "%" counts as one character.
int ResolvedTitleLength(const QString& title, int nameLength) {
    if (title.startsWith(QLatin1Char('%')) && title.size() >= 2) {
        return nameLength + int(title.size()) - 2;
    }
    return int(title.size());
}

// A header line opens a list and each item goes to the list opened last. Success means exactly
// ChecklistCount lists, numbered from 1 without gaps, each with a title and at least one item.
bool ReadChecklists(const QString& path, QVector<Checklist>& lists, SourceError& error) {
    lists.clear();
    QVector<SourceLine> lines;
    if (!ReadLines(path, lines, error)) {
        return false;
    }
    // "list 3: Music" gives "3" and " Music"; the title is trimmed later. An empty title still
    // matches, so that CheckTitle can name the fault.
    static const QRegularExpression header(QStringLiteral("^list\\s+([0-9]+)\\s*:(.*)$"));
    // Remembered so that a list without items is reported at its own header and not where the gap
    // is noticed.
    int headerLine = 0;
    for (const SourceLine& line : lines) {
        if (line.text.startsWith(QLatin1Char('-'))) {
            if (lists.isEmpty()) {
                return Fail(error, line.number,
                            QStringLiteral("item before the first \"list N: TITLE\" line"));
            }
            // Drops the dash and the blanks after it, so "- Book the hall" and "-Book the hall"
            // give the same item.
            const QString item = line.text.mid(1).trimmed();
            if (!CheckText(item, QStringLiteral("item"), ItemTextWidth, line.number, error)) {
                return false;
            }
            lists.back().items.push_back(item);
            continue;
        }
        const QRegularExpressionMatch m = header.match(line.text);
        if (!m.hasMatch()) {
            return Fail(error, line.number,
                        QStringLiteral("expected \"list N: TITLE\" or \"- ITEM\""));
        }
        // A list is known to be finished only when the next header comes, so the previous one is
        // checked here.
        if (!lists.isEmpty() && lists.back().items.isEmpty()) {
            return Fail(error, headerLine,
                        QStringLiteral("list %1 has no items").arg(lists.back().number));
        }
        // With two lists read, the next must be number 3. This one comparison rules out gaps,
        // repeats and wrong order.
        const int expected = int(lists.size()) + 1;
        bool numeric = false;
        const int number = m.captured(1).toInt(&numeric);
        // Comes before the number check so that a surplus list is reported as such, whatever
        // number it carries.
        if (expected > ChecklistCount) {
            return Fail(error, line.number,
                        QStringLiteral("there are only %1 lists").arg(ChecklistCount));
        }
        // The pattern allows digits only, so numeric is false just when the number is too large
        // for int. The message quotes the captured text because number would then be 0.
        if (!numeric || number != expected) {
            return Fail(error, line.number,
                        QStringLiteral("list %1 where list %2 was expected (the lists come in "
                                       "order, each once)")
                            .arg(m.captured(1))
                            .arg(expected));
        }
        const QString title = m.captured(2).trimmed();
        if (!CheckTitle(title, line.number, error)) {
            return false;
        }
        lists.push_back(Checklist{number, title, {}});
        headerLine = line.number;
    }
    // No header follows the last list, so the check for items is repeated after the loop.
    if (!lists.isEmpty() && lists.back().items.isEmpty()) {
        return Fail(error, headerLine,
                    QStringLiteral("list %1 has no items").arg(lists.back().number));
    }
    if (lists.size() != ChecklistCount) {
        return Fail(error, lines.isEmpty() ? 0 : lines.back().number,
                    QStringLiteral("the source ends after %1 of the %2 lists")
                        .arg(lists.size())
                        .arg(ChecklistCount));
    }
    return true;
}

// Works as a small state machine: category leads to Items, underline to Underlined, subtotal back
// to Between. Blank, doubleline and grandtotal are accepted only in Between, so a category's rows
// stay together in the result.
bool ReadBudget(const QString& path, QVector<BudgetRow>& rows, SourceError& error) {
    rows.clear();
    QVector<SourceLine> lines;
    if (!ReadLines(path, lines, error)) {
        return false;
    }
    // Where the reader stands in the shape: between categories, among a
    // category's items, or after its underline (waiting for its sub-total).
    enum class State { Between, Items, Underlined };
    State state = State::Between;
    int categories = 0;
    int items = 0; // of the open category
    // Kept so that a category left open at the end of the file can be reported where it began.
    int categoryLine = 0;
    QString categoryName;
    bool grandTotal = false;
    // "category Flowers and music" gives the keyword "category" and the label "Flowers and music".
    static const QRegularExpression split(QStringLiteral("^(\\S+)\\s*(.*)$"));

    for (const SourceLine& line : lines) {
        const QRegularExpressionMatch m = split.match(line.text);
        const QString keyword = m.captured(1);
        const QString rest = m.captured(2);
        const bool takesLabel =
            keyword == QLatin1String("category") || keyword == QLatin1String("item");
        static const QStringList plain = {
            QStringLiteral("blank"),      QStringLiteral("underline"),  QStringLiteral("subtotal"),
            QStringLiteral("doubleline"), QStringLiteral("grandtotal"),
        };
        if (!takesLabel && !plain.contains(keyword)) {
            return Fail(error, line.number,
                        QStringLiteral("unknown row \"%1\"; expected category, item, underline, "
                                       "subtotal, blank, doubleline or grandtotal")
                            .arg(keyword));
        }
        // Refuses stray text, such as an amount after subtotal, which would otherwise be lost
        // without notice.
        if (!takesLabel && !rest.isEmpty()) {
            return Fail(error, line.number, QStringLiteral("%1 takes no text").arg(keyword));
        }
        // Tested before the row is added, so row MaxBudgetRows is accepted and the one after it is
        // refused.
        if (rows.size() == MaxBudgetRows) {
            return Fail(error, line.number, QStringLiteral("more than %1 rows").arg(MaxBudgetRows));
        }

        // Starts as a blank row without label; the branches below set the kind, and a label only
        // for category and item.
        BudgetRow row;
        if (keyword == QLatin1String("category")) {
            if (state != State::Between) {
                return Fail(error, line.number,
                            QStringLiteral("category \"%1\" starts before category \"%2\" has "
                                           "its underline and subtotal")
                                .arg(rest, categoryName));
            }
            // Only categories and a second total are barred after the grand total; blank and
            // double lines may still follow it.
            if (grandTotal) {
                return Fail(error, line.number, QStringLiteral("category after the grand total"));
            }
            if (!CheckText(rest, QStringLiteral("category name"), CategoryLabelWidth, line.number,
                           error)) {
                return false;
            }
            row = BudgetRow{RowKind::Category, rest};
            state = State::Items;
            // The item count belongs to the open category, so it starts again with each one.
            items = 0;
            categoryLine = line.number;
            categoryName = rest;
            ++categories;
        } else if (keyword == QLatin1String("item")) {
            // Two states are wrong here for different reasons, and the message tells them apart.
            if (state != State::Items) {
                return Fail(error, line.number,
                            state == State::Between
                                ? QStringLiteral("item outside a category")
                                : QStringLiteral("item after the underline of category \"%1\"")
                                      .arg(categoryName));
            }
            if (!CheckText(rest, QStringLiteral("item label"), ItemLabelWidth, line.number,
                           error)) {
                return false;
            }
            // Counts first and compares after, so with a limit of 10 the tenth item passes and the
            // eleventh fails.
            if (++items > MaxCategoryItems) {
                return Fail(error, line.number,
                            QStringLiteral("category \"%1\" has more than %2 items")
                                .arg(categoryName)
                                .arg(MaxCategoryItems));
            }
            row = BudgetRow{RowKind::Item, rest};
        } else if (keyword == QLatin1String("underline")) {
            if (state != State::Items) {
                return Fail(
                    error, line.number,
                    state == State::Between
                        ? QStringLiteral("underline outside a category")
                        : QStringLiteral("second underline in category \"%1\"").arg(categoryName));
            }
            // Stops a category that would have a subtotal with nothing to add up.
            if (items == 0) {
                return Fail(error, line.number,
                            QStringLiteral("category \"%1\" has no items").arg(categoryName));
            }
            row.kind = RowKind::Underline;
            state = State::Underlined;
        } else if (keyword == QLatin1String("subtotal")) {
            // In the Underlined state no other keyword is accepted, so the subtotal always
            // directly follows its underline in the rows.
            if (state != State::Underlined) {
                return Fail(error, line.number,
                            state == State::Between
                                ? QStringLiteral("subtotal outside a category")
                                : QStringLiteral("subtotal of category \"%1\" without its "
                                                 "underline just before it")
                                      .arg(categoryName));
            }
            row.kind = RowKind::SubTotal;
            // Closes the category; from here a new one, a separator or the grand total may follow.
            state = State::Between;
        } else {
            // Takes the three remaining keywords, which belong to no category.
            if (state != State::Between) {
                return Fail(error, line.number,
                            QStringLiteral("%1 inside category \"%2\", which needs its items, "
                                           "underline and subtotal together")
                                .arg(keyword, categoryName));
            }
            if (keyword == QLatin1String("blank")) {
                row.kind = RowKind::Blank;
            } else if (keyword == QLatin1String("doubleline")) {
                row.kind = RowKind::DoubleLine;
            } else {
                if (grandTotal) {
                    return Fail(error, line.number, QStringLiteral("second grand total"));
                }
                // The state is Between here, so any category counted so far is already closed with
                // its subtotal.
                if (categories == 0) {
                    return Fail(error, line.number,
                                QStringLiteral("grand total before any category"));
                }
                row.kind = RowKind::GrandTotal;
                grandTotal = true;
            }
        }
        // Reached only when the line has passed its checks. Each line adds one row, so the rows
        // keep the order of the source.
        rows.push_back(row);
    }

    const int lastLine = lines.isEmpty() ? 0 : lines.back().number;
    // Catches a file that ends inside a category, and points at the category's first line because
    // the end of the file would say little.
    if (state != State::Between) {
        return Fail(error, categoryLine,
                    QStringLiteral("category \"%1\" is not closed by an underline and a subtotal")
                        .arg(categoryName));
    }
    // Reached, for example, by an empty source or one with only blank and double lines; a grand
    // total without a category has already failed in the loop.
    if (categories == 0) {
        return Fail(error, lastLine, QStringLiteral("the worksheet has no category"));
    }
    // No category is accepted after the grand total, so testing the flag alone proves that the
    // total comes after the last category.
    if (!grandTotal) {
        return Fail(error, lastLine,
                    QStringLiteral("the worksheet has no grandtotal after its last category"));
    }
    return true;
}

} // namespace maketables
