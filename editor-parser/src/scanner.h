// The statement scanner's entry points.
#ifndef PLISCAN_SCANNER_H
#define PLISCAN_SCANNER_H

#include "ls_instance.h"

struct TokenStream {
  LexToken current;
  LexToken pending; // the token after an embedded %INCLUDE
  bool hasPending = false;
};

void setScanStart(LS_INSTANCE &inst, EDIT_HANDLE *editor, EDIT_LINE *line);
int scan(LS_INSTANCE &inst, EDIT_HANDLE *editor, EDIT_LINE *line, const char *command);

#endif
