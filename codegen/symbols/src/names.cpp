// Object-level names: plain naming, generated names, prefixes and decoration.
#include "symbols/names.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "objout/object_writer.h"
#include "select/select.h"
#include "symbols/symbol.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

// Builds the names symbols carry into the object file and the listing. A name is a pointer plus a
// length, so dropping leading characters just moves the pointer, while adding any needs a newly
// stored text. sym_set_name or sym_set_external_name gives the first name;
// sym_set_procedure_attributes then settles the linkage and adds its prefix, so it has to run
// after naming. sym_decorate_parm_bytes works on the name and linkage it finds. The length limit
// and the two counters are shared state, and a counter advances only when a name is really made
// from it.
uint16_t generated_name_counter = 0;
uint16_t block_label_counter = 0;

namespace {

// The limit has three ranges: 0 lets a checked name have up to 255 characters, 1 to 255 is a hard
// limit, and above 255 a long name is reported and cut, at 64000 characters at the latest.
uint32_t name_limit() { return backend_options.directive7_value; }

// The callers pass temporary strings, so the text has to be stored before the symbol can point at
// it. The length field has 16 bits.
void set_stored(IlSymbol *s, const std::string &text) {
  s->name = sym_store_name(text.data(), static_cast<uint32_t>(text.size()));
  s->name_length = static_cast<uint16_t>(text.size());
}

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

// Some storage classes are named only under this test, so code that uses their names must expect a
// null pointer.
bool listing_or_debug() { return sym_listing_wanted() || backend_options.debug_info; }

// Keeps the caller's pointer without copying, so the text must live as long as the symbol. With
// length 0, symbol number 12 becomes _UNNAMED12, and the source name shares that text.
void plain_naming(IlSymbol *s, const char *name, uint16_t length) {
  if (length != 0) {
    s->name = s->source_name = name;
    s->name_length = s->source_name_length = length;
    return;
  }
  set_stored(s, "_UNNAMED" + std::to_string(s->number));
  s->source_name = s->name;
  s->source_name_length = s->name_length;
}

std::string current_name(const IlSymbol *s) {
  return s->name ? std::string(s->name, s->name_length) : std::string();
}

// Ends the compilation, so callers need no path after it. The inserts must keep their order:
// symbol name, then linkage name.
[[noreturn]] void name_too_long(const IlSymbol *s, const char *linkage_name) {
  MsgContext *msg = msg_get();
  msg_add_insert(msg, current_name(s));
  msg_add_insert(msg, linkage_name);
  msg_fatal(msg, MSG_NAME_TOO_LONG);
}

// Unlike name_too_long this returns, and the caller goes on with a shortened name.
void warn_name_too_long(const IlSymbol *s, const char *linkage_name) {
  MsgContext *msg = msg_get();
  msg_add_insert(msg, current_name(s));
  msg_add_insert(msg, linkage_name);
  msg_issue(msg, MSG_NAME_TOO_LONG, 8);
}

// A symbol without a procedure part is reported under linkage 0.
const char *linkage_name(const IlSymbol *s) {
  const ProcExt *p = s->proc();
  return select_services().linkage(p ? p->linkage : 0)->name;
}

} // namespace

void sym_name_block_label(IlSymbol *label) {
  if (!sym_listing_wanted())
    return;
  // The counter is shared with the storage class 92 names of sym_set_name, so the two kinds of
  // name never take the same number until the 16 bits wrap.
  set_stored(label, "@BLBL" + std::to_string(block_label_counter++));
}

void sym_generate_name(IlSymbol *s) {
  if (!sym_listing_wanted())
    return;
  set_stored(s, "@CBE" + std::to_string(generated_name_counter++));
}

