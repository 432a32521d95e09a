// The disassembly listing of a part.
#include "model/views/part_listing.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/cul_list.hpp"
#include "cul/unsigned_bits.hpp"
#include "idsl/code_range_map.hpp"
#include "idsl/instruction_info.hpp"
#include "idsl/unsigned_bits_holder.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

struct Part_Listing::Chunk {
  std::unique_ptr<Code_Range_Map> map;
  uint8_t kind = 2;
  uint32_t start = 0;
  uint32_t size = 0;
  uint32_t count = 0;
};

namespace {

constexpr uint32_t text_column = 11;
constexpr uint32_t label_column = 52;
constexpr uint32_t target_column = 40;

// Copies TEXT into LINE at COLUMN, never past the line's end; the count copied.
uint32_t put(std::string &line, uint32_t column, const std::string &text) {
  if (column >= line.size())
    return 0;
  uint32_t n = std::min<uint32_t>(text.size(), line.size() - column);
  line.replace(column, n, text, 0, n);
  return n;
}

std::string upper(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

} // namespace

Part_Listing::Part_Listing(Listing_Source &source) : source_(source) { rebuild_chunks(); }

Part_Listing::Part_Listing(Listing_Source &source, const Listing_Source::Code_Range &range)
    : source_(source), has_range_(true), range_(range) {
  set_range(range);
}

Part_Listing::Part_Listing(Listing_Source &source, const IString &text)
    : source_(source), line_count_(1), rebuild_needed_(false), single_line_(true), fixed_(true),
      single_text_(text) {}

Part_Listing::~Part_Listing() = default;

void Part_Listing::reset() {
  if (fixed_)
    return;
  rebuild_needed_ = true;
  while (!chunks_.empty())
    chunks_.pop_back();
  line_count_ = 0;
  single_line_ = false;
  single_text_ = IString();
  entries_.clear();
  entries_built_ = false;
  entry_cursor_ = 0;
  clear_line_cache();
}

void Part_Listing::clear_line_cache() {
  cache_.clear();
  cache_first_ = 0;
}

bool Part_Listing::read(CUL_Buffer &out, uint32_t address, uint32_t length) {
  ++reads_;
  return source_.read_code(out, address, length) && out.length() >= length;
}

void Part_Listing::make_single_line(uint32_t address) {
  single_line_ = true;
  line_count_ = 1;
  single_text_ = source_.code_name_at(address);
  single_text_ =
      IString(single_text_.str() + "  " + source_.message_text(unreadable_message).str());
}

void Part_Listing::add_chunk(const CUL_Buffer &bytes, const Listing_Source::Code_Range &range) {
  const Unsigned_Bits_Holder *disassembler = source_.disassembler();
  Unsigned_Bits start(range.start);
  Chunk chunk;
  chunk.kind = range.sixteen_bit ? 1 : 2;
  chunk.map = disassembler->make_length_map(bytes, &start, 0, chunk.kind);
  chunk.start = range.start;
  chunk.size = std::min(bytes.length(), range.length);
  chunk.count = chunk.map->count();
  line_count_ += chunk.count;
  chunks_.push_back(std::move(chunk));
}

void Part_Listing::rebuild_chunks() {
  if (has_range_) {
    set_range(range_);
    return;
  }
  rebuild_needed_ = false;
  if (!source_.disassembler())
    return;
  for (const Listing_Source::Code_Range &range : source_.code_ranges()) {
    CUL_Buffer bytes;
    if (range.length == 0)
      continue;
    if (!read(bytes, range.start, range.length)) {
      make_single_line(range.start);
      chunks_.clear();
      return;
    }
    add_chunk(bytes, range);
  }
}

void Part_Listing::set_range(const Listing_Source::Code_Range &range) {
  rebuild_needed_ = false;
  if (!source_.disassembler())
    return;
  CUL_Buffer bytes;
  if (range.length == 0 || !read(bytes, range.start, range.length)) {
    make_single_line(range.start);
    return;
  }
  add_chunk(bytes, range);
}

void Part_Listing::ensure_chunks() {
  if (rebuild_needed_)
    rebuild_chunks();
}

uint32_t Part_Listing::line_count() {
  ensure_chunks();
  return line_count_;
}

const Part_Listing::Chunk *Part_Listing::chunk_of(uint32_t address, uint32_t &index,
                                                  uint32_t &base) {
  ensure_chunks();
  base = 0;
  for (const Chunk &chunk : chunks_) {
    uint32_t status = 0;
    uint32_t i = chunk.map->index_of(Unsigned_Bits(address), status);
    if (status == 0 && i < chunk.count) {
      index = i;
      return &chunk;
    }
    base += chunk.count;
  }
  return nullptr;
}

uint32_t Part_Listing::line_at(uint32_t address, bool exact) {
  ensure_chunks();
  if (single_line_)
    return 1;
  uint32_t i = 0, base = 0;
  const Chunk *chunk = chunk_of(address, i, base);
  if (!chunk)
    return 0;
  uint32_t status = 0;
  if (chunk->map->address_at(i, status).low_word() == address)
    return base + i + 1;
  return exact ? 0 : std::min(base + i + 2, line_count_);
}

uint32_t Part_Listing::line_of_address(uint32_t address) { return line_at(address, false); }

uint32_t Part_Listing::exact_line_of_address(uint32_t address) { return line_at(address, true); }

std::vector<Part_Listing::Chunk_Extent> Part_Listing::chunk_extents() {
  ensure_chunks();
  std::vector<Chunk_Extent> out;
  uint32_t line = 1;
  for (const Chunk &chunk : chunks_) {
    Chunk_Extent extent;
    extent.first_line = line;
    extent.start = chunk.start;
    extent.size = chunk.size;
    if (chunk.count != 0) {
      CUL_Value_List<uint32_t> offsets(chunk.count);
      chunk.map->append_offsets(offsets, 0, chunk.count - 1);
      for (uint32_t i = 0; i < offsets.count(); ++i)
        extent.offsets.push_back(offsets.at(i));
    }
    line += chunk.count;
    out.push_back(std::move(extent));
  }
  return out;
}

bool Part_Listing::address_of_line(uint32_t line, uint32_t &address) {
  ensure_chunks();
  if (single_line_ || line < 1)
    return false;
  uint32_t rest = line;
  for (const Chunk &chunk : chunks_) {
    if (rest <= chunk.count) {
      uint32_t status = 0;
      address = chunk.map->address_at(rest - 1, status).low_word();
      return status == 0;
    }
    rest -= chunk.count;
  }
  return false;
}

void Part_Listing::fill_line_cache(uint32_t line) {
  cache_.clear();
  cache_first_ = line;
  uint32_t rest = line;
  const Chunk *holder = nullptr;
  for (const Chunk &chunk : chunks_) {
    if (rest <= chunk.count) {
      holder = &chunk;
      break;
    }
    rest -= chunk.count;
  }
  if (!holder)
    return;
  uint32_t i = rest - 1;
  cache_kind_ = holder->kind;
  uint32_t last = i + window_size - 1;
  uint32_t status = 0;
  uint32_t from = holder->map->address_at(i, status).low_word();
  uint32_t to = holder->start + holder->size;
  if (holder->count > last + 1)
    to = holder->map->address_at(last + 1, status).low_word();
  if (to <= from)
    return;
  CUL_Buffer bytes;
  if (!read(bytes, from, to - from))
    return;
  CUL_Value_List<Instruction_Info *> decoded;
  Unsigned_Bits start(from);
  source_.disassembler()->disassemble_block(decoded, bytes, &start, 0, cache_kind_, 2, nullptr);
  for (uint32_t k = 0; k < decoded.count(); ++k)
    cache_.emplace_back(decoded.at(k));
}

IString Part_Listing::plain_address(uint32_t address) {
  char text[12];
  std::snprintf(text, sizeof text, "0x%08X", address);
  return IString(text);
}

uint8_t Part_Listing::address_text(IString &text, uint32_t address) {
  uint32_t i = 0, base = 0;
  const Chunk *chunk = chunk_of(address, i, base);
  if (chunk && chunk->kind == 1 && source_.segmented_text(address, text))
    return 1;
  text = plain_address(address);
  return chunk ? chunk->kind : 0;
}

const IString *Part_Listing::entry_at_line(uint32_t line) {
  if (!entries_built_) {
    entries_built_ = true;
    for (Listing_Source::Entry_Start &entry : source_.entry_starts()) {
      uint32_t at = exact_line_of_address(entry.address);
      if (at != 0 && !single_line_)
        entries_.push_back(Entry_Line{at, std::move(entry.full_name)});
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry_Line &a, const Entry_Line &b) { return a.line < b.line; });
    entry_cursor_ = 0;
  }
  uint32_t k = 0;
  if (entry_cursor_ < entries_.size() && line >= entries_[entry_cursor_].line)
    k = entry_cursor_;
  for (; k < entries_.size() && entries_[k].line <= line; ++k) {
    if (entries_[k].line == line) {
      entry_cursor_ = k;
      return &entries_[k].name;
    }
  }
  return nullptr;
}

