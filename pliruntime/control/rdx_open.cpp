// The RDX opener: RDX keeps record files of three classes (sequential,
// relative, keyed) behind the entries of the library "rdxsvc". The opener
// queries or creates the file, checks its attributes against the PL/I
// attributes, opens it with retries while it is in use and positions it.
#include "internal.h"
#include "orxws20.h"
#include "pli_files.h"
#include "rdx.h"
#include "transmit.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The position of a name is its RdxEntry value, for example kRdxOpen = 18 for "RDXOpen". Names
// without an enumerator still take a place, so removing or moving one would make rdx_entry hand
// out the wrong function.
constexpr const char *kEntryNames[pli::kRdxEntries] = {
    "RDXClearFile",       "RDXClose",           "RDXCopyFile",     "RDXCreateAltIndex",
    "RDXCreateRecFile",   "RDXDelete",          "RDXDeleteRec",    "RDXForceBuffer",
    "RDXGetRec",          "RDXGetReplyMessage", "RDXInsertRecEOF", "RDXInsertRecKey",
    "RDXInsertRecNum",    "RDXLoadFileFirst",   "RDXLoadFileNext", "RDXModifyRec",
    "RDXQueryFileInfo",   "RDXQueryPathInfo",   "RDXOpen",         "RDXRename",
    "RDXSetBOF",          "RDXSetEOF",          "RDXSetFileInfo",  "RDXSetFirst",
    "RDXSetKey",          "RDXSetKeyFirst",     "RDXSetKeyLast",   "RDXSetKeyLimits",
    "RDXSetKeyNext",      "RDXSetKeyPrevious",  "RDXSetLast",      "RDXSetMinus",
    "RDXSetNextKeyEqual", "RDXSetNextRec",      "RDXSetPathInfo",  "RDXSetPlus",
    "RDXSetPrevious",     "RDXSetRecNum",       "RDXSetUpdateKey", "RDXSetUpdateNum",
    "RDXUnLoadFileFirst", "RDXUnLoadFileNext",  "RDXUnLockRec",
};

// Each slot holds its entry's name until the library is enabled.
void *g_entries[pli::kRdxEntries];
// Kept per entry so that pliEnableRdx can release what it fetched when the load as a whole fails.
PLI_FETCH_CONTROL g_controls[pli::kRdxEntries];

// The attributes a path query asks for, in this order.
constexpr const char *kAttributes[PLI_RDX_ATTRIBUTES] = {
    ".RDX_ACCMTHLS", ".RDX_BASFILNM", ".RDX_DELCP",    ".RDX_FILCLS",   ".RDX_EOFNBR",
    ".RDX_GETCP",    ".RDX_INSCP",    ".RDX_KEYDEF",   ".RDX_KEYDUPCP", ".RDX_MAXARNB",
    ".RDX_MODCP",    ".RDX_RECLEN",   ".RDX_RECLENCL",
};
// Indexes into kAttributes and into the result list of the query; both must keep the same order.
enum Attribute {
  kDeleteCapability = 2,
  kFileClass = 3,
  kGetCapability = 5,
  kInsertCapability = 6,
  kKeyDefinition = 7,
  kKeyDuplicates = 8,
  kModifyCapability = 10,
  kRecordLength = 11,
  kRecordLengthClass = 12,
};

// A missing file is reported with one code by the path query and with another by the open, so the
// two steps test different values.
enum : uint16_t { kInUse = 4621, kNotFoundAtQuery = 4622, kNotFoundAtOpen = 4638 };
enum : uint16_t { kEmpty = 4645, kInformation = 61975 };

bool consecutive(uint8_t organization) { return organization == 0 || organization == 128; }

// Holds the state of one open. run() calls the steps in order, and the first one that returns
// false ends the open. The attribute list starts zeroed, so present() is false for whatever the
// query did not fill in.
struct Opener {
  PLI_OPEN_CONTEXT *c;
  PLI_RDX_ATTRIBUTE list[PLI_RDX_ATTRIBUTES] = {};
  char reply[pli::kRdxReplyLength] = {};
  bool exists = false;
  int32_t file_class = 0;

  PLI_FCB *fcb() const { return c->fcb; }
  const char *name() const { return c->title->file_name; }
  bool present(Attribute a) const { return list[a].status != 0; }
  int32_t value(Attribute a, int i = 0) const { return list[a].value[i]; }
  uint16_t drain() { return pli::rdx_drain_replies(reply); }

