// Test control of the fake toolkit (the ORXDFTK1.so of the window program's
// tests). The same script lines that TKUIFAKE_SCRIPT names can be given here.
//
// Script lines ("#" starts a comment):
//   call NAME [rc=N] [done=N] [after=MS | hold]
//     The next call of NAME (cma_, dba_, dbd_ or a plain dbs_/dbx_ action) returns
//     rc (default 0). A queued request's completion carries done (default 0)
//     and is posted at once, AFTER milliseconds later on the drivable clock,
//     or when the test releases it. Lines of one NAME are used in order.
//   answer NAME VALUE...
//     What the query NAME answers from now on: its return code first (for
//     the cms_fct_ words and cms_remote the value itself), then its outputs;
//     texts in double quotes with \" and \\ escapes. Outputs come in the
//     order of the function's parameters; a list (ids, texts) is every value
//     after the code; a location is four values: part, line, view, word.
//     Texts, lists and records stay valid until the next completion, except
//     what the real toolkit hands over (plain char * texts, the ambiguous
//     context ids, the location and text of a context from an address),
//     which the caller frees. The fake always fetches a part's entries.
//     The register and stack details answer the description count, the id,
//     title and two bytes of each description, then the word count and the
//     words (the default group ids of the registers).
//   once NAME VALUE...
//     One answer of the query NAME, used by its next call before any answer
//     line; lines of one NAME are used in order.
//   stgline ID LINE "ADDRESS1" "ADDRESS2" "CONTENTS1" "CONTENTS2"
//     Line LINE of storage view ID in the cache: dbs_storage_get_line_address
//     and dbs_storage_get_line_contents answer its texts of kind 1 or 2
//     (before any answer line of theirs); a later line for the same ID and
//     LINE replaces its texts.
//   conduit PATH [ATTRIBUTE]
//     The conduits hold lines of the text file PATH, each with the attribute
//     byte ATTRIBUTE (default 0): a conduit opened is
//     number 1, dba_view_get_text sends the lines asked for (clipped to the
//     file), dbs_view_get_changed makes them the held lines, and
//     dbs_view_get_text_info and dbs_view_get_line answer from those (206
//     for a line not held).
//   monnode ID MONITOR PARENT KIND "NAME" "VALUE" REP ITEMS [ALLOWED...]
//     A node of MONITOR's cached tree (PARENT 0: its root), with the node
//     kind byte, name, value text, current representation, the element
//     count of an aggregate and the allowed representations. Children come
//     in the order of their lines; a line for a known ID changes its fields
//     in place (a new value for the next reply). dbs_mon_get_root and the
//     node queries answer from these nodes, and a node's handle stays valid
//     until a reset.
//
// The log has one line per call and per posted completion, in order:
// "NAME(arg=value, ...)" or "post(message=N, param1=0x...)", then a tab and
// "@T", T numbering the threads in the order they first appear. A query that
// has no answer returns 99 and its line starts with "UNSCRIPTED ".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tkfake {

// Forgets the script, the log, the message numbers and every completion not
// yet posted.
void reset();
// Adds the lines of TEXT to the script; false (and nothing added) when a line
// cannot be read, with the reason in ERROR.
bool loadScript(std::string_view text, std::string *error = nullptr);

// Off, calls are not written to the log (nor to TKUIFAKE_LOG) and cost no
// argument texts: for benchmarks that judge the caller, not the fake. On
// until turned off; a reset leaves it as it is.
void setRecording(bool on);

std::vector<std::string> log();
// The log lines without their thread mark.
std::vector<std::string> calls();
// The thread mark of log line INDEX (1 is the first thread that called).
int threadOf(size_t index);
size_t unscriptedCount();

// Held completions: how many wait, and posts the oldest (false when none).
size_t heldCount();
bool releaseHeld();

// Waits until COUNT lines of the log start with PREFIX (for a test thread
// that drives the clock while the UI thread waits in the program).
void waitForLog(std::string_view prefix, size_t count = 1);

// What one dba_bkpt_set or dba_bkpt_replace was given: the 78-byte location
// block in its packed little-endian layout, where a text's 4 bytes hold 1
// when the text is there and 0 for none, the texts by their offsets, and the
// 12-byte kind extension (16-bit, 32-bit, 16-bit, 32-bit word).
struct BreakpointBlock {
  std::string function;
  uint16_t token = 0;
  uint32_t id = 0; // replace only
  uint32_t thread = 0;
  std::array<uint8_t, 12> extension{};
  std::array<uint8_t, 78> bytes{};
  std::map<size_t, std::string> texts;

  uint8_t byteAt(size_t offset) const { return bytes.at(offset); }
  uint32_t wordAt(size_t offset) const {
    return uint32_t(bytes.at(offset)) | uint32_t(bytes.at(offset + 1)) << 8 |
           uint32_t(bytes.at(offset + 2)) << 16 | uint32_t(bytes.at(offset + 3)) << 24;
  }
};
// Every block since the last reset, in call order.
std::vector<BreakpointBlock> breakpointBlocks();

} // namespace tkfake
