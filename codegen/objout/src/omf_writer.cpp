// The OMF object module: names, segments, groups, symbols and the head
// records, written in front of the temporary file's records when the writer
// ends.
#include "objout/omf_writer.h"

#include "driver/containers.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "omf_state.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace omf {

// The two-byte form has 15 bits for the value, so 0x7FFF is the largest index it can hold. For
// example, 300 gives 0x81 0x2C.
void put_index(std::vector<uint8_t> &v, uint32_t index) {
  if (index < 128) {
    v.push_back(uint8_t(index));
    return;
  }
  v.push_back(uint8_t(0x80 | (index >> 8)));
  v.push_back(uint8_t(index));
}
uint32_t index_size(uint32_t index) { return index < 128 ? 1 : 2; }
void put_name(std::vector<uint8_t> &v, std::string_view name, bool long_names) {
  name = name.substr(0, long_names ? 0xFFFF : 0xFF); // the length field holds no more
  if (long_names)
    put16(v, static_cast<uint32_t>(name.size()));
  else
    v.push_back(uint8_t(name.size()));
  v.insert(v.end(), name.begin(), name.end());
}
std::vector<uint8_t> record(uint8_t type, const std::vector<uint8_t> &contents) {
  std::vector<uint8_t> r;
  r.reserve(contents.size() + 4);
  r.push_back(type);
  // The length counts the contents and the checksum, but not the type or itself. Five bytes of
  // contents give length 6 and a record of 9 bytes.
  put16(r, static_cast<uint32_t>(contents.size() + 1));
  r.insert(r.end(), contents.begin(), contents.end());
  r.push_back(0);
  return r;
}

} // namespace omf

namespace {

using omf::put16;
using omf::put32;
using omf::put8;
using omf::put_index;

bool long_names() { return backend_options.source_language == 8; }

// Both limits fit the length field that put_name writes for the same mode.
size_t name_limit() { return long_names() ? 64000 : 255; }

// Records of a list that may outgrow one record: each record repeats the
// leading bytes and holds whole items up to 1020 bytes of contents.
class ListRecords {
public:
  ListRecords(std::vector<uint8_t> &out, uint8_t type, std::vector<uint8_t> lead = {})
      : out_(out), type_(type), lead_(std::move(lead)) {}
  // Leaving scope flushes the last record, so the output vector must outlive the list, and scopes
  // decide where that record lands.
  ~ListRecords() { close(); }
  void add(const std::vector<uint8_t> &item) {
    // With 4 bytes of framing, 1020 bytes of contents make a full 1024-byte record. A body of 1000
    // bytes is closed before a 30-byte item. The test for an empty body lets an item that is too
    // long by itself go out in its own record.
    if (!body_.empty() && body_.size() + item.size() > 1020)
      close();
    if (body_.empty())
      body_ = lead_;
    body_.insert(body_.end(), item.begin(), item.end());
  }
  void close() {
    // A body with nothing beyond the leading bytes yields no record, so closing twice is harmless
    // and count() stays the number of records written.
    if (body_.size() <= lead_.size())
      return;
    auto r = omf::record(type_, body_);
    out_.insert(out_.end(), r.begin(), r.end());
    body_.clear();
    ++count_;
  }
  uint32_t count() const { return count_; }

private:
  std::vector<uint8_t> &out_;
  uint8_t type_;
  std::vector<uint8_t> lead_;
  std::vector<uint8_t> body_;
  uint32_t count_ = 0;
};

// A handle is the entry's position in names, so entries must stay in place; renaming changes the
// text under the same handle. Equal texts added twice get two handles.
uint32_t add_name(OmfWriter::State &s, std::string_view text) {
  s.names.push_back({std::string(text), 0});
  return static_cast<uint32_t>(s.names.size() - 1);
}

int32_t add_segment(OmfWriter::State &s, OmfWriter &w, uint16_t length, const char *name) {
  // A length of 0 means that the name ends at its null byte.
  size_t n = length != 0 ? length : std::strlen(name);
  OmfSection sec;
  sec.name = add_name(s, std::string_view(name, std::min(n, name_limit())));
  sec.class_name = w.nameIndex(4, "DATA", true);
  s.sections.push_back(std::move(sec));
  return static_cast<int32_t>(s.sections.size() - 1);
}

// The 16-bit flag wins over the alignment. Alignment 8 shares the code of 16, and a value outside
// the list, 0 included, is fatal, which is why defineSection turns 0 into 1.
uint8_t acbp_of(const OmfSection &sec) {
  if (sec.sixteen)
    return 0x40;
  switch (sec.alignment) {
  case 1:
    return 0x29;
  case 2:
    return 0x49;
  case 4:
    return 0xA9;
  case 8:
  case 16:
    return 0x69;
  case 32:
    return 0xE9;
  default:
    msg_fatal(msg_get(), 17);
  }
}

} // namespace

