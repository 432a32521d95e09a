// The OMF writer's state, shared by its source files.
#pragma once

#include "le_bytes.h"
#include "objout/file_io.h"
#include "objout/omf_writer.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

struct IlSymbol;
struct OutBuffer;

namespace omf {

// Largest record, type byte through checksum.
constexpr uint32_t RECORD_LIMIT = 1024;

using le::put16;
using le::put32;
using le::put8;
// An index of one byte below 128, else two with 0x80 in the first.
void put_index(std::vector<uint8_t> &v, uint32_t index);
uint32_t index_size(uint32_t index);
// A counted name: one-byte length, or 16-bit with long names.
void put_name(std::vector<uint8_t> &v, std::string_view name, bool long_names);
// A framed record: type, 16-bit length, contents, checksum 0.
std::vector<uint8_t> record(uint8_t type, const std::vector<uint8_t> &contents);

// Location bits of a fixup type; 0xFFFF for types without a location.
uint16_t location_bits(uint8_t type);
// Bytes a fixup of the type covers.
uint32_t field_size(uint8_t type);

} // namespace omf

// One fixup of an open record: where its field lies in the record's data and
// the subrecord bytes after its LOCAT word.
struct OmfFixup {
  uint32_t at;
  uint32_t size;
  uint16_t locat_bits;
  std::vector<uint8_t> rest;
  uint32_t held = 0; // what the writer added into the field's first held_width bytes
  uint8_t held_width = 4;
};

// A place that waits for its target's offset; `offset` is where the field
// lies in its segment, procedure or communal.
struct OmfPatch {
  uint8_t kind;
  uint32_t offset;
  IlSymbol *target;
  int32_t addend;
};

// Where plain data of a closed record went: offset, length, stream position.
struct OmfSpan {
  uint32_t offset;
  uint32_t length;
  uint64_t position;
};

// The record being filled for a segment, a procedure or a communal.
struct OmfCarrier {
  uint32_t offset = 0; // offset of the first data byte
  std::vector<uint8_t> data;
  std::vector<OmfFixup> fixups;
  bool iterated = false;
  std::vector<OmfSpan> spans;
};

struct OmfSection {
  uint32_t name = 0;       // name handle
  uint32_t class_name = 0; // name handle
  uint32_t alignment = 0;
  uint32_t reserved = 0;
  uint8_t state = 0; // 0 closed, 1 open, 2 data in the temporary file, 3 finished
  bool sixteen = false;
  bool used = false;
  OutBuffer *buffer = nullptr;
  uint32_t buffered_from = 0; // section offset of the buffer's first byte
  OmfCarrier open;
  std::vector<OmfPatch> patches;
};

struct OmfSymbolEntry {
  IlSymbol *symbol = nullptr;
  uint8_t kind = 0; // 1 public, 2 external, 3 communal, 4/5 procedure record, 6 local
  uint32_t external = 0;
  uint32_t name_index = 0;
  // Own records (procedures and communals with data).
  bool has_record = false;
  uint32_t saved_offset = 0;
  bool resumed = false;         // its code continues after another record
  bool fresh = false;           // the next record is the first of this turn
  std::vector<uint8_t> records; // a communal's closed COMDAT records
  OmfCarrier open;
  std::vector<OmfPatch> patches;
};

struct OmfComment {
  std::vector<uint8_t> text; // attribute, class, then the text given
  std::string second;        // IMPDEF: the entry name
  IlSymbol *symbol = nullptr;
  uint32_t ordinal = 0;
  uint16_t class_word = 0;
};

struct OmfNameEntry {
  std::string text;
  uint16_t lnames = 0; // LNAMES index of a nameIndex entry, 0 otherwise
};

struct OmfWriter::State {
  std::string object_name;
  std::string temp_name;
  int temp_fd = -1;
  uint64_t temp_size = 0; // bytes in the temporary file, pending ones included
  std::vector<uint8_t> pending;
  StagedFile *object = nullptr;
  bool begun = false;
  bool written = false;
  bool discarded = false;

  OmfUnitRecord unit;
  bool unit_option = false;
  std::deque<OmfNameEntry> names;
  std::vector<uint32_t> lnames; // handles of nameIndex entries, by LNAMES index - 1
  std::vector<OmfSection> sections;
  std::vector<OmfSymbolEntry> symbols;
  uint32_t external_count = 0;
  uint32_t procedure_count[2] = {0, 0};
  std::vector<uint32_t> verbatim;
  std::vector<OmfComment> comments;
  std::vector<uint32_t> weak_pairs;
  uint32_t entry_procedure = 0;
  bool main_module = false;                                // a public main entry was declared
  std::vector<std::pair<uint16_t, uint32_t>> source_files; // length, handle
  std::deque<std::pair<OmfWriter::State *, int32_t>> buffer_links;
  bool dgroup_suppressed = false;
  bool procedure_records = false;

  // Section 0's carrier: the symbol entry whose record is being filled.
  uint32_t current_entry = 0;
  OutBuffer *procedure_buffer = nullptr;
  uint32_t name_base[2] = {0, 0};

  // Output.
  void emit(const std::vector<uint8_t> &bytes);
  void drain();
  [[noreturn]] void fail(int message, const std::string &insert);
  void discard();
};

// Head records of the comments, the communal COMDATs and the weak externals.
void omf_write_comments(OmfWriter::State &s, std::vector<uint8_t> &out);
void omf_write_communal_records(OmfWriter::State &s, std::vector<uint8_t> &out);
void omf_write_weak_externals(OmfWriter::State &s, std::vector<uint8_t> &out);

// Closes a carrier into records of at most 1024 bytes, never cutting a fixup
// field, each followed by the FIXUPP of its fixups. `header` gives a
// record's leading bytes (type first) for its first data offset; `sink`
// takes a framed record and answers where it starts in its stream; the
// carrier keeps where its plain data went.
using OmfHeaderFn = std::vector<uint8_t> (*)(OmfWriter::State &, const void *owner, bool first,
                                             uint32_t offset);
using OmfSinkFn = uint64_t (*)(OmfWriter::State &, const void *owner,
                               const std::vector<uint8_t> &record);
void omf_close_carrier(OmfWriter::State &s, OmfCarrier &c, const void *owner, OmfHeaderFn header,
                       OmfSinkFn sink);
// A sink into the temporary file.
uint64_t omf_temp_sink(OmfWriter::State &s, const void *owner, const std::vector<uint8_t> &record);
// Puts a fixup of `type` to `target` at data position `at` of the carrier:
// adds a known local target's offset into the data, or leaves a patch.
void omf_reference(OmfWriter::State &s, int32_t section, OmfCarrier &c, uint32_t at, uint8_t type,
                   IlSymbol *target, std::vector<OmfPatch> &patches);
// Applies the patches whose targets have their offsets: in the open record,
// and, when `on_disk`, in records already in the stream (`stream`, or the
// temporary file when null).
void omf_apply_patches(OmfWriter::State &s, std::vector<OmfPatch> &patches, OmfCarrier &c,
                       bool on_disk, std::vector<uint8_t> *stream);
// The answer for a symbol: its entry, or null.
OmfSymbolEntry *omf_entry(OmfWriter::State &s, const IlSymbol *symbol);
// Section 0: the open procedure or communal record.
void omf_close_own_record(OmfWriter::State &s);
void omf_own_reference(OmfWriter::State &s, uint8_t *position, uint8_t type, IlSymbol *target);
void omf_own_patch(OmfWriter::State &s, const OmfPatch &patch);
void omf_own_flush(OmfWriter::State &s, bool on_disk);
