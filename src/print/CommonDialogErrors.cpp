// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/CommonDialogErrors.h"

#include "store/Notify.h"

namespace {

// Remembers the last error code a common dialog reported and turns it into a message box.
// SetCommonDialogError stores the code, and ShowCommonDialogError later reads it, looks up its
// text through CommonDialogErrorText and shows it. The code is shared by the whole process, so a
// later report replaces an earlier one.
struct CommonDialogText {
    unsigned code;
    const char* text;
};

// Each code appears once, and the search does not depend on the order. The texts are read as
// Latin-1.
constexpr CommonDialogText kCommonDialogMessages[] = {
    {0x0001, "Invalid lStructSize value"},
    {0x0002, "Could not initialize dialog box"},
    {0x0003, "Invalid template"},
    {0x0004, "Invalid instance for template"},
    {0x0005, "Could not load specified string"},
    {0x0006, "Could not find specified resource"},
    {0x0007, "Could not load specified resource"},
    {0x0008, "Could not lock specified resource"},
    {0x0009, "Could not allocate memory for internal structures"},
    {0x000A, "Could not lock memory"},
    {0x000B, "No pointer for hook function"},
    {0x000C, "RegisterWindowMessage returned an error"},
    {0x1001, "PrintDlg unable to load required resources"},
    {0x1002, "Failed to parse strings in WIN.INI"},
    {0x1003, "Unable to return default printer (check TDevMode or TDevNames)"},
    {0x1004, "Device driver failed to load"},
    {0x1005, "Printer driver failed to initialize TDevMode struct"},
    {0x1006, "Failure during initialization of PrintDlg"},
    {0x1007, "No printer devices found"},
    {0x1008, "No default printer"},
    {0x1009, "TDevNames and TDevModes do not match"},
    {0x100A, "Unable to create Information Context"},
    {0x100B, "Unable to find specified printer in WIN.INI"},
    {0x100C, "TDevNames structure is not default printer."},
    {0x2001, "No fonts available"},
    {0x2002, "MaxSize is less than MinSize"},
    {0x3001, "Insufficient memory to subclass the window"},
    {0x3002, "Invalid File Name"},
    {0x3003, "FileName buffer is too small"},
    {0x4001, "Invalid buffer pointer"},
};

// Showing the error does not clear it: the value stays until the next SetCommonDialogError, so a
// dialog that ends without an error has to store 0.
unsigned g_commonDialogError = 0;

} // namespace

// The code is stored whole; only ShowCommonDialogError cuts it to 16 bits.
void SetCommonDialogError(unsigned code) {
    g_commonDialogError = code;
}
unsigned CommonDialogError() {
    return g_commonDialogError;
}

// Compares the full value, so 0x11007 finds nothing here, while ShowCommonDialogError reduces it
// to 0x1007 first and finds "No printer devices found".
QString CommonDialogErrorText(unsigned code) {
    for (const CommonDialogText& entry : kCommonDialogMessages) {
        if (entry.code == code) {
            return QString::fromLatin1(entry.text);
        }
    }
    return QString();
}

void ShowCommonDialogError() {
    // The test for 0 follows the mask, so a code such as 0x10000 shows nothing either.
    const unsigned code = g_commonDialogError & 0xffffu;
    if (code == 0) {
        return;
    }
    const QString text = CommonDialogErrorText(code);
    // An empty text means the code is not in the table, as with 0x100D, and leads to the general
    // message.
    if (!text.isEmpty()) {
        notify::Show(text, QStringLiteral("Error..."), notify::Icon::None, notify::Buttons::Ok);
    } else {
        notify::Show(QStringLiteral("Unknown Error"), QStringLiteral("Common Dialog Error..."),
                     notify::Icon::None, notify::Buttons::Ok);
    }
}