// The storage class decides whether the symbol gets a name at all; the target's spelling rules are
// applied afterwards to whatever name it has.
void sym_set_name(IlSymbol *s, const char *name, uint16_t length) {
  switch (s->storage_class) {
  case 4:
  case 5:
  case 6:
  case 10:
  case 11:
  case 12:
  case 14:
  case 19: // an error routine: called by name
    plain_naming(s, name, length);
    break;
  case 9:
    if (listing_or_debug())
      plain_naming(s, name, length);
    break;
  case 0:
  case 1:
  case 2:
  case 3:
  case 13:
    // Data type 14 is named even when neither a listing nor debug data is wanted.
    if (listing_or_debug() || s->data_type == 14)
      plain_naming(s, name, length);
    break;
  case 7:
  case 8:
    if (listing_or_debug()) {
      // The number is in hexadecimal and comes before the name: symbol 26 named x becomes @1ax,
      // and without a name @_UNNAMED1a.
      std::string text = length != 0 ? "@" + hex(s->number) + std::string(name, length)
                                     : "@_UNNAMED" + hex(s->number);
      set_stored(s, text);
      // The source name keeps the spelling without the number.
      if (length != 0) {
        s->source_name = name;
        s->source_name_length = length;
      } else {
        s->source_name = s->name;
        s->source_name_length = s->name_length;
      }
    }
    break;
  case 92:
    if (listing_or_debug()) {
      if (length != 0) {
        // A decimal suffix keeps equal names apart: buf with the counter at 3 becomes buf3.
        set_stored(s, std::string(name, length) + std::to_string(block_label_counter++));
        s->source_name = name;
        s->source_name_length = length;
      } else {
        set_stored(s, "_UNNAMED" + std::to_string(s->number));
      }
    }
    break;
  default:
    break;
  }
  if (s->name == nullptr)
    return;
  uint8_t c = s->storage_class;
  // Only classes 4 to 6 get the underscore here; procedures get their prefix from
  // sym_set_procedure_attributes, once the linkage is known.
  if ((backend_options.target == 2 || backend_options.unit_opt_00080000) &&
      (c == 4 || c == 5 || c == 6))
    sym_prefix_name(s, '_');
  // On target 3 a leading dot is skipped, and a leading $ or @ is replaced by _A, so $tmp becomes
  // _Atmp. This also catches the @ names made above: @1ax becomes _A1ax.
  if (backend_options.target == 3 && s->name_length > 0) {
    if (s->name[0] == '.') {
      ++s->name;
      --s->name_length;
    } else if (s->name[0] == '$' || s->name[0] == '@') {
      set_stored(s, "_A" + std::string(s->name + 1, s->name_length - 1));
    }
  }
}

// Replaces the object name and leaves the source name alone. The text is not copied, and an
// unknown number is ignored.
void sym_set_external_name(uint32_t number, const char *name, uint16_t length) {
  IlSymbol *s = sym_of_number(number);
  if (s == nullptr)
    return;
  s->name = name;
  s->name_length = length;
  // This is bit 0x800 of the flag word in sym_decorate_parm_bytes, which then leaves the given
  // name undecorated.
  if (s->data_type == 14 && s->proc() != nullptr)
    s->proc()->flag_bytes[1] |= 0x08;
  uint8_t c = s->storage_class;
  if (backend_options.merced &&
      (backend_options.target == 2 || backend_options.unit_opt_00080000) && c >= 4 && c <= 6)
    sym_prefix_name(s, '_');
}

// Puts one character in front of the name and stores the result as a new text; a null name gives
// the character alone.
void sym_prefix_name(IlSymbol *s, char c) {
  uint32_t limit = name_limit();
  uint32_t n = s->name_length;
  // With a limit of 1 to 255 the name's tail makes room for the prefix: limit 8 and a name of 10
  // characters keep 7, so the result has 8.
  uint32_t kept = (limit >= 1 && limit <= 255 && n >= limit) ? limit - 1 : n;
  uint32_t m = kept + 1;
  // Only a symbol with a procedure part is checked any further.
  if (s->proc() != nullptr) {
    if ((limit == 0 && m > 255) || (limit >= 1 && limit <= 255 && m > limit))
      name_too_long(s, linkage_name(s));
    if (limit > 255 && (m > limit || m > 64000)) {
      warn_name_too_long(s, linkage_name(s));
      m = (limit < 64000 ? limit : 64000) - 1;
    }
  }
  std::string text(1, c);
  text.append(s->name ? s->name : "", std::min<uint32_t>(m - 1, n));
  set_stored(s, text);
}

