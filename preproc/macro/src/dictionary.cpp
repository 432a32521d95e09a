// ZAMKUDAL and ZAMKUDIC: dictionary tables, look-up, entry, update and cross
// references.
#include "macro_dictionary.h"
#include "pp_pli_services.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

using namespace pp::macro;

namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }

int32_t roundEven(int64_t n) { return static_cast<int32_t>((n + 1) / 2 * 2); }

int16_t createTable(int32_t size, uint8_t attribute, uint8_t kind) {
  int32_t data = size;
  const int16_t n = ZAMKUALB(&data, attribute, kind);
  std::memset(ZAMKUTR(n, 0), 0, static_cast<size_t>(data));
  return n;
}

// Grows a table whose capacity word sits at capacity_at until need fits; new
// bytes are zero.
void ensure(int16_t table, int32_t capacity_at, int64_t need, int32_t step) {
  int32_t capacity = load<int32_t>(ZAMKUTR(table, capacity_at));
  while (need > capacity) {
    int32_t extension = step;
    ZAMKUEXT(table, &extension);
    std::memset(ZAMKUTR(table, capacity), 0, static_cast<size_t>(extension));
    capacity += extension;
    store<int32_t>(ZAMKUTR(table, capacity_at), capacity);
  }
}

[[noreturn]] void storageTooLarge() {
  ZAMK_ERROR_REQUEST error{};
  error.number = 9313;
  ZAMKERRS(&error);
  // No table can hold the variable, whatever severity the compiler chose.
  terminate(9313);
}

class Dictionary {
public:
  explicit Dictionary(int16_t table) : table_(table), anchor_(table, 0) {}
  uint8_t *data() const { return anchor_.address(); }
  uint8_t *at(int32_t offset) const { return data() + offset; }
  int16_t table() const { return table_; }

  int32_t reserve(int64_t size) {
    const int32_t offset = load<int32_t>(at(DH_NEXT_FREE));
    const int64_t next = roundEven(int64_t{offset} + size);
    if (next > INT32_MAX)
      terminate(9400);
    ensure(table_, DH_CAPACITY, next, 4096);
    store<int32_t>(at(DH_NEXT_FREE), static_cast<int32_t>(next));
    return offset;
  }

private:
  int16_t table_;
  ScopedAnchor anchor_;
};

struct Search {
  int32_t found = 0;    // entry offset, 0 when not found
  int32_t previous = 0; // the entry before the stopping one
  int32_t stop = 0;     // the stopping entry
  int32_t bucket = 0;
  DictionaryChains::Chain::iterator place; // the stopping entry's place, when the chain's are kept
};

// The chains of D in order, taken from the table the first time they are asked for.
DictionaryChains &chainsOf(Dictionary &d) {
  auto [known, added] = run().dictionary_chains.try_emplace(d.table());
  if (!added)
    return known->second;
  for (size_t bucket = 0; bucket < known->second.chains.size(); ++bucket) {
    auto &chain = known->second.chains[bucket];
    for (int32_t offset = load<int32_t>(d.at(DH_CHAINS + static_cast<int32_t>(bucket) * 4));
         offset != 0; offset = load<int32_t>(d.at(offset + DE_NEXT))) {
      const uint8_t *entry = d.at(offset);
      chain.emplace_hint(
          chain.end(),
          std::string(reinterpret_cast<const char *>(entry + DE_NAME), entry[DE_NAME_LENGTH]),
          offset);
    }
  }
  return known->second;
}

bool isNamed(const uint8_t *entry, const DICT_REQUEST &r) {
  return entry[DE_NAME_LENGTH] == r.name_length &&
         std::memcmp(entry + DE_NAME, r.name, static_cast<size_t>(r.name_length)) == 0;
}

bool compareLess(const uint8_t *entry, const DICT_REQUEST &r) {
  return run().pli->ORXPBCCA(reinterpret_cast<const char *>(entry + DE_NAME), entry[DE_NAME_LENGTH],
                             r.name, r.name_length) < 0;
}

// The chain is kept in ORXPBCCA's order: the search stops at the first entry not below the
// name, which is the name's entry when it has the same length and bytes.
Search walk(Dictionary &d, const DICT_REQUEST &r, Search s) {
  int32_t offset = load<int32_t>(d.at(DH_CHAINS + (s.bucket - 1) * 4));
  while (offset != 0) {
    const uint8_t *entry = d.at(offset);
    if (!compareLess(entry, r)) {
      s.stop = offset;
      if (isNamed(entry, r))
        s.found = offset;
      return s;
    }
    s.previous = offset;
    offset = load<int32_t>(entry + DE_NEXT);
  }
  return s;
}

