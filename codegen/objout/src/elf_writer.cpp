// The ELF32 relocatable object writer. Section contents are kept in memory
// and the object is written under a temporary name when the writer ends.
#include "objout/elf_writer.h"

#include "driver/containers.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "dwarf_line.h"
#include "le_bytes.h"
#include "objout/file_io.h"
#include "select/source_lines.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

enum : uint32_t {
  SHT_PROGBITS = 1,
  SHT_SYMTAB = 2,
  SHT_STRTAB = 3,
  SHT_NOBITS = 8,
  SHT_REL = 9,
  SHT_GROUP = 17,
  SHF_WRITE = 1,
  SHF_ALLOC = 2,
  SHF_EXECINSTR = 4,
  SHF_GROUP = 0x200,
  GRP_COMDAT = 1,
};
enum : uint8_t { STB_LOCAL = 0, STB_GLOBAL = 1, STB_WEAK = 2 };
enum : uint8_t { STT_NOTYPE = 0, STT_OBJECT = 1, STT_FUNC = 2, STT_SECTION = 3, STT_FILE = 4 };
// These two stand in a symbol's section field without being header indices: an absolute symbol
// belongs to no section, and a common one gets its space from the linker.
constexpr uint16_t SHN_ABS = 0xFFF1;
constexpr uint16_t SHN_COMMON = 0xFFF2;

// The folder the source's name is relative to: the back end's own.
std::string compilation_folder() {
  // The error_code form does not throw when the folder cannot be read; the name "." then stands in
  // for it.
  std::error_code failed;
  std::filesystem::path folder = std::filesystem::current_path(failed);
  return failed ? std::string(".") : folder.string();
}

// The fields stand in the order of the ELF32 section header, and writeObject writes them in that
// order, 40 bytes a header. The defaults describe writable loaded data (flags 6), so string table,
// symbol table, group and relocation headers have to clear the flags themselves.
struct SectionHeader {
  uint32_t name = 0, type = 1, flags = 6, addr = 0, offset = 0, size = 0, link = 0, info = 0,
           addralign = 0, entsize = 0;
};

// `symbol` is an index into symbols_ in order of declaration; writeObject turns it into the final
// symbol number when the record goes out.
struct Rel {
  uint32_t offset;
  uint32_t symbol;
  uint8_t type;
  // A label not placed yet when referred to: its section, and so the
  // section symbol, is known once it is placed.
  const IlSymbol *placed_later = nullptr;
  // REL records have no addend of their own, so it lies in the field. Keeping the writer's share
  // here lets release_fields take it out again.
  int32_t held = 0; // what the writer added into the field
};

// A field that waits for `target` to be placed. The low bits of `kind` give the operation: 0
// stores 16 bits, while 1, 2 and 4 add to 8, 16 or 32 bits. Bit 0x40 asks for the distance between
// two labels, and `addend` is then the number of the second symbol.
struct Patch {
  uint32_t position;
  uint8_t kind;
  IlSymbol *target;
  int32_t addend;
};

struct Section {
  std::string name;
  std::string class_name;
  std::vector<uint8_t> data; // bytes already out of the buffer
  OutBuffer *buffer = nullptr;
  // Size of section 3, the uninitialised data, which is counted here and has no bytes in `data`.
  uint32_t reserved = 0;
  // Index into headers_. It differs from the section's own number once group and relocation
  // headers have been put between the sections.
  uint32_t header = 0;
  uint32_t symbol = 0;
  // 0 means no relocation section yet, as header 0 is the null header.
  uint32_t rel_header = 0;
  std::deque<Rel> rels;      // grows without moving what it holds
  // add_rel raises this and nothing lowers it, so after a release it may lie too high. That costs
  // release_fields a search but cannot hide a relocation from it.
  uint32_t rel_end = 0;      // the end of the highest relocated field
  bool rels_in_order = true; // rels by rising offset (code is)
  std::vector<Patch> patches;
  // 0 is untouched, 1 has its buffer opened, 2 has received bytes and 3 is finished, with the size
  // set in its header.
  int state = 0;
  int32_t group = -1; // index into the writer's groups
};

// A COMDAT group: one procedure's section (and its relocations), kept once
// by the linker among all objects that define the procedure.
struct Group {
  uint32_t header;
  // Must have gone through declareSymbol before the object is written: writeObject finds the
  // group's symbol through its writer_index.
  IlSymbol *signature;
  std::vector<uint32_t> members; // section header indices
};

// One future symbol table record. `info` holds the binding in the high four bits and the type in
// the low four; `symbol` is null for the null, file, section and abbreviation-table entries.
struct SymbolEntry {
  uint32_t name;
  uint8_t info;
  uint16_t shndx;
  IlSymbol *symbol;
};

using le::put16;
using le::put32;

// The end for whatever the writer cannot express. Callers count on it not returning:
// emitReference, for one, has no offset to go on with after calling it.
[[noreturn]] void internal() { msg_cannot_generate(); }

// The sink a section's OutBuffer empties into. Bytes join the end of `data`, so data.size() is the
// section offset of the first byte still buffered.
int64_t append_to_section(intptr_t handle, const uint8_t *data, int64_t count) {
  auto *s = reinterpret_cast<Section *>(handle);
  s->data.insert(s->data.end(), data, data + count);
  s->state = 2;
  return count;
}

// Three index spaces meet here: section numbers (sections_), header numbers (headers_) and symbol
// numbers (symbols_), tied together by the header and symbol fields of Section. Contents,
// relocations and patches gather per section while code is emitted. writeObject then applies the
// last patches, puts the local symbols first and lays out the file.
class ElfObjectWriter final : public ObjectWriter {
public:
  explicit ElfObjectWriter(const char *object_name) : file_(object_name ? object_name : "") {
    beginObject(object_name);
  }
  // Writing the object is the destructor's work unless discardTemporaryFiles came first; an
  // earlier writeObject makes this call do nothing. Writing finishes the sections and frees their
  // buffers, so the loop matters for a discarded object.
  ~ElfObjectWriter() override {
    if (!discarded_)
      writeObject();
    for (Section &s : sections_)
      if (s.buffer != nullptr)
        outbuf_free(s.buffer);
  }

