// Object and listing output as the driver sees it.
#include "objout/output.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "objout/elf_writer.h"
#include "objout/emit.h"
#include "objout/listing.h"
#include "objout/object_writer.h"

#include <memory>

ObjectWriter *object_writer = nullptr;

namespace {

std::unique_ptr<ObjectWriter> g_writer;

class Output final : public OutputServices {
public:
  ObjectWriter *writer_create() override {
    if (!backend_options.object_wanted)
      return nullptr;
    if (backend_options.target != 3)
      msg_cannot_generate(); // OMF objects are not written yet
    g_writer = elf_writer_create(backend_files.object_name.c_str());
    return g_writer.get();
  }
  void writer_destroy() override {
    g_writer.reset();
    object_writer = nullptr;
  }
  void emit_begin_unit(const char *) override {}
  void emit_end_unit() override {
    if (g_writer)
      g_writer->finishAllSections(false);
  }
  void emit_object() override { emit_procedure_object(); }
  void emit_listing() override { emit_procedure_listing(); }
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
  void set_unit_option() override {}
  void emit_declare_class_segments() override {}
  void emit_alloc_data_segments(uint32_t) override {}
  void emit_alloc_code_segments(uint32_t) override {}
  void dbg_control(uint32_t, const uint32_t *) override {}
};

Output g_output;
OutputServices *g_current = nullptr;

} // namespace

OutputServices &output_services() { return g_current ? *g_current : g_output; }
void set_output_services(OutputServices *services) { g_current = services; }
