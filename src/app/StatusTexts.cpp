// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StatusTexts.h"

#include <QHash>

namespace {
// Holds the status-line texts in one hash, keyed by string number, and looks them up for
// StatusText(). The hash is built on the first lookup and stays unchanged until the program ends,
// so later calls only read it. A number without an entry yields an empty text, which StatusLine
// shows as its idle line. SpeedBar takes this path when a button is pressed.
const QHash<int, QString>& Table() {
    // The lambda runs once, when the static is initialised; C++ makes that initialisation
    // thread-safe.
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        // Popup menus.
        t.insert(2500, QStringLiteral("File menu"));
        t.insert(2501, QStringLiteral("Print menu"));
        t.insert(2502, QStringLiteral("Budget menu"));
        // Slot 4, as 2504 - 2500 = 4. Slot 3 has no text, nor have 7, 8, 10 and 11, so looking
        // those up gives an empty string.
        t.insert(2504, QStringLiteral("Checklist menu"));
        t.insert(2505, QStringLiteral("Window management menu"));
        t.insert(2506, QStringLiteral("Utility menu"));
        t.insert(2509, QStringLiteral("Help menu"));
        t.insert(2512, QStringLiteral("Manipulate the main window"));
        // Commands.
        t.insert(3300, QStringLiteral("Enter the information for you and your future spouse."));
        // Command 1001, as 3301 - 2300 = 1001. A new command needs its entry at its own number
        // plus 2300.
        t.insert(3301, QStringLiteral("Print the guest list"));
        t.insert(3302, QStringLiteral("Print the place cards"));
        t.insert(3303, QStringLiteral("Print labels or envelopes"));
        t.insert(3306, QStringLiteral("Print the list of Services"));
        t.insert(3307, QStringLiteral("Print the seating chart"));
        t.insert(3309, QStringLiteral("Setup the printer"));
        // The entries are grouped by subject rather than sorted; the order does not matter to the
        // hash, but a number inserted twice would keep only the later text.
        t.insert(3349, QStringLiteral("Print the invitation addresses on a sheet of labels"));
        t.insert(3350, QStringLiteral("Show the checklists and payments that are due now"));
        t.insert(3351, QStringLiteral("Print every vendor payment by due date"));
        t.insert(3352, QStringLiteral("Show the budgeted and actual amounts of each category as a chart"));
        t.insert(3353, QStringLiteral("Save every vendor payment as a spreadsheet file"));
        // StatusLine cuts a text after 80 characters. This one has 66; a new text must stay within
        // the limit to be shown whole.
        t.insert(3360, QStringLiteral("Print the floor plan with each table's guests, to hang at the door"));
        t.insert(3361, QStringLiteral("Print every seated guest in alphabetical order with their table"));
        t.insert(3362, QStringLiteral("Print a card for each guest or family with their table"));
        t.insert(3363, QStringLiteral("Print a page for each table with its number, for the table stands"));
        t.insert(3364, QStringLiteral("Save the seating chart as an SVG drawing or a PNG picture"));
        t.insert(3311, QStringLiteral("Enter the guest info"));
        t.insert(3312, QStringLiteral("Enter the services info"));
        t.insert(3313, QStringLiteral("Enter budgeted and actual amounts spent"));
        t.insert(3315, QStringLiteral("Enter the seating assignments"));
        t.insert(3316, QStringLiteral("Look up tips for your wedding"));
        t.insert(3317, QStringLiteral("Look up etiquette for your wedding"));
        t.insert(3318, QStringLiteral("Get help on using this program"));
        t.insert(3319, QStringLiteral("Get help on using the help system"));
        t.insert(3320, QStringLiteral("Show the version, copyright, and credits"));
        // Six commands, 1021 to 1026, share one text, so the status line does not tell these
        // checklists apart.
        for (int n = 3321; n <= 3326; ++n) {
            t.insert(n, QStringLiteral("Bride's checklist"));
        }
        t.insert(3327, QStringLiteral("Groom's checklist"));
        t.insert(3328, QStringLiteral("Groom's Parents' checklist"));
        t.insert(3329, QStringLiteral("Best man's checklist"));
        t.insert(3330, QStringLiteral("Checklist for reception location"));
        t.insert(3331, QStringLiteral("Checklist for food and drink at the reception"));
        t.insert(3332, QStringLiteral("Miscellaneous reception checklist"));
        t.insert(3333, QStringLiteral("Checklist for rentals and locations for the reception"));
        t.insert(3334, QStringLiteral("Rehearsal flower's checklist"));
        t.insert(3335, QStringLiteral("Ceremony flower's checklist"));
        t.insert(3336, QStringLiteral("Reception flower's checklist"));
        t.insert(3339, QStringLiteral("Get help on the currently selected object"));
        t.insert(3343, QStringLiteral("Make a copy of the data files on a floppy disk"));
        t.insert(3344, QStringLiteral("Retrieve a copy of the data files from a floppy disk"));
        t.insert(3345, QStringLiteral("Rebuild the index files for all the data files."));
        t.insert(3347, QStringLiteral("Write the guest list to a spreadsheet (CSV) file"));
        t.insert(3348, QStringLiteral("Add the guests of a spreadsheet (CSV) file"));
        t.insert(3370,
                 QStringLiteral("Bring back the data as one of its automatic snapshots held it"));
        t.insert(3371, QStringLiteral("Open the wedding kept in another folder"));
        // Commands 1072 to 1076 share a fixed text, which does not name the wedding that would be
        // opened.
        for (int n = 3372; n <= 3376; ++n) {
            t.insert(n, QStringLiteral("Open this wedding again"));
        }
        t.insert(3380, QStringLiteral("The meals of the reception menu"));
        t.insert(3381, QStringLiteral("Print the meals and dietary needs for the caterer"));
        // These follow the same rule with higher command numbers: 26635 - 2300 = 24335.
        t.insert(26635, QStringLiteral("Arrange all the icons"));
        t.insert(26636, QStringLiteral("Tile all open windows"));
        t.insert(26637, QStringLiteral("Cascade all open windows"));
        t.insert(26638, QStringLiteral("Close all open windows"));
        t.insert(26640, QStringLiteral("Exit this program"));
        // The system menu of the main window.
        t.insert(63740, QStringLiteral("Size the main window."));
        // 63756 - 2300 = 61456, or F010 in hexadecimal, the Windows system command for moving a
        // window. Windows may use the lowest four bits of such a command for itself, and the
        // lookup is exact, so they must be cleared before 2300 is added: 61458 would give 63758,
        // which has no text.
        t.insert(63756, QStringLiteral("Move the main window on the desktop."));
        t.insert(63772, QStringLiteral("Make the main window an icon."));
        t.insert(63788, QStringLiteral("Make the main window as large as possible."));
        // Separate from 26640 above: that text belongs to the program's own exit command, this one
        // to closing from the system menu.
        t.insert(63836, QStringLiteral("Exit Orvelle's Wedding Planner"));
        t.insert(64028, QStringLiteral("Restore the main window to it's previous size."));
        t.insert(64044, QStringLiteral("Show all other running programs."));
        return t;
    }();
    // The reference stays valid after the call because the table is static.
    return table;
}
} // namespace

QString StatusText(int number) {
    // value() returns a default QString for an unknown number and adds nothing to the table.
    return Table().value(number);
}
