// The not-open block and the routines every file block starts with: implicit
// open, file queries, FLUSH of a same-named file and lookup by name.
#include "control.h"
#include "orxws20.h"
#include "pli_files.h"
#include "stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {

// Operation codes go up in steps of 4 from PLI_OP_INVALID, which is 12 in the table below. Code 36
// gives (36 - 12) / 4 = 6, the seventh entry.
constexpr int slot(int32_t code) { return (code - PLI_OP_INVALID) / 4; }

// New records go in at the head, so a search meets the latest one first.
PLI_FILE_RECORD *g_records = nullptr;

// The state of a block is held by which of these functions sits in its PLI_OP_STATE slot;
// set_state changes the state by swapping the pointer.
intptr_t nothing(void *) { return 0; }
intptr_t state_never(void *) { return PLI_STATE_NEVER_OPENED; }
intptr_t state_closed(void *) { return PLI_STATE_CLOSED; }
intptr_t state_open(void *) { return PLI_STATE_OPEN; }

// ERROR 1000 + n for the file.
void file_error(const PLI_FILE_DCL *file, int32_t group, int32_t n) {
  ORXPERRF(PLI_ERROR, group, n, file);
}

// The shared not-open block ORXBOFC1 names itself as both self and owner, which is what makes it
// fail this test. A block with a different owner counts as open.
bool is_open_fcb(const PLI_FILE_BLOCK *block) { return block->self != block->owner; }

// A name is a 2-byte length followed by its characters. The lengths are copied out with memcpy, so
// the names need no alignment. Two names with the same zero or negative length are equal without
// any text being read.
bool same_name(const void *a, const void *b) {
  int16_t la, lb;
  std::memcpy(&la, a, 2);
  std::memcpy(&lb, b, 2);
  return la == lb && (la <= 0 || std::memcmp(static_cast<const char *>(a) + 2,
                                             static_cast<const char *>(b) + 2, la) == 0);
}

// The options pair implicit open uses for each record operation.
struct ImplicitOpen {
  int32_t code;
  uint32_t attributes;
  uint32_t excluded;
};
constexpr ImplicitOpen kImplicit[] = {
    {PLI_OP_LOCATE, PLI_ATTR_RECORD | PLI_ATTR_OUTPUT | PLI_ATTR_SEQUENTIAL | PLI_ATTR_BUFFERED,
     0x7F5EB7FE},
    {PLI_OP_WRITE, PLI_ATTR_RECORD | PLI_ATTR_OUTPUT, 0x7F5C91FE},
    {PLI_OP_REWRITE, PLI_ATTR_RECORD | PLI_ATTR_UPDATE, 0x7F5CD3FE},
    {PLI_OP_DELETE, PLI_ATTR_RECORD | PLI_ATTR_UPDATE, 0x7F5CD3FE},
    {PLI_OP_READ, PLI_ATTR_RECORD | PLI_ATTR_INPUT, 0x7F5C51FE},
};

// Opens the file with the pair; the block now answering, or null (after
// ERROR 1016) when the file is still not open.
PLI_FILE_BLOCK *open_implicitly(PLI_FILE_DCL *file, uint32_t attributes, uint32_t excluded) {
  // For a file declared UPDATE the bits 0x8000C000 are cleared from both words, so the implicit
  // open neither asks for them nor excludes them.
  if (file->attributes & PLI_ATTR_UPDATE) {
    attributes &= 0x7FFF3FFF;
    excluded &= 0x7FFF3FFF;
  }
  PLI_OPEN_OPTIONS options{};
  options.attributes = attributes;
  options.excluded = excluded;
  PLI_OPEN_REQUEST request{nullptr, file, &options};
  pliOpenFiles(&request);
  // Success is judged by fetching the file's block again, not by the result of pliOpenFiles. The
  // callers depend on this test: if ORXBOFC1 were returned, they would call the same operation on
  // it and come back here without end.
  PLI_FILE_BLOCK *block = pliFileBlock(file);
  if (!is_open_fcb(block)) {
    file_error(file, 237, 16);
    return nullptr;
  }
  return block;
}

