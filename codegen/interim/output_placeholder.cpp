// Placeholder object and listing output: writes nothing until it exists.
#include "objout/object_writer.h"
#include "objout/output.h"

// Lets the output steps of a unit be called in their usual places without anything being written.
// Calls reach the stub class through output_services() until set_output_services() supplies
// another object. The global writer pointer starts out null, and nothing in the stub class changes
// it.
ObjectWriter *object_writer = nullptr;

namespace {

class PlaceholderOutput final : public OutputServices {
public:
  // Creation yields null, so the result must be tested before it is used as a writer.
  ObjectWriter *writer_create() override { return nullptr; }
  void writer_destroy() override {}
  void emit_begin_unit(const char *) override {}
  void emit_end_unit() override {}
  void emit_object() override {}
  void emit_listing() override {}
  void lst_open_secondary(const char *) override {}
  void lst_open_primary(const char *) override {}
  void lst_select_writers() override {}
  void lst_write_trailer() override {}
  void lst_append_temp_secondary() override {}
  void lst_append_temp_primary() override {}
  void lst_remove_temp_secondary() override {}
  void lst_remove_temp_primary() override {}
  void finish_data_sections() override {}
  void discard_temporary_files() override {}
  void set_unit_option() override {}
  void emit_declare_class_segments() override {}
  void emit_alloc_data_segments(uint32_t) override {}
  void emit_alloc_code_segments(uint32_t) override {}
  void dbg_control(uint32_t, const uint32_t *) override {}
};

PlaceholderOutput g_placeholder;
OutputServices *g_current = nullptr;

} // namespace

OutputServices &output_services() { return g_current ? *g_current : g_placeholder; }
// Only the pointer is stored: the caller keeps ownership, and the object must outlive its use
// here. Null brings the placeholder back.
void set_output_services(OutputServices *services) { g_current = services; }
