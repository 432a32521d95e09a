// Driving the editor stand-in: documents, parameters, scripted answers and the call log.
#ifndef TESSEL_TESSEL_DRIVER_H
#define TESSEL_TESSEL_DRIVER_H

#include "tessel.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessel {

// A document with one view; the handle stays valid until closeDocument.
EDIT_HANDLE *openDocument(const std::vector<std::string> &lines);
// Reads a text file (lines end with LF; a CR before it is kept as text). Null when unreadable;
// std::bad_alloc when the memory runs out.
EDIT_HANDLE *openDocumentFile(const std::string &path);
void closeDocument(EDIT_HANDLE *h);

int lineCount(EDIT_HANDLE *h);
EDIT_LINE *lineAt(EDIT_HANDLE *h, int number); // 1-based, null outside
std::string lineText(EDIT_LINE *line);
std::string lineStyles(EDIT_LINE *line);
uint32_t lineClass(EDIT_LINE *line);
void setLineClass(EDIT_LINE *line, uint32_t word);
void setLineStyles(EDIT_LINE *line, const std::string &styles);
// Replaces a line's text and marks it changed.
void editLine(EDIT_HANDLE *h, int number, const std::string &text);
// Inserts a line after line `after` (0: at the top), marked changed; returns it.
EDIT_LINE *insertLine(EDIT_HANDLE *h, int after, const std::string &text);
// A show line is not part of the document text.
EDIT_LINE *insertShowLine(EDIT_HANDLE *h, int after, const std::string &text);
void clearChanged(EDIT_HANDLE *h);
void setCursor(EDIT_HANDLE *h, int line, int column);
std::pair<int, int> cursor(EDIT_HANDLE *h);
void setViewFlags(EDIT_HANDLE *h, uint32_t flags);

// Parameters: scope null for global ones, else the scope pointer the caller passes.
void setParameter(const void *scope, const std::string &name, const std::string &value);
void clearParameters();
// Folders EditSearchPath looks in, in order.
void setSearchPath(const std::vector<std::string> &folders);
void setMessageFile(const std::string &path);
// Result of every later EditCheckMenuItem.
void setMenuResult(int result);
// Result of UtilAIAutoIndent and the indent values it sets by name.
void setAutoIndentScript(uint32_t result, const std::vector<std::pair<std::string, int>> &set);
// Makes an operation fail (non-zero result) from now on, or no longer.
void setFailing(const std::string &operation, bool failing);

// Every operation appends one line to the log: its name and its arguments.
const std::vector<std::string> &callLog();
// Adds a line for an operation outside the editor (a fake library a test loads).
void logCall(const std::string &operation, const std::string &arguments);
int callCount(const std::string &operation);
// Keeps counting but stops (or restarts) writing log lines; for benchmarks.
void setLogText(bool on);
// Writes log lines only for the operations KEEP accepts (all when null).
void setLogFilter(bool (*keep)(const std::string &operation));
void clearLog();
// Lines shown through EditDisplayMessage.
std::vector<std::string> messages();

// One line per document line: number, text, style letters, class word in hex.
std::string dump(EDIT_HANDLE *h);

// Resets every setting, the log and all documents.
void reset();

} // namespace tessel

#endif
