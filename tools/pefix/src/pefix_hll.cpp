/*
 * Encodes HLL symbol records, type records, publics and line tables, with field widths that depend
 * on the format level passed in. The small variable-length encoders sit at the bottom;
 * symbol_length, type_index and name choose among them by level, and the record builders combine
 * these pieces. A unit's bytes only decode properly if the same level is used for all of them.
 * Line tables share a similar header whose third byte is the kind, which also fixes the size of
 * their entries.
 */
#include "pefix_hll.hpp"

namespace pefix::hll {

namespace {

// Only the low 16 bits are kept, which put_be32 relies on for its second half.
void put_be16(Bytes &out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void put_be32(Bytes &out, uint32_t value) {
  put_be16(out, value >> 16);
  put_be16(out, value);
}

// The top bit of the first byte marks the two-byte form, which is why the order is big-endian:
// 0x7F stays 7F and 0x123 becomes 81 23. Values have to stay below 0x8000.
Bytes var15(uint32_t value) {
  Bytes out;
  if (value < 0x80)
    out.push_back(static_cast<uint8_t>(value));
  else
    put_be16(out, value | 0x8000);
  return out;
}

// Like var15, but the long form takes four bytes: 0x80 becomes 80 00 00 80. Values have to stay
// below 0x80000000.
Bytes var31(uint32_t value) {
  Bytes out;
  if (value < 0x80)
    out.push_back(static_cast<uint8_t>(value));
  else
    put_be32(out, value | 0x80000000u);
  return out;
}

// The short form is two bytes here: 0x1234 becomes 12 34, or 80 00 12 34 when long_form asks for
// the wide form despite the small value.
Bytes var_be(uint32_t value, bool long_form) {
  Bytes out;
  if (value < 0x8000 && !long_form)
    put_be16(out, value);
  else
    put_be32(out, value | 0x80000000u);
  return out;
}

void append(Bytes &out, const Bytes &more) { out.insert(out.end(), more.begin(), more.end()); }

} // namespace

Bytes join(const std::vector<Bytes> &parts) {
  Bytes out;
  for (const Bytes &part : parts)
    append(out, part);
  return out;
}

// A length of 0x90 is 90 at level 3, 80 90 at levels 4 and 5, and 80 00 00 90 at the remaining
// levels, including those below 3. Level 3 has room for no more than 255.
Bytes symbol_length(uint16_t level, uint32_t length) {
  if (level == 3)
    return Bytes{static_cast<uint8_t>(length)};
  if (level == 4 || level == 5)
    return var15(length);
  return var31(length);
}

// From level 6 on the form no longer matters. Below that, long_form counts only for the plain form
// at levels 1 and 2; elsewhere the width is 32 bits at level 5 and 16 bits otherwise. The byte
// 0x83 goes in front for fid, and for the plain form at level 3.
Bytes type_index(uint16_t level, Index_Form form, uint32_t index, bool long_form) {
  Bytes out;
  if (level >= 6)
    return var_be(index, long_form);
  bool fid = false;
  bool wide = false;
  if (form == Index_Form::symbol) {
    wide = level == 5;
  } else if (form == Index_Form::fid) {
    fid = true;
    wide = level == 5;
  } else if (level <= 2) {
    return var_be(index, long_form);
  } else if (level == 3) {
    fid = true;
  } else {
    wide = level == 5;
  }
  if (fid)
    out.push_back(0x83);
  if (wide)
    put32(out, index);
  else
    put16(out, static_cast<uint16_t>(index));
  return out;
}

// The id fixes the width, and the value's low bytes follow, lowest first: id 0x85 with 0x1234
// gives 85 34 12. Negative values can be passed in two's complement.
Bytes number(uint8_t id, uint32_t value) {
  Bytes out{id};
  uint32_t size = id == 0x85 || id == 0x89 ? 2 : id == 0x86 || id == 0x8A ? 4 : 1;
  for (uint32_t i = 0; i < size; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return out;
}

// Forms 4 to 6 are resolved by level into 0 to 2, and level 6 and up forces 3. The form then sets
// the length prefix: for 200 characters, 0 gives 82 C8, 1 gives C8, 2 gives 80 C8 and 3 gives 80
// 00 00 C8.
Bytes name(uint16_t level, uint8_t form, const std::string &text) {
  if (level >= 6)
    form = 3;
  else if (form == 4)
    form = level <= 2 ? 0 : 1;
  else if (form == 5)
    form = level <= 2 ? 0 : 2;
  else if (form == 6)
    form = 2;
  Bytes out;
  uint32_t length = static_cast<uint32_t>(text.size());
  if (form == 0)
    out.push_back(0x82);
  if (form == 3)
    out = var31(length);
  else if (form == 2)
    out = var15(length);
  else
    out.push_back(static_cast<uint8_t>(length));
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

Bytes symbol_record(uint16_t level, uint8_t code, const Bytes &body) {
  // The length covers the code byte and the body, not itself.
  Bytes out = symbol_length(level, static_cast<uint32_t>(body.size() + 1));
  out.push_back(code);
  append(out, body);
  return out;
}

Bytes type_record(uint16_t level, uint8_t code, uint8_t qualifier, const Bytes &body) {
  // Counts the code, the qualifier and the body: 10 body bytes give 12. The extra zero byte
  // written at levels up to 2 stays outside the count.
  uint32_t length = static_cast<uint32_t>(body.size() + 2);
  Bytes out;
  if (level >= 6) {
    out = var_be(length, false);
  } else {
    if (level <= 2)
      out.push_back(0);
    put16(out, static_cast<uint16_t>(length));
  }
  out.push_back(code);
  out.push_back(qualifier);
  append(out, body);
  return out;
}

Bytes procedure(uint16_t level, uint8_t code, uint32_t offset, uint32_t length,
                const std::string &text, uint16_t prologue) {
  Bytes body;
  put32(body, offset);
  // This layout has no type index, so the level affects only the name and the record's length
  // prefix.
  if (code == 0x35) {
    put32(body, 0);
    put32(body, length);
    put16(body, prologue);
    put16(body, 0);
    put32(body, 0);
    body.push_back(0);
    append(body, name(level, 6, text));
  } else if (code == 0x1A) {
    append(body, type_index(level, Index_Form::symbol, 0));
    put32(body, length);
    put16(body, prologue);
    put32(body, 0);
    append(body, type_index(level, Index_Form::symbol, 0));
    body.push_back(0);
    append(body, name(level, 6, text));
  } else {
    append(body, type_index(level, Index_Form::symbol, 0));
    put32(body, length);
    put16(body, prologue);
    put32(body, 0);
    // The gap is as wide as a zero type_index of the symbol form at the same level, so up to the
    // name this branch lays out the same fields as the one for 0x1A.
    body.resize(body.size() + (level == 5 ? 4 : 2), 0);
    body.push_back(0);
    append(body, name(level, code == 0x1D ? 6 : 1, text));
  }
  return symbol_record(level, code, body);
}

// Returns the bare entry without length or code, so entries are simply appended one after another.
Bytes public_record(uint16_t level, uint32_t offset, uint16_t segment, const std::string &text) {
  Bytes out;
  put32(out, offset);
  put16(out, segment);
  put16(out, 0);
  append(out, name(level, 1, text));
  return out;
}

// The count sits behind eight zero bytes, and each name has a one-byte length below level 6.
Bytes file_names(uint16_t level, const std::vector<std::string> &names) {
  Bytes out(8, 0);
  put32(out, static_cast<uint32_t>(names.size()));
  for (const std::string &text : names)
    append(out, name(level, 1, text));
  return out;
}

// Kind 0 carries its file names itself, right behind the 8-byte entries. The line is cut to 16
// bits and the file to 8.
Bytes single_line_table(const std::vector<Line> &lines, const std::vector<std::string> &names) {
  Bytes out;
  put16(out, 0);
  out.push_back(0);
  out.push_back(0);
  put16(out, static_cast<uint16_t>(lines.size()));
  put16(out, 0);
  for (const Line &line : lines) {
    put16(out, static_cast<uint16_t>(line.line));
    out.push_back(static_cast<uint8_t>(line.file));
    out.push_back(0);
    put32(out, line.offset);
  }
  append(out, file_names(1, names));
  return out;
}

namespace {

// An entry takes 8 bytes by default, 10 for kind 5 with its 32-bit line, 12 for kind 1 and 16 for
// kind 2. The kind must match the one in the table's header, or a reader would step wrongly.
void put_entries(Bytes &out, uint8_t kind, const std::vector<Line> &lines) {
  for (const Line &line : lines) {
    if (kind == 5)
      put32(out, line.line);
    else
      put16(out, static_cast<uint16_t>(line.line));
    put16(out, line.file);
    put32(out, line.offset);
    if (kind == 1)
      put32(out, 0);
    if (kind == 2)
      out.resize(out.size() + 8, 0);
  }
}

} // namespace

Bytes segment_line_table(uint8_t kind, uint16_t segment, const std::vector<Line> &lines,
                         const Bytes &block) {
  Bytes out;
  put16(out, 0);
  out.push_back(kind);
  out.push_back(0);
  put16(out, static_cast<uint16_t>(lines.size()));
  put16(out, segment);
  // The size stands in the header although the block itself comes after the entries.
  put32(out, static_cast<uint32_t>(block.size()));
  put_entries(out, kind, lines);
  append(out, block);
  return out;
}

// Same 12-byte header as segment_line_table, but the segment is zero and the flat address takes
// the place of the block size.
Bytes address_line_table(uint8_t kind, uint32_t address, const std::vector<Line> &lines) {
  Bytes out;
  put16(out, 0);
  out.push_back(kind);
  out.push_back(0);
  put16(out, static_cast<uint16_t>(lines.size()));
  put16(out, 0);
  put32(out, address);
  put_entries(out, kind, lines);
  return out;
}

// Kind 3 has no line entries, so the count is zero and only the names follow, with their size in
// the header's last field.
Bytes file_name_table(uint16_t level, const std::vector<std::string> &names) {
  Bytes block = file_names(level, names);
  Bytes out;
  put16(out, 0);
  out.push_back(3);
  out.push_back(0);
  put32(out, 0);
  put32(out, static_cast<uint32_t>(block.size()));
  append(out, block);
  return out;
}

Bytes short_line_table(uint16_t count) {
  Bytes out;
  put16(out, 0);
  out.push_back(4);
  out.push_back(0);
  put16(out, count);
  put16(out, 0);
  // Entries are left zeroed, 8 bytes each: a count of 3 gives 8 + 24 = 32 bytes in all.
  out.resize(out.size() + 8 * size_t{count}, 0);
  return out;
}

} // namespace pefix::hll
