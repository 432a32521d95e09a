// Object and listing output as the driver sees it.
#include "objout/output.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "objout/elf_writer.h"
#include "objout/emit.h"
#include "objout/emit_lines.h"
#include "objout/hll_debug.h"
#include "objout/listing.h"
#include "objout/object_writer.h"
#include "objout/omf_writer.h"
#include "objout/segment_tables.h"

#include <memory>
#include <vector>

// Implements the driver-facing output interface, mostly by forwarding to the emit, listing and
// debug routines or to a single object writer. The target option picks that writer when
// writer_create runs, and g_writer owns it until writer_destroy. The unit's begin and end calls
// belong between those two: they open the OMF buffers and finish the unit. Steps that need a
// writer are skipped when there is none, so a run without an object can make the same calls.
// Callers reach all of this through output_services, which can be redirected to another
// implementation.
ObjectWriter *object_writer = nullptr;

namespace {

// Sole owner of the writer: the pointer returned by writer_create is borrowed and dangles once
// writer_destroy has run.
std::unique_ptr<ObjectWriter> g_writer;

class Output final : public OutputServices {
public:
  ObjectWriter *writer_create() override {
    if (!backend_options.object_wanted)
      return nullptr;
    // Target 3 gets the ELF writer, which takes the object's file name at once; other values get
    // OMF, whose name arrives in emit_begin_unit.
    if (backend_options.target != 3) {
      g_writer = std::make_unique<OmfWriter>();
      return g_writer.get();
    }
    g_writer = elf_writer_create(backend_files.object_name.c_str());
    return g_writer.get();
  }
  void writer_destroy() override {
    // The OMF module is completed while the writer is still reachable, so
    // that a failure's clean-up removes its work file.
    if (OmfWriter *omf = g_writer ? g_writer->asOmfWriter() : nullptr)
      omf->writeObject();
    g_writer.reset();
    object_writer = nullptr;
  }
  // The OMF writer starts its module here, once the work-file folder is
  // known; the ELF writer starts when it is made.
  void emit_begin_unit(const char *object_name) override {
    OmfWriter *omf = g_writer ? g_writer->asOmfWriter() : nullptr;
    if (omf == nullptr || object_name == nullptr)
      return;
    omf->beginObject(object_name);
    // Indexed by section number, so slot 0 is only padding: section 1 opens with 32, sections 2 to
    // 4 with 300.
    const uint32_t sizes[5] = {0, 32, 300, 300, 300};
    for (int32_t section = 1; section <= 4; ++section)
      omf->openSectionBuffer(section, sizes[section], nullptr);
  }
  void emit_end_unit() override {
    dbg_end_unit(); // "$$SYMBOLS" is complete before the sections are
    emit_eib_block();
    if (g_writer)
      emit_finish_unit(*g_writer);
  }
  void emit_object() override { emit_procedure_object(); }
  void emit_listing() override { emit_procedure_listing(); }
  // The leading :: picks the free function; without it the call would find this member and recurse
  // without end.
  void lst_open_secondary(const char *name) override { ::lst_open_secondary(name); }
  void lst_open_primary(const char *name) override { ::lst_open_primary(name); }
  void lst_select_writers() override { ::lst_select_writers(); }
  void lst_write_trailer() override { ::lst_write_trailer(); }
  void lst_append_temp_secondary() override { ::lst_append_temp_secondary(); }
  void lst_append_temp_primary() override { ::lst_append_temp_primary(); }
  void lst_remove_temp_secondary() override { ::lst_remove_temp_secondary(); }
  void lst_remove_temp_primary() override { ::lst_remove_temp_primary(); }
  void finish_data_sections() override {
    if (g_writer)
      g_writer->finishDataSections();
  }
  void discard_temporary_files() override {
    if (g_writer)
      g_writer->discardTemporaryFiles();
  }
  // Unit options and the unit record belong to the OMF writer.
  void set_unit_option() override {
    if (OmfWriter *omf = g_writer ? g_writer->asOmfWriter() : nullptr)
      omf->setUnitOption();
  }
  void emit_declare_class_segments() override {
    if (!g_writer)
      return;
    uint32_t class_name = g_writer->nameIndex(9, "VUX_CLASS", true);
    bool w = backend_options.target == 2;
    const char *names[3] = {w ? "VUX$1" : "VUX1", w ? "VUX$2" : "VUX2", w ? "VUX$3" : "VUX3"};
    for (uint8_t i = 0; i < 3; ++i) {
      int32_t section = 0;
      // The length must follow the spelling chosen above: 5 for VUX$1 under target 2, 4 for VUX1
      // otherwise. The kinds passed are 5, 6 and 7.
      g_writer->defineSection(uint8_t(5 + i), 5 - (w ? 0 : 1), names[i], 4, class_name, &section);
      if (i == 0)
        class_segment_ = section;
    }
  }
  void emit_alloc_data_segments(uint32_t count) override { ::emit_alloc_data_segments(count); }
  void emit_alloc_code_segments(uint32_t count) override { ::emit_alloc_code_segments(count); }
  bool emit_define_code_segment(uint32_t index, std::string_view name) override {
    return ::emit_define_code_segment(index, name);
  }
  bool emit_define_data_segment(uint32_t index, std::string_view name, std::string_view class_name,
                                uint16_t alignment) override {
    return ::emit_define_data_segment(index, name, class_name, alignment);
  }
  // The words of pseudo-operations 11 to 13: the sub-kind, then its value.
  void dbg_control(uint32_t sub_kind, const uint32_t *words) override {
    ::dbg_control(sub_kind, words[1]);
  }

private:
  int32_t class_segment_ = 0;
};

Output g_output;
// Not owned: a replacement must outlive its use here, and setting null brings g_output back.
OutputServices *g_current = nullptr;

} // namespace

OutputServices &output_services() { return g_current ? *g_current : g_output; }
void set_output_services(OutputServices *services) { g_current = services; }