  // Step 3.
  bool query() {
    const uint32_t a = c->attributes;
    // OUTPUT starts from an empty file unless option4 has 0x40. The result of the delete is
    // ignored: a missing file is no problem, and a file that could not be deleted shows up as
    // existing in the query that follows.
    if ((a & PLI_ATTR_OUTPUT) && !(c->title->option4 & 0x40))
      pli::rdx<PLI_RDX_DELETE>(pli::kRdxDelete)(name(), 0);
    for (int i = 0; i < PLI_RDX_ATTRIBUTES; ++i) {
      PLI_RDX_ATTRIBUTE &r = list[i];
      r.length = static_cast<int32_t>(sizeof r);
      r.name_length = static_cast<uint16_t>(std::strlen(kAttributes[i]));
      std::memcpy(r.name, kAttributes[i], r.name_length);
    }
    const int32_t result =
        pli::rdx<PLI_RDX_QUERY>(pli::kRdxQueryPathInfo)(name(), 1, list, PLI_RDX_ATTRIBUTES);
    // Results 0 and 4 both count as found. Attributes may then be absent one by one, which is why
    // later steps ask present() before value().
    if (result == 0 || result == 4) {
      exists = true;
      c->title->f1 |= 0x80;
      return true;
    }
    c->title->f1 &= static_cast<uint8_t>(~0x80);
    const uint16_t code = drain();
    // A missing file is acceptable for OUTPUT or when f1 has 0x01. The step then succeeds with
    // exists still false, and run() goes on to create().
    if (code == kNotFoundAtQuery) {
      if (!(a & PLI_ATTR_OUTPUT) && !(c->title->f1 & 0x01)) {
        pli::open_failure(c, 4);
        return false;
      }
      return true;
    }
    pli::open_failure(c, 51, 24, code);
    return false;
  }

  // Steps 4-6.
  bool check_existing() {
    PLI_FCB *f = fcb();
    const uint32_t a = c->attributes;
    if (!present(kFileClass)) {
      pli::open_failure(c, 51, f->organization == 224 ? 25 : 26);
      return false;
    }
    file_class = value(kFileClass);
    // Organization 224 accepts whatever class the file has and is replaced here by 0, 32 or 64.
    // This must come before the match test below, which knows only the resolved values.
    if (f->organization == 224)
      f->organization = file_class == PLI_RDX_SEQUENTIAL ? 0
                        : file_class == PLI_RDX_RELATIVE ? 32
                                                         : 64;
    auto capable = [&](Attribute cap) { return present(cap) && value(cap) == PLI_RDX_CAPABLE; };
    bool ok = true;
    // UPDATE needs all four capabilities, because READ, WRITE, REWRITE and DELETE are all open to
    // it. An absent capability counts as not capable.
    if (a & PLI_ATTR_INPUT)
      ok = capable(kGetCapability);
    else if (a & PLI_ATTR_OUTPUT)
      ok = capable(kInsertCapability);
    else if (a & PLI_ATTR_UPDATE)
      ok = capable(kGetCapability) && capable(kInsertCapability) && capable(kModifyCapability) &&
           capable(kDeleteCapability);
    if (!ok) {
      pli::open_failure(c, 130);
      return false;
    }
    const uint8_t org = f->organization;
    const bool matches = (consecutive(org) && file_class == PLI_RDX_SEQUENTIAL) ||
                         (org == 32 && file_class == PLI_RDX_RELATIVE) ||
                         (org == 64 && file_class == PLI_RDX_KEYED);
    // A keyed file opened without KEYED may lack a key definition; with KEYED it is refused.
    if (!matches || ((a & PLI_ATTR_KEYED) && org == 64 && !present(kKeyDefinition))) {
      pli::open_failure(c, 34);
      return false;
    }
    // Remembered for position(), which leaves a backwards keyed file alone when duplicate keys are
    // possible.
    if (present(kKeyDuplicates) && value(kKeyDuplicates) == PLI_RDX_DUPLICATES)
      f->record_flags |= 0x80;
    return true;
  }

