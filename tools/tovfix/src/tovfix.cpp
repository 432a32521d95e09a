// The fixture builder: descriptions of classes to debuggee memory and
// repository declarations.
#include "tovfix.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tovfix {

namespace {

// These words tag the records built in the image: each object, class object and dispatch stub
// starts with its magic, so whoever reads the memory can tell them apart by the first word. The
// object header is the magic and the class object's address, so class data starts at offset 8.
constexpr uint32_t object_magic = 0x4A424F54;
constexpr uint32_t class_magic = 0x534C4354;
constexpr uint32_t stub_magic = 0x42545354;
constexpr uint32_t object_header = 8;

// Rounds up by division, so the alignment need not be a power of two; 0 and 1 leave the value as
// it is. For example, 14 at alignment 8 gives (14 + 7) / 8 * 8 = 16.
uint32_t align_up(uint32_t value, uint32_t alignment) {
  return alignment < 2 ? value : (value + alignment - 1) / alignment * alignment;
}

// A cursor over the description that skips white space before each token. It keeps only a view, so
// the text must outlive the reader.
class Reader {
public:
  explicit Reader(std::string_view text) : text_(text) {}
  void skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
      ++at_;
  }
  bool done() {
    skip();
    return at_ >= text_.size();
  }
  // On a mismatch the character stays unread, so callers can use this to test for optional
  // punctuation.
  bool take(char c) {
    skip();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Returns an empty text, without an error, when the next character cannot be in a word; callers
  // check for that. Since ':' counts as a word character, names may hold "::", but a space must
  // stand before the colon of a parent list: "B : A" gives B, while "B:A" is one name. The '.'
  // lets a version such as 2.1 come back whole.
  std::string word() {
    skip();
    size_t start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                  text_[at_] == '_' || text_[at_] == ':' || text_[at_] == '.'))
      ++at_;
    return std::string(text_.substr(start, at_ - start));
  }
  std::string peek_word() {
    size_t saved = at_;
    std::string found = word();
    at_ = saved;
    return found;
  }
  // The position counts from 1 and is where reading stopped, so for a rejected word it lies just
  // past that word.
  [[noreturn]] void fail(const std::string &what) {
    throw Description_Error(what + " at character " + std::to_string(at_ + 1));
  }
  void expect(char c) {
    if (!take(c))
      fail(std::string("'") + c + "' expected");
  }

private:
  std::string_view text_;
  size_t at_ = 0;
};

uint32_t number_of(Reader &reader, const std::string &text) {
  // At most nine digits pass, so the largest value is 999999999, which fits 32 bits and keeps
  // std::stoul from throwing.
  if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit) || text.size() > 9)
    reader.fail("a number expected");
  return uint32_t(std::stoul(text));
}

} // namespace

// For an unknown name both outputs keep their former values. The parser calls this just to check
// the name; the Fixture constructor relies on that check and ignores the result.
bool type_layout(const std::string &type, uint32_t &size, uint32_t &alignment) {
  static const struct {
    const char *name;
    uint32_t size;
    uint32_t alignment;
  } types[] = {{"short", 2, 2},   {"long", 4, 4},  {"ushort", 2, 2},
               {"ulong", 4, 4},   {"float", 4, 4}, {"double", 8, 8},
               {"boolean", 1, 1}, {"char", 1, 1},  {"octet", 1, 1}};
  for (const auto &known : types)
    if (type == known.name) {
      size = known.size;
      alignment = known.alignment;
      return true;
    }
  return false;
}