// Opens the file with the row for the code and then repeats the same operation with the same
// argument on the new block, so the statement that caused the open is also carried out. The result
// is 0 if the open failed.
intptr_t implicit_record(int32_t code, void *argument) {
  auto *request = static_cast<PLI_STATEMENT_REQUEST *>(argument);
  for (const ImplicitOpen &entry : kImplicit)
    if (entry.code == code) {
      PLI_FILE_BLOCK *block = open_implicitly(request->file, entry.attributes, entry.excluded);
      return block == nullptr ? 0 : pliFileCall(block, code, argument);
    }
  return 0;
}

// Table entries receive the argument but not the code, so each operation needs its own small
// function to supply it.
intptr_t implicit_locate(void *a) { return implicit_record(PLI_OP_LOCATE, a); }
intptr_t implicit_write(void *a) { return implicit_record(PLI_OP_WRITE, a); }
intptr_t implicit_rewrite(void *a) { return implicit_record(PLI_OP_REWRITE, a); }
intptr_t implicit_delete(void *a) { return implicit_record(PLI_OP_DELETE, a); }
intptr_t implicit_read(void *a) { return implicit_record(PLI_OP_READ, a); }

// GET/PUT STRING: a block over the string that lives for the statement.
PLI_FILE_BLOCK *string_block(PLI_STREAM_REQUEST *request) {
  constexpr uint32_t kStringBlockSize = 416;
  const uint32_t size = std::max<uint32_t>(kStringBlockSize, sizeof(PLI_FCB));
  const PLI_DESCRIPTOR *d = request->string_descriptor;
  const bool get = (request->flags & PLI_STREAM_GET) != 0;
  // For PUT the string is a target and its present content is no input, so the length is 0 and no
  // cursor area is added.
  const auto length =
      get ? static_cast<int32_t>(pli::string_operand_length(request->string, d)) : 0;
  // GET STRING: the input cursor's area follows the block.
  const uint32_t cursor = get ? static_cast<uint32_t>(pli::scan_room(length)) : 0;
  // Block and cursor area are one allocation: the cursor begins size bytes in and shares the
  // block's lifetime.
  auto *block = static_cast<PLI_FCB *>(ORXPPGDA(size + cursor));
  std::memset(block, 0, size + cursor);
  block->head.self = &block->head;
  block->size = kStringBlockSize;
  block->request = request;
  // The table is copied so that the changes below do not touch the shared ORXBOFC1. The
  // PLI_OP_STREAM slot must then be replaced for both GET and PUT, since the copied stream_start
  // would build another string block and call itself again.
  std::memcpy(block->head.operations, ORXBOFC1.operations, sizeof block->head.operations);
  auto *data = const_cast<uint8_t *>(pli::string_operand_text(request->string, d));
  const uint32_t declared = d->str.length;
  // The buffer pointers refer to the program's string itself, so the string has to stay in place
  // for the whole statement.
  block->record_buffer = reinterpret_cast<char *>(data);
  block->current = data;
  // line_size has 16 bits; a string declared with 40000 characters gets 32767.
  block->line_size = static_cast<int16_t>(std::min<uint32_t>(declared, 32767));
  block->attributes = PLI_ATTR_STREAM | PLI_ATTR_STRING | (get ? PLI_ATTR_INPUT : PLI_ATTR_OUTPUT);
  if (get) {
    block->line_word = length;
    block->position = 1;
    block->head.operations[slot(PLI_OP_STREAM)] = pliGetStart;
    block->head.operations[slot(PLI_OP_GET_ITEM)] = pliStreamItem;
  } else {
    block->head.operations[slot(PLI_OP_STREAM)] = pliPutStart;
    block->head.operations[slot(PLI_OP_PUT_ITEM)] = pliStreamItem;
  }
  if (d->str.flags & PLI_STR_EBCDIC)
    block->sharing_flags |= 0x40;
  if (get) {
    // The string is the only record.
    pli::scan_attach(block, reinterpret_cast<char *>(block) + size, length);
    pli::scan_record(block);
  }
  // The request learns of the block before pliFileCall starts the stream operation on it.
  request->fcb = block;
  return &block->head;
}

