// What the W-code input and IL building use of object and listing output.
#pragma once

#include <cstdint>
#include <string_view>

class ObjectWriter;

class OutputServices {
public:
  virtual ~OutputServices() = default;
  // Creates the unit's writer for `target` and stores it in object_writer.
  virtual ObjectWriter *writer_create() = 0;
  // Destroys the writer, which writes the object file.
  virtual void writer_destroy() = 0;
  virtual void emit_begin_unit(const char *object_name) = 0;
  virtual void emit_end_unit() = 0;
  virtual void emit_object() = 0;
  virtual void emit_listing() = 0;
  virtual void lst_open_secondary(const char *name) = 0;
  virtual void lst_open_primary(const char *name) = 0;
  virtual void lst_select_writers() = 0;
  virtual void lst_write_trailer() = 0;
  virtual void lst_append_temp_secondary() = 0;
  virtual void lst_append_temp_primary() = 0;
  virtual void lst_remove_temp_secondary() = 0;
  virtual void lst_remove_temp_primary() = 0;
  virtual void finish_data_sections() = 0;
  virtual void discard_temporary_files() = 0;
  virtual void set_unit_option() = 0;
  virtual void emit_declare_class_segments() = 0;
  virtual void emit_alloc_data_segments(uint32_t count) = 0;
  virtual void emit_alloc_code_segments(uint32_t count) = 0;
  // Segment records of the W-code (control sub-kinds 9 and 10); false for an
  // index outside the table or one given before.
  virtual bool emit_define_code_segment(uint32_t, std::string_view) { return true; }
  virtual bool emit_define_data_segment(uint32_t, std::string_view, std::string_view, uint16_t) {
    return true;
  }
  virtual void dbg_control(uint32_t sub_kind, const uint32_t *words) = 0;
};

OutputServices &output_services();
void set_output_services(OutputServices *services);