// The same stop found in the chain's index (a walk took a step for every name before it, and
// the hash sends names that differ in their last characters to a few chains). The run time's
// comparison has the last word: the entries on either side of the place are compared with it,
// and where it orders them otherwise than the index the chains are walked from then on.
Search search(Dictionary &d, const DICT_REQUEST &r) {
  Search s;
  s.bucket = ZAMKUHSH(r.name, r.name_length);
  DictionaryChains &chains = chainsOf(d);
  if (!chains.ordered)
    return walk(d, r, s);
  auto &chain = chains.chains[static_cast<size_t>(s.bucket - 1)];
  s.place = chain.lower_bound(std::string(r.name, static_cast<size_t>(r.name_length)));
  const bool after = s.place == chain.begin() || compareLess(d.at(std::prev(s.place)->second), r);
  const bool before = s.place == chain.end() || !compareLess(d.at(s.place->second), r);
  if (!after || !before) {
    chains.ordered = false;
    return walk(d, r, Search{0, 0, 0, s.bucket, {}});
  }
  if (s.place != chain.begin())
    s.previous = std::prev(s.place)->second;
  if (s.place == chain.end())
    return s;
  s.stop = s.place->second;
  if (isNamed(d.at(s.stop), r))
    s.found = s.stop;
  return s;
}

void crossReference(Dictionary &d, DICT_REQUEST &r, int32_t entry_offset) {
  MACRO_RUN_STATE &state = run();
  const int16_t xref = load<int16_t>(d.at(DH_XREF_TABLE));
  const bool wanted = (state.xref_on && xref != 0) ||
                      (state.global_listing && d.table() == state.global_dictionary);
  if (!wanted || xref == 0)
    return;
  int32_t &last = state.xref_tails[xref][entry_offset];
  if (last == 0 || load<int32_t>(d.at(entry_offset + DE_XREF)) == 0) {
    last = 0;
    for (int32_t rec = load<int32_t>(d.at(entry_offset + DE_XREF)); rec != 0;
         rec = load<int32_t>(ZAMKUTR(xref, rec + 12)))
      last = rec;
  }
  if ((r.options & 0x80) && last != 0) {
    uint8_t *flag = ZAMKUTR(xref, last + 8);
    *flag = static_cast<uint8_t>((*flag & ~0x40) | ((r.function & DF_MARK) ? 0x40 : 0));
    return;
  }
  const int32_t record = load<int32_t>(ZAMKUTR(xref, 0));
  ensure(xref, 4, int64_t{record} + 16, 3072);
  uint8_t *p = ZAMKUTR(xref, record);
  store<int32_t>(p, state.statement_number);
  store<int32_t>(p + 4, state.source_line_file);
  p[8] = static_cast<uint8_t>(((r.function & DF_SETS) ? 0x80 : 0) |
                              ((r.function & DF_MARK) ? 0x40 : 0));
  store<int32_t>(p + 12, 0);
  store<int32_t>(ZAMKUTR(xref, 0), record + 16);
  if (last == 0)
    store<int32_t>(d.at(entry_offset + DE_XREF), record);
  else
    store<int32_t>(ZAMKUTR(xref, last + 12), record);
  last = record;
}