// State output ---------------------------------------------------------------

void OmfWriter::State::emit(const std::vector<uint8_t> &bytes) {
  pending.insert(pending.end(), bytes.begin(), bytes.end());
  // The size grows at once, though the bytes may still be pending, so it gives the stream position
  // of the next record.
  temp_size += bytes.size();
  if (pending.size() >= 7168)
    drain();
}

void OmfWriter::State::drain() {
  // Without an open work file the bytes stay pending.
  if (pending.empty() || temp_fd < 0)
    return;
  if (!io_write_all(temp_fd, pending.data(), pending.size()))
    fail(io_write_message(errno), temp_name);
  pending.clear();
}

void OmfWriter::State::fail(int message, const std::string &insert) {
  discard();
  io_fail(message, insert);
}

// Resetting the descriptor and the name lets this run again without closing or unlinking twice, as
// when the destructor follows discardTemporaryFiles.
void OmfWriter::State::discard() {
  if (temp_fd >= 0)
    ::close(temp_fd);
  temp_fd = -1;
  if (!temp_name.empty())
    ::unlink(temp_name.c_str());
  temp_name.clear();
  if (object != nullptr)
    object->discard();
}

// Life -----------------------------------------------------------------------

OmfWriter::OmfWriter() : s_(std::make_unique<State>()) {}

// An object that was begun and not discarded is still written here; writeObject returns at once if
// that was done before. The buffers are freed last, after the sections have been finished.
OmfWriter::~OmfWriter() {
  if (s_->begun && !s_->discarded)
    writeObject();
  s_->discard();
  for (OmfSection &sec : s_->sections)
    if (sec.buffer != nullptr)
      outbuf_free(sec.buffer);
  if (s_->procedure_buffer != nullptr)
    outbuf_free(s_->procedure_buffer);
}

void OmfWriter::setUnitOption() { s_->unit_option = true; }
bool OmfWriter::unitOption() const { return s_->unit_option; }
OmfUnitRecord &OmfWriter::unitRecord() { return s_->unit; }

