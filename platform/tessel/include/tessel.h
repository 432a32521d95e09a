// The Tessel editor's operations as its parsers call them (editor stand-in).
#ifndef TESSEL_TESSEL_H
#define TESSEL_TESSEL_H

#include <cstddef>
#include <cstdint>

extern "C" {

// A line element of a document; the editor's own data follows the link.
struct EDIT_LINE {
  EDIT_LINE *next; // null after the last line
};

struct EDIT_ANCHOR {
  EDIT_LINE *first;
};

// Bit 3 of EDIT_VIEW::flags: the view wants lexdrop for every line read.
constexpr uint32_t EDIT_VIEW_LEXDROP = 0x8;

struct EDIT_VIEW {
  void *reserved[4];
  EDIT_ANCHOR *anchor;
  EDIT_LINE *last;
  uint32_t flags;
};

struct EDIT_HANDLE {
  void *reserved[2];
  EDIT_VIEW *view;
};

// One auto-indent entry as the parser keeps it and the indent dialog edits it.
struct AI_ENTRY {
  char *name;
  int32_t indent;
  int32_t second;
};

// A table block: a 32-bit count followed by its entries.
struct AI_TABLE {
  uint32_t count;
  AI_ENTRY entries[1];
};

// The value starts at the buffer's ninth byte; the result points to it, or is
// null when the parameter is not set.
const char *EditQueryParameter(EDIT_HANDLE *h, const void *scope, const char *name, char *buffer,
                               size_t size);
int EditSearchPath(EDIT_HANDLE *h, const char *name, char *buffer, int size, int a, int b);
int EditQueryText(EDIT_HANDLE *h, EDIT_LINE *line, uint16_t *length, const char **text);
int EditQueryStyle(EDIT_HANDLE *h, EDIT_LINE *line, uint16_t *length, char *buffer, size_t size);
int EditSetStyle(EDIT_HANDLE *h, EDIT_LINE *line, int length, const char *styles);
int EditQueryClass(EDIT_HANDLE *h, EDIT_LINE *line, uint32_t *word);
int EditSetClass(EDIT_HANDLE *h, EDIT_LINE *line, uint32_t word);
int EditQueryLineNumber(EDIT_HANDLE *h, EDIT_LINE *line);
EDIT_LINE *EditPreviousLine(EDIT_HANDLE *h, EDIT_LINE *line);
int EditIsShowLine(EDIT_LINE *line);
int EditQueryCursor(EDIT_HANDLE *h, EDIT_LINE **line, uint16_t *column);
int EditSetCursor(EDIT_HANDLE *h, EDIT_LINE *line, int column);
int EditSetText(EDIT_HANDLE *h, EDIT_LINE *line, int length, const char *text);
int EditQueryTextMods(EDIT_HANDLE *h, EDIT_LINE *line, uint16_t *changed);
int EditCheckMenuItem(EDIT_HANDLE *h, uint16_t id, int checked);
int EditSetFilters(EDIT_HANDLE *h, int on);
int EditSetStop(EDIT_HANDLE *h, const char *name);
int EditResetStyles(EDIT_HANDLE *h);
int EditInvokeCommand(EDIT_HANDLE *h, int flags, const char *command, const char *argument);
int EditDisplayMessage(EDIT_HANDLE *h, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
void lexdrop(EDIT_VIEW *view, EDIT_LINE *line);
// Low 16 bits 0: the message text is in the 512-byte buffer.
uint32_t LoadMessage(int number, const char *file, const char *const *inserts, int count,
                     char *buffer, uint8_t *out);
uint32_t UtilAIAutoIndent(EDIT_HANDLE *h, const char *language, AI_ENTRY *entries, uint32_t count);
const char *TesselConfigPLIMSGFILE(void);
}

#endif
