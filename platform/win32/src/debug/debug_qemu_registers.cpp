// The stub's register block laid out from its target description, to and from a CONTEXT.
#include "debug_qemu_registers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace win32::debug {

namespace {

// Comments are cut out before the tags are looked for, so a register tag inside one is not
// counted. A comment that never closes drops the rest of the text.
std::string without_comments(std::string_view text) {
  std::string out;
  for (;;) {
    size_t open = text.find("<!--");
    if (open == std::string_view::npos)
      break;
    out.append(text.substr(0, open));
    // The search starts after the four opening characters, so their own dashes cannot serve as
    // part of the closing mark.
    size_t close = text.find("-->", open + 4);
    if (close == std::string_view::npos)
      return out;
    text.remove_prefix(close + 3);
  }
  out.append(text);
  return out;
}

// The text between the quotes, single or double, with no entities decoded. The name must be
// followed at once by the equals sign and the quote.
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  size_t pos = 0;
  while ((pos = tag.find(name, pos)) != std::string_view::npos) {
    // The blank before it makes the match a whole name: a search for "name" passes over "altname"
    // and goes on to the real attribute.
    bool starts = pos > 0 && (tag[pos - 1] == ' ' || tag[pos - 1] == '\t' || tag[pos - 1] == '\n');
    size_t after = pos + name.size();
    if (starts && after + 1 < tag.size() && tag[after] == '=' &&
        (tag[after + 1] == '"' || tag[after + 1] == '\'')) {
      char quote = tag[after + 1];
      size_t end = tag.find(quote, after + 2);
      if (end == std::string_view::npos)
        return std::nullopt;
      return std::string(tag.substr(after + 2, end - after - 2));
    }
    pos = after;
  }
  return std::nullopt;
}