void OmfWriter::beginObject(const char *object_name) {
  State &s = *s_;
  s.object_name = object_name != nullptr ? object_name : "";
  s.sections.reserve(5);
  // LNAMES 1 "CODE", 2 "CONST", 3 "BSS", 4 "DATA": the segments' default
  // class "DATA" is found again.
  const char *segments[4] = {"CODE32", "CONST32_RO", "BSS32", "DATA32"};
  const char *classes[4] = {"CODE", "CONST", "BSS", "DATA"};
  uint32_t class_names[4];
  for (int i = 0; i < 4; ++i)
    class_names[i] = nameIndex(static_cast<uint16_t>(std::strlen(classes[i])), classes[i], true);
  // This entry takes index 0, so the four real segments get 1 to 4 in the order of the array.
  // Other methods use those numbers directly, for example 1 for code and 4 for data.
  add_segment(s, *this, 0, "COMMON32");
  for (int i = 0; i < 4; ++i) {
    int32_t n = add_segment(s, *this, 0, segments[i]);
    s.sections[static_cast<size_t>(n)].class_name = class_names[i];
    s.sections[static_cast<size_t>(n)].alignment = 4;
  }
  // These two must directly follow the four classes: they become LNAMES 5 and 6, the numbers that
  // the group records in writeObject contain.
  nameIndex(6, "DGROUP", true);
  nameIndex(4, "FLAT", true);
  s.symbols.reserve(240);
  s.symbols.emplace_back(); // entry 0 stands for no symbol
  // Without an object name the segments and names exist, but begun stays false, so no object or
  // line table is written.
  if (object_name == nullptr)
    return;
  // The work file: created exclusively (0600) under a unique name, removed
  // on every way out.
  s.temp_fd = io_create_work_file(backend_files.temp_directory, "BD", s.temp_name);
  s.begun = true;
}

void OmfWriter::discardTemporaryFiles() {
  // The flag keeps the destructor from writing an object whose work file is gone.
  s_->discarded = true;
  s_->discard();
}

// Names and sections ------------------------------------------------------------

uint32_t OmfWriter::nameIndex(uint16_t length, const char *name, bool search) {
  State &s = *s_;
  std::string_view text(name, length);
  // Without search, a text already in the list is added again under a new index.
  if (search)
    for (uint32_t handle : s.lnames)
      if (s.names[handle].text == text)
        return handle;
  uint32_t handle = add_name(s, text);
  s.lnames.push_back(handle);
  // LNAMES indices count from 1, so the size after the push is the new index, and 0 is left for
  // names outside the list.
  s.names[handle].lnames = static_cast<uint16_t>(s.lnames.size());
  return handle;
}

void OmfWriter::defineSection(uint8_t kind, uint16_t name_length, const char *name,
                              uint32_t alignment, uint32_t class_name, int32_t *section) {
  State &s = *s_;
  // The standard code segment is shared rather than defined again; the alignment and class given
  // are ignored in that case. The comparison uses the name passed in, so it still holds after
  // declareCodeSegment has renamed segment 1.
  if (kind == 14 && std::string_view(name, name_length) == "CODE32") {
    *section = 1;
    return;
  }
  int32_t n = add_segment(s, *this, name_length, name);
  // The reference is taken after add_segment, because growing the vector can move its elements.
  OmfSection &sec = s.sections[static_cast<size_t>(n)];
  sec.sixteen = kind >= 16 && kind <= 19;
  sec.class_name = class_name;
  sec.alignment = alignment == 0 ? 1 : alignment;
  sec.used = false;
  *section = n;
}

void OmfWriter::declareCodeSegment(uint16_t prefix_length, const char *prefix) {
  State &s = *s_;
  std::string name = std::string(prefix, prefix_length) + "CODE32";
  // Only the text changes; the handle in the section stays. That is enough because segment names
  // are put into records at the end, in writeObject.
  s.names[s.sections[1].name].text = name.substr(0, name_limit());
}

void OmfWriter::declareDataSegments(uint16_t prefix_length, const char *prefix) {
  State &s = *s_;
  std::string p(prefix, prefix_length);
  s.names[s.sections[4].name].text = (p + "DATA32").substr(0, name_limit());
  s.names[s.sections[2].name].text = (p + "CONST32_RO").substr(0, name_limit());
  s.names[s.sections[3].name].text = p + "BSS32";
  // This leaves out the DGROUP record and makes publics in segments 2 to 4 carry group index 0.
  s.dgroup_suppressed = true;
}

void OmfWriter::sectionName(int32_t section, uint16_t *length, const char **text) {
  // The pointer handed out refers to the stored string. Adding names does not move it, as names is
  // a deque, but renaming the segment can invalidate it. A section number out of range throws from
  // at().
  const std::string &t = s_->names[s_->sections.at(static_cast<size_t>(section)).name].text;
  *length = static_cast<uint16_t>(t.size());
  *text = t.c_str();
}

