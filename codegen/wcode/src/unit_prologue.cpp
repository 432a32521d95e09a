// The unit prologue: the segments the object writer learns before the first
// procedure, and the head of the assembler listing (title, segments, groups,
// publics, externals and the static data known when ".wi" has been read).
#include "wcode/prologue.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "objout/hll_debug.h"
#include "objout/listing.h"
#include "objout/object_writer.h"
#include "objout/segment_tables.h"
#include "select/debug_operators.h"
#include "select/processor.h"
#include "symbols/seg16.h"
#include "symbols/static_listing.h"

#include <cstring>
#include <string>

namespace {

void put(const std::string &text) { lst_write_drain(text.data(), text.size()); }

// Asks the writer for the alignment of section 1, the code section. 16 and 32 both give "para". A
// value outside the cases, 8 for example, has no word here and goes to msg_cannot_generate().
const char *code_alignment_word() {
  // Without an object the code segment keeps the ELF writer's 16.
  uint32_t alignment = object_writer != nullptr ? object_writer->sectionAlignment(1) : 16;
  switch (alignment) {
  case 1:
    return "byte";
  case 2:
    return "word";
  case 4:
    return "dword";
  case 16:
  case 32:
    return "para";
  default:
    msg_cannot_generate();
  }
}

// Opens the segment and closes it at once, so the listing states its attributes before anything is
// put in it. CODE32 aligned to 16 gives "CODE32 segment para use32 public 'CODE'" and then "CODE32
// ends", with tabs around the keyword.
void segment_lines(const std::string &name, const std::string &attributes) {
  put(name + "\tsegment " + attributes + "\r\n");
  put(name + "\tends\r\n");
}

// The section the writer knows by name, or -1.
int32_t section_named(const char *name) {
  // The writer is used without a null test, so callers must have checked object_writer. The search
  // starts at section 1, which keeps a found number above 0.
  int32_t count = object_writer->sectionCount();
  for (int32_t i = 1; i < count; ++i) {
    uint16_t length = 0;
    const char *text = nullptr;
    object_writer->sectionName(i, &length, &text);
    // The writer hands out a pointer and a length, so the lengths are compared first and the bytes
    // after that, without counting on a terminating zero.
    if (text != nullptr && std::strlen(name) == length && std::memcmp(text, name, length) == 0)
      return i;
  }
  return -1;
}

// A standard data segment's name: the object writer's (it carries the data
// prefix); without an OMF object, the prefix goes before DATA32 and
// CONST32_RO.
std::string standard_data_name(int32_t section, const char *name) {
  if (object_writer != nullptr && object_writer->asOmfWriter() != nullptr) {
    uint16_t length = 0;
    const char *text = nullptr;
    object_writer->sectionName(section, &length, &text);
    if (text != nullptr)
      return std::string(text, length);
  }
  // Section 3, the BSS segment, gets no prefix on this path. With the prefix "X", section 4 gives
  // "XDATA32" while section 3 stays "BSS32".
  return (section == 3 ? std::string() : backend_options.data_segment_prefix) + name;
}

// Unlike code_alignment_word(), this has an answer for every value: whatever is not 2 or 4,
// including 0, 1 and 8, becomes "para".
const char *data_alignment_word(uint16_t alignment) {
  switch (alignment) {
  case 2:
    return "word";
  case 4:
    return "dword";
  default:
    return "para";
  }
}

std::string g_title;
std::vector<std::string> g_libraries;

const char *const kPlixSegments[3] = {"_plix_pet_seg1", "_plix_pet_seg2", "_plix_pet_seg3"};

// The object half and the listing half are separate calls that keep no state in the class. Both
// read backend_options and the user segment tables, so a segment kind added to one half usually
// needs its counterpart in the other.
class UnitPrologue final : public PrologueServices {
public:
  void emit_unit_prologue_object() override {
    // This guard also covers section_named(), which relies on a writer being there.
    if (object_writer == nullptr)
      return;
    const std::vector<UserSegment> &code = user_code_segments();
    // Entry 0 is passed over, and so is an entry whose section number is not above 1, the code
    // section. The data loop below does the same with 4, the number of DATA32.
    for (size_t i = 1; i < code.size(); ++i)
      if (code[i].section > 1)
        object_writer->openSectionBuffer(code[i].section, 32, nullptr);
    const std::vector<UserSegment> &data = user_data_segments();
    for (size_t i = 1; i < data.size(); ++i)
      if (data[i].section > 4)
        object_writer->openSectionBuffer(data[i].section, 300, nullptr);
    if (backend_options.class_segments) {
      bool w = backend_options.target == 2;
      for (const char *name : {w ? "VUX$1" : "VUX1", w ? "VUX$2" : "VUX2", w ? "VUX$3" : "VUX3"}) {
        // These sections are looked up, not defined, at this point. A name the writer does not
        // know gives -1 and is skipped.
        int32_t section = section_named(name);
        if (section > 0)
          object_writer->openSectionBuffer(section, 32, nullptr);
      }
    }
    // Everything below depends on plix_except, including the lone class segment for units without
    // class segments.
    if (!backend_options.plix_except)
      return;
    uint32_t const_class = object_writer->nameIndex(5, "CONST", true);
    int32_t section = -1;
    if (backend_options.target == 3) {
      object_writer->defineSection(21, 5, ".plix", 1, const_class, &section);
    } else {
      // The 14 is the length of each name in kPlixSegments and must change with them. The three
      // calls share one `section` variable, so the single buffer opened after the branch goes to
      // the section number stored last.
      for (uint8_t i = 0; i < 3; ++i)
        object_writer->defineSection(uint8_t(20 + i), 14, kPlixSegments[i], 1, const_class,
                                     &section);
    }
    if (section >= 0)
      object_writer->openSectionBuffer(section, 269, nullptr);
    // The exception-information block goes to the second class segment; a
    // unit without class segments gets that one alone, before any code names
    // its records by the segment count.
    if (!backend_options.class_segments) {
      const char *eib = backend_options.target == 2 ? "VUX$2" : "VUX2";
      uint32_t vux_class = object_writer->nameIndex(9, "VUX_CLASS", true);
      int32_t vux = -1;
      // The length is worked out from the fourth character: "VUX2" gives 4 + 0 and "VUX$2" gives 4
      // + 1.
      object_writer->defineSection(backend_options.target == 3 ? 21 : 6, 4 + (eib[3] == '$'), eib,
                                   4, vux_class, &vux);
      if (vux >= 0)
        object_writer->openSectionBuffer(vux, 32, nullptr);
    }
  }

