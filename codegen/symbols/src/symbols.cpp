// The symbol table: creation, lookup, labels, alias tables and release.
#include "symbols/symbol.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "objout/object_writer.h"
#include "objout/segment_tables.h"
#include "select/select.h"
#include "symbols/frame.h"
#include "symbols/names.h"
#include "symbols/pool.h"
#include "symbols/static_data.h"
#include "symbols/static_listing.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

IlSymbol **symbol_table = nullptr;
uint32_t symbol_table_capacity = 0;
uint32_t symbol_highest = 0;
TypeDesc **type_desc_table = nullptr;
uint32_t type_desc_capacity = 0;
IlSymbol **wcode_label_table = nullptr;
uint32_t wcode_label_capacity = 0;
bool unit_uses_decimal = false;
IlSymbol *cur_proc = nullptr;
IlSymbol *entry_proc = nullptr;
AliasEntry *alias_membership_table = nullptr;
uint32_t alias_membership_capacity = 0;
AliasEntry *alias_set_table = nullptr;
uint32_t alias_set_capacity = 0;

namespace {

struct HashEntry {
  HashEntry *next;
  IlSymbol *symbol;
};

HashEntry *g_buckets[17];
PoolClass *g_sym_class = nullptr;
PoolClass *g_hash_class = nullptr;
PoolClass *g_label_class = nullptr;
PoolClass *g_param_class = nullptr;
PoolClass *g_auto_class = nullptr;
PoolClass *g_proc_class = nullptr;
PoolClass *g_callinfo_class = nullptr;
PoolClass *g_type_class = nullptr;
char *g_store = nullptr;
uint32_t g_store_left = 0;
uint32_t g_next_type = 1;
std::unordered_map<uint32_t, uint32_t> g_alias_rows; // set -> bits
bool g_label_table_made = false;

PoolClass *cls(PoolClass *&slot, uint32_t size) {
  if (slot == nullptr)
    slot = pool_size_class(size);
  return slot;
}

template <typename T> T *take(PoolClass *&slot) {
  auto *p = static_cast<T *>(pool_class_alloc(cls(slot, sizeof(T))));
  std::memset(static_cast<void *>(p), 0, sizeof(T));
  return p;
}

IlSymbol *new_symbol() { return take<IlSymbol>(g_sym_class); }

CallInfo *new_call_info() { return take<CallInfo>(g_callinfo_class); }

void make_ext(IlSymbol *s, uint8_t storage_class) {
  switch (storage_class) {
  case 1:
    s->ext = take<AutoExt>(g_auto_class);
    s->ext_kind = EXT_AUTO;
    break;
  case 2:
    s->ext = take<ParamExt>(g_param_class);
    s->ext_kind = EXT_PARAM;
    break;
  case 8:
  case 92:
    s->ext = take<LabelExt>(g_label_class);
    s->ext_kind = EXT_LABEL;
    break;
  case 10:
  case 12:
  case 13:
  case 14:
  case 11:
  case 19: // an error routine of the run-time checks
  case 66:
  case 76: {
    auto *p = take<ProcExt>(g_proc_class);
    p->call_info = new_call_info();
    bool reference =
        storage_class == 11 || storage_class == 19 || storage_class == 66 || storage_class == 76;
    if (!reference && backend_options.source_language == 8)
      p->call_info2 = new_call_info();
    s->ext = p;
    s->ext_kind = reference ? EXT_PROC_REF : EXT_PROC;
    break;
  }
  default:
    break;
  }
}

uint32_t bucket_of(const char *name, uint16_t length) {
  auto first = static_cast<unsigned char>(name[0]);
  auto last = static_cast<unsigned char>(name[length - 1]);
  return (7u * length + 3u * first + last) % 17u;
}

uint8_t alignment_for(uint8_t data_type, int32_t size) {
  switch (data_type) {
  case 1:
  case 2:
  case 3:
  case 4:
  case 9:
  case 10:
  case 13:
  case 21:
  case 22:
  case 30:
  case 31:
  case 32:
  case 41:
  case 42:
    return 4;
  case 5:
  case 6:
  case 11:
    return static_cast<uint8_t>(size > 0 && size <= 255 ? size : 0);
  default:
    return 0;
  }
}

bool decimal_type(uint8_t t) {
  return t == 9 || t == 10 || t == 30 || t == 31 || t == 32 || t == 41;
}

} // namespace