// Six digits at most keep the value within an int, 999999 being the largest. A sign, a blank or
// any other character gives nullopt, as does an absent attribute, so calls can be nested on
// attribute().
std::optional<int> decimal(const std::optional<std::string> &text) {
  if (!text || text->empty() || text->size() > 6)
    return std::nullopt;
  int value = 0;
  for (char c : *text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Gathers the registers of one or more documents in the order they are met. Once failed is set the
// list may be incomplete, so both callers test it before they use the registers.
struct Collector {
  std::vector<RegisterLayout::Register> registers;
  // Carried on through includes and from one document to the next, so a register without a regnum
  // follows the last one seen anywhere.
  int next_number = 0;
  const std::function<std::optional<std::string>(const std::string &)> *fetch = nullptr;
  bool failed = false;

  void document(std::string_view raw, int depth) {
    // Ends a chain of includes that leads back to itself: the outermost document has depth 0, and
    // one at depth 9 fails the whole collection.
    if (depth > 8) {
      failed = true;
      return;
    }
    // The tags below are views into this copy, which each level of the recursion keeps for itself
    // until it returns.
    std::string text = without_comments(raw);
    size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string::npos) {
      size_t end = text.find('>', pos);
      if (end == std::string::npos)
        break;
      std::string_view tag(text.data() + pos, end - pos + 1);
      pos = end + 1;
      if (tag.starts_with("<reg ") || tag.starts_with("<reg\t")) {
        auto name = attribute(tag, "name");
        auto bits = decimal(attribute(tag, "bitsize"));
        // An explicit regnum restarts the count: after regnum 40, the next register without one
        // gets 41.
        if (auto number = decimal(attribute(tag, "regnum")))
          next_number = *number;
        // A register of unknown size would shift the offset of those after it, so the whole
        // description is refused rather than the one register skipped.
        if (!name || !bits || *bits % 8 || *bits == 0) {
          failed = true;
          return;
        }
        // The offset stays 0 here; from_registers can set it only once all the registers are known
        // and sorted.
        registers.push_back({*name, next_number++, 0, static_cast<uint32_t>(*bits / 8)});
      } else if (tag.starts_with("<xi:include ")) {
        auto href = attribute(tag, "href");
        std::optional<std::string> included;
        if (href && fetch && *fetch)
          included = (*fetch)(*href);
        if (!included) {
          failed = true;
          return;
        }
        // The included registers go in at the place of the include, which matters for the numbers
        // of those that follow without a regnum.
        document(*included, depth + 1);
        if (failed)
          return;
      }
    }
  }
};

// The order must be that of RegisterLayout::Known, as from_registers stores each offset under its
// index here. The assertion below compares only the counts and would not notice two names swapped.
constexpr std::array<const char *, 26> kRequired = {
    "eax",    "ecx", "edx", "ebx", "esp", "ebp", "esi",   "edi",  "eip",
    "eflags", "cs",  "ss",  "ds",  "es",  "fs",  "gs",    "st0",  "st1",
    "st2",    "st3", "st4", "st5", "st6", "st7", "fctrl", "fstat"};
static_assert(kRequired.size() == static_cast<size_t>(RegisterLayout::Known::count));

uint32_t read32(std::span<const uint8_t> block, uint32_t offset) {
  return static_cast<uint32_t>(block[offset]) | static_cast<uint32_t>(block[offset + 1]) << 8 |
         static_cast<uint32_t>(block[offset + 2]) << 16 |
         static_cast<uint32_t>(block[offset + 3]) << 24;
}

// The physical x87 register R0-R7, as the stub names them st0-st7.
RegisterLayout::Known x87(unsigned physical) {
  return static_cast<RegisterLayout::Known>(static_cast<unsigned>(RegisterLayout::Known::st0) +
                                            physical);
}

std::string xmm_name(unsigned n) { return "xmm" + std::to_string(n); }

void write32(std::span<uint8_t> block, uint32_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    block[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

// The two-bit x87 tag worked out from an 80-bit value: 0 valid, 1 zero, 2 special (infinity, NaN,
// denormal, unnormal). It never gives 3, empty, which the bytes alone cannot show. For 1.0 the
// exponent is 0x3FFF and the top fraction byte 0x80, so the tag is 0.
unsigned x87_tag(std::span<const uint8_t, 10> value) {
  // The mask drops the sign bit, so negative zero is tagged as zero too.
  unsigned exponent = (value[9] & 0x7Fu) << 8 | value[8];
  bool fraction_zero = std::all_of(value.begin(), value.begin() + 8, [](uint8_t b) { return !b; });
  if (exponent == 0x7FFF)
    return 2;
  if (exponent == 0)
    return fraction_zero ? 1 : 2;
  return (value[7] & 0x80) ? 0 : 2; // an unnormal lacks the integer bit
}

std::optional<RegisterLayout> RegisterLayout::from_description(
    const std::function<std::optional<std::string>(const std::string &)> &fetch) {
  auto target = fetch("target.xml");
  if (!target)
    return std::nullopt;
  Collector collector;
  // The collector keeps a pointer to the caller's function, which is good for as long as this call
  // lasts.
  collector.fetch = &fetch;
  collector.document(*target, 0);
  if (collector.failed)
    return std::nullopt;
  return from_registers(std::move(collector.registers));
}

std::optional<RegisterLayout>
RegisterLayout::from_documents(const std::vector<std::string> &documents) {
  // One collector takes all the documents, so the numbering runs on between them. It has no fetch,
  // so an include in any of them makes the result nullopt.
  Collector collector;
  for (const auto &document : documents)
    collector.document(document, 0);
  if (collector.failed)
    return std::nullopt;
  return from_registers(std::move(collector.registers));
}

std::optional<RegisterLayout> RegisterLayout::from_registers(std::vector<Register> registers) {
  // The block holds the registers in order of number, not of description; equal numbers keep the
  // order in which they were met.
  std::stable_sort(registers.begin(), registers.end(),
                   [](const Register &a, const Register &b) { return a.number < b.number; });
  RegisterLayout layout;
  for (auto &reg : registers) {
    // Registers are packed without gaps. If the sixteen 4-byte ones from eax to gs come first, st0
    // lies at offset 64 and st1 at 74.
    reg.offset = layout.size_;
    layout.size_ += reg.size;
  }
  layout.registers_ = std::move(registers);
  for (size_t i = 0; i < kRequired.size(); ++i) {
    const Register *reg = layout.find(kRequired[i]);
    uint32_t bytes = std::string_view(kRequired[i]).starts_with("st") ? 10 : 4; // 80-bit st0-st7
    // One required register missing or of another size refuses the layout, so the accessors by
    // Known need not ask whether a register exists.
    if (!reg || reg->size != bytes)
      return std::nullopt;
    layout.offsets_[i] = reg->offset;
  }
  // The SSE registers are optional: without them the layout still holds, and the conversions to
  // and from a CONTEXT pass them over.
  if (const Register *mxcsr = layout.sse_register("mxcsr", 4))
    layout.mxcsr_offset_ = mxcsr->offset;
  for (unsigned n = 0; n < 8; ++n)
    if (const Register *xmm = layout.sse_register(xmm_name(n), 16))
      layout.xmm_offsets_[n] = xmm->offset;
  return layout;
}

// The first register of that name, or null. The pointer leads into registers_ and lasts no longer
// than that list.
const RegisterLayout::Register *RegisterLayout::find(std::string_view name) const {
  for (const auto &reg : registers_)
    if (reg.name == name)
      return &reg;
  return nullptr;
}

std::optional<uint32_t> RegisterLayout::value(std::span<const uint8_t> block,
                                              std::string_view name) const {
  const Register *reg = find(name);
  if (!reg || reg->size != 4 || block.size() < size_)
    return std::nullopt;
  return read32(block, reg->offset);
}

// Gives 0 for an empty layout or a short block, which a caller cannot tell from a register that
// holds 0; the lookup by name gives nullopt instead.
uint32_t RegisterLayout::value(std::span<const uint8_t> block, Known reg) const {
  if (registers_.empty() || block.size() < size_)
    return 0;
  return read32(block, offset(reg));
}

void RegisterLayout::set_value(std::span<uint8_t> block, Known reg, uint32_t value) const {
  if (registers_.empty() || block.size() < size_)
    return;
  write32(block, offset(reg), value);
}

// Fills the register fields only and leaves ContextFlags as the caller set it. With a block that
// is too short, the registers come out as 0.
void RegisterLayout::to_context(std::span<const uint8_t> block, CONTEXT &context) const {
  auto get = [&](Known reg) -> DWORD { return value(block, reg); };
  context.Eax = get(Known::eax);
  context.Ecx = get(Known::ecx);
  context.Edx = get(Known::edx);
  context.Ebx = get(Known::ebx);
  context.Esp = get(Known::esp);
  context.Ebp = get(Known::ebp);
  context.Esi = get(Known::esi);
  context.Edi = get(Known::edi);
  context.Eip = get(Known::eip);
  context.EFlags = get(Known::eflags);
  context.SegCs = get(Known::cs);
  context.SegSs = get(Known::ss);
  context.SegDs = get(Known::ds);
  context.SegEs = get(Known::es);
  context.SegFs = get(Known::fs);
  context.SegGs = get(Known::gs);

  FLOATING_SAVE_AREA &fpu = context.FloatSave;
  fpu = FLOATING_SAVE_AREA{};
  fpu.ControlWord = get(Known::fctrl) & 0xFFFF;
  fpu.StatusWord = get(Known::fstat) & 0xFFFF;
  // TOP, bits 11 to 13 of the status word, is the physical register that is now the top of the
  // stack.
  unsigned top = (fpu.StatusWord >> 11) & 7;
  DWORD tags = 0;
  for (unsigned physical = 0; physical < 8 && !registers_.empty() && block.size() >= size_;
       ++physical) {
    std::span<const uint8_t, 10> bits(block.data() + offset(x87(physical)), 10);
    tags |= x87_tag(bits) << (2 * physical);
    // The block is in physical order, RegisterArea in stack order, while the tags stay physical.
    // With TOP 6, physical 6 goes to slot 0, 7 to slot 1 and 0 to slot 2, as (0 - 6) & 7 is 2.
    unsigned stack = (physical - top) & 7;
    std::memcpy(fpu.RegisterArea + 10 * stack, bits.data(), 10);
  }
  fpu.TagWord = tags;

  // The SSE registers, where the stub sends them.
  std::memset(context.ExtendedRegisters, 0, sizeof context.ExtendedRegisters);
  if (block.size() < size_)
    return;
  if (mxcsr_offset_)
    std::memcpy(context.ExtendedRegisters + EXTENDED_MXCSR_OFFSET, block.data() + *mxcsr_offset_,
                4);
  for (unsigned n = 0; n < 8; ++n)
    if (xmm_offsets_[n])
      std::memcpy(context.ExtendedRegisters + EXTENDED_XMM0_OFFSET + 16 * n,
                  block.data() + *xmm_offsets_[n], 16);
}

// The reverse of to_context, written over BLOCK: registers that a CONTEXT does not carry keep
// their bytes, so pass the block last read from the stub. TagWord is not written back.
void RegisterLayout::from_context(const CONTEXT &context, std::vector<uint8_t> &block) const {
  if (block.size() < size_)
    block.resize(size_);
  auto set = [&](Known reg, DWORD value) { set_value(block, reg, value); };
  set(Known::eax, context.Eax);
  set(Known::ecx, context.Ecx);
  set(Known::edx, context.Edx);
  set(Known::ebx, context.Ebx);
  set(Known::esp, context.Esp);
  set(Known::ebp, context.Ebp);
  set(Known::esi, context.Esi);
  set(Known::edi, context.Edi);
  set(Known::eip, context.Eip);
  set(Known::eflags, context.EFlags);
  set(Known::cs, context.SegCs);
  set(Known::ss, context.SegSs);
  set(Known::ds, context.SegDs);
  set(Known::es, context.SegEs);
  set(Known::fs, context.SegFs);
  set(Known::gs, context.SegGs);

  const FLOATING_SAVE_AREA &fpu = context.FloatSave;
  set(Known::fctrl, fpu.ControlWord & 0xFFFF);
  set(Known::fstat, fpu.StatusWord & 0xFFFF);
  // TOP comes from the status word of the CONTEXT itself, so a debugger that changes it also moves
  // the slots: with TOP 6, slot 2 goes to physical (6 + 2) & 7 = 0.
  unsigned top = (fpu.StatusWord >> 11) & 7;
  for (unsigned stack = 0; stack < 8 && !registers_.empty(); ++stack)
    std::memcpy(block.data() + offset(x87((top + stack) & 7)), fpu.RegisterArea + 10 * stack, 10);

  if (mxcsr_offset_)
    std::memcpy(block.data() + *mxcsr_offset_, context.ExtendedRegisters + EXTENDED_MXCSR_OFFSET,
                4);
  for (unsigned n = 0; n < 8; ++n)
    if (xmm_offsets_[n])
      std::memcpy(block.data() + *xmm_offsets_[n],
                  context.ExtendedRegisters + EXTENDED_XMM0_OFFSET + 16 * n, 16);
}

// A register of the right name but another size counts as absent, so the fixed 4 and 16 byte
// copies stay within it.
const RegisterLayout::Register *RegisterLayout::sse_register(std::string_view name,
                                                             uint32_t size) const {
  const Register *reg = find(name);
  return reg != nullptr && reg->size == size && reg->offset + size <= size_ ? reg : nullptr;
}

// The registers whose bytes differ, in order of number, as pointers into this layout. A block that
// is too short gives an empty list, the same as no change.
std::vector<const RegisterLayout::Register *>
RegisterLayout::changed(std::span<const uint8_t> before, std::span<const uint8_t> after) const {
  std::vector<const Register *> out;
  if (before.size() < size_ || after.size() < size_)
    return out;
  for (const auto &reg : registers_)
    if (std::memcmp(before.data() + reg.offset, after.data() + reg.offset, reg.size) != 0)
      out.push_back(&reg);
  return out;
}

} // namespace win32::debug
