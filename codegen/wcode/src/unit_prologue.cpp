// The unit prologue: the segments the object writer learns before the first
// procedure, and the head of the assembler listing (title, segments, groups,
// publics, externals and the static data known when ".wi" has been read).
#include "wcode/prologue.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "objout/hll_debug.h"
#include "objout/listing.h"
#include "objout/object_writer.h"
#include "select/processor.h"
#include "symbols/seg16.h"
#include "symbols/static_listing.h"

#include <cstring>
#include <string>

namespace {

void put(const std::string &text) { lst_write_drain(text.data(), text.size()); }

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

void segment_lines(const std::string &name, const std::string &attributes) {
  put(name + "\tsegment " + attributes + "\r\n");
  put(name + "\tends\r\n");
}

// The section the writer knows by name, or -1.
int32_t section_named(const char *name) {
  int32_t count = object_writer->sectionCount();
  for (int32_t i = 1; i < count; ++i) {
    uint16_t length = 0;
    const char *text = nullptr;
    object_writer->sectionName(i, &length, &text);
    if (text != nullptr && std::strlen(name) == length && std::memcmp(text, name, length) == 0)
      return i;
  }
  return -1;
}

const char *const kPlixSegments[3] = {"_plix_pet_seg1", "_plix_pet_seg2", "_plix_pet_seg3"};

class UnitPrologue final : public PrologueServices {
public:
  void emit_unit_prologue_object() override {
    if (object_writer == nullptr)
      return;
    if (backend_options.class_segments) {
      bool w = backend_options.target == 2;
      for (const char *name : {w ? "VUX$1" : "VUX1", w ? "VUX$2" : "VUX2", w ? "VUX$3" : "VUX3"}) {
        int32_t section = section_named(name);
        if (section > 0)
          object_writer->openSectionBuffer(section, 32, nullptr);
      }
    }
    if (!backend_options.plix_except)
      return;
    uint32_t const_class = object_writer->nameIndex(5, "CONST", true);
    int32_t section = -1;
    if (backend_options.target == 3) {
      object_writer->defineSection(21, 5, ".plix", 1, const_class, &section);
    } else {
      for (uint8_t i = 0; i < 3; ++i)
        object_writer->defineSection(uint8_t(20 + i), 14, kPlixSegments[i], 1, const_class,
                                     &section);
    }
    if (section >= 0)
      object_writer->openSectionBuffer(section, 269, nullptr);
  }

  void emit_unit_prologue_listing() override {
    put("\ttitle\t\r\n");
    put("\t.386\r\n\t.387\r\n");
    const std::string &code_prefix = backend_options.code_segment_prefix;
    segment_lines(code_prefix + "CODE32",
                  std::string(code_alignment_word()) + " use32 public 'CODE'");
    uint8_t data_alignment = processor_info().bytes[4];
    std::string data_word = data_alignment == 16 || data_alignment == 32 ? "para" : "dword";
    segment_lines("DATA32", data_word + " use32 public 'DATA'");
    segment_lines("CONST32_RO", data_word + " use32 public 'CONST'");
    segment_lines("BSS32", data_word + " use32 public 'BSS'");
    if (backend_options.class_segments)
      for (const char *name : {"VUX1", "VUX2", "VUX3"})
        segment_lines(name, "dword use32 public 'VUX_CLASS'");
    list_16bit_segments();
    if (backend_options.plix_except) {
      if (backend_options.target == 3)
        segment_lines(".plix", "byte use32 public 'CONST'");
      else
        for (const char *name : kPlixSegments)
          segment_lines(name, "byte use32 public 'CONST'");
    }
    put(backend_options.target == 2 ? "DGROUP\tgroup DATA32\r\n"
                                    : "DGROUP\tgroup BSS32, DATA32\r\n");
    put("\tassume\tcs:FLAT, ds:FLAT, ss:FLAT, es:FLAT\r\n");
    StaticListRegistry &registry = lst_static_registry();
    for (IlSymbol *s : registry.publics)
      put("\tpublic\t" + lst_symbol_name(s) + "\r\n");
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
  void emit_debug_prologue() override { dbg_init_unit(); }

private:
  static void list_16bit_segments() {
    static const struct {
      uint8_t kind;
      const char *attributes;
    } kinds[4] = {{SEG16_DATA, "word use16 public 'DATA16'"},
                  {SEG16_CONST, "word use16 public 'CONST16'"},
                  {SEG16_BSS, "word use16 public 'BSS16'"},
                  {SEG16_CODE, "word use16 public 'CODE'"}};
    for (const auto &k : kinds)
      for (const Seg16Segment &s : seg16_segments(k.kind))
        segment_lines(s.name, k.attributes);
  }
};

UnitPrologue g_prologue;
PrologueServices *g_current = nullptr;

} // namespace

PrologueServices &prologue_services() {
  if (g_current != nullptr)
    return *g_current;
  return g_prologue;
}
void set_prologue_services(PrologueServices *services) { g_current = services; }