bool sym_listing_wanted() {
  return backend_options.listing_wanted || backend_options.second_listing_wanted;
}

// The code segment of a W-code segment number: the unit's own code segment
// of that number, else the standard code section.
int16_t sym_code_segment(int16_t wcode_segment) {
  return static_cast<int16_t>(user_code_section(wcode_segment));
}
// The data segment of a W-code segment number: the unit's own segment of
// that number for 32-bit items, else the initialised-data segment.
int16_t sym_data_segment(int16_t wcode_segment, uint32_t attributes) {
  if (wcode_segment <= 0 || (attributes & 0x01000000))
    return 4;
  return static_cast<int16_t>(user_data_section(wcode_segment));
}

void *table_grow(void *table, uint32_t elem_size, uint32_t *capacity, uint32_t index) {
  uint64_t cap = uint64_t{index} + index / 2;
  if (*capacity == 0 && cap < 500)
    cap = 500;
  if (cap <= *capacity)
    return table;
  uint64_t bytes = (cap + 1) * elem_size;
  void *grown = std::realloc(table, bytes);
  if (grown == nullptr)
    msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
  uint64_t old_bytes = table == nullptr ? 0 : (uint64_t{*capacity} + 1) * elem_size;
  std::memset(static_cast<char *>(grown) + old_bytes, 0, bytes - old_bytes);
  *capacity = static_cast<uint32_t>(cap);
  return grown;
}

void sym_init() {
  g_store = static_cast<char *>(pool_alloc(20000));
  g_store_left = 19999;
  // The alias tables start with capacities 1999 and 1499.
  alias_membership_table = static_cast<AliasEntry *>(std::calloc(2000, sizeof(AliasEntry)));
  alias_set_table = static_cast<AliasEntry *>(std::calloc(1500, sizeof(AliasEntry)));
  if (alias_membership_table == nullptr || alias_set_table == nullptr)
    msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
  alias_membership_capacity = 1999;
  alias_set_capacity = 1499;
}

void sym_name_reserve(uint32_t n) {
  if (g_store != nullptr && n <= g_store_left)
    return;
  uint32_t k = n > 260 ? n : 260;
  g_store = static_cast<char *>(pool_alloc(500 * k));
  g_store_left = 499 * k;
}

const char *sym_store_name(const char *name, uint32_t length) {
  sym_name_reserve(length);
  char *p = g_store;
  if (length)
    std::memcpy(p, name, length);
  g_store += length;
  g_store_left -= length;
  return p;
}

const char *sym_name_cstr(const IlSymbol *s) {
  auto *p = static_cast<char *>(pool_alloc(s->name_length + 1u));
  if (s->name_length)
    std::memcpy(p, s->name, s->name_length);
  p[s->name_length] = 0;
  return p;
}

IlSymbol *sym_lookup(const char *name, uint16_t length, IlSymbol *symbol, bool enter) {
  if (symbol != nullptr) {
    name = symbol->name;
    length = symbol->name_length;
  }
  if (name == nullptr || length == 0)
    return nullptr;
  uint32_t b = bucket_of(name, length);
  for (HashEntry *e = g_buckets[b]; e != nullptr; e = e->next)
    if (e->symbol->name_length == length && std::memcmp(e->symbol->name, name, length) == 0)
      return e->symbol;
  if (!enter || symbol == nullptr)
    return nullptr;
  auto *e = take<HashEntry>(g_hash_class);
  e->symbol = symbol;
  e->next = g_buckets[b];
  g_buckets[b] = e;
  return symbol;
}