std::unique_ptr<IString> Part_Listing::line_text(uint32_t line, bool with_address) {
  ensure_chunks();
  if (single_line_)
    return std::make_unique<IString>(single_text_);
  if (line < 1 || line > line_count_)
    return nullptr;
  if (cache_first_ == 0 || line < cache_first_ || line - cache_first_ >= cache_.size())
    fill_line_cache(line);
  if (line < cache_first_ || line - cache_first_ >= cache_.size())
    return nullptr;
  Instruction_Info &instruction = *cache_[line - cache_first_];
  const bool sixteen = cache_kind_ == 1;

  std::string buffer(line_width, ' ');
  IString t;
  uint32_t c = text_column;
  if (with_address) {
    uint32_t address = instruction.address().low_word();
    if (sixteen && source_.segmented_text(address, t)) {
      c = 1;
    } else {
      c = 0;
      t = plain_address(address);
    }
    t = IString(t.str() + " ");
  }
  instruction.append_listing_text(t);
  uint32_t end = c + put(buffer, c, t.str());
  uint32_t e = c + IString::stripTrailingBlanks(t).length();

  if (const IString *name = entry_at_line(line)) {
    uint32_t at = e >= label_column ? e + 2 : label_column;
    uint32_t copied = put(buffer, at, name->str());
    if (copied)
      end = at + copied;
  } else {
    const Unsigned_Bits *target = instruction.target();
    if (!target)
      target = instruction.memory_operand_address();
    const bool branch = instruction.is_transfer() || instruction.is_call();
    if (target && (branch || instruction.memory_operand_address())) {
      uint32_t to = target->low_word();
      IString text;
      if (!(sixteen && source_.segmented_text(to, text)))
        text = plain_address(to).subString(3);
      uint32_t at = target_column;
      if (e >= target_column && e + text.length() + 2 + 4 <= line_width)
        at = e + 2;
      put(buffer, at - 1, "[");
      uint32_t copied = put(buffer, at, text.str());
      put(buffer, at + copied, "]");
      end = std::min(at + copied + 1, line_width);
      if (branch) {
        uint32_t label = end > label_column ? end + 2 : label_column;
        IString name;
        if (exact_line_of_address(to) != 0) {
          if (const IString *entry = entry_at_line(exact_line_of_address(to)))
            name = *entry;
        } else {
          name = source_.function_name_at(to);
        }
        uint32_t copied_name = put(buffer, label, name.str());
        if (copied_name)
          end = label + copied_name;
      }
    }
  }
  buffer.resize(std::min(end + 1, line_width));
  return std::make_unique<IString>(buffer);
}