// Element count of a descriptor's bounds; 64-bit so large bounds cannot wrap.
// The descriptor is placed at in_place, or newly reserved when that is 0.
int64_t buildDescriptor(Dictionary &d, const DICT_REQUEST &r, bool star, int32_t in_place = 0) {
  const int32_t n = std::clamp(r.dimension_count, 1, 15);
  int64_t lower[15], upper[15], mult[15];
  for (int32_t i = 0; i < n; ++i) {
    lower[i] = star ? 1 : r.bounds[i][0];
    upper[i] = star ? 1 : r.bounds[i][1];
  }
  int64_t m = 1;
  for (int32_t i = n - 1; i >= 0; --i) {
    mult[i] = m;
    m *= std::max<int64_t>(upper[i] - lower[i] + 1, 0);
    if (m > INT32_MAX)
      storageTooLarge();
  }
  int64_t first = 0, last = 0;
  for (int32_t i = 0; i < n; ++i) {
    first += lower[i] * mult[i];
    last += upper[i] * mult[i];
  }
  const int64_t count = last - first + 1;
  if (count > INT32_MAX || first > INT32_MAX || first < INT32_MIN)
    storageTooLarge();
  const int32_t descriptor = in_place != 0 ? in_place : d.reserve(12 * n + 6);
  uint8_t *p = d.at(descriptor);
  p[0] = static_cast<uint8_t>(n);
  p[1] = star ? 0x80 : 0;
  store<int32_t>(p + 2, static_cast<int32_t>(first));
  for (int32_t i = 0; i < n; ++i) {
    store<int32_t>(p + 6 + 12 * i, static_cast<int32_t>(lower[i]));
    store<int32_t>(p + 10 + 12 * i, static_cast<int32_t>(upper[i]));
    store<int32_t>(p + 14 + 12 * i, static_cast<int32_t>(mult[i]));
  }
  return std::max<int64_t>(count, 0);
}

void allocateStorage(Dictionary &d, int32_t entry_offset, const DICT_REQUEST &r, int64_t elements) {
  const uint8_t kind = d.at(entry_offset)[DE_KIND];
  const bool parameter =
      (kind & DK_PARAMETER) || (d.at(entry_offset)[DE_ATTR2] & DA2_STMT_PARAMETER);
  int64_t size;
  if (kind & DK_DIMENSION)
    size = 2 + elements * ((kind & DK_CHARACTER) ? 8 : 4);
  else if (parameter)
    size = 18;
  else if (kind & DK_CHARACTER)
    size = 10;
  else
    size = 6;
  const int32_t location = load<int32_t>(d.at(DH_STORAGE_SIZE));
  const int64_t next = int64_t{location} + size;
  if (next > INT32_MAX)
    storageTooLarge();
  store<int32_t>(d.at(entry_offset + DE_LOCATION), location);
  store<int32_t>(d.at(DH_STORAGE_SIZE), static_cast<int32_t>(next));
  const int16_t storage = load<int16_t>(d.at(DH_STORAGE_TABLE));
  if (storage == 0)
    return;
  int32_t capacity = load<int32_t>(ZAMKUTR(storage, 0));
  if (capacity < next) {
    // Temporaries may have moved the storage size on past the table's end since the last entry.
    int32_t extension = static_cast<int32_t>(std::max<int64_t>({size, 1024, next - capacity}));
    ZAMKUEXT(storage, &extension);
    std::memset(ZAMKUTR(storage, capacity), 0, static_cast<size_t>(extension));
    capacity += extension;
    store<int32_t>(ZAMKUTR(storage, 0), capacity);
  }
  uint8_t *status = ZAMKUTR(storage, location);
  status[0] = static_cast<uint8_t>(((r.attributes[1] & 0x20) ? 0x20 : 0) |
                                   ((r.attributes[1] & 0x10) ? 0x80 : 0));
}

void copyOut(Dictionary &d, DICT_REQUEST &r, int32_t offset) {
  const uint8_t *e = d.at(offset);
  std::memcpy(r.attributes, e + DE_KIND, 4);
  r.entry = offset;
  r.dictionary = d.data();
  r.link = load<int32_t>(e + DE_LINK);
  const int32_t location = load<int32_t>(e + DE_LOCATION);
  std::memcpy(r.label_location, &location, 4);
  r.builtin = e[DE_LOCATION + 2];
}

// The dimension descriptor follows the entry at the next even offset.
int32_t descriptorOf(Dictionary &d, int32_t offset) {
  return roundEven(int64_t{offset} + DE_NAME + d.at(offset)[DE_NAME_LENGTH]);
}

bool isGlobal(const Dictionary &d) {
  const int16_t global = run().global_dictionary;
  return global == 0 || d.table() == global;
}

void copyBounds(Dictionary &d, DICT_REQUEST &r, int32_t offset) {
  const uint8_t *p = d.at(descriptorOf(d, offset));
  r.dimension_count = p[0];
  for (int32_t i = 0; i < p[0] && i < 15; ++i) {
    r.bounds[i][0] = static_cast<int16_t>(load<int32_t>(p + 6 + 12 * i));
    r.bounds[i][1] = static_cast<int16_t>(load<int32_t>(p + 10 + 12 * i));
  }
}