IlSymbol *sym_declare(const SymDeclaration &d) {
  IlSymbol *s = new_symbol();
  if (d.number != 0) {
    if (d.number > symbol_table_capacity)
      symbol_table = static_cast<IlSymbol **>(
          table_grow(symbol_table, sizeof(IlSymbol *), &symbol_table_capacity, d.number));
    symbol_table[d.number] = s;
    if (d.number > symbol_highest)
      symbol_highest = d.number;
  }
  uint8_t data_type = d.data_type == 12 ? 11 : d.data_type;
  make_ext(s, d.storage_class);
  s->data_type = data_type;
  s->alignment = d.alignment;
  s->number = d.number;
  s->alias_index = d.alias_index;
  s->storage_attributes = d.storage_attributes;
  s->wcode_segment = d.wcode_segment;
  s->offset = d.offset;
  s->size = d.size;
  if (data_type == 15) {
    if (s->ext_kind != EXT_LABEL) {
      s->ext = take<LabelExt>(g_label_class);
      s->ext_kind = EXT_LABEL;
    }
    s->label()->label_flags |= 0x2;
    s->storage_class = 92;
    s->parent = sym_of_number(d.owner);
  } else {
    s->storage_class = d.storage_class;
  }
  s->attributes = d.attributes; // naming reads the class and attributes
  sym_set_name(s, d.name, d.name_length);
  if (d.member) {
    s->flags |= SYM_MEMBER;
    IlSymbol *base = sym_of_number(d.owner);
    if (base != nullptr) {
      s->parent = base;
      s->storage_class = base->storage_class;
      IlSymbol **link = &base->next_member;
      while (*link != nullptr && (*link)->offset <= s->offset)
        link = &(*link)->next_member;
      s->next_member = *link;
      *link = s;
    }
  } else {
    if (d.owner != 0 && data_type != 15)
      s->parent = sym_of_number(d.owner);
    switch (s->storage_class) {
    case 1:
      s->segment = -1;
      if (s->parent != nullptr && s->parent->ext_kind == EXT_PROC) {
        s->automatic()->next_auto = s->parent->proc()->autos;
        s->parent->proc()->autos = s;
      }
      break;
    case 4:
    case 5:
    case 7:
      s->segment = sym_data_segment(s->wcode_segment, s->attributes);
      break;
    case 8:
    case 92: {
      IlSymbol *p = s->parent;
      if (p != nullptr && (p->storage_class == 14 || (p->attributes & 0x00020000)))
        s->flags |= SYM_LABEL_NO_SEGMENT;
      s->segment = sym_code_segment(p ? p->wcode_segment : 0);
      break;
    }
    case 10:
    case 12:
      s->segment = sym_code_segment(s->wcode_segment);
      if (backend_options.plix_except)
        s->proc()->exception_word = -1;
      break;
    default:
      s->segment = -1;
    }
  }
  if (backend_options.target == 2 && backend_options.import_pointers && s->storage_class == 6)
    sym_make_import_pointer(s);
  if ((s->storage_class == 1 || s->storage_class == 2) &&
      (s->storage_attributes & (0x10000000 | 0x08000000))) {
    IlSymbol *owner = s->parent;
    if (owner != nullptr && (owner->flags & SYM_MEMBER))
      owner = owner->parent;
    if (d.member && owner != nullptr)
      owner = owner->parent;
    if (owner != nullptr && owner->ext_kind == EXT_PROC)
      owner->proc()->flag_bytes[0] |= PROC_HAS_EXPOSED_LOCALS;
  }
  if (decimal_type(data_type))
    unit_uses_decimal = true;
  return s;
}

IlSymbol *sym_create(const char *name, uint16_t length, uint8_t data_type, int32_t size,
                     uint8_t storage_class) {
  if (IlSymbol *found = sym_lookup(name, length, nullptr, false))
    return found;
  IlSymbol *s = new_symbol();
  if (data_type == 12)
    data_type = 11;
  s->storage_class = storage_class;
  if (storage_class == 4 || storage_class == 6 || sym_listing_wanted()) {
    if (name != nullptr && length != 0) {
      s->name = sym_store_name(name, length);
      s->name_length = length;
    } else {
      sym_generate_name(s);
    }
  }
  s->size = size;
  s->data_type = data_type;
  s->alignment = alignment_for(data_type, size);
  int32_t writer_size = s->storage_bytes();
  switch (storage_class) {
  case 4:
  case 7:
    s->segment = 3;
    if (object_writer != nullptr)
      s->offset =
          static_cast<int32_t>(object_writer->alignAndReserve(3, s->alignment, writer_size));
    break;
  case 91:
    s->segment = 2;
    if (object_writer != nullptr)
      s->offset =
          static_cast<int32_t>(object_writer->alignAndReserve(2, s->alignment, writer_size));
    break;
  case 6:
    if (object_writer != nullptr)
      object_writer->declareSymbol(7, s);
    break;
  default:
    break;
  }
  s->flags |= SYM_PLACED;
  s->attributes |= 0x10000000;
  if (s->name_length != 0)
    sym_lookup(nullptr, 0, s, true);
  return s;
}

