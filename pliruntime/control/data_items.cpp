// Data-directed transmission: PUT DATA writes name=value items from the
// compiled name tables; GET DATA reads assignments up to a semicolon.
#include "control.h"
#include "orxws20.h"
#include "pli_files.h"
#include "stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

// PUT DATA walks the name tables, forms each element's address from the mode and bounds in its
// entry, and writes the name, subscripts and value as one item; a separate call then closes the
// output with a semicolon. GET DATA goes the other way: it reads a name up to the equals sign,
// looks it up in the same tables, and hands the element's address to the list-directed reader for
// the value. Both share the request, whose block chain locates frame-based storage. This limit
// sizes the subscript array of PUT and caps the subscripts GET accepts.
constexpr int kMaxSubscripts = 15;

bool is_string(const PLI_FCB *fcb) { return (fcb->attributes & PLI_ATTR_STRING) != 0; }
bool is_get(const PLI_STREAM_REQUEST *request) { return (request->flags & PLI_STREAM_GET) != 0; }

// The name is a native 16-bit length followed by its characters; a zero or negative length gives
// an empty name. The length is copied out bytewise, so the entry need not be aligned.
std::string name_of(const PLI_SYMBOL_ENTRY *e) {
  int16_t length;
  std::memcpy(&length, e->name, 2);
  return std::string(static_cast<const char *>(e->name) + 2, length > 0 ? length : 0);
}

// Visits every entry of the chain of tables.
template <class Visit> void for_each_entry(void *tables, Visit visit) {
  // Each table ends with a null slot, and the slot after it links to the next table. With two
  // entries, table[2] is null and table[3] holds the link; a null link ends the walk. A visitor
  // returning false stops the whole chain, not just the current table.
  auto *table = static_cast<const PLI_SYMBOL_ENTRY *const *>(tables);
  while (table != nullptr) {
    size_t i = 0;
    for (; table[i] != nullptr; ++i)
      if (!visit(table[i]))
        return;
    table = reinterpret_cast<const PLI_SYMBOL_ENTRY *const *>(table[i + 1]);
  }
}

// A pointer the compiled code stored, in native or big-endian byte order.
char *pointer_at(const void *where, bool big_endian) {
  uintptr_t p;
  std::memcpy(&p, where, sizeof p);
  // Bytes are swapped only on a little-endian host; elsewhere the stored order is already the
  // native one.
  if (big_endian && std::endian::native == std::endian::little) {
    if constexpr (sizeof p == 8)
      p = static_cast<uintptr_t>(__builtin_bswap64(p));
    else
      p = __builtin_bswap32(p);
  }
  return reinterpret_cast<char *>(p);
}

// The frame of the statement's active block at the entry's level.
char *frame_of(const PLI_STREAM_REQUEST *request, const PLI_SYMBOL_ENTRY *e) {
  // The first block with a matching level wins, so the order of the chain matters.
  for (auto *b = static_cast<const PLI_STREAM_BLOCK *>(request->blocks); b != nullptr; b = b->next)
    if (b->level == e->level)
      return b->frame;
  return nullptr;
}

// The address of the entry's data; null when the storage cannot be found.
char *base_of(const PLI_STREAM_REQUEST *request, const PLI_SYMBOL_ENTRY *e) {
  // The low four bits select how storage is reached. From 11 up, the pointers followed are
  // big-endian.
  const int mode = e->mode & 0x0F;
  const bool big = mode >= 11;
  auto through = [&](char *p) { return p != nullptr ? pointer_at(p, big) : nullptr; };
  switch (mode) {
  case 1:
  case 5:
  case 13:
    return e->address != nullptr ? through(static_cast<char *>(e->address)) : nullptr;
  case 2:
    return static_cast<char *>(e->address);
  case 6:
  case 14:
    return e->address != nullptr ? through(static_cast<char *>(e->address)) : nullptr;
  case 9: {
    // Here the address field names another entry, not data: the base is that entry's own base,
    // found recursively, plus this entry's offset.
    const auto *parent = static_cast<const PLI_SYMBOL_ENTRY *>(e->address);
    char *b = parent != nullptr ? base_of(request, parent) : nullptr;
    return b != nullptr ? b + e->offset : nullptr;
  }
  default:
    break;
  }
  char *frame = frame_of(request, e);
  if (frame == nullptr)
    return nullptr;
  // For the frame modes the address field is a byte displacement within the frame, not a pointer.
  char *word = frame + reinterpret_cast<intptr_t>(e->address);
  switch (mode) {
  case 4:
  case 11:
    return word;
  case 8:
  case 15:
    return through(through(word));
  case 10: {
    // A control block whose first word is the address (null: not allocated).
    char *control = through(word);
    return control != nullptr ? through(control) : nullptr;
  }
  default: // 7, 12 and the others: the frame word points to the data
    return through(word);
  }
}