  OmfWriter *asOmfWriter() override { return nullptr; }
  ElfWriter *asElfWriter() override { return reinterpret_cast<ElfWriter *>(this); }
  void *asOtherWriter() override { return nullptr; }
  // Requests that leave no trace in this writer's output are accepted and dropped, here and in the
  // other empty methods below.
  void addComment(uint8_t, uint16_t, const char *) override {}
  int32_t addExport(IlSymbol *, uint32_t, uint16_t, const char *) override { return 0; }
  void addNamePair(uint16_t, const char *, uint16_t, const char *) override {}
  void addImport(IlSymbol *, uint32_t, uint16_t, const char *, uint16_t, const char *) override {}
  void addWeakExternal(uint32_t, uint32_t) override {}
  bool bytesWritten(uint8_t *, OutBuffer *) override { return false; }

  // The order counts: the buffer is emptied into `data` before the size is taken, and patches are
  // applied while the bytes are complete. Clearing `buffer` keeps the destructor from freeing it
  // again. A second call returns at once.
  void finishSection(int32_t section) override {
    Section &s = at(section);
    if (s.state == 3)
      return;
    SectionHeader &h = headers_[s.header];
    if (section == 3) {
      h.size = s.reserved;
      s.state = 3;
      return;
    }
    if (s.buffer != nullptr) {
      outbuf_flush(s.buffer);
      outbuf_free(s.buffer);
      s.buffer = nullptr;
    }
    h.size = static_cast<uint32_t>(s.data.size());
    flushSection(section, true, true);
    s.state = 3;
  }

  void emitSymbolData(uint32_t object_index, uint32_t offset, uint32_t unit_size, uint32_t repeat,
                      const uint8_t *data, uint8_t fixup_type, IlSymbol *target) override {
    // `object_index` is the number declareSymbol answered. File and section entries carry no
    // IlSymbol and so have no segment to write into.
    if (object_index >= symbols_.size() || symbols_[object_index].symbol == nullptr)
      internal();
    emitDataAt(symbols_[object_index].symbol->segment, offset, unit_size, repeat, data, fixup_type,
               target);
  }

  void emitDataAt(int32_t section, uint32_t offset, uint32_t unit_size, uint32_t repeat,
                  const uint8_t *data, uint8_t fixup_type, IlSymbol *target) override {
    Section &s = at(section);
    if (section == 3) {
      // A zero unit_size ends the loop before the remainder is taken, so there is no division by
      // zero.
      for (uint32_t i = 0; i < unit_size * (repeat ? repeat : 1); ++i)
        if (data[i % unit_size] != 0)
          internal(); // uninitialised data holds no bytes
      return;
    }
    if (repeat == 0)
      repeat = 1;
    // Buffered bytes must reach `data` first; otherwise this write could land where they belong,
    // and they would then be appended behind it.
    settle(s);
    uint64_t end = uint64_t(offset) + uint64_t(unit_size) * repeat;
    // Old relocations go before the new bytes arrive, since release_fields changes the old field
    // contents. The end is computed in 64 bits so that a large repeat does not wrap.
    release_fields(s, offset, end);
    if (end > s.data.size())
      s.data.resize(end, 0);
    for (uint32_t i = 0; i < repeat; ++i) {
      uint32_t at_offset = offset + i * unit_size;
      std::memcpy(s.data.data() + at_offset, data, unit_size);
      // Each repetition gets a relocation of its own, at the start of its unit: with offset 8,
      // unit size 4 and repeat 3 the fields are 8, 12 and 16.
      if (fixup_type != 0)
        reference_at(section, at_offset, fixup_type, target);
    }
    if (s.state == 0)
      s.state = 2;
  }

  void emitReference(int32_t section, uint8_t *position, uint8_t fixup_type,
                     IlSymbol *target) override {
    Section &s = at(section);
    // `position` points into the section's open buffer, and the offset must be worked out before
    // settle empties that buffer. With 100 bytes in `data` and the pointer 12 bytes into the
    // buffer, the field lies at 112.
    uint32_t offset;
    if (s.buffer != nullptr && position >= s.buffer->data && position <= s.buffer->fill)
      offset = static_cast<uint32_t>(s.data.size() + (position - s.buffer->data));
    else
      internal();
    settle(s);
    reference_at(section, offset, fixup_type, target);
  }

  void emitSymbolFixup(IlSymbol *holder, uint8_t *position, uint8_t fixup_type,
                       IlSymbol *target) override {
    // A holder answered with -1 has no place here and its reference is dropped without a message;
    // a 0 goes on to at(), which stops the run.
    int32_t section = symbol_section(holder);
    if (section >= 0)
      emitReference(section, position, fixup_type, target);
  }

  uint32_t declareSymbol(uint8_t kind, IlSymbol *symbol) override {
    // Symbol 0 is the null entry, so 0 in writer_index means not declared yet. A second
    // declaration gets the first entry back, whatever its kind.
    if (symbol->writer_index != 0)
      return symbol->writer_index;
    // The starting values describe an undefined global without a type, which is what kinds 2, 7
    // and 8 keep.
    uint8_t bind = STB_GLOBAL, type = STT_NOTYPE;
    uint16_t shndx = 0;
    switch (kind) {
    case 0:
      type = STT_FUNC;
      // The segment may still be unknown, which gives 0 here; writeObject looks again at
      // procedures once their sections are settled.
      shndx = section_header_of(symbol);
      break;
    case 1:
      // A procedure with a section of its own: a public one (class 10) is
      // global, kept once in its COMDAT group; a local one stays local.
      bind = symbol->storage_class == 10 ? STB_GLOBAL : STB_LOCAL;
      type = STT_FUNC;
      shndx = section_header_of(symbol);
      break;
    case 3:
      // An internal procedure with a section of its own.
      bind = STB_LOCAL;
      type = STT_FUNC;
      shndx = section_header_of(symbol);
      break;
    case 2:
    case 7:
    case 8:
      break;
    case 4:
      type = STT_OBJECT;
      shndx = section_header_of(symbol);
      break;
    case 5:
      type = STT_OBJECT;
      shndx = static_cast<uint16_t>(sections_[3].header);
      break;
    case 6:
      type = STT_OBJECT;
      if (symbol->flags & 0x40) {
        // With flag 0x40 the item is defined in its own segment and the linker may override it.
        // Without it the item is common, and writeObject puts its alignment in the value field.
        bind = STB_WEAK;
        shndx = section_header_of(symbol);
      } else {
        // GNU ld cannot link a weak common symbol: communal items are global.
        shndx = SHN_COMMON;
      }
      break;
    default:
      internal();
    }
    uint32_t index = static_cast<uint32_t>(symbols_.size());
    symbols_.push_back({string_offset(symbol->name, symbol->name_length), uint8_t(bind << 4 | type),
                        shndx, symbol});
    symbol->writer_index = index;
    if (bind != STB_LOCAL && first_global_ == 0)
      first_global_ = index;
    return index;
  }

