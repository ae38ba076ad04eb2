// SPDX-License-Identifier: GPL-3.0-or-later
// Help context numbers: the topics of the main help file NUPTOVA.HLP that the
// program asks for. A dialog control makes its number the current help
// context when it gets the focus or changes; a menu item's number is its
// command number + 2300. This list is the one place the numbers are kept:
// the constants below and helpctx::All are both made from it, and the help
// tests check that NUPTOVA.HLP has a topic for every entry and no other.
//
// Some numbers are shared by two askers (the print commands 1001 to 1007 and
// the controls of the "Print invitation addresses" dialog); their entries
// appear twice under two names, and the one topic explains both.
#pragma once

#include <QtGlobal>

// X(name, context number)
#define PLANNER_HELP_CONTEXTS(X)                                                                   \
    /* Guest Info ("MainGuest") */                                                                 \
    X(GuestLastName, 2101)                                                                         \
    X(GuestAddress, 2102)                                                                          \
    X(GuestPhone, 2103)                                                                            \
    X(GuestOfBride, 2105)                                                                          \
    X(GuestOfGroom, 2106)                                                                          \
    X(GuestAnnouncement, 2108)                                                                     \
    X(GuestCeremony, 2109)                                                                         \
    X(GuestReception, 2110)                                                                        \
    /* a checklist window */                                                                       \
    X(Checklist, 2201)                                                                             \
    /* Your Wedding */                                                                             \
    X(WeddingDate, 2301)                                                                           \
    X(WeddingGroom, 2302)                                                                          \
    X(WeddingBride, 2303)                                                                          \
    X(WeddingReturnAddress, 2304)                                                                  \
    X(WeddingInitial, 2305)                                                                        \
    /* Services Info ("MainVendor") */                                                             \
    X(VendorName, 2501)                                                                            \
    X(VendorAddress, 2502)                                                                         \
    X(VendorService, 2503)                                                                         \
    X(VendorPhone, 2504)                                                                           \
    X(VendorContact, 2505)                                                                         \
    X(VendorQuote, 2506)                                                                           \
    X(VendorDate, 2507)                                                                            \
    X(VendorNotes, 2508)                                                                           \
    /* Gifts Info ("GuestGifts") */                                                                \
    X(WeddingGift, 2701)                                                                           \
    X(WeddingGiftStore, 2702)                                                                      \
    X(WeddingGiftDate, 2703)                                                                       \
    X(WeddingGiftThanks, 2704)                                                                     \
    X(ShowerGift, 2705)                                                                            \
    X(ShowerGiftStore, 2706)                                                                       \
    X(ShowerGiftDate, 2707)                                                                        \
    X(ShowerGiftThanks, 2708)                                                                      \
    /* Notes ("GuestNotes") */                                                                     \
    X(GuestNotes, 2801)                                                                            \
    /* Family Members ("GuestFamily") */                                                           \
    X(FamilyNames, 2901)                                                                           \
    X(FamilyInside, 2904)                                                                          \
    X(FamilyAdd, 2907)                                                                             \
    X(FamilyDelete, 2908)                                                                          \
    X(FamilyFill, 2909)                                                                            \
    X(FamilyClear, 2910)                                                                           \
    /* Family Member Entry ("FamilyEntry") */                                                      \
    X(MemberName, 3001)                                                                            \
    X(MemberChild, 3002)                                                                           \
    X(MemberRsvp, 3003)                                                                            \
    /* Member Details ("MemberDetails"): reply, meal and dietary needs */                          \
    X(MemberDetails, 3004)                                                                         \
    /* Backup/Restore path ("PathDialog") */                                                       \
    X(BackupPath, 3101)                                                                            \
    /* Seating Layout */                                                                           \
    X(SeatingLayout, 3201)                                                                         \
    /* Seat Guests Automatically ("AutoSeat") and its preview */                                   \
    X(AutoSeat, 3202)                                                                              \
    /* menu commands: command number + 2300 */                                                     \
    X(CmdYourWedding, 3300)                                                                        \
    X(CmdPrintGuestList, 3301)                                                                     \
    X(CmdPrintPlaceCards, 3302)                                                                    \
    X(CmdPrintLabels, 3303)                                                                        \
    X(CmdPrintServicesList, 3306)                                                                  \
    X(CmdPrintSeating, 3307)                                                                       \
    X(CmdPrinterSetup, 3309)                                                                       \
    X(CmdPrintAddressLabels, 3349)                                                                 \
    X(CmdPrintSeatingChart, 3360)                                                                  \
    X(CmdPrintSeatList, 3361)                                                                      \
    X(CmdPrintEscortCards, 3362)                                                                   \
    X(CmdPrintTableCards, 3363)                                                                    \
    X(CmdExportSeatingChart, 3364)                                                                 \
    X(CmdWhatsDue, 3350)                                                                           \
    X(CmdPrintPaymentsList, 3351)                                                                  \
    X(CmdRestoreSnapshot, 3370)                                                                    \
    X(CmdBudgetChart, 3352)                                                                        \
    X(CmdExportPayments, 3353)                                                                     \
    X(CmdGuests, 3311)                                                                             \
    X(CmdServices, 3312)                                                                           \
    X(CmdWorksheet, 3313)                                                                          \
    X(CmdSeating, 3315)                                                                            \
    X(CmdTips, 3316)                                                                               \
    X(CmdEtiquette, 3317)                                                                          \
    X(CmdHelpContents, 3318)                                                                       \
    X(CmdHelpOnHelp, 3319)                                                                         \
    X(CmdAbout, 3320)                                                                              \
    X(CmdChecklistBride10To24Months, 3321)                                                         \
    X(CmdChecklistBride4To6Months, 3322)                                                           \
    X(CmdChecklistBride2To4Months, 3323)                                                           \
    X(CmdChecklistBride1To2Months, 3324)                                                           \
    X(CmdChecklistBride2Weeks, 3325)                                                               \
    X(CmdChecklistBride1Week, 3326)                                                                \
    X(CmdChecklistGroom, 3327)                                                                     \
    X(CmdChecklistGroomsParents, 3328)                                                             \
    X(CmdChecklistBestMan, 3329)                                                                   \
    X(CmdChecklistReceptionLocation, 3330)                                                         \
    X(CmdChecklistReceptionFood, 3331)                                                             \
    X(CmdChecklistReceptionMisc, 3332)                                                             \
    X(CmdChecklistReceptionRentals, 3333)                                                          \
    X(CmdChecklistFlowersRehearsal, 3334)                                                          \
    X(CmdChecklistFlowersCeremony, 3335)                                                           \
    X(CmdChecklistFlowersReception, 3336)                                                          \
    X(CmdContextHelp, 3339)                                                                        \
    X(CmdBackup, 3343)                                                                             \
    X(CmdRestore, 3344)                                                                            \
    X(CmdReindex, 3345)                                                                            \
    X(CmdExportGuests, 3347)                                                                       \
    X(CmdImportGuests, 3348)                                                                       \
    X(CmdOpenWeddingFolder, 3371)                                                                  \
    X(CmdRecentWedding1, 3372)                                                                     \
    X(CmdRecentWedding2, 3373)                                                                     \
    X(CmdRecentWedding3, 3374)                                                                     \
    X(CmdRecentWedding4, 3375)                                                                     \
    X(CmdRecentWedding5, 3376)                                                                     \
    /* also the controls of "Menu Choices" and "Replace Meal" */                                   \
    X(CmdMenuChoices, 3380)                                                                        \
    /* also the controls of the caterer's report's choice of order */                              \
    X(CmdPrintCatererReport, 3381)                                                                 \
    /* Print invitation addresses ("PrintInvite") */                                               \
    X(InviteLabels, 3301)                                                                          \
    X(InviteInsideEnvelope, 3302)                                                                  \
    X(InviteOutsideEnvelope, 3303)                                                                 \
    X(InviteInsideWidth, 3304)                                                                     \
    X(InviteInsideHeight, 3305)                                                                    \
    X(InviteOutsideWidth, 3306)                                                                    \
    X(InviteOutsideHeight, 3307)                                                                   \
    /* Place Cards: the table number box */                                                        \
    X(PlaceCardTable, 3407)                                                                        \
    /* Budget entry: the dialog, then 3400 + the id of each amount field */                        \
    X(BudgetEntry, 3501)                                                                           \
    X(BudgetBudgeted1, 3511)                                                                       \
    X(BudgetBudgeted2, 3512)                                                                       \
    X(BudgetBudgeted3, 3513)                                                                       \
    X(BudgetBudgeted4, 3514)                                                                       \
    X(BudgetBudgeted5, 3515)                                                                       \
    X(BudgetBudgeted6, 3516)                                                                       \
    X(BudgetBudgeted7, 3517)                                                                       \
    X(BudgetBudgeted8, 3518)                                                                       \
    X(BudgetBudgeted9, 3519)                                                                       \
    X(BudgetBudgeted10, 3520)                                                                      \
    X(BudgetActual1, 3521)                                                                         \
    X(BudgetActual2, 3522)                                                                         \
    X(BudgetActual3, 3523)                                                                         \
    X(BudgetActual4, 3524)                                                                         \
    X(BudgetActual5, 3525)                                                                         \
    X(BudgetActual6, 3526)                                                                         \
    X(BudgetActual7, 3527)                                                                         \
    X(BudgetActual8, 3528)                                                                         \
    X(BudgetActual9, 3529)                                                                         \
    X(BudgetActual10, 3530)                                                                        \
    /* the budget worksheet window */                                                              \
    X(BudgetWorksheet, 3601)                                                                       \
    /* Choose the table type */                                                                    \
    X(TableRound, 3701)                                                                            \
    X(TableOval, 3702)                                                                             \
    X(TableSquare, 3703)                                                                           \
    X(TableRectangular, 3704)                                                                      \
    X(TableOctagon, 3705)                                                                          \
    X(TableOther, 3706)                                                                            \
    X(TableSeats, 3707)                                                                            \
    /* Seating Assignments */                                                                      \
    X(SeatingAssignments, 3801)                                                                    \
    /* Name List */                                                                                \
    X(NameList, 3901)                                                                              \
    /* Window menu and Exit: command number + 2300 */                                              \
    X(CmdArrangeIcons, 26635)                                                                      \
    X(CmdTile, 26636)                                                                              \
    X(CmdCascade, 26637)                                                                           \
    X(CmdCloseAll, 26638)                                                                          \
    X(CmdExit, 26640)                                                                              \
    /* the main window's system menu: system command number + 2300 */                              \
    X(SysSize, 63740)                                                                              \
    X(SysMove, 63756)                                                                              \
    X(SysMinimize, 63772)                                                                          \
    X(SysMaximize, 63788)                                                                          \
    X(SysClose, 63836)                                                                             \
    X(SysRestore, 64028)                                                                           \
    X(SysTaskList, 64044)