// The parameter block (default block, link block) of a PARAMETER with a
// default or a link, and the blocks it names.
void parameterBlocks(Dictionary &d, DICT_REQUEST &r, int32_t offset) {
  const int32_t block = d.reserve(8);
  store<int32_t>(d.at(block), 0);
  store<int32_t>(d.at(block + 4), 0);
  if (r.attributes[1] & 0x08) {
    // One selector decides both the size and the filling (the first of 0x01,
    // 0x02, 0x04 that is set), so the block always holds what is put into it.
    const uint8_t form = (r.selector & 0x01)   ? 0x01
                         : (r.selector & 0x02) ? 0x02
                         : (r.selector & 0x04) ? 0x04
                                               : 0;
    const int32_t text_length =
        std::clamp<int32_t>(r.default_length, 0, static_cast<int32_t>(sizeof r.default_text));
    const int32_t size = form == 0x01 ? 6 : form == 0x04 ? 4 + text_length : 1;
    const int32_t at = d.reserve(size);
    uint8_t *p = d.at(at);
    std::memset(p, 0, static_cast<size_t>(size));
    if (form == 0x01) {
      p[0] = 0x20;
      store<int16_t>(p + 1, static_cast<int16_t>(r.default_part32 & 0xFFFF));
      store<int16_t>(p + 3, r.default_part16);
    } else if (form == 0x02) {
      p[0] = 0x40;
    } else if (form == 0x04) {
      p[0] = 0x80;
      store<int16_t>(p + 1, static_cast<int16_t>(text_length));
      std::memcpy(p + 3, r.default_text, static_cast<size_t>(text_length));
    }
    d.at(offset)[DE_ATTR1] |= 0x08;
    store<int32_t>(d.at(block), at);
    r.default_block = at;
  }
  if (r.attributes[1] & 0x04) {
    if (r.link_block == 0) {
      r.link_block = d.reserve(8);
      uint8_t *p = d.at(r.link_block);
      std::memset(p, 0, 8);
      store<int16_t>(p, r.values[0]);
      store<int16_t>(p + 2, r.values[1]);
    }
    d.at(offset)[DE_ATTR1] |= 0x04;
    store<int32_t>(d.at(block + 4), r.link_block);
  }
}

void lookUp(DICT_REQUEST &r);

// An EXTERNAL name of a procedure dictionary: look it up (enter it) in the
// global dictionary. True when the global entry stands for it; the request then
// is the global one.
bool bindExternal(Dictionary &d, DICT_REQUEST &r, int32_t offset) {
  DICT_REQUEST global = r;
  global.table = run().global_dictionary;
  global.function = static_cast<uint8_t>(
      (r.function & ~(DF_LOOKUP_ONLY | DF_UPDATE | DF_NOT_FOUND)) | DF_ATTRIBUTES);
  lookUp(global);
  constexpr uint8_t kType = DK_CHARACTER | DK_FIXED | DK_DIMENSION;
  const bool same = (global.attributes[0] & kType) == (r.attributes[0] & kType) &&
                    (global.attributes[1] & 0x02) == (r.attributes[1] & 0x02);
  if (!(global.function & DF_NOT_FOUND) && !same)
    return false;
  store<int32_t>(d.at(offset + DE_LOCATION), global.entry);
  r = global;
  return true;
}