IlSymbol *sym_main_entry_external() {
  bool target2 = backend_options.target == 2;
  const char *name = target2 ? "?_HMWR_BCDMAINX" : "_HMWR_BCDMAINX";
  auto length = static_cast<uint16_t>(std::strlen(name));
  IlSymbol *s = new_symbol();
  make_ext(s, 11);
  s->name = sym_store_name(name, length);
  s->name_length = length;
  s->storage_class = 11;
  s->data_type = 14;
  s->proc()->linkage = 1;
  s->proc()->parm_count = 2;
  sym_init_call_info(s);
  s->attributes |= 0x10000000;
  s->type_desc = type_desc_new(4, 14);
  s->segment = -1;
  if (object_writer != nullptr)
    object_writer->declareSymbol(2, s);
  lst_record_static_item(s);
  return s; // not in the name table: no W-code name reaches it
}

IlSymbol *sym_find_or_add_external(const char *name, uint16_t length, uint8_t storage_class,
                                   uint8_t linkage, int32_t result_size, uint8_t result_type) {
  if (IlSymbol *found = sym_lookup(name, length, nullptr, false))
    return found;
  IlSymbol *s = new_symbol();
  bool reference = storage_class == 11 || storage_class == 66 || storage_class == 76;
  make_ext(s, reference ? 11 : 10);
  s->name = sym_store_name(name, length);
  s->name_length = length;
  s->storage_class = storage_class;
  s->data_type = 14;
  s->proc()->linkage = linkage;
  sym_init_call_info(s);
  s->attributes |= 0x10000000;
  s->flags &= ~SYM_PLACED;
  s->alignment = select_services().code_alignment();
  s->type_desc = type_desc_new(static_cast<uint32_t>(result_size), result_type);
  switch (storage_class) {
  case 10:
    if (object_writer != nullptr) {
      object_writer->declareSymbol(0, s);
      object_writer->raiseAlignment(1, s->alignment);
    }
    s->segment = 1;
    break;
  case 11:
    if (object_writer != nullptr)
      object_writer->declareSymbol(2, s);
    s->segment = -1;
    break;
  case 12:
    s->segment = 1;
    if (object_writer != nullptr)
      object_writer->raiseAlignment(1, s->alignment);
    break;
  case 66:
    s->attributes |= 0x40;
    s->proc()->builtin_index = select_services().builtin_lookup(name, length);
    break;
  default:
    break;
  }
  sym_lookup(nullptr, 0, s, true);
  return s;
}

IlSymbol *sym_new_value_holder(uint8_t data_type, int32_t size) {
  IlSymbol *s = new_symbol();
  s->storage_class = 9;
  s->data_type = data_type == 12 ? 11 : data_type;
  s->size = size;
  s->flags |= SYM_PLACED;
  s->segment = -1;
  return s;
}

IlSymbol *sym_new_parameter(IlSymbol *procedure, uint8_t data_type, int32_t size) {
  IlSymbol *s = new_symbol();
  make_ext(s, 2);
  s->storage_class = 2;
  s->data_type = data_type == 12 ? 11 : data_type;
  s->size = size;
  s->parent = procedure;
  s->level = procedure ? procedure->level : 0;
  s->attributes |= 0x10000000;
  s->segment = -1;
  sym_generate_name(s);
  if (procedure != nullptr && procedure->ext_kind == EXT_PROC) {
    s->next_local = procedure->proc()->locals;
    procedure->proc()->locals = s;
  }
  return s;
}

