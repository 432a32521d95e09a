// The client canvas of a dialog, holding the dialog's companion object.
#include "dialogs/dialog_client.hpp"

DebuggerDialogClient::DebuggerDialogClient(unsigned long id, IWindow *parent, IWindow *owner,
                                           void *companion)
    : IMultiCellCanvas(id, parent, owner), companion_(companion) {}