// Creates the __imp_ symbol for an imported symbol, links it through import_pointer and marks both
// as imported. A null result means that no pointer is made.
IlSymbol *sym_make_import_pointer(IlSymbol *s) {
  // Linkage 0 is also what sym_set_procedure_attributes gives a procedure that became a builtin.
  if (s->data_type == 14 && s->proc() != nullptr && s->proc()->linkage == 0)
    return nullptr;
  std::string name = "__imp_" + current_name(s);
  uint32_t m = static_cast<uint32_t>(name.size());
  uint32_t limit = name_limit();
  // The prefix counts towards the limit: with limit 0 a name of 249 characters just fits, as 6 +
  // 249 = 255.
  if ((limit == 0 && m > 255) || (limit >= 1 && limit <= 255 && m > limit)) {
    MsgContext *msg = msg_get();
    msg_add_insert(msg, name);
    msg_fatal(msg, MSG_IMPORT_NAME_TOO_LONG);
  }
  if (limit > 255 && (m > limit || m > 64000)) {
    MsgContext *msg = msg_get();
    msg_add_insert(msg, name);
    msg_issue(msg, MSG_IMPORT_NAME_TOO_LONG, 8);
    m = limit < 64000 ? limit : 64000;
  }
  IlSymbol *p = sym_create(name.data(), static_cast<uint16_t>(m), 4, 4, 6);
  s->import_pointer = p;
  // The bit that read_only in static_data.cpp tests.
  p->storage_attributes |= 0x04000000;
  p->flags |= SYM_IMPORTED;
  s->flags |= SYM_IMPORTED;
  return p;
}

// Turns add with 8 bytes of parameters into _add@8. Linkage 16 and names set from outside are left
// as they are.
void sym_decorate_parm_bytes(uint32_t number, uint32_t bytes) {
  IlSymbol *s = sym_of_number(number);
  if (s == nullptr || s->proc() == nullptr)
    return;
  ProcExt *p = s->proc();
  uint32_t flag_word = p->flag_bytes[0] | (p->flag_bytes[1] << 8) | (p->flag_bytes[2] << 16);
  if (p->linkage == 16 || (flag_word & 0x800))
    return;
  uint32_t limit = name_limit();
  uint32_t length = s->name_length;
  if (limit >= 1 && limit <= 255 && length >= limit)
    length = limit - 1;
  std::string digits = std::to_string(bytes);
  // For limits up to 255 a fixed 11 characters are allowed for the decoration, whatever the count:
  // with limit 0 a name of 244 passes and one of 245 is fatal. Above that the real number of
  // digits counts.
  uint32_t d = limit <= 255 ? length + 11 : length + 2 + static_cast<uint32_t>(digits.size());
  if ((limit == 0 && d > 255) || (limit >= 1 && limit <= 255 && d > limit))
    name_too_long(s, "__NTstdcall");
  if (limit > 255 && (d > limit || d > 64000))
    warn_name_too_long(s, "__NTstdcall");
  std::string text = "_" + std::string(s->name ? s->name : "", length) + "@" + digits;
  // The cut is made at the end, so the digits of the byte count go first.
  if (limit != 0 && text.size() > limit)
    text.resize(limit);
  if (text.size() > 64000)
    text.resize(64000);
  set_stored(s, text);
}