  // Step 7.
  bool record_format() {
    PLI_FCB *f = fcb();
    const PLI_TITLE_OPTIONS &o = *c->title;
    const bool fixed_file =
        exists && present(kRecordLengthClass) && value(kRecordLengthClass) == PLI_RDX_FIXED;
    // An explicit type in the title wins, then a fixed-length file gives 5, and everything else 3.
    // A new file without a type is therefore created with variable length.
    f->type = o.type != 0 ? o.type : fixed_file ? 5 : 3;
    // The length comes from the file block, then from the title's lrecl, then from the file. With
    // lrecl 80 and an existing file of 100 the open fails with 43; with neither given, 100 is
    // taken over.
    if (f->logical_length <= 0 && (o.option3 & 0x10))
      f->logical_length = o.lrecl;
    if (exists && present(kRecordLength)) {
      if (f->logical_length <= 0)
        f->logical_length = value(kRecordLength);
      else if (f->logical_length != value(kRecordLength)) {
        pli::open_failure(c, 43);
        return false;
      }
    }
    const bool print = (c->attributes & PLI_ATTR_PRINT) != 0;
    const int32_t k = pli::control_length(c, print);
    if ((c->attributes & PLI_ATTR_STREAM) && (c->attributes & PLI_ATTR_OUTPUT) &&
        !pli::settle_line_size(c, k, print, f->type != 5))
      return false;
    if (f->logical_length <= 0) {
      pli::open_failure(c, 3);
      return false;
    }
    f->physical_length = f->logical_length;
    if (f->organization == 64) {
      // Title values fill only what the flag bits 0x02 and 0x04 show as not yet given. The
      // definition of an existing file then overrides both sources.
      if (!(f->format_flags & 0x02) && (o.option3 & 0x01))
        f->key_length = static_cast<int16_t>(o.keylength), f->format_flags |= 0x02;
      if (!(f->format_flags & 0x04) && (o.option3 & 0x02))
        f->key_position = o.keyloc, f->format_flags |= 0x04;
      if (exists && present(kKeyDefinition)) {
        f->key_length = static_cast<int16_t>(value(kKeyDefinition, 0));
        // The library counts key positions from 1 and the file block from 0, so position 1 becomes
        // 0 here and create() adds the 1 back.
        f->key_position = value(kKeyDefinition, 1) - 1;
      }
      if ((c->attributes & PLI_ATTR_KEYED) && f->key_length <= 0) {
        pli::open_failure(c, 51, 27);
        return false;
      }
    }
    return true;
  }

  // Step 8.
  bool create() {
    PLI_FCB *f = fcb();
    const uint8_t org = f->organization;
    // check_existing() did not run for a new file, so the class that finish() and position()
    // depend on is set here.
    file_class = org == 64 ? PLI_RDX_KEYED : org == 32 ? PLI_RDX_RELATIVE : PLI_RDX_SEQUENTIAL;
    const int32_t key[2] = {f->key_length, static_cast<int32_t>(f->key_position) + 1};
    const PLI_TITLE_OPTIONS &o = *c->title;
    // Only relative files get an initial record count: the title's reccount when it is given and
    // positive, otherwise 50.
    const int32_t initial =
        org == 32 ? ((o.option3 & 0x08) && o.reccount > 0 ? o.reccount : 50) : 0;
    const int32_t result = pli::rdx<PLI_RDX_CREATE>(pli::kRdxCreateRecFile)(
        name(), 116, f->logical_length, f->type == 5 ? PLI_RDX_FIXED : PLI_RDX_VARIABLE,
        org == 64 ? key : nullptr, 0, initial, 5209, 42, initial, 0, file_class, 0);
    if (result != 0) {
      pli::open_failure(c, 51, 29, drain());
      return false;
    }
    return true;
  }

  // Step 9.
  bool open() {
    PLI_FCB *f = fcb();
    const PLI_TITLE_OPTIONS &o = *c->title;
    const uint32_t a = c->attributes;
    // The count is of retries, not of tries: with the default 10 the open is attempted up to 11
    // times, and with the default delay of 0.
    f->retry_count = (o.option1 & 0x08) ? o.retry : 10;
    f->delay = (o.option1 & 0x04) ? o.delay : 0;
    const int32_t intent = (a & PLI_ATTR_INPUT) ? 0x41 : (a & PLI_ATTR_OUTPUT) ? 0x42 : 0x4F;
    // Bit 0x02 is tested first and wins when both sharing bits are set.
    const int32_t sharing = (o.option5 & 0x02) ? 2 : (o.option5 & 0x01) ? 3 : 1;
    const int32_t method = f->organization == 64 ? 0x1406 : 0x1407;
    uint16_t code = 0;
    for (int32_t tries = 0;; ++tries) {
      intptr_t handle = 0;
      if (pli::rdx<PLI_RDX_OPEN>(pli::kRdxOpen)(name(), &handle, method, intent, sharing, 0, 0) ==
          0) {
        f->handle = handle;
        return true;
      }
      code = drain();
      // Only "in use" is worth waiting for; any other code ends the loop at once.
      if (code != kInUse || tries >= f->retry_count)
        break;
      ORXPJDLY(f->delay);
    }
    // The kInformation code ends the open without recording a failure here; the other codes get
    // one.
    if (code == kNotFoundAtOpen)
      pli::open_failure(c, 108);
    else if (code != kInformation)
      pli::open_failure(c, 45, 58, code);
    return false;
  }