// Starts a GET or PUT that found no open file. With the STRING flag it builds a block over the
// string, otherwise it opens the file implicitly as STREAM INPUT or OUTPUT. Either way the same
// start operation is then passed on to the new block.
intptr_t stream_start(void *argument) {
  auto *args = static_cast<PLI_STREAM_ARGUMENTS *>(argument);
  PLI_STREAM_REQUEST *request = args->request;
  const bool get = (request->flags & PLI_STREAM_GET) != 0;
  if (request->flags & PLI_STREAM_STRING) {
    request->fcb = nullptr; // a block of an earlier run of the statement is not this one's
    pli::StringStatementGuard guard(request);
    return pliFileCall(string_block(request), PLI_OP_STREAM, argument);
  }
  PLI_FILE_BLOCK *block =
      get ? open_implicitly(args->file, PLI_ATTR_STREAM | PLI_ATTR_INPUT, 0xFFFF7F0D)
          : open_implicitly(args->file, PLI_ATTR_STREAM | PLI_ATTR_OUTPUT, 0xFFBFBF0D);
  if (block == nullptr)
    return 0;
  // The cast relies on the block head being the first member of PLI_FCB.
  request->fcb = reinterpret_cast<PLI_FCB *>(block);
  return pliFileCall(block, PLI_OP_STREAM, argument);
}

// The open block of a file of the same name, or null.
PLI_FILE_BLOCK *open_same_name(PLI_FILE_DCL *file, PLI_FILE_BLOCK ***cell) {
  // found must start at 0, because the find operation writes nothing when no record matches. 1 is
  // the one answer accepted here; 2 stands for a matching file that is closed.
  PLI_FIND_REQUEST find{file, nullptr, 0};
  pliFileCall(pliFileBlock(file), PLI_OP_FIND, &find);
  if (find.found != 1)
    return nullptr;
  if (cell != nullptr)
    *cell = find.cell;
  return *find.cell;
}

// The answer for a file that is not open; false when the query does not apply.
bool answer_not_open(const PLI_FILE_DCL *file, int32_t kind, intptr_t &result) {
  const bool zero =
      kind == 3 || kind == 5 || kind == 6 || (kind == 7 && !(file->attributes & PLI_ATTR_STREAM));
  if (zero)
    result = 0;
  return zero;
}

bool answer_open(PLI_FCB *fcb, int32_t kind, intptr_t &result) {
  const bool print = (fcb->attributes & PLI_ATTR_PRINT) != 0;
  const bool stream = (fcb->attributes & PLI_ATTR_STREAM) != 0;
  switch (kind) {
  // Kind 0 is the one that sets a value: result comes in as the new page number. It is refused for
  // a file without PRINT or for a negative number.
  case 0:
    if (print && result >= 0)
      fcb->page_number = static_cast<int32_t>(result);
    return print && result >= 0;
  case 1:
    // This flag is turned on by a short read in ORXPBFRD and off again by a successful ORXPBFSK.
    result = (fcb->state_flags & 0x40) ? 1 : 0;
    return true;
  case 2:
    result = fcb->handle;
    return true;
  case 3:
    result = 1;
    return true;
  case 4:
    if (print)
      result = fcb->page_number;
    return print;
  case 5:
    result = fcb->count;
    return true;
  case 6:
    // Kind 6 answers 0 for a file without PRINT, while kind 4 refuses such a file and so leads to
    // the ERROR.
    result = print ? fcb->line_number : 0;
    return true;
  case 7:
    if (!stream)
      result = (fcb->translation_flags & 0x80) ? 1 : 0;
    return !stream;
  case 8: {
    struct stat st {};
    // The handle is used as a file descriptor. If fstat fails the query counts as unanswered,
    // which raises the ERROR.
    if (fstat(static_cast<int>(fcb->handle), &st) != 0)
      return false;
    result = static_cast<intptr_t>(st.st_size);
    return true;
  }
  default:
    return false;
  }
}

intptr_t query(void *argument) {
  auto *request = static_cast<PLI_QUERY_REQUEST *>(argument);
  PLI_FILE_DCL *file = request->file;
  PLI_FILE_BLOCK *block = pliFileBlock(file);
  if (!is_open_fcb(block)) {
    // Another declaration with the same name may have the file open, and then its block answers.
    // The cell of this declaration is not changed, unlike in flush.
    if (PLI_FILE_BLOCK *other = open_same_name(file, nullptr))
      block = other;
  }
  const bool answered = is_open_fcb(block) ? answer_open(reinterpret_cast<PLI_FCB *>(block),
                                                         request->kind, *request->result)
                                           : answer_not_open(file, request->kind, *request->result);
  if (!answered)
    file_error(file, 227, 10);
  return 0;
}