void Part_Listing::lines(std::vector<IString> &texts, std::vector<uint8_t> &flags, uint32_t first,
                         uint32_t count) {
  ensure_chunks();
  if (first < 1 || first > line_count_ + 1)
    return;
  uint32_t n = std::min(count, line_count_ - first + 1);
  for (uint32_t line = first; line < first + n; ++line) {
    std::unique_ptr<IString> text = line_text(line, true);
    if (!text)
      continue;
    texts.push_back(std::move(*text));
    flags.push_back(0x80);
  }
}

uint32_t Part_Listing::search_range(const IString &text, uint32_t &column, uint32_t first,
                                    uint32_t last, bool case_sensitive) {
  if (text.isEmpty())
    return 0;
  ensure_chunks();
  column += 10;
  if (last > line_count_)
    return 0;
  std::string wanted = case_sensitive ? text.str() : upper(text.str());
  for (uint32_t line = std::max<uint32_t>(first, 1); line <= last; ++line) {
    std::unique_ptr<IString> got = line_text(line, false);
    if (got) {
      std::string hay = got->str();
      if (!case_sensitive) {
        char head = wanted.front(), tail = wanted.back();
        auto holds = [&](char c) {
          return hay.find(c, 10) != std::string::npos ||
                 hay.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))), 10) !=
                     std::string::npos;
        };
        if (!holds(head) || !holds(tail)) {
          column = 11;
          continue;
        }
        hay = upper(hay);
      }
      size_t from = column > 0 ? column - 1 : 0;
      size_t hit = from <= hay.size() ? hay.find(wanted, from) : std::string::npos;
      if (hit != std::string::npos) {
        column = static_cast<uint32_t>(hit + 1) - 10;
        return line;
      }
    }
    column = 11;
  }
  return 0;
}

uint32_t Part_Listing::search(const IString &text, uint32_t &column, uint32_t first, uint32_t count,
                              bool case_sensitive) {
  if (count == 0)
    return 0;
  ensure_chunks();
  const uint32_t given = column;
  uint32_t last = std::min<uint64_t>(uint64_t{first} + count - 1, line_count_);
  uint32_t found = search_range(text, column, first, last, case_sensitive);
  if (found == 0 && count == line_count_ && !(first == 1 && given == 1)) {
    column = 1;
    found = search_range(text, column, 1, first, case_sensitive);
  }
  return found;
}

namespace {

IString unreadable_line(Listing_Source &source, uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X  ", address);
  return IString(text + source.message_text(Part_Listing::unreadable_message).str());
}

} // namespace

Single_Line_Listing::Single_Line_Listing(Listing_Source &source, uint32_t address)
    : Part_Listing(source, unreadable_line(source, address)) {}

std::unique_ptr<IString> Single_Line_Listing::line_text(uint32_t line, bool with_address) {
  return line == 1 ? Part_Listing::line_text(line, with_address) : nullptr;
}