namespace helpctx {

// Turns one row of the list into a typed constant, so X(GuestLastName, 2101) becomes
// helpctx::GuestLastName with the value 2101. Two rows with the same name define the same constant
// twice and stop the compile, while two rows with the same number under different names compile
// without complaint. The inline keyword lets every source file that includes this header share one
// definition of each constant instead of clashing at link time. The semicolon belongs to this
// macro, because the rows of the list have no separator of their own.
#define PLANNER_HELP_CONSTANT(name, number) inline constexpr quint32 name = number;
// Expands the whole list inside the namespace, so names as plain as Checklist or NameList stay out
// of the global scope. The list is one logical line held together by backslashes. A row added in
// the middle needs its own trailing backslash, or the list ends there and the rows after it become
// stray code. A heading inside the list has to be a block comment, since a line comment would run
// on through the joined lines and swallow all the rows below it. The helper macro is undefined
// straight afterwards, so files including this header do not inherit it.
PLANNER_HELP_CONTEXTS(PLANNER_HELP_CONSTANT)
#undef PLANNER_HELP_CONSTANT

// A menu item's topic.
inline constexpr quint32 CommandOffset = 2300;
// Works for ordinary commands and for system commands alike, as both use the same offset. Command
// 1000 gives 3300, which is CmdYourWedding, command 24340 gives 26640, which is CmdExit, and
// system command 61440 gives 63740, which is SysSize. The result is not looked up in the list, so
// a command without a row still yields a number: command 0 gives 2300, for which there is no
// entry. A caller that needs a listed topic has to search All. Being constexpr, the function can
// also be used in case labels and static assertions.
constexpr quint32 ForCommand(int command) {
    // The command is converted before the addition, so the sum is unsigned and wraps instead of
    // overflowing a signed int. A negative command is therefore not rejected: -1 becomes
    // 4294967295, and adding 2300 wraps round to 2299. Changing the offset here would not move the
    // Cmd and Sys rows of the list, which hold finished sums, so the offset and those rows have to
    // change together.
    return quint32(command) + CommandOffset;
}

// An amount field of the budget entry dialog (ids 111 to 130).
constexpr quint32 ForBudgetField(int controlId) {
    // The ids run through the budgeted amounts first and the actual amounts after them. Id 111
    // gives 3511 (BudgetBudgeted1), 120 gives 3520 (BudgetBudgeted10), 121 gives 3521
    // (BudgetActual1) and 130 gives 3530 (BudgetActual10). The rows for these fields must keep
    // that unbroken sequence, because the topic is computed and not looked up by name. The range
    // is not checked, and an id outside it can land on another subject: 101 gives 3501, the topic
    // of the dialog as a whole, and 7 gives 3407, the table number box of the place cards.
    return 3400 + quint32(controlId);
}

// One row of the list in a form that code can walk through at run time, where the constants can
// only be used by name. It has to stay an aggregate with the name first and the number second,
// since All fills its elements by position. Swapping the two members, or giving the struct a
// constructor with other parameters, would break that initialization.
struct Entry {
    // Points to a string literal made from the row's name, without the namespace: "GuestLastName",
    // not "helpctx::GuestLastName". The characters live as long as the program, so the pointer may
    // be kept and must not be freed. Renaming a row changes this text together with the constant.
    // Compare the contents and not the pointers, because equal literals need not share an address.
    const char* name;
    // Equal to the constant of the same name, but not a unique key. 3301, 3302, 3303, 3306 and
    // 3307 each occur twice, once for a print command and once for a control of the invitation
    // dialog, while 3304 and 3305 occur only for the dialog. A search by number from the front
    // finds the command first: 3301 gives CmdPrintGuestList before InviteLabels. Code that
    // collects the topics by number has to allow for these repeats.
    quint32 context;
};

// Turns the same row into an array element, so X(GuestLastName, 2101) becomes
// Entry{"GuestLastName", 2101} followed by a comma. The # operator makes the text from the name as
// it is spelled in the list. The comma after the last element is allowed in a braced initializer,
// so the last row needs no special form. The braces also guard the number: a negative constant
// would be a narrowing conversion to quint32 and fail to compile here, though the plain assignment
// used for the constants would accept it and wrap.
#define PLANNER_HELP_ENTRY(name, number) Entry{#name, number},
// The array takes its length from the list, so a new row is included without a count to maintain,
// and a range-based for loop visits all of it. The order is that of the list, from GuestLastName
// (2101) to SysTaskList (64044), and it is not sorted by number: CmdPrintAddressLabels (3349) is
// followed by 3360 to 3364 and only then by CmdWhatsDue (3350). A search by number therefore has
// to be linear, or work on a sorted copy. The contents are fixed at compile time, so static
// initializers in other files can read the array without depending on initialization order.
inline constexpr Entry All[] = {PLANNER_HELP_CONTEXTS(PLANNER_HELP_ENTRY)};
#undef PLANNER_HELP_ENTRY

} // namespace helpctx