int32_t enter(Dictionary &d, DICT_REQUEST &r, const Search &s) {
  const int32_t offset = d.reserve(int64_t{DE_NAME} + r.name_length);
  uint8_t *e = d.at(offset);
  std::memset(e, 0, static_cast<size_t>(DE_NAME));
  const int32_t head_at = DH_CHAINS + (s.bucket - 1) * 4;
  if (s.previous == 0) {
    store<int32_t>(e + DE_NEXT, load<int32_t>(d.at(head_at)));
    store<int32_t>(d.at(head_at), offset);
  } else {
    store<int32_t>(e + DE_NEXT, load<int32_t>(d.at(s.previous + DE_NEXT)));
    store<int32_t>(d.at(s.previous + DE_NEXT), offset);
  }
  if (DictionaryChains &chains = chainsOf(d); chains.ordered)
    chains.chains[static_cast<size_t>(s.bucket - 1)].emplace_hint(
        s.place, std::string(r.name, static_cast<size_t>(r.name_length)), offset);
  std::memcpy(e + DE_KIND, r.attributes, 4);
  const uint8_t kind = r.attributes[0];
  if (kind & DK_LABEL) {
    store<int32_t>(e + DE_LINK, r.link);
    std::memcpy(e + DE_LOCATION, r.label_location, 4);
  }
  e[DE_NAME_LENGTH] = static_cast<uint8_t>(r.name_length);
  std::memcpy(e + DE_NAME, r.name, static_cast<size_t>(r.name_length));
  const bool parameter = (kind & DK_PARAMETER) || (r.attributes[2] & DA2_STMT_PARAMETER);
  if (parameter) {
    if (r.previous_parameter != 0)
      store<int32_t>(d.at(r.previous_parameter + DE_LINK), offset);
    store<int16_t>(d.at(offset + DE_POSITION), r.position);
  }
  const bool external = !isGlobal(d) && (r.attributes[1] & DA1_EXTERNAL);
  // An array's descriptor follows its entry, so it is placed before any
  // parameter blocks.
  int64_t elements = 1;
  if ((kind & DK_DIMENSION) && !external)
    elements = buildDescriptor(d, r, (r.function & DF_STAR) != 0);
  if ((kind & DK_PARAMETER) && (r.attributes[1] & 0x0C))
    parameterBlocks(d, r, offset);
  if (kind & DK_BUILTIN) {
    d.at(offset)[DE_LOCATION + 2] = r.builtin;
    if (r.function & DF_ATTRIBUTES)
      r.entry = offset;
    if (!(r.function & DF_NO_XREF))
      crossReference(d, r, offset);
  }
  if (external) {
    if (bindExternal(d, r, offset))
      return offset;
    // The global name is of another type: this one becomes internal.
    d.at(offset)[DE_ATTR1] &= static_cast<uint8_t>(~DA1_EXTERNAL);
    r.attributes[1] &= static_cast<uint8_t>(~DA1_EXTERNAL);
    if (kind & DK_DIMENSION) {
      if (r.function & DF_STAR)
        d.at(offset)[DE_KIND] &= static_cast<uint8_t>(~DK_DIMENSION);
      else
        elements = buildDescriptor(d, r, false);
    }
  }
  const uint8_t stored_kind = d.at(offset)[DE_KIND];
  if (stored_kind & (DK_FIXED | DK_CHARACTER | DK_PARAMETER) || parameter)
    allocateStorage(d, offset, r, elements);
  r.entry = offset;
  r.dictionary = d.data();
  return offset;
}

void update(Dictionary &d, DICT_REQUEST &r) {
  uint8_t *e = d.at(r.entry);
  if ((r.selector & 0x80) && (e[DE_KIND] & DK_PROCEDURE) &&
      !(e[DE_KIND] & (DK_FIXED | DK_CHARACTER))) {
    // A procedure has no storage: its activation marks stay in the entry.
    e[DE_ATTR1] = static_cast<uint8_t>((e[DE_ATTR1] & ~0x30) | (r.attributes[1] & 0x30));
  } else if (r.selector & 0x80) {
    // An EXTERNAL name of a procedure keeps its value in the global storage.
    const bool external = !isGlobal(d) && (e[DE_ATTR1] & DA1_EXTERNAL);
    std::optional<Dictionary> global;
    if (external)
      global.emplace(run().global_dictionary);
    Dictionary &owner = external ? *global : d;
    const int32_t entry = external ? load<int32_t>(e + DE_LOCATION) : r.entry;
    const int16_t storage = load<int16_t>(owner.at(DH_STORAGE_TABLE));
    if (storage != 0) {
      uint8_t *status = ZAMKUTR(storage, load<int32_t>(owner.at(entry + DE_LOCATION)));
      status[0] = static_cast<uint8_t>((status[0] & ~0xA0) | ((r.attributes[1] & 0x20) ? 0x20 : 0) |
                                       ((r.attributes[1] & 0x10) ? 0x80 : 0));
    }
  } else if (r.selector & 0x40) {
    std::memcpy(e + DE_LOCATION, r.label_location, 4);
    e[DE_ATTR3] = static_cast<uint8_t>((e[DE_ATTR3] & ~0x40) | (r.attributes[3] & 0x40));
  } else if (r.selector & 0x08) {
    store<int32_t>(e + DE_LINK, r.link);
  } else if (r.selector & 0x20) {
    std::memcpy(r.label_location, e + DE_LOCATION, 4);
  } else if (r.selector & 0x10) {
    store<int16_t>(e, r.values[0]);
    store<int16_t>(e + 2, r.values[1]);
  } else if (!(r.options & 0x80)) {
    std::memcpy(e + DE_KIND, r.attributes, 4);
  }
  if (!(r.function & DF_NO_XREF) && !(r.selector & 0x10))
    crossReference(d, r, r.entry);
}