// Type, alias and level are set for every symbol found; class 9, data items and symbols without a
// procedure part then leave early. For the rest the linkage is settled first, because both the
// call information and the prefix depend on it.
void sym_set_procedure_attributes(uint32_t number, uint8_t linkage, uint32_t type, uint32_t alias,
                                  uint32_t result_alias, uint8_t level, uint16_t count) {
  IlSymbol *s = sym_of_number(number);
  if (s == nullptr)
    return;
  // Linkage 31 has no case in the prefix switch below, so names on target 3 stay as sym_set_name
  // left them.
  if (backend_options.target == 3)
    linkage = 31;
  if (type != 0)
    s->type_desc = type_desc_get(type);
  s->alias_index = alias;
  s->level = level;
  if (s->storage_class == 9)
    return;
  if (s->data_type == 13 && s->size >= 4 && s->alignment < 4) {
    s->alignment = 4;
    return;
  }
  ProcExt *p = s->proc();
  if ((s->data_type == 14 || s->data_type == 16) && p != nullptr) {
    if (p->call_info == nullptr)
      sym_init_call_info(s);
    if (s->parent != nullptr && s->parent->proc() != nullptr)
      s->parent->proc()->flag_bytes[2] |= 0x01;
    // The result's alias index is kept on a value holder of its own, as alias_index of the
    // procedure is already taken.
    if (result_alias != 0) {
      IlSymbol *h = sym_new_value_holder(s->data_type, s->size);
      h->flags |= SYM_ALIAS_BY_SETS;
      h->alias_index = result_alias;
      p->result_holder = h;
    }
    p->parm_count = count;
  }
  if (p == nullptr)
    return;
  bool decorate = true;
  // Attribute 0x40 marks a name to be looked up among the builtins. Such a name skips the linkage
  // prefixes.
  if (s->attributes & 0x40) {
    decorate = false;
    uint32_t index = select_services().builtin_lookup(s->name, s->name_length);
    const BuiltinDesc *b = select_services().builtin(index);
    // A builtin is used from optimization level 2 on, or at any level if its descriptor has flag
    // 0x02. The descriptor is also read further down when the index is 0, so builtin(0) must give
    // a valid one.
    if (index != 0 && (backend_options.opt_level >= 2 || (b->flags & 0x02))) {
      s->storage_class = 66;
      p->builtin_index = index;
      p->linkage = 0;
    } else {
      // Names that begin with setjmp keep their spelling and set a flag instead of losing
      // characters.
      if (s->name_length >= 6 && std::memcmp(s->name, "setjmp", 6) == 0) {
        p->flag_bytes[2] |= 0x10;
      } else {
        uint16_t drop = (b->flags & 0x01) ? 1 : 2;
        // Capped so that the pointer cannot move past the end of a very short name. With a drop of
        // 2, __abs becomes abs.
        drop = std::min<uint16_t>(drop, s->name_length);
        s->name += drop;
        s->name_length = static_cast<uint16_t>(s->name_length - drop);
      }
      // From here on the symbol is an ordinary procedure and is not looked up as a builtin again.
      s->attributes &= ~0x40u;
      uint8_t lang = backend_options.source_language;
      p->linkage = (lang == 1 || lang == 2) ? 1 : linkage;
      s->flags &= ~SYM_PLACED;
    }
    sym_init_call_info(s);
    // Name, class and linkage are settled by now, so the lookup works on their final values.
    sym_lookup(nullptr, 0, s, true);
  } else {
    p->linkage = linkage;
    sym_init_call_info(s);
    s->flags &= ~SYM_PLACED;
    s->alignment = select_services().code_alignment();
    if (((s->attributes & 0x8) && (s->attributes & 0x10)) ||
        (select_services().linkage(linkage)->first_flags & 0x02) || (s->attributes & 0x4))
      p->flag_bytes[2] |= 0x04;
  }
  if (decorate && s->name != nullptr) {
    switch (p->linkage) {
    case 7:
    case 15:
    case 16:
      sym_prefix_name(s, '_');
      break;
    case 8:
    case 13:
    case 14: {
      // Works on a copy, since the symbol's source name may point at the same characters and must
      // keep its case.
      std::string upper(s->name, s->name_length);
      for (char &ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      set_stored(s, upper);
      break;
    }
    case 9:
      sym_prefix_name(s, '@');
      break;
    case 17:
      if ((s->attributes & 0x8) && (s->attributes & 0x10)) {
        // With linkage 16 a later sym_decorate_parm_bytes leaves the name alone.
        p->linkage = 16;
        sym_prefix_name(s, '_');
      }
      break;
    default:
      break;
    }
  }
  if (backend_options.target == 2) {
    if (s->storage_attributes & 0x80)
      p->flag_bytes[0] |= 0x08;
    uint8_t c = s->storage_class;
    // These linkages have no prefix in the switch above, so no name gets two here. A name turned
    // down as a builtin is covered too, because decorate is not tested; an accepted one has class
    // 66 and stays out.
    if ((c == 10 || c == 11 || c == 14) && s->name != nullptr) {
      uint8_t l = p->linkage;
      if (l == 1 || l == 19 || l == 26 || l == 32)
        sym_prefix_name(s, '?');
      else if (l == 2)
        sym_prefix_name(s, '_');
    }
  }
}