  // Rounds the end of the section up and reserves `size` bytes there: at offset 10, alignment 8
  // and size 4 answer 16 and leave the end at 20. An alignment of 0 or 1 moves nothing. The
  // section's own alignment is raised too, as an aligned offset means nothing in a section placed
  // less strictly.
  uint32_t alignAndReserve(int32_t section, uint32_t alignment, uint32_t size) override {
    uint32_t start = sectionOffset(section);
    if (alignment > 1)
      start = (start + alignment - 1) / alignment * alignment;
    raiseAlignment(section, alignment);
    setSectionOffset(section, start + size);
    return start;
  }

  void defineSection(uint8_t kind, uint16_t name_length, const char *name, uint32_t alignment,
                     uint32_t class_name, int32_t *section) override {
    uint32_t type = SHT_PROGBITS, flags;
    switch (kind) {
    case 14:
      flags = SHF_ALLOC | SHF_EXECINSTR;
      break;
    case 15:
    case 21:
      flags = SHF_WRITE | SHF_ALLOC;
      break;
    case 12: // the HLL types and symbols, for dbgtwin to copy from the linked program
    case 13:
    case 23:
    case 24:
      // Without SHF_ALLOC the section stays in the linked file but is not loaded with the program.
      flags = 0;
      break;
    default:
      // A kind not listed makes no section and leaves `*section` as the caller set it.
      return;
    }
    (void)class_name;
    *section = add_section(std::string(name, name_length), "", type, flags, alignment);
    // Remembered so that reference_at accepts segment selectors in these sections, where elsewhere
    // they stop the run.
    if (kind == 12 || kind == 13)
      hll_sections_.insert(*section);
  }

  void addPatch(int32_t section, uint32_t position, uint8_t kind, IlSymbol *target,
                int32_t addend) override {
    at(section).patches.push_back({position, kind, target, addend});
  }
  void addSymbolPatch(IlSymbol *holder, uint32_t position, uint8_t kind, IlSymbol *target,
                      int32_t addend) override {
    int32_t section = symbol_section(holder);
    if (section >= 0)
      addPatch(section, position, kind, target, addend);
  }

  void openSectionBuffer(int32_t section, uint32_t initial_size, OutBuffer **buffer) override {
    Section &s = at(section);
    // Opening twice keeps the first buffer and ignores the new size. Section 3 gets no buffer, so
    // a caller asking for it receives null.
    if (section != 3 && s.buffer == nullptr) {
      s.buffer = outbuf_new(static_cast<int32_t>(initial_size), section <= 2 ? 31744 : 7168,
                            append_to_section, reinterpret_cast<intptr_t>(&s));
    }
    if (s.state == 0)
      s.state = 1;
    if (buffer != nullptr)
      *buffer = s.buffer;
  }

  void declareDataSegments(uint16_t, const char *) override {}
  void declareCodeSegment(uint16_t, const char *) override {}

  uint32_t sectionOffset(int32_t section) override {
    Section &s = at(section);
    if (section == 3)
      return s.reserved;
    // The end of the section counts the bytes still in the buffer, so the answer does not depend
    // on when the buffer was last emptied.
    return static_cast<uint32_t>(s.data.size() +
                                 (s.buffer != nullptr ? s.buffer->fill - s.buffer->data : 0));
  }
  uint32_t reservedEnd(int32_t section) override { return sectionOffset(section); }

  void setSectionOffset(int32_t section, uint32_t offset) override {
    Section &s = at(section);
    uint32_t current = sectionOffset(section);
    if (offset < current)
      internal(); // moving back would lose written bytes
    if (section == 3) {
      s.reserved = offset;
      return;
    }
    // Emptying the buffer first keeps its bytes in front of the zeros that fill the gap.
    settle(s);
    s.data.resize(offset, 0);
  }

  void raiseAlignment(int32_t section, uint32_t alignment) override {
    SectionHeader &h = headers_[at(section).header];
    // An alignment only rises, so the strictest request made for the section wins.
    if (alignment > h.addralign)
      h.addralign = alignment;
  }
  void addDefaultLibrary(uint16_t, const char *) override {}
  // Applies the patches that can be resolved and keeps the rest for a later call. Each one applied
  // leaves the list, which matters because most kinds add to the field: applying one twice would
  // count the label twice.
  void flushSection(int32_t section, bool, bool) override {
    Section &s = at(section);
    settle(s);
    std::vector<Patch> left;
    for (const Patch &p : s.patches) {
      // A patch waits until its label is placed and four bytes from its position are in `data`, as
      // all four are read below.
      if (p.target == nullptr || !(p.target->flags & SYM_PLACED) ||
          p.position + 4 > s.data.size()) {
        left.push_back(p);
        continue;
      }
      int32_t value = p.target->offset;
      if (p.kind & 0x40) {
        // A length between two labels: the second one is named by its number.
        const IlSymbol *second = sym_of_number(static_cast<uint32_t>(p.addend));
        if (second == nullptr || !(second->flags & SYM_PLACED)) {
          left.push_back(p);
          continue;
        }
        value -= second->offset;
      } else {
        // The addend is taken away, not added: a label at 0x120 with addend 0x100 gives 0x20. For
        // two labels at 0x50 and 0x30 the branch above gives 0x20 as well.
        value -= p.addend;
      }
      uint8_t *field = s.data.data() + p.position;
      uint32_t old = uint32_t(field[0]) | uint32_t(field[1]) << 8 | uint32_t(field[2]) << 16 |
                     uint32_t(field[3]) << 24;
      // Kind 0 overwrites the field, while the others add to what it holds and let the carry out
      // of their width drop: 0xFFFF plus 2 in a 16-bit field leaves 1.
      switch (p.kind & ~0x40) {
      case 0:
        field[0] = uint8_t(value);
        field[1] = uint8_t(value >> 8);
        break;
      case 1:
        field[0] = uint8_t(field[0] + value);
        break;
      case 2: {
        uint32_t v = (old & 0xFFFF) + static_cast<uint32_t>(value);
        field[0] = uint8_t(v);
        field[1] = uint8_t(v >> 8);
        break;
      }
      case 4: {
        uint32_t v = old + static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
          field[i] = uint8_t(v >> (8 * i));
        break;
      }
      default:
        internal();
      }
    }
    s.patches = std::move(left);
  }

