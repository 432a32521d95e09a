#include "dwarf_entry.hpp"
#include "dwarf_leb.hpp"

#include <dwarf.h>
#include <libelf.h>

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dbgtwin {

namespace {

// The GNU forms of split DWARF and of the alternate file, before DWARF 5 had its own.
constexpr unsigned gnu_addr_index = 0x1f01;
constexpr unsigned gnu_str_index = 0x1f02;
constexpr unsigned gnu_ref_alt = 0x1f20;
constexpr unsigned gnu_strp_alt = 0x1f21;

constexpr int variable_size = -1; // read from the value
constexpr int unknown_size = -2;  // a form not known here, or one the library resolves (indirect)

int form_size(unsigned form, Dwarf_Half version, uint8_t address_size, uint8_t offset_size) {
  switch (form) {
  case DW_FORM_flag_present:
  case DW_FORM_implicit_const:
    return 0;
  case DW_FORM_data1:
  case DW_FORM_ref1:
  case DW_FORM_flag:
  case DW_FORM_strx1:
  case DW_FORM_addrx1:
    return 1;
  case DW_FORM_data2:
  case DW_FORM_ref2:
  case DW_FORM_strx2:
  case DW_FORM_addrx2:
    return 2;
  case DW_FORM_strx3:
  case DW_FORM_addrx3:
    return 3;
  case DW_FORM_data4:
  case DW_FORM_ref4:
  case DW_FORM_strx4:
  case DW_FORM_addrx4:
  case DW_FORM_ref_sup4:
    return 4;
  case DW_FORM_data8:
  case DW_FORM_ref8:
  case DW_FORM_ref_sig8:
  case DW_FORM_ref_sup8:
    return 8;
  case DW_FORM_data16:
    return 16;
  case DW_FORM_addr:
    return address_size;
  case DW_FORM_ref_addr:
    return version == 2 ? address_size : offset_size;
  case DW_FORM_strp:
  case DW_FORM_line_strp:
  case DW_FORM_sec_offset:
  case DW_FORM_strp_sup:
  case gnu_ref_alt:
  case gnu_strp_alt:
    return offset_size;
  case DW_FORM_udata:
  case DW_FORM_sdata:
  case DW_FORM_ref_udata:
  case DW_FORM_strx:
  case DW_FORM_addrx:
  case DW_FORM_loclistx:
  case DW_FORM_rnglistx:
  case gnu_addr_index:
  case gnu_str_index:
  case DW_FORM_string:
  case DW_FORM_block1:
  case DW_FORM_block2:
  case DW_FORM_block4:
  case DW_FORM_block:
  case DW_FORM_exprloc:
    return variable_size;
  default:
    return unknown_size;
  }
}

// Past the value of a form of variable size at AT; false when it runs past END.
bool skip_value(unsigned form, const uint8_t *&at, const uint8_t *end) {
  uint64_t length = 0;
  switch (form) {
  case DW_FORM_string: {
    const void *nul = std::memchr(at, 0, static_cast<size_t>(end - at));
    if (nul == nullptr)
      return false;
    at = static_cast<const uint8_t *>(nul) + 1;
    return true;
  }
  case DW_FORM_block1:
    if (end - at < 1)
      return false;
    length = at[0];
    at += 1;
    break;
  case DW_FORM_block2:
    if (end - at < 2)
      return false;
    length = uint64_t{at[0]} | uint64_t{at[1]} << 8;
    at += 2;
    break;
  case DW_FORM_block4:
    if (end - at < 4)
      return false;
    length = uint64_t{at[0]} | uint64_t{at[1]} << 8 | uint64_t{at[2]} << 16 | uint64_t{at[3]} << 24;
    at += 4;
    break;
  case DW_FORM_block:
  case DW_FORM_exprloc:
    if (!read_uleb(at, end, length))
      return false;
    break;
  default:
    return skip_leb(at, end);
  }
  if (length > static_cast<uint64_t>(end - at))
    return false;
  at += length;
  return true;
}

// An attribute of an abbreviation.
struct Spec {
  unsigned name;
  unsigned form;
  int size;      // the value's, or variable_size
  int32_t place; // from the entry's first value, when the values before are all of fixed sizes
  uint16_t from; // the last attribute at or before this one whose place is known
};

struct Abbreviation {
  const Dwarf_Abbrev *key = nullptr;
  const Dwarf_CU *cu = nullptr;
  const uint8_t *unit_start = nullptr; // its unit's header
  const uint8_t *unit_end = nullptr;
  uint64_t names[2] = {0, 0}; // a bit for each name below 128 it has
  uint32_t first = 0;         // its attributes in the pool
  uint16_t count = 0;
  bool high_names = false; // names of 128 and over among them
  bool usable = false;     // false: the values are looked for by the library
  bool children = false;
  int tag = 0;
  int32_t sibling = -1; // the index of its DW_AT_sibling, when it has one
  uint32_t unit = 0;    // the index of its unit's codes plus one, 0 for none
};

// The abbreviations of a unit by their codes, so that an entry met on a walk is given its
// abbreviation without the library's look-up: each the index of its description, plus one.
struct Unit_Codes {
  const Dwarf_CU *cu = nullptr;
  const uint8_t *start = nullptr; // of the unit's header, which its references count from
  const uint8_t *end = nullptr;   // of the unit
  std::vector<uint32_t> by_code;
};

struct Known {
  // Told apart from the descriptions made before the last forgetting.
  uint32_t generation = 1;
  std::vector<Abbreviation> descriptions;
  std::vector<uint32_t> table; // by key and unit: a description's index plus one, 0 for none
  std::vector<Spec> specs;
  std::vector<Unit_Codes> units;
  size_t last_unit = 0;
  // The section the last unit described lies in.
  const uint8_t *section_start = nullptr;
  const uint8_t *section_end = nullptr;
};

// What is known is the reading thread's own. The first two threads to read (the one that
// writes a twin and the one that translates units beside it) have theirs outside thread-local
// storage, which a shared library reaches through a call at every use; a thread of the same
// identity later is a thread after it had ended (and with it its handles, whose ending
// forgets what was known of them).
Known first_thread_known;
std::atomic<pthread_t> first_thread{};
std::atomic<bool> first_taken{false};
Known second_thread_known;
std::atomic<pthread_t> second_thread{};
std::atomic<bool> second_taken{false};
thread_local Known other_thread_known;

__attribute__((noinline)) Known &known_at_first(pthread_t self);
__attribute__((noinline)) Known &known_after_first(pthread_t self);

inline Known &known() {
  const pthread_t self = pthread_self();
  if (first_taken.load(std::memory_order_acquire)) [[likely]] {
    if (pthread_equal(first_thread.load(std::memory_order_relaxed), self))
      return first_thread_known;
    if (second_taken.load(std::memory_order_acquire) &&
        pthread_equal(second_thread.load(std::memory_order_relaxed), self))
      return second_thread_known;
    return known_after_first(self);
  }
  return known_at_first(self);
}

Known &known_at_first(pthread_t self) {
  static std::atomic_flag claimed = ATOMIC_FLAG_INIT;
  if (!claimed.test_and_set()) {
    first_thread.store(self, std::memory_order_relaxed);
    first_taken.store(true, std::memory_order_release);
    return first_thread_known;
  }
  // Another thread is claiming it: this one keeps its own.
  return known_after_first(self);
}

Known &known_after_first(pthread_t self) {
  static std::atomic_flag claimed = ATOMIC_FLAG_INIT;
  if (!claimed.test_and_set()) {
    second_thread.store(self, std::memory_order_relaxed);
    second_taken.store(true, std::memory_order_release);
    return second_thread_known;
  }
  return other_thread_known;
}

// Codes past this are left to the library.
constexpr uint64_t most_codes = 1 << 16;

// An entry carries the description of its abbreviation in the word the library leaves unused
// (and zero) in the entries it makes: this generation and its index plus one. A mark is
// believed only where the description is of the entry's abbreviation and unit.
constexpr bool entries_marked = sizeof(Dwarf_Die::padding__) >= 8;

void mark(const Known &k, Dwarf_Die *die, uint32_t index) {
  if constexpr (entries_marked)
    die->padding__ = static_cast<long>(uint64_t{k.generation} << 32 | (uint64_t{index} + 1));
}

inline __attribute__((always_inline)) const Abbreviation *marked(const Known &k,
                                                                const Dwarf_Die *die) {
  if constexpr (!entries_marked)
    return nullptr;
  const auto word = static_cast<uint64_t>(die->padding__);
  if (word >> 32 != k.generation)
    return nullptr;
  const uint64_t index = (word & 0xFFFFFFFFu) - 1;
  if (index >= k.descriptions.size())
    return nullptr;
  const Abbreviation &a = k.descriptions[index];
  return a.key == die->abbrev && a.cu == die->cu ? &a : nullptr;
}

// The codes of CU, null when none is known (made when MAKE).
Unit_Codes *codes_of(Known &k, const Dwarf_CU *cu, bool make) {
  if (k.last_unit < k.units.size() && k.units[k.last_unit].cu == cu)
    return &k.units[k.last_unit];
  for (size_t i = 0; i < k.units.size(); ++i)
    if (k.units[i].cu == cu) {
      k.last_unit = i;
      return &k.units[i];
    }
  if (!make)
    return nullptr;
  k.units.push_back(Unit_Codes{cu, nullptr, nullptr, {}});
  k.last_unit = k.units.size() - 1;
  return &k.units.back();
}

// Gives the entry OUT (of the library's making) its abbreviation, where UNIT, the codes of its
// unit, knows it.
void give_abbreviation(Known &k, const Unit_Codes *unit, Dwarf_Die *out) {
  const auto *at = static_cast<const uint8_t *>(out->addr);
  uint64_t code = 0;
  if (unit == nullptr || at >= unit->end || !read_uleb(at, unit->end, code) ||
      code >= unit->by_code.size() || unit->by_code[code] == 0)
    return;
  const uint32_t index = unit->by_code[code] - 1;
  out->abbrev = const_cast<Dwarf_Abbrev *>(k.descriptions[index].key);
  mark(k, out, index);
}

void give_abbreviation(Known &k, Dwarf_Die *out) {
  give_abbreviation(k, codes_of(k, out->cu, false), out);
}

// The same for an entry of the unit of the entry whose abbreviation A is.
void give_abbreviation(Known &k, const Abbreviation &a, Dwarf_Die *out) {
  give_abbreviation(k, a.unit != 0 ? &k.units[a.unit - 1] : codes_of(k, out->cu, false), out);
}

size_t slot_of(const Dwarf_Abbrev *key, const Dwarf_CU *cu, size_t size) {
  const auto bits = reinterpret_cast<uintptr_t>(key) ^ (reinterpret_cast<uintptr_t>(cu) << 7);
  return static_cast<size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (size - 1);
}

// The header of the unit DIE lies in.
const uint8_t *unit_start_of(Dwarf_Die *die) {
  return static_cast<const uint8_t *>(die->addr) - dwarf_cuoffset(die);
}

// The end of the section of DWARF holding START, an address of an entry of DIE's handle's (K
// keeps the last found); null when none does.
const uint8_t *section_end_of(Known &k, Dwarf_Die *die, const uint8_t *start) {
  if (start >= k.section_start && start < k.section_end)
    return k.section_end;
  const std::lock_guard<std::mutex> lock(library_lock()); // the ELF handle is every thread's
  Elf *elf = dwarf_getelf(dwarf_cu_getdwarf(die->cu));
  for (Elf_Scn *section = elf == nullptr ? nullptr : elf_nextscn(elf, nullptr); section != nullptr;
       section = elf_nextscn(elf, section)) {
    Elf_Data *data = elf_getdata(section, nullptr);
    const auto *bytes = data == nullptr ? nullptr : static_cast<const uint8_t *>(data->d_buf);
    if (bytes != nullptr && start >= bytes && start < bytes + data->d_size) {
      k.section_start = bytes;
      k.section_end = bytes + data->d_size;
      return k.section_end;
    }
  }
  return nullptr;
}

// The end of the unit DIE lies in, from its header, which the library has read; a length past
// the end of its section (a broken header, whose unit the library still gives) is cut there.
const uint8_t *unit_end_of(Known &k, Dwarf_Die *die) {
  const uint8_t *start = unit_start_of(die);
  const uint8_t *section_end = section_end_of(k, die, start);
  if (section_end == nullptr || section_end - start < 4)
    return nullptr;
  const auto room = static_cast<uint64_t>(section_end - start);
  uint64_t length = uint64_t{start[0]} | uint64_t{start[1]} << 8 | uint64_t{start[2]} << 16 |
                    uint64_t{start[3]} << 24;
  uint64_t header = 4;
  if (length == 0xFFFFFFFFu) {
    if (room < 12)
      return nullptr;
    length = 0;
    for (int i = 0; i < 8; ++i)
      length |= uint64_t{start[4 + i]} << (8 * i);
    header = 12;
  }
  return length > room - header ? section_end : start + header + length;
}

void describe(Known &k, Abbreviation &a, Dwarf_Abbrev *abbrev, Dwarf_Die *die) {
  a.tag = static_cast<int>(dwarf_getabbrevtag(abbrev));
  a.children = dwarf_abbrevhaschildren(abbrev) != 0;
  Dwarf_Half version = 0;
  uint8_t address_size = 0, offset_size = 0;
  if (dwarf_cu_info(die->cu, &version, nullptr, nullptr, nullptr, nullptr, &address_size,
                    &offset_size) != 0)
    return;
  a.first = static_cast<uint32_t>(k.specs.size());
  bool usable = true;
  int32_t place = 0;
  uint16_t from = 0;
  // The pairs up to the one past the last (the library's count of them is not what it reads).
  size_t count = 0;
  for (;; ++count) {
    unsigned name = 0, form = 0;
    Dwarf_Sword value = 0;
    Dwarf_Off offset = 0;
    if (dwarf_getabbrevattr_data(abbrev, count, &name, &form, &value, &offset) != 0)
      break;
    if (count == UINT16_MAX) {
      k.specs.resize(a.first);
      return;
    }
    const int size = form_size(form, version, address_size, offset_size);
    if (size == unknown_size)
      usable = false;
    if (place >= 0)
      from = static_cast<uint16_t>(count);
    k.specs.push_back(Spec{name, form, size, place, from});
    if (name == DW_AT_sibling && a.sibling < 0)
      a.sibling = static_cast<int32_t>(count);
    place = place >= 0 && size >= 0 ? place + size : -1;
    if (name < 128)
      a.names[name >> 6] |= uint64_t{1} << (name & 63);
    else
      a.high_names = true;
  }
  a.count = static_cast<uint16_t>(count);
  a.unit_start = unit_start_of(die);
  a.unit_end = unit_end_of(k, die);
  a.usable = usable;
}

// abbreviation_of for an entry whose mark does not give it.
__attribute__((noinline)) const Abbreviation *unmarked_abbreviation(Known &k, Dwarf_Die *die) {
  if (die->abbrev == nullptr)
    dwarf_tag(die);
  const Dwarf_Abbrev *key = die->abbrev;
  if (key == nullptr || key == reinterpret_cast<Dwarf_Abbrev *>(-1l))
    return nullptr;
  if (k.table.empty())
    k.table.resize(1024, 0);
  size_t mask = k.table.size() - 1;
  size_t at = slot_of(key, die->cu, k.table.size());
  for (; k.table[at] != 0; at = (at + 1) & mask) {
    const uint32_t index = k.table[at] - 1;
    const Abbreviation &a = k.descriptions[index];
    if (a.key == key && a.cu == die->cu) {
      mark(k, die, index);
      return &a;
    }
  }
  if (2 * (k.descriptions.size() + 1) > k.table.size()) {
    std::vector<uint32_t> grown(k.table.size() * 2, 0);
    mask = grown.size() - 1;
    for (uint32_t i = 0; i < k.descriptions.size(); ++i) {
      size_t to = slot_of(k.descriptions[i].key, k.descriptions[i].cu, grown.size());
      while (grown[to] != 0)
        to = (to + 1) & mask;
      grown[to] = i + 1;
    }
    k.table.swap(grown);
    at = slot_of(key, die->cu, k.table.size());
    while (k.table[at] != 0)
      at = (at + 1) & mask;
  }
  const auto index = static_cast<uint32_t>(k.descriptions.size());
  k.descriptions.emplace_back();
  Abbreviation &a = k.descriptions.back();
  a.key = key;
  a.cu = die->cu;
  describe(k, a, die->abbrev, die);
  k.table[at] = index + 1;
  mark(k, die, index);
  if (a.unit_end != nullptr) {
    const auto *code_at = static_cast<const uint8_t *>(die->addr);
    uint64_t code = 0;
    if (read_uleb(code_at, a.unit_end, code) && code < most_codes) {
      Unit_Codes &unit = *codes_of(k, die->cu, true);
      unit.start = a.unit_start;
      unit.end = a.unit_end;
      a.unit = static_cast<uint32_t>(&unit - k.units.data()) + 1;
      if (unit.by_code.size() <= code)
        unit.by_code.resize(code + 1, 0);
      unit.by_code[code] = index + 1;
    }
  }
  return &a;
}

// The description of DIE's abbreviation, made when new; null when it cannot be read. It
// stays where it is until the next is made.
inline const Abbreviation *abbreviation_of(Known &k, Dwarf_Die *die) {
  if (die->abbrev != nullptr)
    if (const Abbreviation *a = marked(k, die))
      return a;
  return unmarked_abbreviation(k, die);
}

inline bool listed(const Known &k, const Abbreviation &a, unsigned name) {
  if (name < 128)
    return (a.names[name >> 6] >> (name & 63) & 1) != 0;
  if (!a.high_names)
    return false;
  const Spec *specs = k.specs.data() + a.first;
  for (uint16_t i = 0; i < a.count; ++i)
    if (specs[i].name == name)
      return true;
  return false;
}

// Past the last value of DIE, whose abbreviation A is usable; null when it runs past the unit.
const uint8_t *entry_end(const Known &k, Dwarf_Die *die, const Abbreviation &a) {
  const auto *at = static_cast<const uint8_t *>(die->addr);
  const uint8_t *const end = a.unit_end;
  if (!skip_leb(at, end))
    return nullptr;
  if (a.count == 0)
    return at;
  const Spec *specs = k.specs.data() + a.first;
  const Spec &last = specs[a.count - 1];
  if (end - at < specs[last.from].place)
    return nullptr;
  at += specs[last.from].place;
  for (uint16_t k = last.from; k < a.count; ++k) {
    if (specs[k].size >= 0 && end - at >= specs[k].size)
      at += specs[k].size;
    else if (specs[k].size >= 0 || !skip_value(specs[k].form, at, end))
      return nullptr;
  }
  return at;
}

// The offset in its unit a reference of the unit's own forms holds; false for other forms.
inline __attribute__((always_inline)) bool unit_offset(const Dwarf_Attribute &attribute,
                                                       const uint8_t *end, Dwarf_Word &offset) {
  const auto *at = static_cast<const uint8_t *>(attribute.valp);
  // The form of nearly every reference first, read in one load.
  if (attribute.form == DW_FORM_ref4) [[likely]] {
    if (end - at < 4)
      return false;
    offset = Dwarf_Word{at[0]} | Dwarf_Word{at[1]} << 8 | Dwarf_Word{at[2]} << 16 |
             Dwarf_Word{at[3]} << 24;
    return true;
  }
  unsigned size = 0;
  switch (attribute.form) {
  case DW_FORM_ref1:
    size = 1;
    break;
  case DW_FORM_ref2:
    size = 2;
    break;
  case DW_FORM_ref8:
    size = 8;
    break;
  case DW_FORM_ref_udata:
    return read_uleb(at, end, offset);
  default:
    return false;
  }
  if (end - at < static_cast<ptrdiff_t>(size))
    return false;
  offset = 0;
  for (unsigned i = 0; i < size; ++i)
    offset |= Dwarf_Word{at[i]} << (8 * i);
  return true;
}

bool is_unit_tag(int tag) {
  return tag == DW_TAG_compile_unit || tag == DW_TAG_skeleton_unit || tag == DW_TAG_partial_unit ||
         tag == DW_TAG_type_unit;
}

} // namespace

bool entry_has(Dwarf_Die *die, unsigned name) {
  Known &k = known();
  const Abbreviation *a = abbreviation_of(k, die);
  if (a == nullptr || a->unit_end == nullptr)
    return dwarf_hasattr(die, name) != 0;
  return listed(k, *a, name);
}

unsigned entry_origin(Dwarf_Die *die) {
  Known &k = known();
  const Abbreviation *a = abbreviation_of(k, die);
  if (a == nullptr || a->unit_end == nullptr)
    return dwarf_hasattr(die, DW_AT_abstract_origin) != 0 ? DW_AT_abstract_origin
           : dwarf_hasattr(die, DW_AT_specification) != 0 ? DW_AT_specification
                                                           : 0;
  return listed(k, *a, DW_AT_abstract_origin) ? DW_AT_abstract_origin
         : listed(k, *a, DW_AT_specification) ? DW_AT_specification
                                               : 0;
}

namespace {

Dwarf_Attribute *attribute_of(const Known &k, const Abbreviation *a, Dwarf_Die *die, unsigned name,
                              Dwarf_Attribute *out) {
  if (a == nullptr || !a->usable)
    return dwarf_attr(die, name, out);
  if (!listed(k, *a, name))
    return nullptr;
  const Spec *specs = k.specs.data() + a->first;
  uint16_t i = 0;
  while (specs[i].name != name)
    ++i;
  const Spec &spec = specs[i];
  if (spec.form == DW_FORM_implicit_const)
    return dwarf_attr(die, name, out); // its value lies in the abbreviation
  const auto *at = static_cast<const uint8_t *>(die->addr);
  const uint8_t *const end = a->unit_end;
  if (!skip_leb(at, end))
    return dwarf_attr(die, name, out);
  // Within the unit, as the library reads it (it answers what runs past).
  if (end - at < specs[spec.from].place)
    return dwarf_attr(die, name, out);
  at += specs[spec.from].place;
  for (uint16_t j = spec.from; j < i; ++j) {
    if (specs[j].size >= 0 && end - at >= specs[j].size)
      at += specs[j].size;
    else if (specs[j].size >= 0 || !skip_value(specs[j].form, at, end))
      return dwarf_attr(die, name, out);
  }
  if (at >= end || end - at < spec.size)
    return dwarf_attr(die, name, out);
  out->code = name;
  out->form = spec.form;
  out->valp = const_cast<uint8_t *>(at);
  out->cu = die->cu;
  return out;
}

int lowpc_of(const Known &k, const Abbreviation *a, Dwarf_Die *die, Dwarf_Addr *address) {
  if (a == nullptr || is_unit_tag(a->tag))
    return dwarf_lowpc(die, address);
  Dwarf_Attribute attribute;
  return dwarf_formaddr(attribute_of(k, a, die, DW_AT_low_pc, &attribute), address);
}

} // namespace

Dwarf_Attribute *entry_attr(Dwarf_Die *die, unsigned name, Dwarf_Attribute *out) {
  Known &k = known();
  return attribute_of(k, abbreviation_of(k, die), die, name, out);
}

int entry_lowpc(Dwarf_Die *die, Dwarf_Addr *address) {
  Known &k = known();
  return lowpc_of(k, abbreviation_of(k, die), die, address);
}

int entry_highpc(Dwarf_Die *die, Dwarf_Addr *address) {
  Known &k = known();
  const Abbreviation *a = abbreviation_of(k, die);
  if (a == nullptr || is_unit_tag(a->tag))
    return dwarf_highpc(die, address);
  Dwarf_Attribute high;
  if (attribute_of(k, a, die, DW_AT_high_pc, &high) == nullptr)
    return -1;
  if (high.form == DW_FORM_addr)
    return dwarf_formaddr(&high, address);
  Dwarf_Word value = 0;
  if (lowpc_of(k, a, die, address) != 0 || dwarf_formudata(&high, &value) != 0)
    return -1;
  *address += value;
  return 0;
}

int entry_values(Dwarf_Die *die, Dwarf_Attribute *out, size_t slots) {
  Known &k = known();
  const Abbreviation *a = abbreviation_of(k, die);
  if (a == nullptr || !a->usable || a->count > slots)
    return -1;
  const Spec *specs = k.specs.data() + a->first;
  const auto *at = static_cast<const uint8_t *>(die->addr);
  const uint8_t *const end = a->unit_end;
  if (!skip_leb(at, end))
    return -1;
  for (uint16_t j = 0; j < a->count; ++j) {
    if (specs[j].form == DW_FORM_implicit_const || at >= end)
      return -1; // its value lies in the abbreviation: the library's to give
    out[j].code = specs[j].name;
    out[j].form = specs[j].form;
    out[j].valp = const_cast<uint8_t *>(at);
    out[j].cu = die->cu;
    if (specs[j].size >= 0 && end - at >= specs[j].size)
      at += specs[j].size;
    else if (specs[j].size >= 0 || !skip_value(specs[j].form, at, end))
      return -1;
  }
  return a->count;
}

int entry_child(Dwarf_Die *die, Dwarf_Die *child) {
  Known &k = known();
  const Abbreviation *a = abbreviation_of(k, die);
  if (a == nullptr || !a->usable)
    return dwarf_child(die, child);
  if (!a->children)
    return 1;
  const uint8_t *at = entry_end(k, die, *a);
  if (at == nullptr)
    return dwarf_child(die, child);
  // A null entry first is no child (an abbreviation code of 0 spelt long too).
  for (const uint8_t *code = at;; ++code) {
    if (code >= a->unit_end || *code == 0)
      return 1;
    if (*code != 0x80)
      break;
  }
  Dwarf_CU *cu = die->cu;
  *child = Dwarf_Die{};
  child->addr = const_cast<uint8_t *>(at);
  child->cu = cu;
  give_abbreviation(k, *a, child);
  return 0;
}

int entry_sibling(Dwarf_Die *die, Dwarf_Die *sibling) {
  Known &k = known();
  const Abbreviation *a = abbreviation_of(k, die);
  if (a == nullptr || !a->usable)
    return dwarf_siblingof(die, sibling);
  const uint8_t *at = nullptr;
  const uint8_t *const end = a->unit_end;
  const auto *start = static_cast<const uint8_t *>(die->addr);
  if (a->sibling >= 0) {
    // Where the entry's DW_AT_sibling points, within the unit past the entry.
    Dwarf_Attribute attribute;
    Dwarf_Word offset = 0;
    if (attribute_of(k, a, die, DW_AT_sibling, &attribute) == nullptr ||
        !unit_offset(attribute, end, offset))
      return dwarf_siblingof(die, sibling);
    const uint8_t *unit = a->unit_start;
    if (offset >= static_cast<Dwarf_Word>(end - unit) ||
        offset <= static_cast<Dwarf_Word>(start - unit))
      return dwarf_siblingof(die, sibling);
    at = unit + offset;
  } else if (a->children) {
    return dwarf_siblingof(die, sibling); // its children are walked through
  } else {
    at = entry_end(k, die, *a);
    if (at == nullptr)
      return dwarf_siblingof(die, sibling);
  }
  if (at >= end || *at == 0)
    return 1; // no more at this level
  Dwarf_CU *cu = die->cu;
  *sibling = Dwarf_Die{};
  sibling->addr = const_cast<uint8_t *>(at);
  sibling->cu = cu;
  give_abbreviation(k, *a, sibling);
  return 0;
}

namespace {

// As dwarf_formref_die, then the entry given its abbreviation: a reference of the unit's own
// forms into a unit whose codes are known is followed here, as the library follows it.
Dwarf_Die *reference_of(Known &k, Dwarf_Attribute *attribute, Dwarf_Die *out) {
  const Unit_Codes *unit = codes_of(k, attribute->cu, false);
  Dwarf_Word offset = 0;
  if (unit != nullptr && unit->start != nullptr && unit_offset(*attribute, unit->end, offset) &&
      offset < static_cast<Dwarf_Word>(unit->end - unit->start)) {
    *out = Dwarf_Die{};
    out->addr = const_cast<uint8_t *>(unit->start + offset);
    out->cu = attribute->cu;
    give_abbreviation(k, unit, out);
    return out;
  }
  if (dwarf_formref_die(attribute, out) == nullptr)
    return nullptr;
  give_abbreviation(k, out);
  return out;
}

} // namespace

Dwarf_Die *entry_reference(Dwarf_Attribute *attribute, Dwarf_Die *out) {
  return reference_of(known(), attribute, out);
}

Dwarf_Attribute *entry_integrate(Dwarf_Die *die, unsigned name, Dwarf_Attribute *out) {
  Known &k = known();
  // As many links as the library follows.
  constexpr int longest_chain = 17;
  Dwarf_Die at = *die;
  Dwarf_Die *entry = die; // the first looked at is the one asked of, which keeps its mark
  for (int link = 0; link < longest_chain; ++link, entry = &at) {
    const Abbreviation *a = abbreviation_of(k, entry);
    if (attribute_of(k, a, entry, name, out) != nullptr)
      return out;
    const bool known_names = a != nullptr && a->unit_end != nullptr;
    const unsigned origin = (known_names ? listed(k, *a, DW_AT_abstract_origin)
                                         : dwarf_hasattr(entry, DW_AT_abstract_origin) != 0)
                                ? DW_AT_abstract_origin
                            : (known_names ? listed(k, *a, DW_AT_specification)
                                           : dwarf_hasattr(entry, DW_AT_specification) != 0)
                                ? DW_AT_specification
                                : 0;
    if (origin == 0) {
      // A split unit's skeleton holds attributes of its own: the library's to find.
      const int tag = a != nullptr ? a->tag : dwarf_tag(entry);
      if (tag == DW_TAG_compile_unit || tag == DW_TAG_skeleton_unit)
        return dwarf_attr_integrate(die, name, out);
      return nullptr;
    }
    Dwarf_Attribute reference;
    Dwarf_Die next;
    if (attribute_of(k, a, entry, origin, &reference) == nullptr ||
        reference_of(k, &reference, &next) == nullptr)
      return nullptr;
    at = next;
  }
  return nullptr;
}

void forget_abbreviations() {
  Known &k = known();
  ++k.generation;
  k.descriptions.clear();
  k.table.clear();
  k.specs.clear();
  k.units.clear();
  k.last_unit = 0;
  k.section_start = k.section_end = nullptr;
}

void read_all_abbreviations(Dwarf *dwarf) {
  Dwarf_CU *unit = nullptr;
  Dwarf_Die cu;
  while (dwarf_get_units(dwarf, unit, &unit, nullptr, nullptr, &cu, nullptr) == 0)
    for (Dwarf_Off offset = 0;;) {
      size_t length = 0;
      Dwarf_Abbrev *abbrev = dwarf_getabbrev(&cu, offset, &length);
      if (abbrev == nullptr || abbrev == DWARF_END_ABBREV || length == 0)
        break;
      offset += length;
    }
}

std::mutex &library_lock() {
  static std::mutex lock;
  return lock;
}

} // namespace dbgtwin
