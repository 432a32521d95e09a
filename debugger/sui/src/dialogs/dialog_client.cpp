#include "dialog_client.hpp"

DebuggerDialogClient::DebuggerDialogClient(unsigned long id, IWindow *parent, IWindow *owner,
                                           void *companion)
    : IMultiCellCanvas(id, parent, owner), companion_(companion) {}
