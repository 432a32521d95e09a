/*
 * Moves a position record's part, file and three line numbers into the stream's view form and
 * writes n entries.
 */
#include "record_views.hpp"

#include "codec/epdc_stream.hpp"

void put_record_views(EPDC_Stream &stream, const Location_Record &record, uint32_t n) {
  EPDC_View_Lines lines;
  lines.part_id = record.part;
  lines.file_index = record.file;
  lines.line[0] = record.source_line;
  lines.line[1] = record.disassembly_line;
  lines.line[2] = record.mixed_line;
  stream.put_view_locations(n, lines);
}