void OmfWriter::sectionClassName(int32_t section, uint16_t *length, const char **text) {
  const std::string &t = s_->names[s_->sections.at(static_cast<size_t>(section)).class_name].text;
  *length = static_cast<uint16_t>(t.size());
  *text = t.c_str();
}

int32_t OmfWriter::sectionCount() { return static_cast<int32_t>(s_->sections.size()); }
uint32_t OmfWriter::sectionAlignment(int32_t section) {
  return s_->sections.at(static_cast<size_t>(section)).alignment;
}
void OmfWriter::raiseAlignment(int32_t section, uint32_t alignment) {
  OmfSection &sec = s_->sections.at(static_cast<size_t>(section));
  sec.alignment = std::max(sec.alignment, alignment);
}
uint32_t OmfWriter::reservedEnd(int32_t section) {
  return s_->sections.at(static_cast<size_t>(section)).reserved;
}
void OmfWriter::setReservedEnd(int32_t section, uint32_t offset) {
  s_->sections.at(static_cast<size_t>(section)).reserved = offset;
}
void OmfWriter::markSectionUsed(int32_t section) {
  s_->sections.at(static_cast<size_t>(section)).used = true;
}
bool OmfWriter::sectionUsed(int32_t section) {
  return s_->sections.at(static_cast<size_t>(section)).used;
}

// The space starts at the later of the written offset and the earlier reservation, rounded up.
// With offset 10, reservation 13, alignment 8 and size 4 it starts at 16 and the reservation ends
// at 20. The segment's own alignment is raised too, or the rounded offset would not be aligned
// once the segment is placed.
uint32_t OmfWriter::alignAndReserve(int32_t section, uint32_t alignment, uint32_t size) {
  OmfSection &sec = s_->sections.at(static_cast<size_t>(section));
  uint32_t start = std::max(sectionOffset(section), sec.reserved);
  if (alignment > 1)
    start = (start + alignment - 1) / alignment * alignment;
  raiseAlignment(section, alignment);
  sec.reserved = start + size;
  return start;
}

// Symbols --------------------------------------------------------------------

uint32_t OmfWriter::declareSymbol(uint8_t kind, IlSymbol *symbol) {
  State &s = *s_;
  // A nonzero index means the symbol is already declared; the first kind given stays. Index 0 can
  // serve as "none" because entry 0 is a dummy.
  if (symbol->writer_index != 0)
    return symbol->writer_index;
  s.unit.largest_record = std::max<uint32_t>(s.unit.largest_record, symbol->name_length + 16u);
  OmfSymbolEntry e;
  e.symbol = symbol;
  switch (kind) {
  case 0:
    e.kind = 1;
    if (symbol->flags & SYM_MAIN_ENTRY)
      s.main_module = true;
    break;
  case 1:
  case 3:
    // A procedure with a record of its own once procedureBuffer opens one;
    // until then it is a procedure of the code segment.
    e.kind = kind == 1 ? 4 : 5;
    // The number counts from 1 within its own kind. It becomes a real name index in writeObject,
    // once the names in front of it are counted.
    e.name_index = ++s.procedure_count[kind == 1 ? 0 : 1];
    break;
  case 2:
  case 7:
    e.kind = 2;
    // Externals and communals draw from one sequence, and writeObject must list them in that
    // order.
    e.external = ++s.external_count;
    break;
  case 6:
    e.kind = 3;
    e.external = ++s.external_count;
    break;
  default:
    e.kind = 1;
    break;
  }
  s.symbols.push_back(std::move(e));
  symbol->writer_index = static_cast<uint32_t>(s.symbols.size() - 1);
  return symbol->writer_index;
}