  void emit_unit_prologue_listing() override {
    put("\ttitle\t" + g_title + "\r\n");
    put("\t.386\r\n\t.387\r\n");
    for (const std::string &name : g_libraries)
      put("\tincludelib " + name + "\r\n");
    const std::string &code_prefix = backend_options.code_segment_prefix;
    segment_lines(code_prefix + "CODE32",
                  std::string(code_alignment_word()) + " use32 public 'CODE'");
    // The processor's entry decides the word for all standard data segments: 16 or 32 gives
    // "para", anything else "dword". The same word is handed to list_user_segments(), which keeps
    // the two DATA32 lines alike.
    uint8_t data_alignment = processor_info().bytes[4];
    std::string data_word = data_alignment == 16 || data_alignment == 32 ? "para" : "dword";
    segment_lines(standard_data_name(4, "DATA32"), data_word + " use32 public 'DATA'");
    segment_lines(standard_data_name(2, "CONST32_RO"), data_word + " use32 public 'CONST'");
    segment_lines(standard_data_name(3, "BSS32"), data_word + " use32 public 'BSS'");
    if (backend_options.class_segments)
      for (const char *name : {"VUX1", "VUX2", "VUX3"})
        segment_lines(name, "dword use32 public 'VUX_CLASS'");
    list_16bit_segments();
    list_user_segments(data_word);
    if (backend_options.plix_except) {
      if (backend_options.target == 3)
        segment_lines(".plix", "byte use32 public 'CONST'");
      else
        for (const char *name : kPlixSegments)
          segment_lines(name, "byte use32 public 'CONST'");
    }
    // The group line names DATA32 and BSS32 without a prefix, so it is written just when the data
    // prefix is empty. Target 2 leaves BSS32 out of the group.
    if (backend_options.data_segment_prefix.empty())
      put(backend_options.target == 2 ? "DGROUP\tgroup DATA32\r\n"
                                      : "DGROUP\tgroup BSS32, DATA32\r\n");
    put("\tassume\tcs:FLAT, ds:FLAT, ss:FLAT, es:FLAT\r\n");
    StaticListRegistry &registry = lst_static_registry();
    for (IlSymbol *s : registry.publics)
      put("\tpublic\t" + lst_symbol_name(s) + "\r\n");
    // The lists are emptied once written, so a later pass over the registry does not declare the
    // same symbols a second time.
    registry.publics.clear();
    for (IlSymbol *s : registry.external_procs)
      lst_extrn_proc(s);
    for (IlSymbol *s : registry.external_data)
      lst_extrn(s);
    registry.external_procs.clear();
    registry.external_data.clear();
    lst_static_write_segments();
    lst_flush();
    lst_move_code_to_temp();
  }

