// W-code files: opening, reading, blocks and records.
#include "wcode/reader.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "objout/output.h"
#include "select/select.h"
#include "symbols/pool.h"
#include "symbols/static_data.h"
#include "wcode/profile.h"
#include "wcode/prologue.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

WcodeReader wcode_reader;
WcodeInputFile *wcode_inputs[4] = {};

namespace {

// Low byte first, and signed: a stored length of 0x8000 or more comes out negative and so fails
// the minimum length test in wcode_next_record.
int16_t get16(const uint8_t *p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// Goes on after partial reads and interrupted calls, so a result below `count` means end of file.
// On failure the answer is -1 and the bytes already read are not reported.
int64_t read_fd(int fd, uint8_t *dest, uint32_t count, int *error) {
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd, dest + done, count - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      *error = errno;
      return -1;
    }
    if (n == 0)
      break;
    done += static_cast<uint32_t>(n);
  }
  return done;
}

[[noreturn]] void fatal_with(int number, const std::string &insert) {
  MsgContext *msg = msg_get();
  msg_add_insert(msg, insert);
  msg_fatal(msg, number);
}

int64_t read_block(WcodeInputFile *in, uint8_t *dest, uint32_t count) {
  return wcode_read(dest, count, in);
}

// Runs the work due between two input files. The phase number is raised only after those calls, so
// whatever they reach still sees the old phase. Phase 3 has no input and ends the unit.
void change_phase() {
  WcodeReader &r = wcode_reader;
  r.left = r.pos = 0;
  r.short_read = false;
  if (r.phase == 0) {
    if (backend_options.object_wanted)
      prologue_services().emit_unit_prologue_object();
    r.phase = 1;
    return;
  }
  if (r.phase == 1) {
    static_services().static_finish_unit();
    if (backend_options.object_wanted)
      output_services().finish_data_sections();
    if (backend_options.listing_wanted || backend_options.second_listing_wanted)
      prologue_services().emit_unit_prologue_listing();
    if (select_services().thunks_queued())
      select_services().cg_emit_thunk_procs();
    r.phase = 2;
    return;
  }
  r.phase = 3;
}

WcodeInputFile *current_input() {
  return wcode_reader.phase <= 2 ? wcode_inputs[wcode_reader.phase] : nullptr;
}

} // namespace

// Takes the first entry of the value: `/a;/b` gives `/a`, and `"/a;b";/c` gives `/a;b`, as quotes
// protect the semicolon. One trailing separator is dropped because the caller adds its own. False
// means an unclosed quote.
bool wcode_tmp_directory(const char *value, std::string &dir) {
  std::string v = value;
  if (!v.empty() && v[0] == '"') {
    auto close = v.find('"', 1);
    if (close == std::string::npos)
      return false;
    dir = v.substr(1, close - 1);
  } else {
    dir = v.substr(0, v.find(';'));
  }
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/'))
    dir.pop_back();
  return true;
}

// With TMP set to `/tmp/`, `x` becomes `/tmp/x`; a name that starts with a slash is used as it is.
std::string wcode_input_path(const std::string &name) {
  const char *tmp = std::getenv("TMP");
  if (tmp == nullptr || (!name.empty() && name[0] == '/'))
    return name;
  std::string dir;
  if (!wcode_tmp_directory(tmp, dir))
    msg_fatal(msg_get(), MSG_BAD_TMP);
  if (dir.empty())
    return name;
  return dir + "/" + name;
}

