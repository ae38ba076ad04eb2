// The closing questions the guest dialogs share.
#pragma once

#include <QString>
#include <functional>

class TemplateDialog;

// "Save changes ...?" with the caption "Attention!", the stop icon and Yes,
// No and Cancel. Yes saves and agrees when the save went through; No agrees
// without saving; Cancel refuses.
bool AskToSave(const QString& question, const std::function<bool()>& save);

// When the desktop session ends while the dialog is open, the dialog closes
// the ordinary way (its own checks, then its close query), and the session
// end is refused when the dialog refuses to close.
void CloseOnSessionEnd(TemplateDialog* dialog);
