// The W-code unit builder.
#include "wctools/builder.h"

#include "outfile.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace wcb {
namespace {

// Writes `width` bytes at `off`, lowest byte first: 0x1234 in two bytes becomes 34 12. Higher bits
// are dropped, so 70000 in a two-byte field is stored as 4464. The bytes must exist already, as
// nothing here grows the vector.
void put(Bytes &b, size_t off, uint32_t width, uint64_t v) {
  for (uint32_t i = 0; i < width; ++i)
    b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes end_record() {
  Record r(wcp::OP_END, 3);
  return r.bytes();
}

// Makes the records that finish() puts at the head of ".wh": v1 says what is sized, v2 is the
// count and v3 a further number, 0 where the kind has none.
Bytes pseudo(uint32_t kind, uint32_t count, uint32_t extra) {
  Record r(wcp::OP_PSEUDO, 9);
  r.set("v1", kind).set("v2", count).set("v3", extra);
  return r.bytes();
}

void append(Bytes &out, const Bytes &b) { out.insert(out.end(), b.begin(), b.end()); }

// Lays records out in 32 KB blocks that each end with an operator-43 record.
Bytes blocked(const std::vector<Bytes> &records, bool pad_last) {
  Bytes out;
  // A stream without records stays an empty file, without even an end record.
  if (records.empty() && !pad_last)
    return out;
  const Bytes end = end_record();
  size_t block_start = 0;
  for (const Bytes &r : records) {
    // Room for the end record is counted with each record, so closing a block still fits. A record
    // that fills the block to exactly 32768 bytes, end record included, stays in it.
    if (out.size() - block_start + r.size() + end.size() > wcp::BLOCK_SIZE) {
      append(out, end);
      // Zeros fill the rest, which puts the next block at a multiple of the block size.
      out.resize(block_start + wcp::BLOCK_SIZE, 0);
      block_start = out.size();
    }
    append(out, r);
  }
  append(out, end);
  if (pad_last)
    out.resize(block_start + wcp::BLOCK_SIZE, 0);
  return out;
}

} // namespace

// The fixed part starts as zeros in the form's minimum length, so a field that is never set reads
// as 0. An unknown form gets a bare header and can still take a tail, but set() refuses it.
Record::Record(uint8_t op, uint8_t form) : op_(op), form_(form), desc_(wcp::record_desc(op, form)) {
  fixed_.assign(desc_ ? desc_->min_length : wcp::REC_HEADER, 0);
}

Record &Record::set(std::string_view field, int64_t value) {
  if (desc_ == nullptr)
    throw std::invalid_argument("unknown form");
  // A debug operator's fields also answer to its form's plain names.
  const wcp::FormDesc *desc = desc_;
  int i = wcp::field_index(*desc, field);
  // From here on `desc` is the table that knew the name, and the offset and width below must come
  // from that one. It may also be null, which is why the error text uses desc_.
  if (i < 0 && (desc = wcp::form_desc(form_)) != nullptr)
    i = wcp::field_index(*desc, field);
  if (i < 0)
    throw std::invalid_argument("no field " + std::string(field) + " in form " + desc_->name);
  const wcp::Field &f = desc->fields[i];
  // A negative value is cut from its two's complement form: -4 in a four-byte field becomes FC FF
  // FF FF.
  put(fixed_, f.offset, f.width, static_cast<uint64_t>(value));
  return *this;
}

// Replaces the tail and does not add to it. tail_words() fills the same bytes, so the last call of
// either wins.
Record &Record::tail(const Bytes &bytes) {
  tail_ = bytes;
  return *this;
}

Record &Record::tail_words(const std::vector<uint32_t> &words) {
  tail_.clear();
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i)
      tail_.push_back(static_cast<uint8_t>(w >> (8 * i)));
  return *this;
}

// Changes what the length word says, not the bytes themselves, so the record can claim more or
// less than it holds.
Record &Record::length(int32_t value) {
  forced_length_ = true;
  length_ = value;
  return *this;
}

