// CLOSE: pending output completed, the access method's file closed, the
// control block and its buffers freed, and the file record put back into the
// file's cell (or, in release mode, discarded).
#include "internal.h"
#include "pli_files.h"
#include "stream.h"

#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

constexpr int slot(int32_t code) { return (code - PLI_OP_INVALID) / 4; }

struct CloseEntry {
  PLI_FILE_BLOCK *block;
  PLI_FILE_RECORD *record;
  PLI_FILE_DCL *file;
  intptr_t state;
};

void release(void *block) {
  if (block != nullptr)
    ORXPPGDL(0, &block);
}

bool is_named(const PLI_FILE_RECORD *record, const char *name) {
  const size_t length = std::strlen(name);
  return record->name_length == static_cast<int16_t>(length) &&
         std::memcmp(record->name, name, length) == 0;
}

// Writes what the open file still holds and closes its stream.
void complete_and_close(PLI_FCB *fcb, PLI_FILE_DCL *file, bool release_mode) {
  pli::forget_console_line(fcb);
  fcb->state_flags |= 0x20;
  if (release_mode)
    fcb->state_flags |= 0x10;
  const uint32_t a = fcb->attributes;
  const bool in_error = (fcb->unusable_flags & 0x80) != 0;
  if (!in_error && (a & PLI_ATTR_STREAM) && (a & PLI_ATTR_OUTPUT) &&
      (fcb->position > 0 || (fcb->sharing_flags & 0x20)) && fcb->nodes_used != nullptr) {
    // The current line is ended as a PUT SKIP would end it.
    fcb->stream_flags &= ~0x04u;
    reinterpret_cast<PLI_STREAM_RECORD_ROUTINE>(fcb->nodes_used)(fcb);
  }
  pli::forget_line_end(fcb);
  if (!in_error && !(a & PLI_ATTR_STREAM) && (fcb->statement_flags & 0x20) && fcb->type != 13) {
    // A located record still waits: the LOCATE entry writes it and stops.
    PLI_RECORD_STATEMENT statement{};
    statement.operation = PLI_OP_LOCATE;
    statement.options = (a & PLI_ATTR_KEYED) ? 0x20001000u : 0x1000u; // LOCATE [KEYFROM]
    PLI_STATEMENT_REQUEST request{0, file, &statement};
    pliFileCall(&fcb->head, PLI_OP_LOCATE, &request);
  }
  const int fd = static_cast<int>(fcb->handle);
  if (fcb->access_method == 0x20) {
    if ((a & PLI_ATTR_OUTPUT) && (fcb->type == 2 || fcb->type == 4) &&
        lseek(fd, 0, SEEK_END) >= 0) {
      const char eof = 0x1A;
      [[maybe_unused]] const ssize_t written = write(fd, &eof, 1);
    }
    // Standard input, output and error stay open.
    if (fd > 2)
      close(fd);
  } else if (fcb->access_method == 0x30 || fcb->access_method == 0x2C) {
    pliCloseKeyed(fcb);
  } else if (fcb->access_method == 0x24) {
    pliCloseRdx(fcb);
  } else if (fcb->access_method == 0x38) {
    pliCloseKvx(fcb);
  }
  if (a & PLI_ATTR_STREAM) {
    release(fcb->io_area);
    release(fcb->record_buffer);
  } else {
    release(fcb->io_area);
  }
  release(fcb->buffer);
  if (fcb->head.operations[slot(PLI_OP_FULL_NAME)] != ORXBOFC1.operations[slot(PLI_OP_FULL_NAME)])
    release(reinterpret_cast<void *>(fcb->head.operations[slot(PLI_OP_FULL_NAME)]));
}

} // namespace

extern "C" {

intptr_t pliCloseList(void *first_request) {
  auto *first = static_cast<PLI_OPEN_REQUEST *>(first_request);
  if (first == nullptr)
    return 0;
  pli::LockGuard lock(pli::RunTimeLock::StorageFile);
  const bool release_mode = first->options != nullptr;
  std::vector<CloseEntry> entries;
  for (PLI_OPEN_REQUEST *r = first; r != nullptr; r = r->next) {
    PLI_FILE_DCL *file = r->file;
    PLI_FIND_REQUEST find{file, nullptr, 0};
    pliFileCall(pliFileBlock(file), PLI_OP_FIND, &find);
    if (find.found == 1 || find.found == 2)
      file->cell = find.cell;
    PLI_FILE_BLOCK *block = pliFileBlock(file);
    const intptr_t state = pliFileCall(block, PLI_OP_STATE, nullptr);
    if (state != PLI_STATE_OPEN && !(release_mode && state == PLI_STATE_CLOSED))
      continue;
    bool named = false;
    for (const CloseEntry &e : entries)
      named = named || e.block == block;
    if (named)
      continue;
    PLI_FILE_RECORD *record =
        reinterpret_cast<PLI_FILE_RECORD *>(state == PLI_STATE_OPEN ? block->owner : block);
    entries.push_back({block, record, file, state});
  }
  for (const CloseEntry &e : entries)
    if (e.state == PLI_STATE_OPEN)
      complete_and_close(reinterpret_cast<PLI_FCB *>(e.block), e.file, release_mode);
  for (const CloseEntry &e : entries)
    if (e.state == PLI_STATE_OPEN)
      release(e.block);
  for (const CloseEntry &e : entries) {
    PLI_FILE_RECORD *record = e.record;
    if (release_mode && !is_named(record, "PLIDUMP")) {
      pliUnchainFileRecord(record);
      record->cell = &ORXBOFC1;
      // The constant's cell word points into the record: give it back its own
      // cell, which answers the not-open block again.
      auto **own = static_cast<PLI_FILE_BLOCK **>(record->original_cell);
      *own = &ORXBOFC1;
      if (e.file->cell == &record->cell)
        e.file->cell = own;
      release(record);
    } else {
      record->head.owner = &record->head;
      record->cell = &record->head;
    }
  }
  return 0;
}

void pliCloseAllFiles() {
  std::vector<PLI_FILE_RECORD *> open;
  for (PLI_FILE_RECORD *r = pliFileRecords(); r != nullptr; r = r->head.link)
    if (pliFileCall(r->cell, PLI_OP_STATE, nullptr) == PLI_STATE_OPEN)
      open.push_back(r);
  for (PLI_FILE_RECORD *r : open) {
    PLI_OPEN_REQUEST request{nullptr, &r->dcl, nullptr};
    pliCloseList(&request);
  }
}

} // extern "C"