std::vector<Class_Description> parse_description(std::string_view text) {
  Reader reader(text);
  std::vector<Class_Description> classes;
  while (!reader.done()) {
    if (reader.word() != "class")
      reader.fail("'class' expected");
    Class_Description described;
    described.name = reader.word();
    if (described.name.empty())
      reader.fail("a class name expected");
    // The name is the key of the built classes, so a second description would replace the first
    // one's entry there.
    for (const Class_Description &known : classes)
      if (known.name == described.name)
        reader.fail("class " + described.name + " described twice");
    if (reader.take(':')) {
      do {
        std::string parent = reader.word();
        // The class being read is not in the list yet, so it cannot name itself as parent and no
        // cycle can arise. The constructor counts on this order when it looks up the parents'
        // layouts.
        bool known = std::any_of(classes.begin(), classes.end(),
                                 [&](const Class_Description &c) { return c.name == parent; });
        if (!known)
          reader.fail("parent " + parent + " is not described before " + described.name);
        described.parents.push_back(parent);
      } while (reader.take(','));
    }
    reader.expect('{');
    while (!reader.take('}')) {
      Member member;
      member.type = reader.word();
      uint32_t size = 0, alignment = 0;
      if (!type_layout(member.type, size, alignment))
        reader.fail("unknown member type '" + member.type + "'");
      member.name = reader.word();
      if (member.name.empty())
        reader.fail("a member name expected");
      reader.expect(';');
      described.members.push_back(member);
    }
    // Both clauses are optional and come in either order; a repeated one overrides the earlier.
    // The word is only peeked at, because it may be the "class" that opens the next description.
    for (;;) {
      std::string next = reader.peek_word();
      if (next == "protected") {
        reader.word();
        described.protected_offset = number_of(reader, reader.word());
      } else if (next == "version") {
        reader.word();
        std::string version = reader.word();
        size_t dot = version.find('.');
        if (dot == std::string::npos)
          reader.fail("a version MAJOR.MINOR expected");
        described.major = uint16_t(number_of(reader, version.substr(0, dot)));
        // Everything after the first dot must be digits, so "2.1.3" fails on "1.3".
        described.minor = uint16_t(number_of(reader, version.substr(dot + 1)));
      } else {
        break;
      }
    }
    reader.take(';');
    classes.push_back(std::move(described));
  }
  return classes;
}

// It is the address that gets aligned, not the index into the buffer, so the result also holds for
// an unaligned base. Growing may move the buffer: addresses stay valid, but pointers into bytes()
// do not.
uint32_t Memory_Image::allocate(uint32_t size, uint32_t alignment) {
  uint32_t start = align_up(end(), alignment);
  bytes_.resize(start - base_ + size, 0);
  return start;
}

// Stored low byte first whatever the host's byte order; word() reads it back the same way.
void Memory_Image::put32(uint32_t address, uint32_t value) {
  uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                      uint8_t(value >> 24)};
  put_bytes(address, bytes, 4);
}

void Memory_Image::put_bytes(uint32_t address, const void *bytes, uint32_t count) {
  // The sum is made in 64 bits so that a large count cannot wrap around and pass the check. Writes
  // never grow the image; room must be allocated first.
  if (address < base_ || address - base_ + uint64_t(count) > bytes_.size())
    throw std::out_of_range("write outside the image");
  std::memcpy(bytes_.data() + (address - base_), bytes, count);
}

uint32_t Memory_Image::add_text(std::string_view text) {
  // The extra byte is the terminator, already zero from allocate().
  uint32_t address = allocate(uint32_t(text.size() + 1), 1);
  put_bytes(address, text.data(), uint32_t(text.size()));
  return address;
}

uint32_t Memory_Image::read(uint32_t address, uint32_t length, void *out) const {
  if (address < base_ || address - base_ >= bytes_.size())
    return 0;
  // A read that runs over the end is cut short rather than refused: with 16 bytes at 0x400000,
  // reading 8 from 0x40000C copies 4.
  uint32_t count = std::min<uint64_t>(length, bytes_.size() - (address - base_));
  std::memcpy(out, bytes_.data() + (address - base_), count);
  return count;
}