namespace {

IlSymbol *new_label_symbol(uint32_t label_flags, bool on_local_list) {
  IlSymbol *s = new_symbol();
  make_ext(s, 92);
  s->label()->label_flags = label_flags;
  s->flags &= ~SYM_PLACED;
  s->data_type = 15;
  s->storage_class = 92;
  s->attributes |= 0x10000000;
  if (cur_proc != nullptr) {
    if (cur_proc->flags & SYM_COMMUNAL)
      s->flags |= SYM_LABEL_NO_SEGMENT;
    else
      s->segment = cur_proc->segment;
    s->parent = cur_proc;
    s->level = cur_proc->level;
    if (on_local_list && cur_proc->ext_kind == EXT_PROC) {
      s->next_local = cur_proc->proc()->locals;
      cur_proc->proc()->locals = s;
    }
  }
  return s;
}

} // namespace

IlSymbol *sym_define_label(uint32_t number, uint32_t label_flags) {
  IlSymbol *s = new_label_symbol(label_flags, true);
  if (number > wcode_label_capacity || wcode_label_table == nullptr)
    wcode_label_table = static_cast<IlSymbol **>(
        table_grow(wcode_label_table, sizeof(IlSymbol *), &wcode_label_capacity, number));
  wcode_label_table[number] = s;
  sym_name_block_label(s);
  return s;
}

IlSymbol *sym_new_block_label() {
  IlSymbol *s = new_label_symbol(0x80, true);
  sym_name_block_label(s);
  return s;
}

IlSymbol *sym_new_label() {
  IlSymbol *s = new_label_symbol(0x100, false);
  s->parent = nullptr;
  return s;
}

void sym_init_call_info(IlSymbol *p) {
  ProcExt *e = p->proc();
  if (e == nullptr)
    return;
  if (e->call_info == nullptr)
    e->call_info = new_call_info();
  const LinkageDesc *l = select_services().linkage(e->linkage);
  for (int i = 0; i < 6; ++i)
    e->call_info->bytes[2 + i] = l->entry[i];
  e->call_info->bytes[8] = static_cast<uint8_t>(l->word3);
  e->call_info->bytes[9] = static_cast<uint8_t>(l->word4);
}

void sym_update_call_info(IlSymbol *p, const ProcRegisterUse &use) {
  if (backend_options.opt_level != 3 || p == nullptr || p->ext_kind != EXT_PROC)
    return;
  ProcExt *e = p->proc();
  if (e->call_info == nullptr)
    sym_init_call_info(p);
  CallInfo &ci = *e->call_info;
  uint32_t flags = proc_flag_word(e);
  e->leaf = !use.calls;
  // The third flag byte's 0x20 says "never returns" to every reader of the
  // flag word (Transform #2 among them), so leafness is kept apart from it:
  // a caller of a leaf goes on after the call.
  if (flags & 0x00200000)
    ci.bytes[0] |= 0x01;
  if (!(flags & 0x00080000)) // no call that aligns its 8-byte floating arguments
    ci.bytes[0] |= 0x10;
  bool save_all = e->linkage == 19;
  if ((e->leaf && !save_all) || (p->attributes & 0x00000002)) {
    const LinkageDesc *l = select_services().linkage(e->linkage);
    // A register survives a call when the linkage keeps it or the code never
    // changes it; the x87 registers all survive a procedure that never
    // touches them.
    for (int i = 0; i < 6; ++i)
      ci.bytes[2 + i] = (l->entry[i] != 0 || !(use.gp_changed & (1u << i))) ? 1 : 0;
    ci.bytes[9] = use.x87 ? static_cast<uint8_t>(l->word4) : 8;
    ci.bytes[0] |= 0x02;
  }
}

void sym_queue_thunk(IlSymbol *thunk, int32_t, IlSymbol *target) {
  if (thunk->proc())
    thunk->proc()->flag_bytes[1] |= 0x10;
  if (target->proc())
    target->proc()->flag_bytes[1] |= 0x20;
}

