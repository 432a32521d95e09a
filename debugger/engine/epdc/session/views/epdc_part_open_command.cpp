/*
 * Finds the parts that match a source file name, in one module or in all of them, and replies with
 * their identifiers. The constructor first compares the name with the main source of each part,
 * and falls back to the part names when that finds nothing and the request gave no directory.
 * Matches gather in found_, in module and part order, and are flagged as reported. build_reply()
 * sends them, or a message when there are none.
 */
#include "epdc/views/epdc_part_open_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/views/source_request_support.hpp"
#include "host/cul_os_services.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "program/source_file_node.hpp"
#include "program/unit_debug_model.hpp"

namespace {

constexpr uint32_t not_found = 7;
constexpr uint32_t not_found_message = 173;

// The name of the part's main source: the unit's source named like the
// unit, else its first.
IString primary_source_name(EPDC_Part *part) {
  auto *unit_part = dynamic_cast<Unit_Part *>(part);
  Unit_Debug_Model *unit = unit_part != nullptr ? unit_part->debug_module() : nullptr;
  if (unit == nullptr || unit->source_files().empty())
    return IString();
  // A source named like the unit wins even when it is not first in the list. Case folding is not
  // applied here.
  for (Source_File_Node *node : unit->source_files())
    if (node->name() == unit_part->base_name())
      return node->name();
  return unit->source_files().front()->name();
}

// Compares names with one wanted name, which the caller must have folded to upper case already
// when fold is set. It holds references to that name and to the services, so both must outlive it.
class Name_Match {
public:
  Name_Match(CUL_OS_Services &os, bool fold, const IString &wanted)
      : os_(os), fold_(fold), wanted_(wanted) {}
  // NAME reduced to its file name first when REDUCE; then its stem.
  bool operator()(const IString &name, bool reduce) {
    IString base = name;
    if (reduce)
      os_.file_name(base, name);
    if (folded(base) == wanted_)
      return true;
    IString stem;
    os_.stem_of(stem, base);
    // The wanted name is not cut to its stem: asking for foo matches foo.c, but asking for foo.c
    // does not match foo.
    return folded(stem) == wanted_;
  }

private:
  IString folded(const IString &text) const { return fold_ ? IString::upperCase(text) : text; }

  CUL_OS_Services &os_;
  bool fold_;
  const IString &wanted_;
};

} // namespace

EPDC_Part_Open_Command::EPDC_Part_Open_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_PART_OPEN) {
  request.seek_body();
  const uint32_t module_id = request.get_u32();
  const uint32_t offset = request.get_u32();
  const IString name = source_requests::text_at(request, offset);
  CUL_OS_Services *os = session()->os_services();
  EPDC_Part_Table *table = model->part_table();
  IString directory, file;
  if (os != nullptr) {
    os->directory_of(directory, name);
    os->file_name(file, name);
  }
  const bool fold = !session()->is_case_sensitive();
  if (fold) {
    directory = IString::upperCase(directory);
    file = IString::upperCase(file);
  }
  std::vector<EPDC_Module *> modules;
  if (module_id == 0) {
    for (const std::unique_ptr<EPDC_Module> &each : table->modules())
      modules.push_back(each.get());
  } else if (EPDC_Module *one = table->find_module_by_id(module_id)) {
    modules.push_back(one);
  }
  // Without the services file stays empty, so the search is skipped and the request also ends as
  // not found.
  if (os != nullptr && !file.isEmpty()) {
    Name_Match matches(*os, fold, file);
    for (EPDC_Module *module : modules)
      for (EPDC_Part *part : module->parts()) {
        IString source = primary_source_name(part);
        if (!source.isEmpty() && matches(source, true))
          found_.push_back(part);
      }
    // The directory is never compared with a source's path; its one effect is to rule out this
    // second pass.
    if (found_.empty() && directory.isEmpty())
      for (EPDC_Module *module : modules)
        for (EPDC_Part *part : module->parts())
          if (matches(part->name(), false))
            found_.push_back(part);
  }
  for (EPDC_Part *part : found_)
    part->set_flags(EPDC_Part::reported);
  if (found_.empty())
    set_return_code(not_found);
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Part_Open_Command::build_reply() {
  IString text;
  const uint32_t n = uint32_t(found_.size());
  // The header and a 2-byte count make 26, then each identifier takes 2: three parts give 32. With
  // none, the message starts at 26.
  set_reply_length(26 + 2 * n);
  if (n == 0) {
    text = source_requests::message(session(), not_found_message);
    set_message_offset(26);
    add_reply_length(2 + text_wire_length(text));
  }
  // The missing part is told by the message alone.
  set_return_code(0);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u16(uint16_t(n));
  for (EPDC_Part *part : found_)
    reply->put_u16(uint16_t(part->identifier()));
  if (n == 0)
    reply->put_string(text);
  return reply;
}

std::unique_ptr<EPDC_Command> make_part_open_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Part_Open_Command>(request, model);
}