// The number is just kept; writeObject looks it up to form the start address, so the last call
// counts.
void OmfWriter::setCurrentProcedure(uint32_t symbol_number) { s_->entry_procedure = symbol_number; }

// The object file --------------------------------------------------------------

void OmfWriter::writeObject() {
  State &s = *s_;
  if (s.written || !s.begun)
    return;
  // Set before the work starts, so a later call, such as the destructor's, does nothing.
  s.written = true;
  finishAllSections(false);
  if (s.current_entry != 0 && s.symbols[s.current_entry].kind >= 4)
    finishSection(0);
  for (OmfSymbolEntry &e : s.symbols) // procedure records wait in the work file
    if ((e.kind == 4 || e.kind == 5) && e.has_record)
      omf_apply_patches(s, e.patches, e.open, true, nullptr);

  // Pass-through block: its records end the temporary part, before MODEND.
  std::vector<uint8_t> modend_body;
  {
    const IlSymbol *entry = s.entry_procedure != 0 ? sym_of_number(s.entry_procedure) : nullptr;
    if (entry != nullptr && entry->segment < 1)
      entry = nullptr; // no place to start at
    // The entry point adds a bit to the module type: 0x81 becomes 0xC1, and 0x01 becomes 0x41.
    uint8_t type = s.main_module ? 0x81 : 0x01;
    if (entry != nullptr) {
      put8(modend_body, type | 0x40);
      if (entry->segment == 1) {
        put8(modend_body, 0x98); // frame thread 1 (FLAT), target thread 0 (CODE32)
      } else {
        // No thread stands for these segments, so the segment index has to follow the byte.
        put8(modend_body, 0x90);
        put_index(modend_body, static_cast<uint32_t>(entry->segment));
      }
      put32(modend_body, static_cast<uint32_t>(entry->offset));
    } else {
      put8(modend_body, type);
    }
  }
  uint32_t pass_size = 0;
  bool pass_through =
      backend_options.pass_through != nullptr && backend_options.pass_through_length != 0;
  if (pass_through) {
    uint32_t n = backend_options.pass_through_length;
    std::vector<uint8_t> v = {0x02, 0x00, 0x01, 0x07};
    // The record carries a copy of the MODEND contents, which is why they are built before this
    // block.
    v.insert(v.end(), modend_body.begin(), modend_body.end());
    s.emit(omf::record(0xCE, v));
    // The record length is n + 5: four leading bytes, the data and the checksum. Up to 65530 that
    // fits in 16 bits. For 70000, this extra record carries 70005 in 32 bits and the 16-bit field
    // below keeps the low part, 4469.
    if (n > 65530) {
      std::vector<uint8_t> big = {0x00, 0x00, 0x00, 0x01};
      put32(big, n + 5);
      s.emit(omf::record(0xCE, big));
      pass_size += static_cast<uint32_t>(big.size() + 4);
    }
    std::vector<uint8_t> head = {0xCE};
    put16(head, (n + 5) & 0xFFFF);
    head.insert(head.end(), {0x02, 0x00, 0x01, 0x09});
    // The record goes out in pieces, because its length field may hold just the low bits and
    // omf::record would compute its own.
    s.emit(head);
    s.emit(std::vector<uint8_t>(backend_options.pass_through, backend_options.pass_through + n));
    s.emit({0x00});
    pass_size += n + 13;
  }
  // MODEND must be the last record, and the work file is copied to the end of the object.
  s.emit(omf::record(0x8B, modend_body));
  s.drain();
  if (::close(s.temp_fd) != 0) {
    // The descriptor is forgotten even when close fails, so that discard does not close it a
    // second time.
    s.temp_fd = -1;
    s.fail(16, s.temp_name);
  }
  s.temp_fd = -1;

  std::vector<uint8_t> out;
  auto add = [&](uint8_t type, const std::vector<uint8_t> &body) {
    auto r = omf::record(type, body);
    out.insert(out.end(), r.begin(), r.end());
  };
  bool ln = long_names();
  {
    std::vector<uint8_t> b;
    std::string_view name;
    if (!s.source_files.empty() && s.source_files[0].first != 0)
      name = s.names[s.source_files[0].second].text;
    else
      name = backend_files.source_name; // no file table: the -S name
    omf::put_name(b, name.substr(0, ln ? name.size() : 255), ln);
    add(0x80, b);
  }
  if (pass_through) {
    std::vector<uint8_t> b = {0x02, 0x00, 0x01, 0x08};
    put32(b, pass_size);
    add(0xCE, b);
  }
  if (ln)
    add(0xCE, {0x02, 0x00, 0x00, 0x0A});
  {
    uint8_t lang = backend_options.source_language;
    add(0x88,
        {0x00, 0xAC, 'T', 'I', 'S', uint8_t(lang == 3 || lang == 5 || lang == 6 ? 0 : 1), 0x01});
  }
  omf_write_comments(s, out);
  if (backend_options.line_numbers || backend_options.debug_symbols)
    add(0x88, {0x80, 0xA1, 0x06, 'H', 'L'});

  // Name indices: nameIndex names, segment names, procedure and communal names.
  uint32_t name_count = static_cast<uint32_t>(s.lnames.size());
  uint32_t segment_count = static_cast<uint32_t>(s.sections.size() - 1);
  // These lists point into s.symbols, so no symbol may be declared while they are in use.
  std::vector<const OmfSymbolEntry *> procs[2], communals;
  for (const OmfSymbolEntry &e : s.symbols) {
    if (e.kind == 4 || e.kind == 5)
      procs[e.kind - 4].push_back(&e);
    if (e.kind == 3 && e.has_record)
      communals.push_back(&e);
  }
  // Records already written named their procedures by these bases.
  if (s.procedure_records &&
      (s.name_base[0] != name_count + segment_count ||
       s.name_base[1] != s.name_base[0] + static_cast<uint32_t>(procs[0].size())))
    msg_fatal(msg_get(), 17);
  // Names are numbered from 1 in this order: LNAMES entries, segments, kind 4 procedures, kind 5
  // procedures, communals. With 6 names, 4 segments and 3 procedures the first communal gets 14.
  uint32_t next_name =
      name_count + segment_count + static_cast<uint32_t>(procs[0].size() + procs[1].size()) + 1;
  for (const OmfSymbolEntry *e : communals)
    const_cast<OmfSymbolEntry *>(e)->name_index = next_name++;

  uint32_t publics_records = 0;
  // These records are kept apart because the counts record that precedes them in the file needs
  // totals known after they are built.
  std::vector<uint8_t> middle;
  {
    // Names must be added in exactly the order in which they were numbered above, as a record
    // refers to a name by its position.
    ListRecords lnames(middle, 0x96);
    auto name_item = [&](std::string_view text) {
      std::vector<uint8_t> v;
      omf::put_name(v, text, ln);
      lnames.add(v);
    };
    for (uint32_t h : s.lnames)
      name_item(s.names[h].text);
    for (size_t i = 1; i < s.sections.size(); ++i)
      name_item(s.names[s.sections[i].name].text);
    for (const OmfSymbolEntry *e : procs[0])
      name_item(std::string_view(e->symbol->name, e->symbol->name_length));
    if (!procs[1].empty()) {
      // The pending names must go out before the other record type starts, or they would land
      // behind it and shift the numbering. The communal names then open a new record.
      lnames.close();
      ListRecords llnames(middle, 0xCA);
      for (const OmfSymbolEntry *e : procs[1]) {
        std::vector<uint8_t> v;
        omf::put_name(v, std::string_view(e->symbol->name, e->symbol->name_length), ln);
        llnames.add(v);
      }
    }
    for (const OmfSymbolEntry *e : communals)
      name_item(std::string_view(e->symbol->name, e->symbol->name_length));
  }
  for (size_t i = 1; i < s.sections.size(); ++i) {
    OmfSection &sec = s.sections[i];
    std::vector<uint8_t> b;
    put8(b, acbp_of(sec));
    // A reservation may reach past the data written, so the larger of the two is the segment's
    // length.
    uint32_t length = std::max(sec.open.offset, sec.reserved);
    // Class 1 is "CODE"; its segments are padded to a multiple of 4, so 13 becomes 16.
    if (s.names[sec.class_name].lnames == 1)
      length = (length + 3) & ~3u;
    put32(b, length);
    put_index(b, name_count + static_cast<uint32_t>(i));
    put_index(b, s.names[sec.class_name].lnames);
    put_index(b, 0);
    auto r = omf::record(0x99, b);
    middle.insert(middle.end(), r.begin(), r.end());
  }
  {
    // FLAT comes first and is group 1. DGROUP, when written, is therefore group 2, the index used
    // in the publics' leading bytes.
    auto r = omf::record(0x9A, {0x06});
    middle.insert(middle.end(), r.begin(), r.end());
    if (!s.dgroup_suppressed) {
      std::vector<uint8_t> b = {0x05};
      if (backend_options.target != 2) {
        b.insert(b.end(), {0xFF, 0x03});
      }
      b.insert(b.end(), {0xFF, 0x04});
      r = omf::record(0x9A, b);
      middle.insert(middle.end(), r.begin(), r.end());
    }
  }
  {
    int32_t segment = -1;
    std::unique_ptr<ListRecords> pub;
    for (const OmfSymbolEntry &e : s.symbols) {
      if (e.kind != 1 || e.symbol->segment < 1)
        continue; // a public without a segment has no place to name
      const IlSymbol *sym = e.symbol;
      // The segment is part of the leading bytes, so each change starts a new list. Symbols are
      // not sorted: segments 1, 4, 1 in a row give three lists.
      if (!pub || sym->segment != segment) {
        if (pub)
          publics_records += (pub->close(), pub->count());
        segment = sym->segment;
        std::vector<uint8_t> lead;
        put_index(lead, segment >= 2 && segment <= 4 && !s.dgroup_suppressed ? 2 : 0);
        put_index(lead, static_cast<uint32_t>(segment));
        pub = std::make_unique<ListRecords>(middle, 0x91, lead);
      }
      std::vector<uint8_t> v;
      omf::put_name(v, std::string_view(sym->name, sym->name_length), ln);
      int32_t offset = sym->offset;
      // A symbol with a base is placed relative to it, except in these three storage classes,
      // where its own offset stands alone.
      if (sym->base != nullptr && sym->storage_class != 4 && sym->storage_class != 5 &&
          sym->storage_class != 10)
        offset += sym->base->offset;
      put32(v, static_cast<uint32_t>(offset));
      put_index(v, 0);
      pub->add(v);
    }
    if (pub)
      publics_records += (pub->close(), pub->count());
  }
  {
    // The threads are set here, ahead of the work file's records, because the MODEND start address
    // relies on them when it uses 0x98.
    std::vector<uint8_t> b = {0x50, 0x45, 0x01, 0x00, 0x01, 0x01, 0x02, 0x02, 0x03, 0x03, 0x04};
    auto r = omf::record(0x9D, b);
    middle.insert(middle.end(), r.begin(), r.end());
  }
  uint32_t external_entries = 0, comdat_entries = 0;
  {
    // One external index sequence, in index order.
    std::vector<const OmfSymbolEntry *> ext;
    for (const OmfSymbolEntry &e : s.symbols)
      if (e.external != 0)
        ext.push_back(&e);
    // The records hold no external numbers; a reader counts the entries, so their order must match
    // the numbers given out.
    std::sort(ext.begin(), ext.end(), [](auto *a, auto *b) { return a->external < b->external; });
    std::unique_ptr<ListRecords> list;
    uint8_t type = 0;
    for (const OmfSymbolEntry *e : ext) {
      const IlSymbol *sym = e->symbol;
      uint8_t want = e->kind == 2 ? 0x8C : e->kind == 3 && !e->has_record ? 0xB0 : 0xBC;
      if (want != type) {
        // The old list has to flush before the next one does, or the entries would leave index
        // order.
        list.reset();
        list = std::make_unique<ListRecords>(middle, want);
        type = want;
      }
      std::vector<uint8_t> v;
      if (want == 0xBC) {
        // A communal's number is already final; a procedure's still needs its base. With 6 names,
        // 4 segments and 3 kind 4 procedures, the second of kind 5 is 2 + 10 + 3 = 15.
        uint32_t name = e->name_index;
        if (e->kind == 4)
          name += name_count + segment_count;
        else if (e->kind == 5)
          name += name_count + segment_count + static_cast<uint32_t>(procs[0].size());
        put_index(v, name);
        put_index(v, 0);
        ++comdat_entries;
      } else {
        omf::put_name(v, std::string_view(sym->name, sym->name_length), ln);
        put_index(v, 0);
        if (want == 0xB0) {
          uint32_t size = static_cast<uint32_t>(sym->storage_bytes());
          put8(v, 0x62);
          // Sizes up to 127 take one byte. Larger ones take a marker and 32 bits, so 200 is
          // written as 0x88 and then C8 00 00 00.
          if (size > 127) {
            put8(v, 0x88);
            put32(v, size);
          } else {
            put8(v, size);
          }
        }
      }
      list->add(v);
      ++external_entries;
    }
  }
  omf_write_communal_records(s, middle);
  omf_write_weak_externals(s, middle);
  if (!s.procedure_records) {
    auto r = omf::record(0x88, {0x00, 0xA2, 0x01});
    middle.insert(middle.end(), r.begin(), r.end());
  }

  {
    uint32_t const_segments = 0;
    for (size_t i = 1; i < s.sections.size(); ++i)
      if (s.names[s.sections[i].class_name].lnames == 2)
        ++const_segments;
    std::vector<uint8_t> b = {0x80, 0xAB, 0x00};
    put32(b, name_count);
    put32(b, s.dgroup_suppressed ? 1 : 2);
    put32(b, segment_count);
    put32(b, const_segments);
    put32(b, publics_records);
    put32(b, name_count + segment_count + static_cast<uint32_t>(communals.size()));
    put32(b, external_entries);
    put32(b, comdat_entries);
    put32(b, s.unit.unit_value);
    // This goes into out, not middle, so it comes before the records it counts.
    add(0x88, b);
  }
  out.insert(out.end(), middle.begin(), middle.end());

  // The head records, then the temporary file's records.
  StagedFile object(s.object_name);
  // While this is set, a failure also discards the partly written object.
  s.object = &object;
  object.open();
  object.write(out.data(), out.size());
  // The work file was closed after its last write, so it is opened again by name and read from the
  // start.
  int in = ::open(s.temp_name.c_str(), O_RDONLY);
  if (in < 0)
    s.fail(io_open_message(errno), s.temp_name);
  std::vector<uint8_t> chunk(0xFC00);
  for (;;) {
    ssize_t n = ::read(in, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      ::close(in);
      s.fail(14, s.temp_name);
    }
    if (n == 0)
      break;
    if (!io_write_all(object.fd(), chunk.data(), static_cast<size_t>(n))) {
      // The error number is saved first, because close may change errno.
      int e = errno;
      ::close(in);
      s.fail(io_write_message(e), s.temp_name);
    }
  }
  ::close(in);
  object.commit();
  // The staged file is local to this method, so the pointer must not outlive it.
  s.object = nullptr;
  ::unlink(s.temp_name.c_str());
  // With the name cleared, the discard in the destructor has nothing left to unlink.
  s.temp_name.clear();
}