void sym_alloc_tables(uint32_t kind, uint32_t count) {
  switch (kind) {
  case 1:
    if (symbol_table == nullptr || count > symbol_table_capacity) {
      auto *t = static_cast<IlSymbol **>(
          std::realloc(symbol_table, (uint64_t{count} + 1) * sizeof(IlSymbol *)));
      if (t == nullptr)
        msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
      uint32_t old = symbol_table == nullptr ? 0 : symbol_table_capacity + 1;
      std::memset(t + old, 0, (uint64_t{count} + 1 - old) * sizeof(IlSymbol *));
      symbol_table = t;
      symbol_table_capacity = count;
    }
    break;
  case 2:
    if (type_desc_table == nullptr || count > type_desc_capacity) {
      auto *t = static_cast<TypeDesc **>(
          std::realloc(type_desc_table, (uint64_t{count} + 1) * sizeof(TypeDesc *)));
      if (t == nullptr)
        msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
      uint32_t old = type_desc_table == nullptr ? 0 : type_desc_capacity + 1;
      std::memset(t + old, 0, (uint64_t{count} + 1 - old) * sizeof(TypeDesc *));
      type_desc_table = t;
      type_desc_capacity = count;
      if (type_desc_table[0] == nullptr)
        type_desc_table[0] = take<TypeDesc>(g_type_class);
    }
    break;
  case 7:
    if (!g_label_table_made) {
      uint32_t cap = count > wcode_label_capacity ? count : wcode_label_capacity;
      cap = cap == 0 ? 1499 : cap - 1;
      wcode_label_table =
          static_cast<IlSymbol **>(std::calloc(uint64_t{cap} + 1, sizeof(IlSymbol *)));
      if (wcode_label_table == nullptr)
        msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
      wcode_label_capacity = cap;
      g_label_table_made = true;
    }
    break;
  default:
    break;
  }
}

TypeDesc *type_desc_get(uint32_t number) {
  if (number > type_desc_capacity || type_desc_table == nullptr)
    type_desc_table = static_cast<TypeDesc **>(
        table_grow(type_desc_table, sizeof(TypeDesc *), &type_desc_capacity, number));
  if (type_desc_table[number] == nullptr)
    type_desc_table[number] = take<TypeDesc>(g_type_class);
  return type_desc_table[number];
}

TypeDesc *type_desc_define(uint32_t number, uint32_t word, uint32_t size, uint8_t data_type,
                           uint32_t flags, uint32_t value1, uint32_t value2) {
  TypeDesc *t = type_desc_get(number);
  t->word = word;
  t->size = size;
  t->data_type = data_type == 12 ? 11 : data_type;
  t->flags = flags;
  t->value1 = value1;
  t->value2 = value2;
  if (number >= g_next_type)
    g_next_type = number + 1;
  if (decimal_type(t->data_type))
    unit_uses_decimal = true;
  return t;
}

TypeDesc *type_desc_new(uint32_t size, uint8_t data_type) {
  TypeDesc *t = type_desc_get(g_next_type++);
  t->size = size;
  t->data_type = data_type == 12 ? 11 : data_type;
  return t;
}

namespace {

void alias_append(AliasEntry *&table, uint32_t &capacity, uint32_t index, uint32_t count,
                  const uint32_t *numbers) {
  if (index > capacity)
    table = static_cast<AliasEntry *>(table_grow(table, sizeof(AliasEntry), &capacity, index));
  AliasEntry &e = table[index];
  auto *grown = static_cast<uint32_t *>(
      std::realloc(e.numbers, (uint64_t{e.count} + count) * sizeof(uint32_t) + 4));
  if (grown == nullptr)
    msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
  std::memcpy(grown + e.count, numbers, uint64_t{count} * sizeof(uint32_t));
  e.numbers = grown;
  e.count = static_cast<uint16_t>(e.count + count);
  e.sorted = 0;
}

} // namespace

void alias_membership_add(uint32_t index, uint32_t count, const uint32_t *numbers) {
  alias_append(alias_membership_table, alias_membership_capacity, index, count, numbers);
}