// Works on a copy, so a record can be changed and taken again. The length counts header, fields
// and tail; it is stored in 16 bits. Length, operator and form are written last and so override
// whatever stood there.
Bytes Record::bytes() const {
  Bytes b = fixed_;
  b.insert(b.end(), tail_.begin(), tail_.end());
  int32_t len = forced_length_ ? length_ : static_cast<int32_t>(b.size());
  put(b, wcp::REC_LENGTH, 2, static_cast<uint16_t>(len));
  b[wcp::REC_OPERATOR] = op_;
  b[wcp::REC_FORM] = form_;
  return b;
}

// Answers the offset where the bytes begin. No closing zero is added and equal texts are stored
// again, so a record must carry the length along with the offset.
uint32_t UnitBuilder::ws(std::string_view bytes) {
  uint32_t off = static_cast<uint32_t>(ws_.size());
  ws_.insert(ws_.end(), bytes.begin(), bytes.end());
  return off;
}

void UnitBuilder::ws_raw(const Bytes &bytes) { ws_.insert(ws_.end(), bytes.begin(), bytes.end()); }

// The first use of a name allots its number, later uses find it again. Numbers start at 1, and
// names may therefore be referred to before they are declared.
uint32_t UnitBuilder::symbol(const std::string &name) {
  auto it = symbols_.find(name);
  if (it != symbols_.end())
    return it->second;
  // Goes on from the highest number in use: after use_symbol_number(10) the next new name gets 11.
  uint32_t n = max_symbol_ + 1;
  symbols_[name] = n;
  use_symbol_number(n);
  return n;
}

uint32_t UnitBuilder::label(const std::string &name) {
  auto it = labels_.find(name);
  if (it != labels_.end())
    return it->second;
  uint32_t n = max_label_ + 1;
  labels_[name] = n;
  use_label_number(n);
  return n;
}

uint32_t UnitBuilder::type(const std::string &name) {
  auto it = types_.find(name);
  if (it != types_.end())
    return it->second;
  uint32_t n = max_type_ + 1;
  types_[name] = n;
  use_type_number(n);
  return n;
}

// Raises the mark from which finish() sizes the table. Smaller numbers change nothing, and those
// from 0x400000 up are left out, so they do not swell the table.
void UnitBuilder::use_symbol_number(uint32_t n) {
  if (n > max_symbol_ && n < 0x400000)
    max_symbol_ = n;
}
void UnitBuilder::use_type_number(uint32_t n) {
  if (n > max_type_ && n < 0x400000)
    max_type_ = n;
}
void UnitBuilder::use_label_number(uint32_t n) {
  if (n > max_label_ && n < 0x400000)
    max_label_ = n;
}

void UnitBuilder::add(Stream stream, const Record &record) {
  // Operator 40 in ".w" is counted as a procedure for the label record of finish(). Bytes given
  // through raw() are not looked at.
  if (record.op() == 40 && stream == W)
    ++procedures_;
  streams_[stream].push_back({false, record.bytes()});
}

void UnitBuilder::raw(Stream stream, const Bytes &bytes) {
  streams_[stream].push_back({true, bytes});
}

void UnitBuilder::options(const UnitOptions &o) {
  Bytes block(wcp::opts::FULL_LENGTH, 0);
  put(block, wcp::opts::BITS, 4, o.bits);
  block[wcp::opts::CLASS_BYTE] = o.class_byte;
  block[wcp::opts::PROCESSOR] = o.processor;
  block[wcp::opts::LEVEL] = o.level;
  block[wcp::opts::FP_MODEL] = o.fp_model;
  block[wcp::opts::LANGUAGE] = o.language;
  block[wcp::opts::OUTPUT_FLAGS] = o.output_flags;
  put(block, wcp::opts::WORD_0, 2, o.word0);
  put(block, wcp::opts::INLINE_LIMIT, 2, o.inline_limit);
  put(block, wcp::opts::MESSAGE_LEVEL, 2, o.message_level);
  put(block, wcp::opts::EXCEPTION_INFO, 4, o.exception_info);
  if (!o.code_prefix.empty()) {
    put(block, wcp::opts::CODE_PREFIX_LENGTH, 2, o.code_prefix.size());
    // The prefix text goes to ".ws" before the block does, because the block must hold its offset
    // when it is stored.
    put(block, wcp::opts::CODE_PREFIX, 4, ws(o.code_prefix));
  }
  if (!o.data_prefix.empty()) {
    // The data prefix has its fields past the usual length, so the block grows only when there is
    // one; "blen" below carries the actual size.
    block.resize(wcp::opts::PREFIXED_LENGTH, 0);
    put(block, wcp::opts::DATA_PREFIX_LENGTH, 2, o.data_prefix.size());
    put(block, wcp::opts::DATA_PREFIX, 4, ws(o.data_prefix));
  }
  uint32_t off = ws(std::string_view(reinterpret_cast<const char *>(block.data()), block.size()));
  Record r(0, wcp::WC_CONTROL);
  r.set("sub", 2).set("block", off).set("blen", block.size());
  add(WH, r);
}