  void discardTemporaryFiles() override {
    // The flag keeps the destructor from writing the object after all.
    discarded_ = true;
    file_.discard();
  }

  void finishAllSections(bool) override {
    // Counting starts at 1 because entry 0 is a placeholder that at() refuses.
    for (size_t i = 1; i < sections_.size(); ++i)
      if (sections_[i].state < 3)
        finishSection(static_cast<int32_t>(i));
  }
  void finishDataSections() override {
    // The test is for names that begin with "DATA", so the built-in ".data" is not among them. A
    // section with waiting patches stays open, to be finished by finishAllSections.
    for (size_t i = 1; i < sections_.size(); ++i)
      if (sections_[i].state < 3 && sections_[i].name.rfind("DATA", 0) == 0 &&
          sections_[i].patches.empty())
        finishSection(static_cast<int32_t>(i));
  }

  // Fixes the numbers other methods rely on: section 1 is code, 2 constants, 3 uninitialised data
  // and 4 data; symbol 0 is the null entry and 1 the source file. Offset 0 of the string table is
  // the empty name. The calls must stay in this order.
  void beginObject(const char *) override {
    strtab_.push_back(0);
    symbols_.push_back({0, 0, 0, nullptr});
    symbols_.push_back({0, uint8_t(STB_LOCAL << 4 | STT_FILE), SHN_ABS, nullptr});
    headers_.push_back(SectionHeader{0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    sections_.push_back(Section{});
    add_section(".text", "CODE", SHT_PROGBITS, SHF_ALLOC | SHF_EXECINSTR, 16);
    add_section(".rodata", "CONST", SHT_PROGBITS, SHF_ALLOC, 16);
    add_section(".bss", "BSS", SHT_NOBITS, SHF_WRITE | SHF_ALLOC, 16);
    add_section(".data", "DATA", SHT_PROGBITS, SHF_WRITE | SHF_ALLOC, 16);
    // The string and symbol table headers get their places now, since relocation sections refer to
    // the symbol table's number long before writeObject fills either header in.
    strtab_header_ = static_cast<uint32_t>(headers_.size());
    headers_.push_back(SectionHeader{});
    symtab_header_ = static_cast<uint32_t>(headers_.size());
    headers_.push_back(SectionHeader{});
  }

  void beginLineNumbers() override;
  void start_line_unit(int32_t section);
  void addLineNumbers(int32_t section, uint32_t line_count, LineItem *first, LineItem *items,
                      IlSymbol *procedure) override;
  OutBuffer *sectionBuffer(int32_t section) override { return at(section).buffer; }
  uint32_t procedureOffset() override { return 0; }
  uint32_t sectionAlignment(int32_t section) override {
    return headers_[at(section).header].addralign;
  }
  void sectionClassName(int32_t section, uint16_t *length, const char **text) override {
    *length = static_cast<uint16_t>(at(section).class_name.size());
    *text = at(section).class_name.c_str();
  }
  void sectionName(int32_t section, uint16_t *length, const char **text) override {
    *length = static_cast<uint16_t>(at(section).name.size());
    *text = at(section).name.c_str();
  }
  int32_t sectionCount() override { return static_cast<int32_t>(sections_.size()); }
  uint32_t nameIndex(uint16_t length, const char *name, bool) override {
    names_.emplace_back(name, length);
    return static_cast<uint32_t>(names_.size() - 1);
  }
  void setReservedEnd(int32_t section, uint32_t offset) override {
    setSectionOffset(section, offset);
  }
  void markSectionUsed(int32_t) override {}
  bool sectionUsed(int32_t) override { return false; }
  void declareSourceFile(int32_t file, uint16_t length, const char *name) override;
  void setCurrentProcedure(uint32_t) override {}
  // A section of its own for a procedure: ".text." and its name, in a COMDAT
  // group when the procedure is public. The procedure's segment becomes
  // that section.
  OutBuffer *procedureBuffer(IlSymbol *procedure) override {
    // A procedure asked for again gets the section it already has, so no second section or group
    // arises.
    auto known = own_sections_.find(procedure);
    int32_t section;
    if (known != own_sections_.end()) {
      section = known->second;
    } else {
      std::string name = ".text.";
      name.append(procedure->name, procedure->name_length);
      int32_t group = -1;
      if (procedure->storage_class == 10) {
        // The group's header comes before its members.
        group = static_cast<int32_t>(groups_.size());
        SectionHeader h;
        h.name = string_offset(".group", 6);
        h.type = SHT_GROUP;
        h.flags = 0;
        h.entsize = 4;
        h.addralign = 4;
        groups_.push_back({static_cast<uint32_t>(headers_.size()), procedure, {}});
        headers_.push_back(h);
      }
      // An alignment of 0 or 1 counts as not given and becomes 16.
      uint32_t alignment = procedure->alignment > 1 ? procedure->alignment : 16;
      section = add_section(name, "CODE", SHT_PROGBITS,
                            SHF_ALLOC | SHF_EXECINSTR | (group >= 0 ? uint32_t{SHF_GROUP} : 0u),
                            alignment);
      if (group >= 0) {
        // Setting the group on the section lets need_rel_section add the relocation section to the
        // same group later.
        sections_[static_cast<size_t>(section)].group = group;
        groups_[static_cast<size_t>(group)].members.push_back(
            sections_[static_cast<size_t>(section)].header);
      }
      openSectionBuffer(section, 32, nullptr);
      own_sections_[procedure] = section;
    }
    // From here on references to the procedure resolve to its own section, through symbol_section
    // and section_header_of.
    procedure->segment = static_cast<int16_t>(section);
    return at(section).buffer;
  }
  void writeObject() override;
  void reserved49() override {}
  void reserved50() override {}
  void reserved51() override {}
  void reserved52() override {}
  void declareDebugSections() override;

private:
  // Section 0 is refused along with numbers out of range, so a symbol without a segment ends the
  // run here and does not write into the placeholder.
  Section &at(int32_t section) {
    if (section < 1 || static_cast<size_t>(section) >= sections_.size())
      internal();
    return sections_[static_cast<size_t>(section)];
  }

  // Moves the buffered bytes into the section's data.
  void settle(Section &s) {
    // Afterwards data.size() equals sectionOffset, and offsets can be used directly as indices
    // into `data`.
    if (s.buffer != nullptr && s.buffer->fill != s.buffer->data)
      outbuf_flush(s.buffer);
  }

  // Makes the header, the section symbol and the Section together, each holding the index of the
  // others it needs. The symbol shares the header's name offset. Labels without an entry of their
  // own are relocated against this symbol.
  int32_t add_section(const std::string &name, const std::string &class_name, uint32_t type,
                      uint32_t flags, uint32_t alignment) {
    Section s;
    s.name = name;
    s.class_name = class_name;
    s.header = static_cast<uint32_t>(headers_.size());
    SectionHeader h;
    h.name = string_offset(name.data(), static_cast<uint32_t>(name.size()));
    h.type = type;
    h.flags = flags;
    h.addralign = alignment;
    headers_.push_back(h);
    s.symbol = static_cast<uint32_t>(symbols_.size());
    symbols_.push_back(
        {h.name, uint8_t(STB_LOCAL << 4 | STT_SECTION), static_cast<uint16_t>(s.header), nullptr});
    sections_.push_back(std::move(s));
    return static_cast<int32_t>(sections_.size() - 1);
  }

  // Adds a terminated copy at each call without looking for an equal one. Empty or null text
  // answers 0, the empty name. Names have to be in before writeObject computes the file layout.
  uint32_t string_offset(const char *text, uint32_t length) {
    if (text == nullptr || length == 0)
      return 0;
    uint32_t at_offset = static_cast<uint32_t>(strtab_.size());
    strtab_.insert(strtab_.end(), text, text + length);
    strtab_.push_back(0);
    return at_offset;
  }

  // Answers 0, the undefined section, for a segment that does not exist, where at() would stop.
  uint16_t section_header_of(const IlSymbol *symbol) {
    int32_t seg = symbol->segment;
    if (seg < 1 || static_cast<size_t>(seg) >= sections_.size())
      return 0;
    return static_cast<uint16_t>(sections_[static_cast<size_t>(seg)].header);
  }

  // Communal items have no section of this object: those of storage classes 4 and 5 answer 0,
  // others -1. The look into own_sections_ comes before the second communal test, so a procedure
  // given its own section is found there even with that flag set.
  int32_t symbol_section(const IlSymbol *symbol) {
    if (symbol->storage_class == 4 || symbol->storage_class == 5)
      return (symbol->flags & SYM_COMMUNAL) ? 0 : symbol->segment;
    // A procedure with a section of its own lies in that section.
    if (own_sections_.count(symbol) != 0)
      return symbol->segment;
    return (symbol->flags & SYM_COMMUNAL) ? -1 : symbol->segment;
  }

  // The REL section of `s`, made on its first relocation.
  void need_rel_section(Section &s) {
    if (s.rel_header != 0)
      return;
    std::string name = ".rel" + s.name;
    SectionHeader h;
    h.name = string_offset(name.data(), static_cast<uint32_t>(name.size()));
    h.type = SHT_REL;
    h.flags = 0;
    h.entsize = 8;
    // For a relocation section `info` names the section it applies to and `link` the symbol table
    // its records index. Offset and size follow in writeObject.
    h.info = s.header;
    h.link = symtab_header_;
    h.addralign = 16;
    s.rel_header = static_cast<uint32_t>(headers_.size());
    // The relocations of a group's section belong to the group too.
    if (s.group >= 0) {
      h.flags |= SHF_GROUP;
      groups_[static_cast<size_t>(s.group)].members.push_back(s.rel_header);
    }
    headers_.push_back(h);
  }

  // Writes `bytes` at the end of `section`; answers their offset.
  uint32_t append_bytes(int32_t section, const std::vector<uint8_t> &bytes) {
    // The offset is taken before writing; the debug sections use it as the base for the field
    // positions inside `bytes`.
    uint32_t offset = sectionOffset(section);
    if (!bytes.empty())
      emitDataAt(section, offset, static_cast<uint32_t>(bytes.size()), 1, bytes.data(), 0, nullptr);
    return offset;
  }

  void add_rel(Section &s, const Rel &rel) {
    // One step back ends the sorted state for good, and release_fields then scans the whole list.
    // Equal offsets still count as sorted.
    if (!s.rels.empty() && rel.offset < s.rels.back().offset)
      s.rels_in_order = false;
    s.rels.push_back(rel);
    s.rel_end = std::max(s.rel_end, rel.offset + 4);
  }

  // Bytes written over a relocated field take the place of the address: its
  // relocation goes, and what is left of the field holds the addend as it
  // was given, as the listing shows it.
  void release_fields(Section &s, uint32_t from, uint64_t to) {
    // Bytes appended behind the last relocated field, or an empty range, leave without a search.
    if (from >= s.rel_end || to <= from)
      return;
    auto it = s.rels.begin();
    // A field at r covers r to r + 3, so the first that can reach `from` begins at from - 3: for a
    // write at 10 that is 7. The clamp to 0 keeps the unsigned subtraction from wrapping.
    if (s.rels_in_order)
      it = std::lower_bound(s.rels.begin(), s.rels.end(), from < 3 ? 0 : from - 3,
                            [](const Rel &r, uint32_t at) { return r.offset < at; });
    while (it != s.rels.end()) {
      if (it->offset >= to) {
        if (s.rels_in_order)
          break;
        ++it;
        continue;
      }
      if (it->offset + 4 <= from) {
        ++it;
        continue;
      }
      int32_t held = it->held;
      // A label placed late contributes through a patch. If the patch still waits, it is removed
      // so that it cannot write into the new bytes; if not, the label's offset is already in the
      // field and must come out along with `held`. For a label at 0x40 and -4 held, 0x3C is taken
      // away.
      if (const IlSymbol *late = it->placed_later) {
        auto patch = std::find_if(s.patches.begin(), s.patches.end(), [&](const Patch &p) {
          return p.position == it->offset && p.kind == 4 && p.target == late;
        });
        if (patch != s.patches.end())
          s.patches.erase(patch);
        else
          held += late->offset; // the patch has been applied
      }
      field_add(s, it->offset, -held);
      it = s.rels.erase(it);
    }
  }

  // The sum is formed unsigned and wraps, so negative amounts work: 2 and -4 give 0xFFFFFFFE. All
  // four bytes have to be in `data` already.
  static void field_add(Section &s, uint32_t offset, int32_t v) {
    uint8_t *f = s.data.data() + offset;
    uint32_t n = uint32_t(f[0]) | uint32_t(f[1]) << 8 | uint32_t(f[2]) << 16 | uint32_t(f[3]) << 24;
    n += static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
      f[i] = uint8_t(n >> (8 * i));
  }

  // An R_386_32 relocation of the field at `offset` against symbol entry
  // `symbol`.
  void relocate_32(int32_t section, uint32_t offset, uint32_t symbol) {
    Section &s = at(section);
    need_rel_section(s);
    // The caller has already written the addend into the field, so `held` stays 0 and an overwrite
    // would not take it out.
    add_rel(s, {offset, symbol, 1});
  }

  // Records the relocation of a field whose bytes are already in `data`. A declared target is
  // reached through its own symbol entry, any other through the section symbol plus its offset,
  // which is added now or, for a label not placed yet, by a patch.
  void reference_at(int32_t section, uint32_t offset, uint8_t fixup_type, IlSymbol *target) {
    Section &s = at(section);
    uint8_t type;
    switch (fixup_type) {
    case 1:
    case 2:
      type = 1; // R_386_32
      break;
    case 6:
      type = 2; // R_386_PC32
      break;
    case 7:
      // A segment selector in an HLL record: ELF has none; the field keeps
      // what was written and dbgtwin finds the section by the address.
      if (hll_sections_.count(section) != 0)
        return;
      internal();
    default:
      internal(); // no ELF relocation expresses it
    }
    need_rel_section(s);
    uint32_t symbol = 0;
    const IlSymbol *late = nullptr;
    int32_t held = 0;
    // What goes into the field is also counted in `held`; a plain field_add here would leave
    // release_fields unable to restore the addend.
    auto hold = [&](int32_t v) {
      field_add(s, offset, v);
      held += v;
    };
    if (target != nullptr && target->writer_index != 0) {
      symbol = target->writer_index;
    } else if (target == nullptr) {
      // Without a target, type 2 refers to the start of the code section; types 1 and 6 keep
      // symbol 0, which adds nothing.
      if (fixup_type == 2 || fixup_type == 9 || fixup_type == 11)
        symbol = sections_[1].symbol;
    } else {
      int32_t seg = symbol_section(target);
      if (seg < 1 || static_cast<size_t>(seg) >= sections_.size())
        internal();
      symbol = sections_[static_cast<size_t>(seg)].symbol;
      if (target->flags & SYM_PLACED) {
        hold(target->offset);
      } else {
        // The patch adds the label's offset in flushSection, while `late` lets writeObject choose
        // the section symbol again once the label's section is final.
        s.patches.push_back({offset, 4, target, 0});
        late = target;
      }
    }
    // The processor counts from the end of the 4-byte field, the relocation from its start. For a
    // field at 0x10 and a target at 0x30, 0x30 - 4 - 0x10 gives 0x1C, and 0x14 + 0x1C is 0x30
    // again.
    if (fixup_type == 6 && target != nullptr)
      hold(-4);
    add_rel(s, {offset, symbol, type, late, held});
  }

  StagedFile file_;
  std::vector<Section> sections_;
  std::vector<SectionHeader> headers_;
  std::vector<SymbolEntry> symbols_;
  std::vector<uint8_t> strtab_;
  std::vector<std::string> names_;
  std::map<const IlSymbol *, int32_t> own_sections_;
  std::set<int32_t> hll_sections_;
  std::vector<Group> groups_;
  uint32_t first_global_ = 0;
  uint32_t strtab_header_ = 0;
  uint32_t symtab_header_ = 0;
  bool discarded_ = false;
  bool written_ = false;
  // DWARF line and unit information.
  int32_t line_section_ = -1;
  int32_t info_section_ = -1;
  uint32_t line_unit_start_ = 0;   // offset of the current line program
  int32_t line_unit_section_ = -1; // the code section the current program covers
  uint32_t abbrev_symbol_ = 0;
  // Encoded entries, copied into each line program header as it is started. A file declared later
  // is missing from the current program's table and appears in the next one.
  std::vector<uint8_t> file_table_;
  std::map<int32_t, uint32_t> file_numbers_; // W-code file -> line-table file
  std::string unit_source_name_;
  bool have_unit_source_ = false;
};

void ElfObjectWriter::declareDebugSections() {
  // Until this has run line_section_ is -1, and beginLineNumbers and addLineNumbers do nothing.
  if (line_section_ >= 0)
    return;
  uint32_t const_class = nameIndex(5, "CONST", true);
  defineSection(23, 11, ".debug_line", 1, const_class, &line_section_);
  openSectionBuffer(line_section_, 300, nullptr);
  // Byte-aligned: the linker puts the units of all objects one after another,
  // and a gap would break the chain of unit headers.
  defineSection(24, 11, ".debug_info", 1, const_class, &info_section_);
  openSectionBuffer(info_section_, 300, nullptr);
}

void ElfObjectWriter::declareSourceFile(int32_t file, uint16_t length, const char *name) {
  std::string_view text(name != nullptr ? name : "", name != nullptr ? length : 0);
  if (file_numbers_.count(file) != 0)
    return; // declared before: the first name stays
  if (file == 0 && length != 0)
    symbols_[1].name = string_offset(text.data(), static_cast<uint32_t>(text.size()));
  // File 0 gives the unit its name whenever it comes; until then the first file declared does.
  if (file == 0 || !have_unit_source_) {
    unit_source_name_ = text;
    have_unit_source_ = true;
  }
  dwarf::append_file_entry(file_table_, text);
  // The right side is evaluated before the new element is made, so the first file gets 1 and the
  // numbers follow the order of the entries in file_table_.
  file_numbers_[file] = static_cast<uint32_t>(file_numbers_.size() + 1);
}

void ElfObjectWriter::beginLineNumbers() {
  if (line_section_ < 0)
    return; // the unit asked for no line numbers
  start_line_unit(1);
}

// A line program and a compilation-unit entry for the code of one section:
// a unit entry covers one address range, and the unit's code may lie in
// several sections (code segments, procedures with sections of their own).
void ElfObjectWriter::start_line_unit(int32_t section) {
  // The line program header goes out first because the unit entry below must hold its offset. The
  // unit's end address is the section's length at this moment; code added to the section later
  // lies outside the range.
  line_unit_start_ = append_bytes(line_section_, dwarf::line_program_header(file_table_));
  line_unit_section_ = section;
  dwarf::UnitEntry u =
      dwarf::unit_entry(compilation_folder(), unit_source_name_, sectionOffset(section),
                        dwarf::dwarf_language(backend_options.source_language));
  // The unit's line program: its offset, to which the relocation adds the
  // place of this object's .debug_line.
  for (int i = 0; i < 4; ++i)
    u.bytes[u.line_field + i] = uint8_t(line_unit_start_ >> (8 * i));
  uint32_t base = append_bytes(info_section_, u.bytes);
  // One undefined symbol serves all units of the object. It is global, so the linker finds the
  // table in another object.
  if (abbrev_symbol_ == 0) {
    static const char abbrev_name[] = "__abbr_table_1.0";
    abbrev_symbol_ = static_cast<uint32_t>(symbols_.size());
    symbols_.push_back({string_offset(abbrev_name, sizeof abbrev_name - 1),
                        uint8_t(STB_GLOBAL << 4 | STT_NOTYPE), 0, nullptr});
    if (first_global_ == 0)
      first_global_ = abbrev_symbol_;
  }
  // Positions in the entry are relative to its start, hence `base`. The fields already hold their
  // addends: 0 for the abbreviations and the start, the code length for the end, and the program's
  // offset for the lines.
  relocate_32(info_section_, base + u.abbrev_field, abbrev_symbol_);
  relocate_32(info_section_, base + u.low_pc_field, at(section).symbol);
  relocate_32(info_section_, base + u.high_pc_field, at(section).symbol);
  relocate_32(info_section_, base + u.line_field, at(line_section_).symbol);
}

void ElfObjectWriter::addLineNumbers(int32_t section, uint32_t, LineItem *first, LineItem *items,
                                     IlSymbol *) {
  if (line_section_ < 0)
    return;
  // A change of section begins a new program and unit, and so does coming back to a section
  // covered earlier.
  if (section != line_unit_section_)
    start_line_unit(section);
  // The chain, cut where an offset goes back: a sequence only moves forward.
  std::vector<std::vector<dwarf::LineRow>> sequences(1);
  for (LineItem *item = first; item != nullptr;
       item = item->next < 0 ? nullptr : &items[item->next]) {
    auto known = file_numbers_.find(item->file);
    // An undeclared file is numbered as if files had been declared 0, 1, 2 and so on, where file 2
    // is entry 3.
    uint32_t file = known != file_numbers_.end() ? known->second : uint32_t(item->file) + 1;
    // Offsets 0, 8, 4 become the sequences {0, 8} and {4}; equal offsets stay together.
    if (!sequences.back().empty() && item->offset < sequences.back().back().offset)
      sequences.emplace_back();
    sequences.back().push_back({item->offset, item->line_number, file});
  }
  uint32_t code_end = sectionOffset(section);
  for (const std::vector<dwarf::LineRow> &rows : sequences) {
    // Only the last sequence reaches the end of the code.
    dwarf::Sequence seq = dwarf::line_sequence(rows, &rows == &sequences.back() ? code_end : 0);
    uint32_t base = append_bytes(line_section_, seq.bytes);
    // An empty chain still gives one sequence, just its end marker, which has no address to
    // relocate.
    if (seq.address_field >= 0)
      relocate_32(line_section_, base + static_cast<uint32_t>(seq.address_field),
                  at(section).symbol);
  }
  // The unit length covers every sequence so far.
  uint32_t length = sectionOffset(line_section_) - line_unit_start_ - 4;
  uint8_t field[4];
  for (int i = 0; i < 4; ++i)
    field[i] = uint8_t(length >> (8 * i));
  // Overwrites the length in the header already written. It can be done after each call because
  // the current program is the last thing in the section, so its end is the section's end.
  emitDataAt(line_section_, line_unit_start_, 4, 1, field, 0, nullptr);
}

void ElfObjectWriter::writeObject() {
  if (written_)
    return;
  written_ = true;
  // Must come first: it applies the remaining patches and fixes the section sizes that the layout
  // below depends on.
  finishAllSections(false);
  // A procedure declared before it had its section: its entry takes the
  // section the code went to. A local one is always defined here, even when
  // it was declared (its address taken in data) before any section was known.
  for (SymbolEntry &e : symbols_)
    if (e.symbol != nullptr && (e.info & 0xF) == STT_FUNC &&
        (e.shndx != 0 || (e.info >> 4) == STB_LOCAL))
      e.shndx = section_header_of(e.symbol);
  // Local symbols first; relocations follow their symbols' new places.
  std::vector<uint32_t> remap(symbols_.size());
  std::vector<SymbolEntry> ordered;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < symbols_.size(); ++i) {
      bool local = (symbols_[i].info >> 4) == STB_LOCAL;
      // ELF wants the local symbols in front. Each pass keeps the order of declaration, so the
      // null entry, which counts as local, stays number 0. `remap` leads from old numbers to new
      // ones.
      if (local == (pass == 0)) {
        remap[i] = static_cast<uint32_t>(ordered.size());
        ordered.push_back(symbols_[i]);
      }
    }
  uint32_t first_global = static_cast<uint32_t>(ordered.size());
  for (size_t i = 0; i < ordered.size(); ++i)
    if ((ordered[i].info >> 4) != STB_LOCAL) {
      first_global = static_cast<uint32_t>(i);
      break;
    }
  // Each group names its procedure's symbol and lists its sections.
  std::vector<std::vector<uint8_t>> group_bytes;
  for (const Group &g : groups_) {
    headers_[g.header].link = symtab_header_;
    // Read before the loop below clears writer_index; afterwards every group would name symbol 0.
    headers_[g.header].info = remap[g.signature->writer_index];
    std::vector<uint8_t> b;
    put32(b, GRP_COMDAT);
    for (uint32_t m : g.members)
      put32(b, m);
    group_bytes.push_back(std::move(b));
  }
  for (SymbolEntry &e : ordered)
    if (e.symbol != nullptr)
      e.symbol->writer_index = 0; // the record may outlive the writer

  SectionHeader &st = headers_[strtab_header_];
  // Both names must enter the string table before its size is counted into `shoff`. No header is
  // added from here on, so the references into headers_ hold.
  st.name = string_offset(".strtab", 7);
  SectionHeader &sy = headers_[symtab_header_];
  sy.name = string_offset(".symtab", 7);
  // The section headers' place, which the file header names, before any byte goes out.
  uint64_t shoff = 52;
  for (size_t i = 1; i < sections_.size(); ++i) {
    const Section &s = sections_[i];
    // Section 3 takes no room in the file. This sum has to follow the order and padding of the
    // writing below, with 8 bytes a relocation and 16 a symbol; a string table ending at 201 is
    // padded to 204.
    if (i != 3)
      shoff += s.data.size();
    if (s.rel_header != 0)
      shoff += 8 * uint64_t(s.rels.size());
  }
  for (const std::vector<uint8_t> &b : group_bytes)
    shoff += b.size();
  shoff += strtab_.size();
  shoff = (shoff + 3) / 4 * 4 + 16 * uint64_t(ordered.size());

  // The object goes out in pieces: section contents straight from their
  // vectors, everything else through one buffer of a bounded size.
  file_.open();
  constexpr size_t kChunk = size_t{1} << 20;
  std::vector<uint8_t> out;
  out.reserve(kChunk + 64);
  uint64_t flushed = 0;
  // The position in the file counts what has been written and what still waits in `out`.
  auto offset = [&] { return static_cast<uint32_t>(flushed + out.size()); };
  auto flush = [&] {
    if (!out.empty())
      file_.write(out.data(), out.size());
    flushed += out.size();
    out.clear();
  };
  auto room = [&] {
    if (out.size() >= kChunk)
      flush();
  };
  auto bytes = [&](const uint8_t *data, size_t count) {
    // A large piece bypasses the buffer, which is flushed first so that the bytes keep their
    // order.
    if (count >= kChunk / 4) {
      flush();
      file_.write(data, count);
      flushed += count;
    } else {
      out.insert(out.end(), data, data + count);
      room();
    }
  };

  // Marks the file as 32-bit, little-endian, ELF version 1.
  const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  out.insert(out.end(), ident, ident + 16);
  put16(out, 1); // ET_REL
  put16(out, 3); // EM_386
  put32(out, 1);
  put32(out, 0);
  put32(out, 0);
  put32(out, static_cast<uint32_t>(shoff));
  put32(out, 0);
  put16(out, 52);
  put16(out, 0);
  put16(out, 0);
  put16(out, 40);
  put16(out, static_cast<uint32_t>(headers_.size()));
  // Section names and symbol names share the one string table.
  put16(out, strtab_header_);
  for (size_t i = 1; i < sections_.size(); ++i) {
    Section &s = sections_[i];
    SectionHeader &h = headers_[s.header];
    h.offset = offset();
    if (i != 3)
      bytes(s.data.data(), s.data.size());
    if (s.rel_header != 0) {
      SectionHeader &r = headers_[s.rel_header];
      r.offset = offset();
      for (const Rel &rel : s.rels) {
        uint32_t symbol = rel.symbol;
        // By now the label's section is known, so its section symbol replaces the one recorded at
        // the reference; without a valid section the recorded one stays.
        if (rel.placed_later != nullptr) {
          const int32_t seg = symbol_section(rel.placed_later);
          if (seg >= 1 && static_cast<size_t>(seg) < sections_.size())
            symbol = sections_[static_cast<size_t>(seg)].symbol;
        }
        put32(out, rel.offset);
        // The symbol number sits above the 8-bit type: symbol 5 with type 1 is 0x501.
        put32(out, remap[symbol] << 8 | rel.type);
        room();
      }
      r.size = static_cast<uint32_t>(8 * s.rels.size());
    }
  }
  for (size_t i = 0; i < groups_.size(); ++i) {
    SectionHeader &h = headers_[groups_[i].header];
    h.offset = offset();
    h.size = static_cast<uint32_t>(group_bytes[i].size());
    bytes(group_bytes[i].data(), group_bytes[i].size());
  }
  st.type = SHT_STRTAB;
  st.flags = 0;
  st.offset = offset();
  st.size = static_cast<uint32_t>(strtab_.size());
  st.addralign = 1;
  bytes(strtab_.data(), strtab_.size());
  // Symbol records need 4-byte alignment, and `shoff` already counts this padding.
  while (offset() % 4 != 0)
    out.push_back(0);
  sy.type = SHT_SYMTAB;
  sy.flags = 0;
  sy.offset = offset();
  sy.size = static_cast<uint32_t>(16 * ordered.size());
  sy.link = strtab_header_;
  // The symbol table's info field is the number of its first non-local symbol, or the symbol count
  // if there is none.
  sy.info = first_global;
  sy.entsize = 16;
  sy.addralign = 4;
  for (const SymbolEntry &e : ordered) {
    uint32_t value = 0, size = 0;
    uint8_t type = e.info & 0xF;
    if (e.symbol != nullptr && type == STT_OBJECT) {
      // A common symbol has no offset yet, so its value field carries the alignment, 4 when none
      // is given.
      value = e.shndx == SHN_COMMON ? (e.symbol->alignment ? e.symbol->alignment : 4)
                                    : static_cast<uint32_t>(e.symbol->offset);
      size = static_cast<uint32_t>(e.symbol->storage_bytes());
    } else if (e.symbol != nullptr && type == STT_FUNC) {
      value = static_cast<uint32_t>(e.symbol->offset);
      size = e.symbol->later_word; // code length, set by the emit phase
    }
    put32(out, e.name);
    put32(out, value);
    put32(out, size);
    out.push_back(e.info);
    out.push_back(0);
    put16(out, e.shndx);
    room();
  }
  if (offset() != shoff)
    internal(); // the header named another place for the section headers
  // The header table goes last because offsets and sizes were filled in while the contents went
  // out. It begins with the null header.
  for (const SectionHeader &h : headers_) {
    for (uint32_t v : {h.name, h.type, h.flags, h.addr, h.offset, h.size, h.link, h.info,
                       h.addralign, h.entsize})
      put32(out, v);
    room();
  }
  flush();
  // Reached after the last byte is written, so a run stopped earlier does not commit the file.
  file_.commit();
}

} // namespace

// The object file is produced when the returned writer is destroyed, so the caller must let it go
// for the object to appear.
std::unique_ptr<ObjectWriter> elf_writer_create(const char *object_name) {
  return std::make_unique<ElfObjectWriter>(object_name);
}