void alias_set_add(uint32_t set, uint32_t count, const uint32_t *numbers) {
  alias_append(alias_set_table, alias_set_capacity, set, count, numbers);
}

void sym_mark_alias_row(uint32_t alias_index, uint32_t bits) {
  if (alias_index > alias_membership_capacity)
    return;
  const AliasEntry &row = alias_membership_table[alias_index];
  for (uint32_t i = 0; i < row.count; ++i)
    g_alias_rows[row.numbers[i]] |= bits;
}

void sym_propagate_alias_bits() {
  std::unordered_map<uint32_t, uint32_t> by_number;
  for (auto [set, bits] : g_alias_rows) {
    if (set > alias_set_capacity)
      continue;
    const AliasEntry &members = alias_set_table[set];
    for (uint32_t i = 0; i < members.count; ++i)
      by_number[members.numbers[i]] |= bits;
  }
  for (auto [number, bits] : by_number)
    if (IlSymbol *s = sym_of_number(number))
      s->storage_attributes |= bits;
  g_alias_rows.clear();
}

void sym_release_procedure_locals() {
  frame_parameters_done();
  if (wcode_label_table != nullptr)
    std::memset(wcode_label_table, 0, (uint64_t{wcode_label_capacity} + 1) * sizeof(IlSymbol *));
  if (cur_proc != nullptr && cur_proc->ext_kind == EXT_PROC) {
    IlSymbol *s = cur_proc->proc()->locals;
    while (s != nullptr) {
      IlSymbol *next = s->next_local;
      switch (s->ext_kind) {
      case EXT_LABEL:
        pool_class_free(cls(g_label_class, sizeof(LabelExt)), s->ext);
        break;
      case EXT_PARAM:
        pool_class_free(cls(g_param_class, sizeof(ParamExt)), s->ext);
        break;
      case EXT_AUTO:
        pool_class_free(cls(g_auto_class, sizeof(AutoExt)), s->ext);
        break;
      case EXT_PROC:
      case EXT_PROC_REF: {
        ProcExt *p = s->proc();
        if (p->call_info)
          pool_class_free(cls(g_callinfo_class, sizeof(CallInfo)), p->call_info);
        if (p->call_info2)
          pool_class_free(cls(g_callinfo_class, sizeof(CallInfo)), p->call_info2);
        pool_class_free(cls(g_proc_class, sizeof(ProcExt)), p);
        break;
      }
      default:
        break;
      }
      s->ext_kind = EXT_NONE;
      s->next_local = nullptr;
      pool_class_free(cls(g_sym_class, sizeof(IlSymbol)), s);
      s = next;
    }
    cur_proc->proc()->locals = nullptr;
  }
  cur_proc = nullptr;
}

void sym_free_alias_tables() {
  if (alias_membership_table)
    for (uint32_t i = 0; i <= alias_membership_capacity; ++i)
      std::free(alias_membership_table[i].numbers);
  if (alias_set_table)
    for (uint32_t i = 0; i <= alias_set_capacity; ++i)
      std::free(alias_set_table[i].numbers);
  std::free(alias_membership_table);
  std::free(alias_set_table);
  alias_membership_table = alias_set_table = nullptr;
  alias_membership_capacity = alias_set_capacity = 0;
}

void sym_reset() {
  std::free(symbol_table);
  std::free(type_desc_table);
  std::free(wcode_label_table);
  sym_free_alias_tables();
  symbol_table = nullptr;
  type_desc_table = nullptr;
  wcode_label_table = nullptr;
  symbol_table_capacity = symbol_highest = type_desc_capacity = wcode_label_capacity = 0;
  unit_uses_decimal = false;
  frame_reset_groups();
  cur_proc = entry_proc = nullptr;
  std::memset(g_buckets, 0, sizeof g_buckets);
  g_sym_class = g_hash_class = g_label_class = g_param_class = g_auto_class = nullptr;
  g_proc_class = g_callinfo_class = g_type_class = nullptr;
  g_store = nullptr;
  g_store_left = 0;
  g_next_type = 1;
  g_alias_rows.clear();
  g_label_table_made = false;
  generated_name_counter = block_label_counter = 0;
  static_reset();
}
