// OPEN: attributes merged, the control block made, the access method's
// opener called and the file linked to its new block; every failure ends in
// UNDEFINEDFILE for the file.
#include "orxws20.h"
#include "pli_files.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr uint32_t kFcbSize = 332;

// The compiled ENVIRONMENT head: organization and the option flag bytes.
struct EnvHead {
  uint8_t organization;
  uint8_t flags[7];
};

struct OpenContext {
  PLI_FCB *fcb = nullptr;
  PLI_FILE_BLOCK *previous = nullptr;
  PLI_FILE_DCL *file = nullptr;
  EnvHead env{};
  intptr_t previous_state = 0;
  int32_t subcode = 0;
  bool opened = false;
  bool manager = false;
  int32_t access_code = 0;
  uint32_t attributes = 0;
};

void undefined_file(const OpenContext &c) { ORXPERRF(PLI_UNDEFINEDFILE, 18, c.subcode, c.file); }

bool consecutive(uint8_t organization) { return organization == 0 || organization == 128; }

void merge_attributes(OpenContext &c, const PLI_OPEN_OPTIONS &options) {
  const PLI_FILE_DCL *file = c.file;
  if (file->excluded & options.attributes) {
    c.subcode = 1;
    return;
  }
  uint32_t merged = options.attributes | file->attributes;
  const uint32_t defaults = (merged & PLI_ATTR_DIRECT) ? 0x00828001u : 0x00018802u;
  merged |= defaults & ~(file->excluded | options.excluded);
  if (merged & PLI_ATTR_STREAM)
    merged |= PLI_ATTR_SEQUENTIAL | PLI_ATTR_BUFFERED;
  c.attributes = merged;
}

void check_organization(OpenContext &c) {
  const uint32_t a = c.attributes;
  const bool backward = (c.env.flags[6] & 0x08) != 0;
  if (consecutive(c.env.organization)) {
    if (a & PLI_ATTR_UNSUPPORTED)
      c.subcode = 34;
  } else if (a & (PLI_ATTR_STREAM | PLI_ATTR_UNSUPPORTED | PLI_ATTR_PRINT)) {
    c.subcode = 34;
  }
  if (backward && ((a & PLI_ATTR_DIRECT) || ((a & PLI_ATTR_SEQUENTIAL) && (a & PLI_ATTR_OUTPUT))))
    c.subcode = 34;
}

uint8_t access_method_byte(int32_t code) {
  static constexpr uint8_t kBytes[] = {0x80, 0x20, 0x24, 0x28, 0, 0, 0x34, 0x2C, 0x30, 0x38};
  const int32_t index = code / 4;
  return index >= 0 && index < 10 ? kBytes[index] : 0x80;
}

void make_fcb(OpenContext &c) {
  auto *fcb = static_cast<PLI_FCB *>(ORXPPGDA(sizeof(PLI_FCB)));
  std::memset(fcb, 0, sizeof *fcb);
  c.fcb = fcb;
  fcb->head.self = &fcb->head;
  fcb->size = kFcbSize;
  fcb->attributes = c.attributes;
  fcb->file = c.file;
  fcb->access_method = access_method_byte(c.access_code);
  if (c.manager)
    fcb->line_flags |= 0x02;
  std::memcpy(fcb->head.operations, ORXBOFC1.operations, sizeof fcb->head.operations);
  auto set = [fcb](int32_t code, PLI_FILE_ENTRY entry) {
    fcb->head.operations[(code - PLI_OP_INVALID) / 4] = entry;
  };
  if (c.attributes & PLI_ATTR_STREAM) {
    for (int32_t code : {PLI_OP_LOCATE, PLI_OP_WRITE, PLI_OP_REWRITE, PLI_OP_DELETE, PLI_OP_READ})
      set(code, pliFileInvalid);
  } else {
    set(PLI_OP_STREAM, pliFileInvalid);
  }
  fcb->organization = c.env.organization;
  fcb->environment_options = c.env.flags[0] & 0xF8;
  if (c.env.flags[5] & 0x20)
    fcb->unusable_flags |= 0x40;
  if (!(c.attributes & PLI_ATTR_STREAM)) {
    if (!(c.env.flags[3] & 0x08))
      fcb->format_flags |= 0x20;
    const bool output = (c.attributes & PLI_ATTR_OUTPUT) != 0;
    if (consecutive(c.env.organization) && output) {
      if (c.env.flags[0] & 0x04)
        fcb->format_flags |= 0x08;
      if (c.env.flags[0] & 0x02)
        fcb->environment_options |= 0x04;
    }
    if ((c.attributes & PLI_ATTR_SEQUENTIAL) && !output && (c.env.flags[1] & 0x20))
      fcb->format_flags |= 0x80;
    if (c.env.flags[6] & 0x08) {
      if (!(c.attributes & PLI_ATTR_SEQUENTIAL) || output)
        c.subcode = 34;
      else if (fcb->format_flags & 0x80)
        c.subcode = 34;
      else
        fcb->format_flags |= 0x10;
    }
  }
}

void free_fcb(OpenContext &c) {
  void *block = c.fcb;
  ORXPPGDL(0, &block);
  c.fcb = nullptr;
}

// The access method's opener; none is available yet for any code.
void call_opener(OpenContext &c) { c.subcode = 45; }

void open_one(PLI_OPEN_REQUEST *request) {
  OpenContext c;
  c.file = request->file;
  PLI_FILE_BLOCK *block = pliFileBlock(c.file);
  PLI_FIND_REQUEST find{c.file, nullptr, 0};
  pliFileCall(block, PLI_OP_FIND, &find);
  const intptr_t state = pliFileCall(block, PLI_OP_STATE, nullptr);
  if (state == PLI_STATE_OPEN)
    return;
  if (find.found == 1) {
    c.file->cell = find.cell;
    return;
  }
  if (find.found == 2) {
    c.previous = *find.cell;
    c.previous_state = PLI_STATE_CLOSED;
  } else {
    c.previous = block;
    c.previous_state = state;
  }
  if (c.file->environment != nullptr)
    std::memcpy(&c.env, c.file->environment, sizeof c.env);
  const PLI_OPEN_OPTIONS none{};
  merge_attributes(c, request->options != nullptr ? *request->options : none);
  if (c.subcode == 0)
    check_organization(c);
  if (c.subcode != 0) {
    undefined_file(c);
    return;
  }
  make_fcb(c);
  if (c.subcode != 0) {
    free_fcb(c);
    undefined_file(c);
    return;
  }
  call_opener(c);
  if (!c.opened) {
    free_fcb(c);
    undefined_file(c);
  }
}

} // namespace

extern "C" intptr_t pliOpenFiles(void *first_request) {
  for (auto *r = static_cast<PLI_OPEN_REQUEST *>(first_request); r != nullptr; r = r->next)
    open_one(r);
  return 0;
}