  // The HLL debug sections of OMF objects; ELF objects carry DWARF and
  // never come here.
  void emit_debug_prologue() override { sel_init_debug_operators(); }

private:
  // Entry 0 is DATA32 again: it keeps the attributes of its first line, which
  // an assembler requires of a segment that is opened twice.
  static void list_user_segments(const std::string &data_word) {
    const std::vector<UserSegment> &code = user_code_segments();
    for (size_t i = 1; i < code.size(); ++i)
      segment_lines(code[i].name, "dword use32 public 'CODE'");
    const std::vector<UserSegment> &data = user_data_segments();
    for (size_t i = 0; i < data.size(); ++i) {
      const UserSegment &d = data[i];
      std::string name = i == 0 ? standard_data_name(4, "DATA32") : d.name;
      std::string class_text = d.class_text.empty() ? "DATA" : d.class_text;
      // A user segment with alignment 4 and no class text comes out as "dword use32 public
      // 'DATA'".
      std::string word = i == 0 ? data_word : data_alignment_word(d.alignment);
      segment_lines(name, word + " use32 public '" + class_text + "'");
    }
  }

  static void list_16bit_segments() {
    static const struct {
      uint8_t kind;
      const char *attributes;
    } kinds[4] = {{SEG16_DATA, "word use16 public 'DATA16'"},
                  {SEG16_CONST, "word use16 public 'CONST16'"},
                  {SEG16_BSS, "word use16 public 'BSS16'"},
                  {SEG16_CODE, "word use16 public 'CODE'"}};
    // Segments are grouped by kind in table order, and a kind without segments writes nothing.
    for (const auto &k : kinds)
      for (const Seg16Segment &s : seg16_segments(k.kind))
        segment_lines(s.name, k.attributes);
  }
};

UnitPrologue g_prologue;
PrologueServices *g_current = nullptr;

} // namespace

// A replacement set by set_prologue_services() wins until it is set back to null. Just the pointer
// is kept, so the replacement must outlive its use.
PrologueServices &prologue_services() {
  if (g_current != nullptr)
    return *g_current;
  return g_prologue;
}
void set_prologue_services(PrologueServices *services) { g_current = services; }

// Pieces are joined without a separator, whereas each library added becomes an includelib line of
// its own.
void prologue_append_title(std::string_view text) { g_title.append(text); }
void prologue_add_library(std::string_view name) { g_libraries.emplace_back(name); }
const std::string &prologue_title() { return g_title; }
const std::vector<std::string> &prologue_libraries() { return g_libraries; }
// Both texts live at file scope, so without this call the next unit's title would be appended to
// the previous one.
void prologue_reset_texts() {
  g_title.clear();
  g_libraries.clear();
}