char *element_of(const PLI_STREAM_REQUEST *request, const PLI_SYMBOL_ENTRY *e,
                 const int32_t *subscripts) {
  char *b = base_of(request, e);
  if (b == nullptr)
    return nullptr;
  // The base is the element whose subscripts all equal their lower bounds. With lower bounds 1 and
  // strides 40 and 4, element (2,3) lies at 1*40 + 2*4 = 48 bytes past it.
  for (int i = 0; i < e->dimensions; ++i) {
    const PLI_SYMBOL_BOUND &bound = e->descriptor->bounds[i];
    b += static_cast<intptr_t>(subscripts[i] - bound.lower) * bound.stride;
  }
  return b;
}

void put_element(PLI_STREAM_REQUEST *request, const PLI_SYMBOL_ENTRY *e, const int32_t *subscripts,
                 char *address) {
  std::string text = name_of(e);
  if (e->dimensions > 0) {
    text += '(';
    for (int i = 0; i < e->dimensions; ++i)
      text += (i ? "," : "") + std::to_string(subscripts[i]);
    text += ')';
  }
  text += '=';
  request->source = {address, &e->descriptor->type, &e->descriptor->string};
  text += pli::list_item_text(request);
  // The limit covers name, subscripts and value together; the separating blank is written
  // afterwards and is not counted.
  if (text.size() > 32767)
    text.resize(32767);
  PLI_FCB *fcb = request->fcb;
  if ((fcb->attributes & PLI_ATTR_PRINT) && !is_string(fcb))
    pliTabToNext(request);
  pli::put_item_text(request, text);
  pliPutBlanks(request, 1);
  ++request->item_count;
  fcb->count = request->item_count;
}

void null_element(PLI_STREAM_REQUEST *request) {
  PLI_FCB *fcb = request->fcb;
  if (is_get(request))
    ORXPERRF(PLI_ERROR, 229, 1, fcb->file);
  else
    ORXPERRF(PLI_ERROR, 229, is_string(fcb) ? 3 : 2, fcb->file);
}

} // namespace