// An EXTERNAL array found in the global dictionary: a "*" descriptor is rebuilt
// from a later declaration with bounds and as many dimensions, with new
// storage.
void settleExternalArray(Dictionary &d, DICT_REQUEST &r, int32_t offset) {
  const int32_t descriptor = descriptorOf(d, offset);
  const uint8_t *p = d.at(descriptor);
  if (!(r.function & DF_STAR) && (p[1] & 0x80) && p[0] == r.dimension_count) {
    const int64_t elements = buildDescriptor(d, r, false, descriptor);
    allocateStorage(d, offset, r, elements);
  }
  if (r.function & DF_ATTRIBUTES)
    copyBounds(d, r, offset);
}

void lookUp(DICT_REQUEST &r) {
  Dictionary d(r.table);
  r.dictionary = d.data();
  const Search s = search(d, r);
  if (s.found == 0) {
    r.function = static_cast<uint8_t>(r.function | DF_NOT_FOUND);
    if (r.function & DF_LOOKUP_ONLY) {
      r.entry = 0;
      return;
    }
    enter(d, r, s);
    return;
  }
  r.function = static_cast<uint8_t>(r.function & ~DF_NOT_FOUND);
  const uint8_t kind = d.at(s.found)[DE_KIND];
  const bool external = d.at(s.found)[DE_ATTR1] & DA1_EXTERNAL;
  if ((kind & DK_DIMENSION) && !external)
    copyBounds(d, r, s.found);
  constexpr uint8_t kType = DK_FIXED | DK_CHARACTER;
  if ((kind & DK_DIMENSION) && external && !isGlobal(d) && (r.function & DF_ATTRIBUTES) &&
      (kind & kType) != (r.attributes[0] & kType)) {
    // A look-up that names no type still learns the bounds, from the global entry.
    Dictionary global(run().global_dictionary);
    copyBounds(global, r, load<int32_t>(d.at(s.found + DE_LOCATION)));
  }
  if ((kind & DK_DIMENSION) && external && (kind & kType) == (r.attributes[0] & kType)) {
    if (isGlobal(d)) {
      settleExternalArray(d, r, s.found);
    } else {
      const int16_t table = r.table;
      r.table = run().global_dictionary;
      lookUp(r);
      r.table = table;
      return;
    }
  }
  if (r.function & DF_ATTRIBUTES) {
    copyOut(d, r, s.found);
    // An EXTERNAL procedure name answers with its global entry's attributes.
    const int32_t global_entry = load<int32_t>(d.at(s.found + DE_LOCATION));
    if (!isGlobal(d) && external && (kind & DK_PROCEDURE) && global_entry != 0) {
      Dictionary global(run().global_dictionary);
      std::memcpy(r.attributes, global.at(global_entry + DE_KIND), 4);
    }
    if (!(r.function & DF_NO_XREF))
      crossReference(d, r, s.found);
  } else if (!(r.function & DF_NO_XREF) && !run().compiling_declare) {
    crossReference(d, r, s.found);
  }
  r.entry = s.found;
}

} // namespace

