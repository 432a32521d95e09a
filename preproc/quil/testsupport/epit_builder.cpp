/*
 * Builds an instruction stream in two growing buffers, one for instructions and one for their
 * texts. Text fields first hold a mark plus an offset into the text buffer, because the
 * instructions' final length is unknown while building. Most of the typed methods fill a zeroed
 * structure and hand it to append(), which measures it and writes its size word. bytes() joins
 * both buffers and turns the marks into real offsets. Marks count from this builder's own texts,
 * so operands and arguments must come from the same builder that uses them.
 */
#include "epit_builder.hpp"

#include <cstring>

namespace quil::test {

// Texts are numbered from a mark; bytes() moves them behind the instructions.
namespace {
constexpr uint32_t kTextMark = 0xFEED0000;
}

// The offset is taken before the text is added, and padding keeps the next offset a multiple of 4.
// "AB" takes 4 bytes (two characters, the NUL, one pad) and "ABCD" takes 8, while the length field
// stays 2 or 4.
EPIT_TEXT EpitBuilder::text(std::string_view s) {
  const auto offset = static_cast<uint32_t>(texts_.size());
  texts_.append(s);
  texts_ += '\0';
  while (texts_.size() % 4)
    texts_ += '\0';
  return EPIT_TEXT{kTextMark + offset, static_cast<int16_t>(s.size()), {}};
}

EPIT_OPERAND EpitBuilder::operand(std::string_view a, std::string_view b, std::string_view c) {
  EPIT_OPERAND o{};
  // An empty part stores no text and leaves its field zero, so bytes() finds no mark there to
  // relocate.
  if (!a.empty())
    o.name[0] = text(a);
  if (!b.empty())
    o.name[1] = text(b);
  if (!c.empty()) {
    const EPIT_TEXT t = text(c);
    o.name3_address = t.address;
    o.name3_length = t.length;
  }
  return o;
}

template <class T>
EpitBuilder &EpitBuilder::append(const T &instruction, const void *extra, size_t extra_bytes) {
  last_ = instructions_.size();
  instructions_.resize(last_ + sizeof instruction + extra_bytes);
  std::memcpy(instructions_.data() + last_, &instruction, sizeof instruction);
  if (extra_bytes)
    std::memcpy(instructions_.data() + last_ + sizeof instruction, extra, extra_bytes);
  // Measured only after the structure and its extra entries are in place. The resize then cuts
  // surplus bytes or adds zeros, so the stored length and the size word agree.
  const int32_t size = epitDemandedSize(instructions_.data() + last_);
  instructions_.resize(last_ + static_cast<size_t>(size));
  const auto word = static_cast<int16_t>(size);
  std::memcpy(instructions_.data() + last_, &word, 2);
  return *this;
}

EpitBuilder &EpitBuilder::plain(uint8_t opcode) {
  const EPIT_HEADER h{0, opcode, 0};
  return append(h);
}

EpitBuilder &EpitBuilder::named(uint8_t opcode, std::string_view name) {
  EPIT_INSTR_NAMED_T n{};
  n.header.opcode = opcode;
  n.name = text(name);
  return append(n);
}

EpitBuilder &EpitBuilder::relational(const EPIT_OPERAND &left, uint8_t relation,
                                     const EPIT_OPERAND &right, uint8_t connector) {
  EPIT_INSTR_RELATIONAL_T r{};
  r.header.opcode = EPIT_INSTR_RELATIONAL;
  r.left = left;
  r.right = right;
  r.relation = relation;
  r.connector = connector;
  return append(r);
}

EpitBuilder &EpitBuilder::dcl(uint8_t level, std::string_view name, uint8_t type, uint8_t flags) {
  EPIT_INSTR_DCL_T d{};
  d.header.opcode = EPIT_INSTR_DCL;
  d.level = level;
  d.name = text(name);
  d.type = type;
  d.flags = flags;
  return append(d);
}

EpitBuilder &EpitBuilder::label(std::string_view name, int16_t subscript) {
  EPIT_INSTR_LABEL_T l{};
  l.header.opcode = EPIT_INSTR_LABEL;
  l.name = text(name);
  l.subscript = subscript;
  return append(l);
}

EpitBuilder &EpitBuilder::labelArray(std::string_view name, int16_t count,
                                     const std::vector<std::string> &entries, bool sized16) {
  EPIT_INSTR_LABEL_ARRAY_T a{};
  a.header.opcode = EPIT_INSTR_LABEL_ARRAY;
  a.name = text(name);
  a.count = count;
  std::vector<EPIT_TEXT> texts;
  for (const auto &e : entries)
    texts.push_back(text(e));
  // This branch bypasses append(): the size word is set by hand and the entries' texts are stored,
  // but no array refers to them.
  if (sized16) {
    last_ = instructions_.size();
    instructions_.resize(last_ + sizeof a);
    a.header.size = 16;
    std::memcpy(instructions_.data() + last_, &a, sizeof a);
    return *this;
  }
  // The instruction is measured while count holds the entries really given; the caller's count
  // then replaces it at byte 12. With count 5 and two entries, the size is the one measured for
  // two while the field says 5.
  a.count = static_cast<int16_t>(entries.size());
  append(a, texts.data(), texts.size() * sizeof(EPIT_TEXT));
  std::memcpy(instructions_.data() + last_ + 12, &count, 2);
  return *this;
}

EpitBuilder &EpitBuilder::go(std::string_view name, std::string_view subscript) {
  EPIT_INSTR_GOTO_T g{};
  g.header.opcode = EPIT_INSTR_GOTO;
  g.label = text(name);
  if (!subscript.empty())
    g.subscript = text(subscript);
  return append(g);
}

EpitBuilder &EpitBuilder::call(const std::vector<std::string> &name, uint8_t flags,
                               const std::vector<EPIT_ARGUMENT> &arguments) {
  EPIT_INSTR_CALL_T c{};
  c.header.opcode = EPIT_INSTR_CALL;
  // An empty part keeps its position as a zero text, so {"", "B"} puts B in the second field.
  // Parts after the third are ignored.
  for (size_t i = 0; i < name.size() && i < 3; ++i)
    c.name[i] = name[i].empty() ? EPIT_TEXT{} : text(name[i]);
  c.flags = flags;
  c.count = static_cast<int16_t>(arguments.size());
  return append(c, arguments.data(), arguments.size() * sizeof(EPIT_ARGUMENT));
}

EpitBuilder &EpitBuilder::assign(const EPIT_OPERAND &target, const EPIT_OPERAND &source) {
  EPIT_INSTR_ASGN_T a{};
  a.header.opcode = EPIT_INSTR_ASGN;
  a.target = target;
  a.source = source;
  return append(a);
}

EpitBuilder &EpitBuilder::msgid(int16_t code, int16_t severity,
                                const std::vector<std::string> &inserts) {
  EPIT_INSTR_MSGID_T m{};
  m.header.opcode = EPIT_INSTR_MSGID;
  m.code = code;
  m.severity = severity;
  m.count = static_cast<int16_t>(inserts.size());
  std::vector<EPIT_INSERT> entries;
  for (const auto &s : inserts) {
    const EPIT_TEXT t = text(s);
    entries.push_back(EPIT_INSERT{t.address, t.length, {}});
  }
  return append(m, entries.data(), entries.size() * sizeof(EPIT_INSERT));
}

EpitBuilder &EpitBuilder::msgtxt(int16_t severity, std::string_view s) {
  EPIT_INSTR_MSGTXT_T m{};
  m.header.opcode = EPIT_INSTR_MSGTXT;
  m.severity = severity;
  m.text = text(s);
  return append(m);
}

EpitBuilder &EpitBuilder::raw(const std::vector<uint8_t> &bytes) {
  last_ = instructions_.size();
  instructions_.insert(instructions_.end(), bytes.begin(), bytes.end());
  return *this;
}

// Changes only the two size bytes, not the bytes stored, so the word can disagree with the real
// length. An instruction must have been added before.
EpitBuilder &EpitBuilder::storedSize(int16_t size) {
  std::memcpy(instructions_.data() + last_, &size, 2);
  return *this;
}

// Works on a copy, so building can go on afterwards. Only words at multiples of 4 are examined.
// With 32 bytes of instructions, the mark 0xFEED0008 becomes 40, which is 32 + 8.
std::vector<uint8_t> EpitBuilder::bytes() const {
  std::vector<uint8_t> out = instructions_;
  const auto base = static_cast<uint32_t>(out.size());
  // Every text field holding a mark becomes an offset behind the instructions.
  for (size_t i = 0; i + 4 <= out.size(); i += 4) {
    uint32_t word;
    std::memcpy(&word, out.data() + i, 4);
    if (word >= kTextMark && word < kTextMark + texts_.size() + 1) {
      word = word - kTextMark + base;
      std::memcpy(out.data() + i, &word, 4);
    }
  }
  out.insert(out.end(), texts_.begin(), texts_.end());
  return out;
}

} // namespace quil::test