uint32_t Memory_Image::word(uint32_t address) const {
  uint8_t bytes[4] = {};
  // Unlike read(), a partly covered word is an error.
  if (read(address, 4, bytes) != 4)
    throw std::out_of_range("read outside the image");
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

Fixture::Fixture(std::string_view description, uint32_t base)
    : classes_(parse_description(description)), image_(base) {
  // The first page stays unused, so that small numbers are no addresses.
  image_.allocate(16);
  std::map<std::string, std::pair<uint32_t, uint32_t>> own_layout; // size, alignment
  // The first pass works out each layout and reserves its class object, so that the second pass
  // has the addresses to link. Parents precede their children, so a parent's finished offsets are
  // there to build on.
  for (const Class_Description &described : classes_) {
    Built_Class made;
    uint32_t offset = 0, alignment = 1;
    for (const Member &member : described.members) {
      uint32_t size = 0, member_alignment = 1;
      type_layout(member.type, size, member_alignment);
      offset = align_up(offset, member_alignment);
      made.member_offsets[member.name] = offset;
      offset += size;
      alignment = std::max(alignment, member_alignment);
    }
    // A block is aligned to at least 4 bytes, but its size is rounded only to its members' own
    // alignment: a lone short gives size 2, alignment 4.
    own_layout[described.name] = {align_up(offset, alignment), std::max<uint32_t>(alignment, 4)};
    // Ancestors first, depth first in parent order, each once; the class last.
    std::vector<std::string> order;
    for (const std::string &parent : described.parents)
      for (const auto &[ancestor, unused] : built_.at(parent).offsets)
        if (std::find(order.begin(), order.end(), ancestor) == order.end())
          order.push_back(ancestor);
    order.push_back(described.name);
    // With A { long a; }, B : A { short b; } and D : B, A { long x; double y; }, the order for D
    // is A, B, D. A lies at 8, B at 12 and ends at 14, D is aligned to 8 and lies at 16, and the
    // instance size is 32.
    uint32_t at = object_header;
    for (const std::string &name : order) {
      auto [size, block_alignment] = own_layout.at(name);
      at = align_up(at, block_alignment);
      made.offsets.emplace_back(name, at);
      at += size;
    }
    made.instance_size = align_up(at, 4);
    // Room for the eight words written at the end of the second pass.
    made.address = image_.allocate(32);
    built_[described.name] = std::move(made);
  }
  // The class objects, their names and sequences.
  for (const Class_Description &described : classes_) {
    Built_Class &made = built_.at(described.name);
    uint32_t name = image_.add_text(described.name);
    // A sequence is three words, the element count twice and the address of the elements, which
    // follow directly. Without parents both counts are 0 and the address still points just past
    // the header.
    uint32_t parents = image_.allocate(12 + 4 * uint32_t(described.parents.size()));
    image_.put32(parents, uint32_t(described.parents.size()));
    image_.put32(parents + 4, uint32_t(described.parents.size()));
    image_.put32(parents + 8, parents + 12);
    for (size_t i = 0; i < described.parents.size(); ++i)
      image_.put32(parents + 12 + 4 * uint32_t(i), built_.at(described.parents[i]).address);
    // Same header, but each element is a pair of words: an ancestor's class object and the offset
    // of its data. The class itself is the last pair.
    uint32_t offsets = image_.allocate(12 + 8 * uint32_t(made.offsets.size()));
    image_.put32(offsets, uint32_t(made.offsets.size()));
    image_.put32(offsets + 4, uint32_t(made.offsets.size()));
    image_.put32(offsets + 8, offsets + 12);
    for (size_t i = 0; i < made.offsets.size(); ++i) {
      image_.put32(offsets + 12 + 8 * uint32_t(i), built_.at(made.offsets[i].first).address);
      image_.put32(offsets + 16 + 8 * uint32_t(i), made.offsets[i].second);
    }
    // The order of these words is the layout of a class object. Version 2.1 packs to 0x00010002,
    // major in the low half. The last word, at offset 28, stays zero until add_method() sets it.
    const uint32_t words[] = {class_magic,
                              name,
                              parents,
                              offsets,
                              described.protected_offset,
                              made.instance_size,
                              uint32_t(described.major) | uint32_t(described.minor) << 16,
                              0};
    for (uint32_t i = 0; i < 8; ++i)
      image_.put32(made.address + 4 * i, words[i]);
  }
}

const Fixture::Built_Class &Fixture::built(const std::string &name) const {
  auto found = built_.find(name);
  if (found == built_.end())
    throw Description_Error("class " + name + " is not described");
  return found->second;
}

uint32_t Fixture::class_object(const std::string &name) const { return built(name).address; }

uint32_t Fixture::instance_size(const std::string &name) const { return built(name).instance_size; }

// Counted from the start of the object, header included, and valid for the class itself as well as
// its ancestors. Adding member_offset() gives a member's place: y of D above is at 16 + 8 = 24.
uint32_t Fixture::data_offset(const std::string &name, const std::string &of) const {
  for (const auto &[ancestor, offset] : built(name).offsets)
    if (ancestor == of)
      return offset;
  throw Description_Error(of + " holds no data in " + name);
}

// Inherited members are not found here; ask with the class that declares them.
uint32_t Fixture::member_offset(const std::string &name, const std::string &member) const {
  const Built_Class &made = built(name);
  auto found = made.member_offsets.find(member);
  if (found == made.member_offsets.end())
    throw Description_Error(name + " has no member " + member);
  return found->second;
}

uint32_t Fixture::new_object(const std::string &name) {
  const Built_Class &made = built(name);
  // Offsets were aligned relative to the object's start, so the object itself needs 8-byte
  // alignment for a double to land on an aligned address.
  uint32_t object = image_.allocate(made.instance_size, 8);
  image_.put32(object, object_magic);
  image_.put32(object + 4, made.address);
  return object;
}

void Fixture::add_method(const std::string &name, uint32_t token, uint32_t method) {
  Built_Class &made = const_cast<Built_Class &>(built(name));
  made.methods.emplace_back(token, method);
  // The image cannot extend a table in place, so each call writes a new one with all methods so
  // far, a count followed by token and address pairs, and then repoints the class object. Earlier
  // tables stay in the image, no longer referred to.
  uint32_t table = image_.allocate(4 + 8 * uint32_t(made.methods.size()));
  image_.put32(table, uint32_t(made.methods.size()));
  for (size_t i = 0; i < made.methods.size(); ++i) {
    image_.put32(table + 4 + 8 * uint32_t(i), made.methods[i].first);
    image_.put32(table + 8 + 8 * uint32_t(i), made.methods[i].second);
  }
  image_.put32(made.address + 28, table);
}

// Each call makes a new stub, even for a token that already has one.
uint32_t Fixture::dispatch_stub(uint32_t token) {
  uint32_t stub = image_.allocate(8);
  image_.put32(stub, stub_magic);
  image_.put32(stub + 4, token);
  return stub;
}

void Fixture::add_typedef(const std::string &name, const std::string &type_name,
                          const std::string &type_text) {
  // Typedefs only show up in repository_text(); the memory image does not change.
  Built_Class &made = const_cast<Built_Class &>(built(name));
  made.typedefs.emplace_back(type_name, type_text);
}

std::string Fixture::repository_text() const {
  std::string text = "# Written by tovfix.\n";
  for (const Class_Description &described : classes_) {
    const Built_Class &made = built(described.name);
    text += "interface " + described.name + "\n";
    // The struct name uses just the part after the last "::", while the interface line keeps the
    // full name: M::A gives "interface M::A" and "A_data".
    std::string short_name = described.name.substr(
        described.name.rfind("::") == std::string::npos ? 0 : described.name.rfind("::") + 2);
    text += "instance struct " + short_name + "_data {";
    for (const Member &member : described.members)
      text += " " + member.type + " " + member.name + ";";
    text += " }\n";
    for (const auto &[type_name, type_text] : made.typedefs)
      text += "typedef " + type_name + " " + type_text + "\n";
  }
  return text;
}

} // namespace tovfix