intptr_t flush(void *argument) {
  auto *request = static_cast<PLI_STATEMENT_REQUEST *>(argument);
  PLI_FILE_BLOCK **cell = nullptr;
  PLI_FILE_BLOCK *block = open_same_name(request->file, &cell);
  if (block == nullptr)
    return 0;
  // The file takes over the cell of the open declaration, so from here on pliFileBlock finds the
  // open block for it too.
  request->file->cell = cell;
  return pliFileCall(block, PLI_OP_FLUSH, argument);
}

intptr_t find(void *argument) {
  auto *request = static_cast<PLI_FIND_REQUEST *>(argument);
  const PLI_FILE_DCL *file = request->file;
  for (PLI_FILE_RECORD *r = g_records; r != nullptr; r = r->head.link) {
    // The XOR leaves the EXTERNAL bit set when just one of the two files has it, so an external
    // and an internal file of the same name do not match.
    if (!same_name(r->dcl.name, file->name) ||
        ((r->dcl.attributes ^ file->attributes) & PLI_ATTR_EXTERNAL) != 0)
      continue;
    request->cell = &r->cell;
    // Every state but closed gives 1. The search ends at the first match, so the latest chained
    // record decides even if it is closed.
    request->found = pliFileCall(r->cell, PLI_OP_STATE, nullptr) != PLI_STATE_CLOSED ? 1 : 2;
    return 0;
  }
  return 0;
}

intptr_t set_state(void *argument) {
  auto *request = static_cast<PLI_STATE_REQUEST *>(argument);
  request->block->operations[slot(PLI_OP_STATE)] = request->flag ? state_closed : state_open;
  return 0;
}

} // namespace

extern "C" {

intptr_t pliFileInvalid(void *argument) {
  file_error(static_cast<PLI_STATEMENT_REQUEST *>(argument)->file, 237, 9);
  return 0;
}

// The position in the table is the operation code, as slot computes it, so an entry added or
// removed in the middle would shift all the codes after it. Operations with no meaning for a file
// that is not open go to nothing and give 0.
PLI_FILE_BLOCK ORXBOFC1 = {
    &ORXBOFC1,
    nullptr,
    &ORXBOFC1,
    {
        pliFileInvalid,   // 12
        nothing,          // 16
        query,            // 20
        nothing,          // 24
        pliOpenFiles,     // 28
        pliCloseList,     // 32
        stream_start,     // 36
        implicit_locate,  // 40
        implicit_write,   // 44
        implicit_rewrite, // 48
        implicit_delete,  // 52
        implicit_read,    // 56
        nothing,          // 60
        nothing,          // 64
        nothing,          // 68
        nothing,          // 72
        flush,            // 76
        nothing,          // 80
        nothing,          // 84
        nothing,          // 88
        find,             // 92
        set_state,        // 96
        state_never,      // 100
        nothing,          // 104
        nothing,          // 108
    },
    nullptr,
};

intptr_t pliFileCall(PLI_FILE_BLOCK *block, int32_t code, void *argument) {
  // A code outside the table or not a multiple of 4 gives 0 instead of an indirect call through a
  // wrong slot; 38, for example, has 38 & 3 = 2.
  if (code < PLI_OP_INVALID || code > PLI_OP_FULL_NAME || (code & 3) != 0)
    return 0;
  return block->operations[slot(code)](argument);
}

PLI_FILE_BLOCK *pliFileBlock(const PLI_FILE_DCL *file) {
  // The cell is a pointer to the word that holds the block. Declarations sharing a cell therefore
  // all see a new block as soon as that word changes.
  return *static_cast<PLI_FILE_BLOCK **>(file->cell);
}

PLI_FILE_RECORD *pliFileRecords() { return g_records; }

void pliChainFileRecord(PLI_FILE_RECORD *record) {
  record->head.link = g_records;
  g_records = record;
}

void pliUnchainFileRecord(PLI_FILE_RECORD *record) {
  // As the loop runs over the links, the head needs no special case. A record that is not chained
  // is left untouched.
  for (PLI_FILE_RECORD **p = &g_records; *p != nullptr; p = &(*p)->head.link)
    if (*p == record) {
      *p = record->head.link;
      record->head.link = nullptr;
      return;
    }
}

} // extern "C"