WcodeInputFile *wcode_open(const std::string &name) {
  auto *in = new WcodeInputFile; // owned by the reader until wcode_close
  in->name = name;
  in->path = wcode_input_path(name);
  in->handle = ::open(in->path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in->handle < 0) {
    // Copied before the delete, since both messages print the path.
    std::string path = in->path;
    delete in;
    // The back end's line names the file; standard error says why it cannot be opened.
    if (!backend_options.messages_suppressed)
      std::fprintf(stderr, "backend: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    msg_severe_error("%s : severe error : Error occurred while opening file %s \n", path.c_str());
  }
  return in;
}

void wcode_close(WcodeInputFile *in) {
  if (in == nullptr)
    return;
  if (in->handle >= 0 && ::close(in->handle) != 0) {
    in->last_error = errno;
    MsgContext *msg = msg_get();
    msg_add_insert(msg, in->name);
    msg_issue(msg, MSG_CLOSE_INPUT, 12);
  }
  // An owned image is released with free, so it must come from malloc.
  if (in->memory_owned)
    std::free(in->memory);
  delete in;
}

// Serves the memory image first and the file after it. With 10 bytes left in memory and 16 wanted,
// 10 are copied and 6 come from the file. A result below `count` means the input is at its end.
int64_t wcode_read(void *dest, uint32_t count, WcodeInputFile *in) {
  auto *out = static_cast<uint8_t *>(dest);
  uint32_t given = 0;
  if (in->memory != nullptr) {
    uint32_t have = in->mem_end - in->mem_pos;
    uint32_t k = have < count ? have : count;
    std::memcpy(out, in->memory + in->mem_pos, k);
    in->mem_pos += k;
    given = k;
    if (given == count)
      return given;
    if (in->memory_owned)
      std::free(in->memory);
    in->memory = nullptr;
    in->memory_owned = false;
    if (!in->reopen)
      return given;
    in->reopen = false;
    in->handle = ::open(in->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in->handle < 0) {
      in->last_error = errno;
      fatal_with(MSG_OPEN_INPUT, in->path);
    }
    // `position` counts only bytes read through the handle, so it must already hold the file
    // offset at which the image leaves off.
    if (::lseek(in->handle, static_cast<off_t>(in->position), SEEK_SET) < 0) {
      in->last_error = errno;
      fatal_with(MSG_READ_INPUT, in->name);
    }
  }
  if (in->handle < 0)
    return given;
  int64_t n = read_fd(in->handle, out + given, count - given, &in->last_error);
  if (n < 0)
    fatal_with(MSG_READ_INPUT, in->name);
  in->position += static_cast<uint64_t>(n);
  return given + n;
}

// Answers a pointer into the image when all of the block is there, which lives only as long as the
// image; otherwise a pool copy, its size rounded up to a multiple of 4 (13 takes 16). Null means
// too few bytes.
const uint8_t *wcode_load_block(WcodeInputFile *in, uint32_t count) {
  if (in->memory != nullptr && in->mem_end - in->mem_pos >= count) {
    const uint8_t *p = in->memory + in->mem_pos;
    in->mem_pos += count;
    return p;
  }
  auto *block = static_cast<uint8_t *>(pool_alloc((count + 3) & ~3u));
  if (wcode_read(block, count, in) != count)
    return nullptr;
  return block;
}

void wcode_open_inputs(const std::string names[4]) {
  // Reads the globals when a message is issued, not now, so messages name the record being read at
  // that moment.
  msg_set_input_position([](std::string &file, uint64_t &offset) {
    const WcodeInputFile *in = wcode_inputs[wcode_reader.record_input];
    if (in != nullptr)
      file = in->name;
    offset = wcode_reader.record_offset;
  });
  for (int i = 0; i < 4; ++i)
    wcode_inputs[i] = wcode_open(names[i]);
  wcode_reader_reset();
}

void wcode_close_inputs() {
  for (auto &in : wcode_inputs) {
    wcode_close(in);
    in = nullptr;
  }
}

// Callers go on as if their check had passed, so they depend on this not returning.
void wcode_bad_record() {
  const WcodeInputFile *in = wcode_inputs[wcode_reader.record_input];
  msg_bad_input(in ? in->name : std::string("(N/A)"), wcode_reader.record_offset);
}

// Answers the current record without consuming it: until wcode_advance is called, the same record
// comes back. The pointer leads into the reader's buffer and is stale once the buffer is refilled.
const uint8_t *wcode_next_record() {
  WcodeReader &r = wcode_reader;
  for (;;) {
    WcodeInputFile *in = current_input();
    if (in == nullptr)
      return nullptr;
    if (r.left == 0) {
      if (r.short_read) {
        change_phase();
        continue;
      }
      r.buffer_offset = in->position;
      int64_t n = read_block(in, r.buffer, wcp::BLOCK_SIZE);
      r.pos = 0;
      r.left = static_cast<uint32_t>(n);
      // Marks the last block of the file; the phase changes only after its records are used up. A
      // file that ends exactly on a block boundary is noticed by the next read, which gives 0.
      if (n < static_cast<int64_t>(wcp::BLOCK_SIZE))
        r.short_read = true;
      if (n == 0) {
        change_phase(); // only the end of ".w" ends the unit
        continue;
      }
    }
    r.record_input = r.phase;
    r.record_offset = r.buffer_offset + r.pos;
    if (r.left >= 2) {
      int16_t len = get16(r.buffer + r.pos);
      if (len < wcp::REC_HEADER)
        wcode_bad_record();
    }
    // With a single byte left the length cannot be read yet, so a header's worth is asked for,
    // which forces a refill.
    uint32_t need = r.left >= 2 ? static_cast<uint32_t>(get16(r.buffer + r.pos)) : wcp::REC_HEADER;
    if (need > r.left) {
      if (r.short_read)
        wcode_bad_record(); // runs past the end of the file
      // The record straddles two blocks: its first part moves to the front and the buffer is
      // filled up behind it.
      std::memmove(r.buffer, r.buffer + r.pos, r.left);
      r.buffer_offset = r.record_offset;
      r.pos = 0;
      int64_t n = read_block(in, r.buffer + r.left, wcp::BLOCK_SIZE - r.left);
      if (r.left + n < wcp::BLOCK_SIZE)
        r.short_read = true;
      r.left += static_cast<uint32_t>(n);
      continue; // look at the record again
    }
    const uint8_t *rec = r.buffer + r.pos;
    // Numbers above this, such as 128 and 129, are made by the statement builder and may not come
    // from a file.
    if (rec[wcp::REC_OPERATOR] >= 127)
      wcode_bad_record();
    return rec;
  }
}

// Uses the length again without a check, so wcode_next_record must have accepted the record first.
void wcode_advance() {
  WcodeReader &r = wcode_reader;
  uint32_t len = static_cast<uint32_t>(get16(r.buffer + r.pos));
  r.pos += len;
  r.left -= len;
}

void wcode_skip_block() {
  wcode_reader.pos += wcode_reader.left;
  wcode_reader.left = 0;
}

const char *wcode_ws_text(uint32_t offset, uint32_t length) {
  if (length == 0)
    return "";
  const WcodeReader &r = wcode_reader;
  // Comparing with the space left avoids overflow in offset + length: with size 100, offset 90 and
  // length 20, 20 exceeds 10. The text is not terminated here; callers need the length.
  if (!r.ws_loaded || offset > r.ws_size || length > r.ws_size - offset)
    wcode_bad_record();
  return reinterpret_cast<const char *>(r.ws_base + offset);
}

void wcode_load_ws(uint32_t size) {
  WcodeInputFile *ws = wcode_inputs[WC_IN_WS];
  struct stat st {};
  // A FIFO or device has no size to tell: a short read says it holds too little.
  if (ws == nullptr || ws->handle < 0 || ::fstat(ws->handle, &st) != 0 ||
      (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) < size))
    wcode_bad_record();
  // A repeated request is accepted if it asks for no more than was loaded.
  if (wcode_reader.ws_loaded) {
    if (size > wcode_reader.ws_size)
      wcode_bad_record();
    return; // loaded once for the unit
  }
  const uint8_t *base = size ? wcode_load_block(ws, size) : reinterpret_cast<const uint8_t *>("");
  if (base == nullptr)
    wcode_bad_record();
  wcode_reader.ws_base = base;
  wcode_reader.ws_size = size;
  wcode_reader.ws_loaded = true;
}

void wcode_reader_reset() {
  WcodeReader &r = wcode_reader;
  r.phase = 0;
  r.left = r.pos = 0;
  r.short_read = false;
  r.buffer_offset = 0;
  r.ws_base = nullptr;
  r.ws_size = 0;
  r.ws_loaded = false;
  r.record_input = 0;
  r.record_offset = 0;
}
