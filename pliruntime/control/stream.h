// Private interfaces of stream I/O shared by the item drivers.
#pragma once

#include "pli_files.h"

#include <string>

namespace pli {

// The next input character, crossing record ends; false at end of file (the
// end-of-file flag is then set).
bool stream_next_char(PLI_FCB *fcb, char &c);

// The input cursor. scan_room is the size of the area a cursor over a record
// of length characters needs; scan_attach places the cursor in such an area;
// scan_record makes the scanning copy of the current record (after a record
// routine read it); scan_text is what the scanner reads: the copy, or the
// record itself on a block without a cursor.
int32_t scan_room(int32_t length);
void scan_attach(PLI_FCB *fcb, void *area, int32_t length);
void scan_record(PLI_FCB *fcb);
const char *scan_text(const PLI_FCB *fcb);
// A character that opens a quoted string in the scanning copy.
bool is_quote(const PLI_FCB *fcb, char c);

// A file being closed is no longer the terminal pending-line file.
void forget_console_line(const PLI_FCB *fcb);
// A closed file's last line is no longer open on its device.
void forget_line_end(const PLI_FCB *fcb);

// Places an item's text, built in ASCII, translated to EBCDIC when the file
// (or the STRING target) holds EBCDIC and the program's data are ASCII.
void put_item_text(PLI_STREAM_REQUEST *request, std::string text);

// A GRAPHIC value (characters double-byte characters) to the target.
void graphic_to_target(const void *bytes, uint32_t characters, const PLI_STREAM_SLOT &target);

// The text of the source item as PUT LIST and PUT DATA write it, strings
// always quoted.
std::string list_item_text(const PLI_STREAM_REQUEST *request);

// The list-directed field width of a coded arithmetic item.
int32_t list_arithmetic_width(const PLI_DESCRIPTOR &descriptor);

// Held across a run-time call of a stream statement: when the call is left by an unwind (a GO TO
// out of an ON-unit), the statement is abandoned: its pushed format frames and, for GET/PUT
// STRING, its string block are freed. A call that returns, also after a resumed ON-unit, keeps
// them for the rest of the statement.
class StringStatementGuard {
public:
  explicit StringStatementGuard(PLI_STREAM_REQUEST *request);
  ~StringStatementGuard();
  StringStatementGuard(const StringStatementGuard &) = delete;
  StringStatementGuard &operator=(const StringStatementGuard &) = delete;

private:
  PLI_STREAM_REQUEST *request_;
  int unwinding_;
};

} // namespace pli