  void finish() {
    PLI_FCB *f = fcb();
    f->access_method = 0x24;
    pliFillFullName(f, c->title);
    if (c->attributes & PLI_ATTR_STREAM) {
      // Records travel as record objects; the second buffer takes the replies.
      pli::set_up_stream_file(c,
                              (c->attributes & PLI_ATTR_INPUT) ? pliReadRdxRecord : pliWriteRdxLine,
                              PLI_RDX_HEADER, pli::kRdxReplyLength);
      f->position_word1 = reinterpret_cast<intptr_t>(f->buffer);
      return;
    }
    const bool sequential_class = file_class == PLI_RDX_SEQUENTIAL;
    const bool keyed_class = file_class == PLI_RDX_KEYED;
    // The choice of driver is also the record of the file's class: class_of in the transmission
    // code compares the READ operation with these functions to find it again.
    pli::install_record_driver(f,
                               sequential_class ? pliTransmitRdxSequential
                               : keyed_class    ? pliTransmitRdxKeyed
                                                : pliTransmitRdxDirect,
                               !sequential_class, keyed_class);
    // The I/O area: the node, the record buffer (a record-number object and
    // a record object), the reply area, the key object, then the current
    // record number or the key buffer and the last key.
    const auto k = static_cast<size_t>(std::max<int16_t>(f->key_length, 0));
    // The 32 extra bytes hold the headers and the record-number object. The transmission code
    // passes physical_length + 32 as the buffer size, so the two must change together.
    const size_t record = static_cast<size_t>(f->physical_length) + 16 + 16;
    // With k = 8 and 80-byte records, counted from the record buffer: replies start at 112, the
    // key object at 392, the statement number at 416, the key buffer at 420 and the last key at
    // 428. It ends at 436, within the 448 bytes reserved there.
    const size_t size =
        pli::kRecordBufferOffset + record + pli::kRdxReplyLength + pli::kRdxKeyObject + 3 * k + 16;
    auto *area = static_cast<char *>(ORXPPGDA(static_cast<uint32_t>(size)));
    // Zeroes are meaningful start values: the last key compares lower than or equal to any key,
    // and a current number of 0 makes the first unkeyed direct write record 1.
    std::memset(area, 0, size);
    auto *node = reinterpret_cast<PLI_TRANSMIT_NODE *>(area);
    f->io_area = area;
    f->node_list = node;
    char *buffer = area + pli::kRecordBufferOffset;
    node->record_buffer = buffer;
    f->record_buffer = buffer;
    f->current_record = buffer;
    char *reply = buffer + record;
    f->position_word1 = reinterpret_cast<intptr_t>(reply);
    char *key_object = reply + pli::kRdxReplyLength;
    f->position_word2 = reinterpret_cast<intptr_t>(key_object);
    node->key_record = key_object;
    // rdx_cell computes its address from position_word2 and the key length, so both must be set by
    // now.
    f->record_cell = pli::rdx_cell(f);
  }

  // Step 10.
  void position() {
    PLI_FCB *f = fcb();
    const uint32_t a = f->attributes;
    // A new file has nothing to position on, and only SEQUENTIAL access depends on a starting
    // place.
    if (!exists || !(a & PLI_ATTR_SEQUENTIAL))
      return;
    const bool bkwd = (f->format_flags & 0x10) != 0;
    int32_t result = 0;
    bool tried = false;
    if (file_class == PLI_RDX_SEQUENTIAL && ((a & PLI_ATTR_OUTPUT) || bkwd)) {
      tried = true;
      result = pli::rdx<PLI_RDX_HANDLE_CALL>(pli::kRdxSetEOF)(f->handle);
    } else if (file_class == PLI_RDX_RELATIVE && (bkwd || (a & PLI_ATTR_OUTPUT))) {
      tried = true;
      if (bkwd) {
        result = pli::rdx<PLI_RDX_HANDLE_CALL>(pli::kRdxSetEOF)(f->handle);
      } else {
        for (int32_t tries = 0;; ++tries) {
          result = pli::rdx<PLI_RDX_SET_LAST>(pli::kRdxSetLast)(f->handle, 34, f->record_buffer,
                                                                f->physical_length + 32);
          if (result == 0)
            break;
          // drain() empties the reply queue, so the code cannot be fetched a second time. The -1
          // sends control to the branch below, which takes the code from the reply area instead.
          if (drain() != kInUse || tries >= f->retry_count) {
            result = -1;
            break;
          }
          ORXPJDLY(f->delay);
        }
        if (result == -1) {
          // The reply was fetched in the loop.
          position_failed(reinterpret_cast<const uint16_t *>(reply + 4)[0]);
          return;
        }
      }
    } else if (file_class == PLI_RDX_KEYED && bkwd && !(f->record_flags & 0x80)) {
      tried = true;
      result = pli::rdx<PLI_RDX_HANDLE_CALL>(pli::kRdxSetEOF)(f->handle);
      if (result == 0)
        std::memcpy(pli::rdx_last_key(f), f->record_buffer + 6, 4);
    }
    if (tried && result != 0)
      position_failed(drain());
  }

