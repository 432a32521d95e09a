// OPEN: attributes merged, the control block made, the access method's
// opener called and the file linked to its new block; every failure ends in
// UNDEFINEDFILE for the file.
#include "internal.h"
#include "pli_files.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr uint32_t kFcbSize = 332;

void undefined_file(const PLI_OPEN_CONTEXT &c) {
  ORXPERRF(PLI_UNDEFINEDFILE, 18, c.subcode, c.file);
}

bool consecutive(uint8_t organization) { return organization == 0 || organization == 128; }

void merge_attributes(PLI_OPEN_CONTEXT &c, const PLI_OPEN_OPTIONS &options) {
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

void check_organization(PLI_OPEN_CONTEXT &c) {
  const uint32_t a = c.attributes;
  const PLI_ENV_BLOCK &env = *c.environment;
  const bool backward = (env.flags[6] & 0x08) != 0;
  if (consecutive(env.organization)) {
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

// An ENVIRONMENT entry's value: even codes carry it, odd codes point at it.
int32_t entry_value(const PLI_ENV_ENTRY &e) {
  if (!(e.code & 1))
    return static_cast<int32_t>(e.value);
  const void *variable = reinterpret_cast<const void *>(e.value);
  if (variable == nullptr)
    return 0;
  if (e.code == 3) {
    int16_t v;
    std::memcpy(&v, variable, 2);
    return v;
  }
  int32_t v;
  std::memcpy(&v, variable, 4);
  return v;
}

void apply_environment(PLI_OPEN_CONTEXT &c) {
  PLI_FCB *fcb = c.fcb;
  const bool record = (c.attributes & PLI_ATTR_RECORD) != 0;
  const PLI_ENV_BLOCK &env = *c.environment;
  for (uint32_t i = 0; i < env.count; ++i) {
    const PLI_ENV_ENTRY &e = env.entries[i];
    const int32_t v = entry_value(e);
    switch (e.code) {
    case 1:
      if (record)
        fcb->record_flags |= 0x10;
      break;
    case 2:
      if (record) {
        fcb->record_flags |= 0x10;
        fcb->two_values[0] = v;
        fcb->two_values[1] = e.second;
      }
      break;
    case 3:
    case 4:
      if (record) {
        fcb->format_flags |= 0x02;
        fcb->key_length = static_cast<int16_t>(v);
      }
      break;
    case 5:
    case 6:
      fcb->physical_length = v;
      break;
    case 7:
    case 8:
      if (record) {
        fcb->format_flags |= 0x04;
        fcb->key_position = v - 1;
      }
      break;
    case 9:
    case 10:
      if (!record) {
        fcb->page_size |= 0x02;
        fcb->stream_flags = static_cast<uint32_t>(v);
      }
      break;
    case 11:
    case 12:
      fcb->logical_length = v;
      break;
    case 13:
    case 14:
      if (record) {
        fcb->translation_flags |= 0x40;
        fcb->area_word1 = v;
      }
      break;
    case 15:
    case 16:
      if (record) {
        fcb->translation_flags |= 0x20;
        fcb->area_word2 = v;
      }
      break;
    case 17:
    case 18:
      if (record) {
        fcb->translation_flags |= 0x10;
        fcb->area_word3 = v;
      }
      break;
    case 19:
    case 20:
      fcb->value3 = v;
      break;
    case 21:
    case 22:
      if (record)
        fcb->value2 = v;
      break;
    case 23:
    case 24:
      if (record)
        fcb->value1 = v;
      break;
    default:
      break;
    }
  }
}

void make_fcb(PLI_OPEN_CONTEXT &c) {
  auto *fcb = static_cast<PLI_FCB *>(ORXPPGDA(sizeof(PLI_FCB)));
  std::memset(fcb, 0, sizeof *fcb);
  c.fcb = fcb;
  fcb->head.self = &fcb->head;
  fcb->size = kFcbSize;
  fcb->attributes = c.attributes;
  fcb->file = c.file;
  fcb->access_method = access_method_byte(c.access_code);
  if (c.flags & PLI_OPEN_MANAGER)
    fcb->line_flags |= 0x02;
  std::memcpy(fcb->head.operations, ORXBOFC1.operations, sizeof fcb->head.operations);
  auto set = [fcb](int32_t code, PLI_FILE_ENTRY entry) {
    fcb->head.operations[(code - PLI_OP_INVALID) / 4] = entry;
  };
  set(PLI_OP_FLUSH, pliFlushFile);
  if (c.attributes & PLI_ATTR_STREAM) {
    for (int32_t code : {PLI_OP_LOCATE, PLI_OP_WRITE, PLI_OP_REWRITE, PLI_OP_DELETE, PLI_OP_READ})
      set(code, pliFileInvalid);
    const bool input = (c.attributes & PLI_ATTR_INPUT) != 0;
    set(PLI_OP_STREAM, input ? pliGetStart : pliPutStart);
    set(input ? PLI_OP_GET_ITEM : PLI_OP_PUT_ITEM, pliStreamItem);
  } else {
    set(PLI_OP_STREAM, pliFileInvalid);
  }
  const PLI_ENV_BLOCK &env = *c.environment;
  fcb->organization = env.organization;
  fcb->environment_options = env.flags[0] & 0xF8;
  if (env.flags[5] & 0x20)
    fcb->unusable_flags |= 0x40;
  apply_environment(c);
  if (!(c.attributes & PLI_ATTR_STREAM)) {
    if (!(env.flags[3] & 0x08))
      fcb->format_flags |= 0x20;
    const bool output = (c.attributes & PLI_ATTR_OUTPUT) != 0;
    if (consecutive(env.organization) && output) {
      if (env.flags[0] & 0x04)
        fcb->format_flags |= 0x08;
      if (env.flags[0] & 0x02)
        fcb->environment_options |= 0x04;
    }
    if ((c.attributes & PLI_ATTR_SEQUENTIAL) && !output && (env.flags[1] & 0x20))
      fcb->format_flags |= 0x80;
    if (env.flags[6] & 0x08) {
      if (!(c.attributes & PLI_ATTR_SEQUENTIAL) || output)
        c.subcode = 34;
      else if (fcb->format_flags & 0x80)
        c.subcode = 34;
      else
        fcb->format_flags |= 0x10;
    }
    return;
  }
  if (env.flags[0] & 0x01)
    fcb->format_flags |= 0x40;
  if (c.attributes & PLI_ATTR_OUTPUT) {
    fcb->tab_table = const_cast<uint16_t *>(pliTabTable);
    if (c.file->attributes & PLI_ATTR_PRINT_DECLARED)
      c.attributes |= PLI_ATTR_PRINT;
    fcb->attributes = c.attributes;
    const PLI_OPEN_OPTIONS *options = c.request->options;
    if (c.attributes & PLI_ATTR_PRINT) {
      const bool given = options != nullptr && (options->attributes & PLI_ATTR_PAGESIZE_GIVEN) != 0;
      fcb->page_size = given ? static_cast<int16_t>(options->page_size)
                             : static_cast<int16_t>(pliTabTable != nullptr ? pliTabTable[1] : 60);
      if (fcb->page_size <= 0)
        c.subcode = 6;
    }
    if (options != nullptr) {
      fcb->line_size = static_cast<int16_t>(options->line_size);
      if ((options->attributes & PLI_ATTR_LINESIZE_GIVEN) && fcb->line_size <= 0)
        c.subcode = 6;
    }
  }
}

void free_fcb(PLI_OPEN_CONTEXT &c) {
  void *block = c.fcb;
  ORXPPGDL(0, &block);
  c.fcb = nullptr;
}

void call_opener(PLI_OPEN_CONTEXT &c) {
  switch (c.access_code) {
  case 4:
    pliOpenNative(&c);
    break;
  case 8:
    pliOpenRdx(&c);
    break;
  case 28:
    pliOpenBtrieve(&c);
    break;
  case 32:
    pliOpenIsam(&c);
    break;
  case 36:
    pliOpenKvx(&c);
    break;
  default:
    // An access-method code without an opener.
    pliThreadTia()->current->subcode_value = 72;
    pliThreadTia()->current->subcode_detail = 0;
    c.subcode = 45;
    break;
  }
}

int16_t name_length(const PLI_FILE_DCL *file) {
  int16_t length = 0;
  if (file->name != nullptr)
    std::memcpy(&length, file->name, 2);
  return length < 0 ? 0 : length;
}

// Step 10: the file's record holds the new block.
void link_file(PLI_OPEN_CONTEXT &c) {
  PLI_FILE_RECORD *record;
  if (c.previous_state == PLI_STATE_CLOSED) {
    record = reinterpret_cast<PLI_FILE_RECORD *>(c.previous);
  } else {
    const int16_t length = name_length(c.file);
    const uint32_t size = static_cast<uint32_t>(sizeof(PLI_FILE_RECORD) + length);
    record = static_cast<PLI_FILE_RECORD *>(ORXPPGDA(size));
    std::memset(record, 0, size);
    pliChainFileRecord(record);
    record->head.self = &record->head;
    std::memcpy(record->head.operations, ORXBOFC1.operations, sizeof record->head.operations);
    record->head.declaration = &record->dcl;
    PLI_STATE_REQUEST closed{&record->head, 1};
    pliFileCall(&record->head, PLI_OP_SET_STATE, &closed);
    record->dcl = *c.file;
    record->original_cell = c.file->cell;
    record->dcl.cell = &record->cell;
    record->name_length = length;
    if (length > 0)
      std::memcpy(record->name, static_cast<const char *>(c.file->name) + 2,
                  static_cast<size_t>(length));
    record->dcl.name = &record->name_length;
  }
  record->head.owner = &c.fcb->head;
  c.fcb->head.owner = &record->head;
  c.file->cell = &record->cell;
  record->cell = &c.fcb->head;
}

// Step 12: what record statements the attributes allow.
void narrow_options(PLI_FCB *fcb, uint32_t a) {
  const auto pick = [a](uint32_t bit, uint32_t yes, uint32_t no) { return (a & bit) ? yes : no; };
  uint32_t m = pick(PLI_ATTR_DIRECT, 0x37C06E00, 0x7F403E00);
  m &= (a & PLI_ATTR_INPUT) ? 0x5EC06000u : pick(PLI_ATTR_OUTPUT, 0x75401200, 0x7FC06E00);
  m &= pick(PLI_ATTR_EXCLUSIVE, 0x7FC07E00, 0x7F403E00);
  m &= pick(PLI_ATTR_BUFFERED, 0x7F807E00, 0x7BC06E00);
  m &= (fcb->format_flags & 0x10) ? 0x7FC06C00u : 0x7FC07E00u;
  m &= pick(PLI_ATTR_KEYED, 0x7FC07E00, 0x0F403E00);
  fcb->options_allowed &= m;
}

void close_file(PLI_FILE_DCL *file) {
  PLI_OPEN_REQUEST close{nullptr, file, nullptr};
  pliCloseList(&close);
}

void open_one(PLI_OPEN_REQUEST *request) {
  PLI_OPEN_CONTEXT c{};
  PLI_TITLE_OPTIONS title{};
  title.capacity = sizeof title.file_name_field - 1;
  static const PLI_ENV_BLOCK kNoEnvironment{};
  c.file = request->file;
  c.request = request;
  c.title = &title;
  c.environment = c.file->environment != nullptr
                      ? static_cast<const PLI_ENV_BLOCK *>(c.file->environment)
                      : &kNoEnvironment;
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
  const PLI_OPEN_OPTIONS none{};
  merge_attributes(c, request->options != nullptr ? *request->options : none);
  if (c.subcode == 0)
    check_organization(c);
  if (c.subcode == 0)
    pliResolveTitle(&c);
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
  if (!(c.flags & PLI_OPEN_OPENED) && c.subcode == 0 && c.access_code == 4)
    pliOpenNative(&c); // a record manager handed the file to the native method
  if (!(c.flags & PLI_OPEN_OPENED)) {
    free_fcb(c);
    if (c.subcode == 0)
      c.subcode = 45;
    undefined_file(c);
    return;
  }
  link_file(c);
  if (c.subcode != 0) {
    // CLOSE closes only open blocks: this one counts as open until it is closed.
    PLI_STATE_REQUEST opened{&c.fcb->head, 0};
    pliFileCall(&c.fcb->head, PLI_OP_SET_STATE, &opened);
    const int32_t subcode = c.subcode;
    close_file(c.file);
    c.subcode = static_cast<uint8_t>(subcode);
    undefined_file(c);
    return;
  }
  PLI_FCB *fcb = c.fcb;
  if (!(c.attributes & PLI_ATTR_STREAM))
    narrow_options(fcb, fcb->attributes);
  fcb->statement_flags |= 0x08;
  fcb->state_flags |= 0x80;
  if ((fcb->attributes & PLI_ATTR_STREAM) && (fcb->attributes & PLI_ATTR_PRINT) &&
      fcb->current != nullptr) {
    // The carriage-control character lies before the line.
    static_cast<char *>(fcb->current)[-1] = '1';
    fcb->line_number = 1;
    fcb->page_number = 1;
  }
  PLI_STATE_REQUEST open{&fcb->head, 0};
  pliFileCall(&fcb->head, PLI_OP_SET_STATE, &open);
}

} // namespace

extern "C" intptr_t pliOpenFiles(void *first_request) {
  pli::LockGuard lock(pli::RunTimeLock::StorageFile);
  for (auto *r = static_cast<PLI_OPEN_REQUEST *>(first_request); r != nullptr; r = r->next)
    open_one(r);
  return 0;
}