extern "C" {

void pliPutData(PLI_STREAM_REQUEST *request) {
  for_each_entry(request->name_tables, [&](const PLI_SYMBOL_ENTRY *e) {
    int32_t subscripts[kMaxSubscripts] = {};
    const int dims = std::min<int>(e->dimensions, kMaxSubscripts);
    for (int i = 0; i < dims; ++i)
      subscripts[i] = e->descriptor->bounds[i].lower;
    for (;;) {
      char *address = element_of(request, e, subscripts);
      if (address == nullptr) {
        null_element(request);
        return false;
      }
      put_element(request, e, subscripts, address);
      // The last subscript varies fastest.
      int i = dims - 1;
      // Works like an odometer: a subscript past its last value returns to its lower bound and the
      // one to its left advances. For extents 2 and 3 from 1 the order is (1,1), (1,2), (1,3),
      // (2,1) and so on. When the leftmost wraps, i reaches -1 and the entry is done; a scalar
      // starts at -1 and so is written once.
      for (; i >= 0; --i) {
        const PLI_SYMBOL_BOUND &b = e->descriptor->bounds[i];
        if (++subscripts[i] < b.lower + b.extent)
          break;
        subscripts[i] = b.lower;
      }
      if (i < 0)
        break;
    }
    return request->active != 0;
  });
}

void pliPutDataEnd(PLI_STREAM_REQUEST *request) {
  PLI_FCB *fcb = request->fcb;
  const bool ebcdic = (fcb->sharing_flags & 0x40) != 0 && !(fcb->line_flags & 0x01);
  const char semicolon = ebcdic ? 0x5E : ';';
  char *line = static_cast<char *>(fcb->current);
  // Each item leaves a blank behind it, which the semicolon overwrites: "A=1 B=2 " becomes "A=1
  // B=2;". If the line is empty or ends otherwise, the semicolon is added instead.
  if (fcb->position > 0 && line[fcb->position - 1] == (ebcdic ? 0x40 : ' '))
    line[fcb->position - 1] = semicolon;
  else
    pliPutChars(request, &semicolon, 1);
}

void pliGetData(PLI_STREAM_REQUEST *request) {
  PLI_FCB *fcb = request->fcb;
  auto end_of_input = [&] {
    // The request is marked finished before the condition is raised, so the state is already final
    // if control returns here.
    request->call_flags |= 0x10;
    request->active = 0;
    if (is_string(fcb))
      ORXPERRF(PLI_ERROR, 237, 2, nullptr);
    else
      ORXPERRF(PLI_ENDFILE, 19, 32, fcb->file);
  };
  while (!(request->call_flags & 0x10) && request->active) {
    // The name part: up to '=', ';' or ',' outside parentheses.
    std::string name;
    char c = 0;
    int depth = 0;
    bool got = false;
    while ((got = pli::stream_next_char(fcb, c))) {
      if (name.empty() && c == ' ')
        continue;
      // Depth keeps the commas between subscripts in the name: in "A(1,2)=5" only the equals sign
      // ends it.
      if (depth == 0 && (c == '=' || c == ';' || c == ','))
        break;
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      name += c;
    }
    if (!got) {
      end_of_input();
      return;
    }
    if (c == ';') {
      request->call_flags |= 0x10;
      return;
    }
    if (c == ',')
      continue; // an empty item
    while (!name.empty() && name.back() == ' ')
      name.pop_back();
    // The name and its subscripts.
    std::string upper(name.size(), ' ');
    const auto *chain = static_cast<const PLI_STREAM_BLOCK *>(request->blocks);
    if (chain != nullptr && chain->name_translation != nullptr)
      std::transform(name.begin(), name.end(), upper.begin(), [&](char ch) {
        return static_cast<char>(chain->name_translation[static_cast<uint8_t>(ch)]);
      });
    else
      pliUppercase(upper.data(), name.data(), static_cast<int32_t>(name.size()));
    const size_t paren = upper.find('(');
    const std::string identifier = upper.substr(0, paren);
    std::vector<int32_t> subscripts;
    bool valid = !identifier.empty() &&
                 identifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.$#@") ==
                     std::string::npos;
    if (valid && paren != std::string::npos) {
      if (upper.back() != ')')
        valid = false;
      std::string list = upper.substr(paren + 1, upper.size() - paren - 2);
      size_t at = 0;
      // Running while at equals the size gives a trailing comma one more, empty piece, so "1," is
      // rejected, as is an empty list.
      while (valid && at <= list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos)
          end = list.size();
        std::string s = list.substr(at, end - at);
        const size_t first = s.find_first_not_of(' ');
        s = first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
        // Counts the characters after an optional sign: "-2" has one digit, and a lone sign has
        // none and is invalid.
        const size_t digits = s.size() - (s.empty() || (s[0] != '-' && s[0] != '+') ? 0 : 1);
        valid = !s.empty() && digits >= 1 && digits <= 10 &&
                s.find_first_not_of("0123456789", s.size() - digits) == std::string::npos &&
                subscripts.size() < kMaxSubscripts;
        if (valid)
          subscripts.push_back(std::stoi(s));
        at = end + 1;
      }
    }
    const PLI_SYMBOL_ENTRY *found = nullptr;
    if (valid)
      for_each_entry(request->name_tables, [&](const PLI_SYMBOL_ENTRY *e) {
        if (name_of(e) == identifier)
          found = e;
        return found == nullptr;
      });
    char *address = nullptr;
    // The number of subscripts must equal the entry's dimensions; a mismatch is handled like an
    // unknown name.
    if (found != nullptr && found->dimensions == subscripts.size()) {
      for (size_t i = 0; i < subscripts.size() && found != nullptr; ++i) {
        const PLI_SYMBOL_BOUND &b = found->descriptor->bounds[i];
        // The upper limit is exclusive: lower bound 1 and extent 5 accept 1 to 5.
        if (subscripts[i] < b.lower || subscripts[i] >= b.lower + b.extent)
          found = nullptr;
      }
      if (found != nullptr) {
        address = element_of(request, found, subscripts.data());
        if (address == nullptr) {
          null_element(request);
          return;
        }
      }
    } else {
      found = nullptr;
    }
    if (found != nullptr) {
      // The equals sign is already consumed, so the list-directed read starts at the value.
      request->target = {address, &found->descriptor->type, &found->descriptor->string};
      pliGetList(request);
      continue;
    }
    // Not a name of the tables: the value is skipped, then NAME.
    std::string item = name + "=";
    bool quoted = false;
    while (pli::stream_next_char(fcb, c)) {
      // A doubled quote inside a string toggles twice, which leaves the state unchanged, so
      // blanks, commas and semicolons within quotes do not end the value.
      if (c == '\'')
        quoted = !quoted;
      if (!quoted && (c == ' ' || c == ',') && item.back() != '=')
        break;
      if (!quoted && c == ';') {
        request->call_flags |= 0x10;
        break;
      }
      // Blanks directly after the equals sign are dropped: "X= 5 " is collected as "X=5".
      if (!(c == ' ' && item.back() == '='))
        item += c;
    }
    if (is_string(fcb))
      ORXPERRF(PLI_ERROR, 237, 8, nullptr);
    else
      ORXPERRN(fcb->file, item.data(), static_cast<int32_t>(item.size()));
  }
}

} // extern "C"