void UnitBuilder::directive(uint16_t sub, const Bytes &block) {
  uint32_t off = ws(std::string_view(reinterpret_cast<const char *>(block.data()), block.size()));
  Record r(0, wcp::WC_CONTROL);
  r.set("sub", sub).set("block", off).set("blen", block.size());
  add(WH, r);
}

namespace {

Bytes text_block(uint16_t kind, std::string_view text) {
  Bytes block(wcp::directive::TEXT, 0);
  put(block, wcp::directive::KIND, 2, kind);
  put(block, wcp::directive::TEXT_LENGTH, 4, text.size());
  block.insert(block.end(), text.begin(), text.end());
  return block;
}

Bytes segment_block(uint16_t kind, uint32_t index, std::string_view name,
                    std::string_view class_name, uint32_t alignment) {
  namespace D = wcp::directive;
  // Name and class name follow the header back to back, and the two lengths alone divide them: for
  // "TABLES" and "FARDATA" they are 6 and 7, and the class starts 6 bytes after the name.
  Bytes block(D::SEG_NAME, 0);
  put(block, D::KIND, 2, kind);
  put(block, D::SEG_INDEX, 4, index);
  put(block, D::SEG_ALIGNMENT, 4, alignment);
  put(block, D::SEG_NAME_LENGTH, 2, name.size());
  put(block, D::SEG_CLASS_LENGTH, 2, class_name.size());
  block.insert(block.end(), name.begin(), name.end());
  block.insert(block.end(), class_name.begin(), class_name.end());
  return block;
}

} // namespace

// Titles and libraries share sub-kind 7; the kind inside the block, 8 or 5, tells them apart.
void UnitBuilder::title(std::string_view text) { directive(7, text_block(8, text)); }
void UnitBuilder::library(std::string_view name) { directive(7, text_block(5, name)); }

void UnitBuilder::code_segment(uint32_t index, std::string_view name) {
  // Keeps the highest index, not the number of calls: a single segment with index 2 makes a table
  // of two.
  code_segments_ = std::max(code_segments_, index);
  directive(9, segment_block(3, index, name, "", 0));
}

void UnitBuilder::data_segment(uint32_t index, std::string_view name, std::string_view class_name,
                               uint32_t alignment) {
  data_segments_ = std::max(data_segments_, index);
  directive(9, segment_block(2, index, name, class_name, alignment));
}

void UnitBuilder::declare(const std::string &name, uint8_t storage_class, uint8_t data_type,
                          int32_t size, const std::string &owner, uint32_t attributes,
                          Stream stream) {
  Record r(0, wcp::WC_DECLARE);
  uint32_t off = ws(name);
  r.set("sym", symbol(name)).set("size", size).set("dtype", data_type).set("class", storage_class);
  r.set("attr", attributes).set("namelen", name.size()).set("name", off);
  // Sizes from 4 up are aligned to 4 and smaller ones to their own size, so 2 gives 2; data type
  // 14 gets 0.
  r.set("align", data_type == 14 ? 0 : (size >= 4 ? 4 : size));
  if (!owner.empty())
    r.set("owner", symbol(owner));
  add(stream, r);
}

void UnitBuilder::member(const std::string &name, const std::string &base, int32_t offset,
                         uint8_t data_type, int32_t size, Stream stream) {
  Record r(0, wcp::WC_DECLARE_MEMBER);
  uint32_t off = ws(name);
  r.set("sym", symbol(name)).set("size", size).set("owner", symbol(base)).set("offset", offset);
  r.set("dtype", data_type).set("namelen", name.size()).set("name", off);
  add(stream, r);
}