  void position_failed(uint16_t code) {
    // A file without records has no place to stand on, and that is not an error.
    if (code == kEmpty)
      return;
    if ((c->attributes & PLI_ATTR_RECORD) && (fcb()->format_flags & 0x10))
      pli::open_failure(c, 204);
    else
      pli::open_failure(c, 51, 31, code);
  }

  void run() {
    PLI_FCB *f = fcb();
    // Cleared first, so each early return below leaves the file marked as not opened.
    c->flags &= static_cast<uint8_t>(~PLI_OPEN_OPENED);
    // 1.
    ORXPPTCA[pli::kIoFlags] |= 0x80;
    // Without the library a consecutive file is not failed but gets access code 4; the other
    // organizations have no such way out and fail.
    if (!(ORXPPTCA[pli::kIoFlags] & 0x40)) {
      if (consecutive(f->organization))
        c->access_code = 4;
      else
        pli::open_failure(c, 51, 21);
      return;
    }
    if (!query())
      return;
    if (exists && !check_existing())
      return;
    if (!record_format())
      return;
    if (!exists && !create())
      return;
    if (!open())
      return;
    c->flags |= PLI_OPEN_OPENED;
    finish();
    position();
  }
};

} // namespace

namespace pli {

// Before the library is enabled the slots hold pointers to names, which must not be called, so the
// flag decides and not the slot.
void *rdx_entry(RdxEntry entry) { return (ORXPPTCA[kIoFlags] & 0x40) ? g_entries[entry] : nullptr; }

// Returns the code of the first message and discards the others, so that the next failure does not
// pick up a leftover. The first 8 bytes are cleared beforehand, which gives code 0 when the fetch
// stores nothing.
uint16_t rdx_drain_replies(char *reply) {
  auto fetch = rdx<PLI_RDX_REPLY>(kRdxGetReplyMessage);
  if (fetch == nullptr)
    return 0;
  std::memset(reply, 0, 8);
  int32_t more = fetch(reply, kRdxReplyLength, 1);
  uint16_t code;
  std::memcpy(&code, reply + 4, 2);
  char rest[kRdxReplyLength];
  while (more != 0)
    more = fetch(rest, kRdxReplyLength, 1);
  return code;
}

} // namespace pli

extern "C" {

// Loading is all or nothing. Each entry is tried, for example "rdxsvc/RDXOpen", and one failure
// releases them all and puts the names back. Flag 0x40 is set last, so rdx_entry hands out no
// pointer from a half-filled table. A second call returns 1 without loading again.
int32_t pliEnableRdx() {
  pli::LockGuard lock(pli::RunTimeLock::StorageFile);
  if (ORXPPTCA[pli::kIoFlags] & 0x40)
    return 1;
  bool all = true;
  for (int i = 0; i < pli::kRdxEntries; ++i) {
    const std::string name = std::string("rdxsvc/") + kEntryNames[i];
    void *entry = ORXPFRN(&g_controls[i], name.c_str(), static_cast<int32_t>(name.size()));
    g_entries[i] = entry != nullptr ? entry : const_cast<char *>(kEntryNames[i]);
    all = all && entry != nullptr;
  }
  if (!all) {
    for (int i = 0; i < pli::kRdxEntries; ++i) {
      ORXPFRR(&g_controls[i]);
      g_entries[i] = const_cast<char *>(kEntryNames[i]);
    }
    return 0;
  }
  ORXPPTCA[pli::kIoFlags] |= 0x40;
  return 1;
}

void pliOpenRdx(PLI_OPEN_CONTEXT *context) { Opener{context}.run(); }

void pliCloseRdx(PLI_FCB *fcb) {
  // The entry is null while the library is not enabled, and the close then does nothing.
  if (auto close = pli::rdx<PLI_RDX_HANDLE_CALL>(pli::kRdxClose))
    close(fcb->handle);
}

} // extern "C"