extern "C" {

int32_t ZAMKUHSH(const char *name, int32_t length) {
  const auto *p = reinterpret_cast<const uint8_t *>(name);
  uint32_t sum = 0;
  int32_t i = 0;
  while (length - i - 2 >= 2) {
    sum += p[i] * 256u + p[i + 1];
    i += 2;
  }
  const int32_t rest = length - i;
  if (rest == 1)
    sum += p[i];
  else if (rest == 2)
    sum += p[i] * 256u + p[i + 1];
  else if (rest == 3)
    sum += p[i] * 256u + (p[i + 1] * 256u + p[i + 2]);
  return static_cast<int32_t>(sum % 128) + 1;
}

void ZAMKUDAL(DICT_CONTROL *control) {
  const bool created = control->flags & 0x08;
  if (created) {
    control->dictionary = createTable(4084, (control->flags & 0x01) ? 0x80 : 0, KIND_DICT);
    run().dictionary_chains.erase(control->dictionary);
    int32_t capacity = load<int32_t>(tableEntry(control->dictionary).block + 4) - BLOCK_HEADER;
    uint8_t *d = ZAMKUTR(control->dictionary, 0);
    store<int32_t>(d + DH_NEXT_FREE, DH_FIRST_ENTRY);
    store<int32_t>(d + DH_CAPACITY, capacity);
    store<int32_t>(d + DH_STORAGE_SIZE, 4);
  }
  if (control->flags & 0x04) {
    control->xref = createTable(3060, 0, KIND_XREF);
    run().xref_tails.erase(control->xref);
    uint8_t *x = ZAMKUTR(control->xref, 0);
    store<int32_t>(x, 8);
    store<int32_t>(x + 4, tableEntry(control->xref).size - BLOCK_HEADER);
    store<int16_t>(ZAMKUTR(control->dictionary, DH_XREF_TABLE), control->xref);
  }
  if (control->flags & 0x02) {
    uint8_t *d = ZAMKUTR(control->dictionary, 0);
    const bool has_storage = load<int16_t>(d + DH_STORAGE_TABLE) != 0;
    const int32_t size = has_storage ? load<int32_t>(d + DH_STORAGE_SIZE) : 2036;
    control->storage = createTable(size, 0, KIND_STOR);
    store<int32_t>(ZAMKUTR(control->storage, 0), tableEntry(control->storage).size - BLOCK_HEADER);
    if (created)
      store<int16_t>(ZAMKUTR(control->dictionary, DH_STORAGE_TABLE), control->storage);
  }
}

void ZAMKUDIC(DICT_REQUEST *request) {
  if (request->function & DF_UPDATE) {
    Dictionary d(request->table);
    request->dictionary = d.data();
    update(d, *request);
    return;
  }
  lookUp(*request);
}

} // extern "C"

bool pp::macro::PaddedOrder::operator()(const std::string &a, const std::string &b) const {
  return pp::comparePadded(a.data(), static_cast<int32_t>(a.size()), b.data(),
                           static_cast<int32_t>(b.size())) < 0;
}
pp::macro::ArrayShape pp::macro::arrayShape(int16_t dictionary, int32_t entry) {
  // An EXTERNAL array keeps its descriptor with the global entry it stands for.
  if (dictionary != run().global_dictionary && run().global_dictionary != 0 &&
      (ZAMKUTR(dictionary, entry)[DE_ATTR1] & DA1_EXTERNAL)) {
    entry = load<int32_t>(ZAMKUTR(dictionary, entry + DE_LOCATION));
    dictionary = run().global_dictionary;
  }
  Dictionary d(dictionary);
  const uint8_t *p = d.at(descriptorOf(d, entry));
  ArrayShape shape{};
  shape.count = std::clamp<int32_t>(p[0], 0, 15);
  shape.star = p[1] & 0x80;
  shape.first = load<int32_t>(p + 2);
  for (int32_t i = 0; i < shape.count; ++i) {
    shape.lower[i] = load<int32_t>(p + 6 + 12 * i);
    shape.upper[i] = load<int32_t>(p + 10 + 12 * i);
    shape.multiplier[i] = load<int32_t>(p + 14 + 12 * i);
  }
  return shape;
}

pp::macro::ParameterBlocks pp::macro::parameterBlocks(int16_t dictionary, int32_t entry) {
  Dictionary d(dictionary);
  // The blocks' offsets follow the entry, where an array's descriptor would be.
  if (!(d.at(entry)[DE_ATTR1] & 0x0C))
    return {0, 0};
  const uint8_t *p = d.at(descriptorOf(d, entry));
  return {load<int32_t>(p), load<int32_t>(p + 4)};
}

DICT_REQUEST pp::macro::lookUpName(int16_t table, const std::string &name) {
  DICT_REQUEST found{};
  found.table = table;
  found.function = DF_LOOKUP_ONLY | DF_NO_XREF | DF_ATTRIBUTES;
  found.name_length = static_cast<int32_t>(std::min<size_t>(name.size(), 100));
  std::memcpy(found.name, name.data(), static_cast<size_t>(found.name_length));
  ZAMKUDIC(&found);
  return found;
}