void UnitBuilder::entry_record(const std::string &name, uint8_t linkage, uint16_t parms) {
  Record r(0, wcp::WC_ENTRY);
  r.set("sym", symbol(name)).set("linkage", linkage).set("parms", parms);
  add(WH, r);
}

void UnitBuilder::op(uint8_t opcode, uint8_t form,
                     std::initializer_list<std::pair<const char *, int64_t>> fields) {
  Record r(opcode, form);
  for (auto &[name, value] : fields)
    r.set(name, value);
  add(W, r);
}

// Changes nothing in the builder, so records can be added afterwards and the unit finished again.
UnitFiles UnitBuilder::finish() const {
  UnitFiles f;
  f.ws = ws_;
  // Without automatic layout the items are joined as given: no sizing records, no blocks and no
  // end record.
  if (!auto_layout) {
    for (int s = 0; s < 3; ++s) {
      Bytes &out = s == WH ? f.wh : s == WI ? f.wi : f.w;
      for (const Item &item : streams_[s])
        append(out, item.bytes);
    }
    return f;
  }
  std::vector<Bytes> wh;
  wh.push_back(pseudo(14, 0, static_cast<uint32_t>(ws_.size())));
  // One more than the highest number, since numbers start at 1: three symbols give a count of 4.
  wh.push_back(pseudo(1, max_symbol_ + 1, 0));
  wh.push_back(pseudo(2, max_type_ + 1, 0));
  // The test for 0 keeps the unsigned subtraction from wrapping in a unit without procedures.
  wh.push_back(pseudo(7, max_label_ + 2, procedures_ ? procedures_ - 1 : 0));
  // The segment counts must come ahead of the directives added below, because the reader needs the
  // table size before it can check an index.
  if (data_segments_ != 0)
    wh.push_back(pseudo(15, data_segments_, 0));
  if (code_segments_ != 0)
    wh.push_back(pseudo(16, code_segments_, 0));
  for (const Item &item : streams_[WH])
    wh.push_back(item.bytes);
  f.wh = blocked(wh, pad_last_wh_block);
  std::vector<Bytes> wi;
  for (const Item &item : streams_[WI])
    wi.push_back(item.bytes);
  f.wi = blocked(wi, false);
  bool ended = false;
  for (const Item &item : streams_[W]) {
    append(f.w, item.bytes);
    // Set anew for each item, so the last one decides. Raw bytes never count as an end record,
    // whatever they hold, and one is added after them.
    ended = !item.raw && item.bytes.size() >= 4 && item.bytes[wcp::REC_OPERATOR] == wcp::OP_END;
  }
  if (!ended)
    append(f.w, end_record());
  return f;
}

bool write_files(const std::string &base, const UnitFiles &files) {
  const std::pair<const char *, const Bytes *> parts[4] = {
      {".wh", &files.wh}, {".wi", &files.wi}, {".w", &files.w}, {".ws", &files.ws}};
  // The four are written whole before any replaces what its name held: a failure leaves the
  // old unit.
  orx::OutputFile out[4];
  // Both calls answer 0 for success, and the first failure returns before anything is committed.
  for (int i = 0; i < 4; ++i)
    if (out[i].open(base + parts[i].first) != 0 ||
        out[i].write(parts[i].second->data(), parts[i].second->size()) != 0)
      return false;
  for (orx::OutputFile &file : out)
    if (file.commit() != 0)
      return false;
  return true;
}

bool read_files(const std::string &base, UnitFiles &files) {
  const std::pair<const char *, Bytes *> parts[4] = {
      {".wh", &files.wh}, {".wi", &files.wi}, {".w", &files.w}, {".ws", &files.ws}};
  for (auto &[suffix, bytes] : parts) {
    std::ifstream in(base + suffix, std::ios::binary);
    // Stops at the first file that cannot be opened; those read before it are already in `files`,
    // so the caller must not use them after false. An empty file is accepted.
    if (!in)
      return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return true;
}

bool UnitBuilder::write(const std::string &base) const { return write_files(base, finish()); }

} // namespace wcb
