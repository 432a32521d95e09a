// Addresses and memory of the context's process.
#include "cul/cul_buffer.hpp"
#include "eval/evaluation_context.hpp"
#include "eval/scope_node.hpp"
#include "idsl/address_range.hpp"
#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "idsl/section.hpp"
#include "images/image_file.hpp"
#include "program/debuggee_program.hpp"
#include "program/unit_scope.hpp"
#include "services_routines.hpp"

#include <algorithm>
#include <cstring>

namespace services {

namespace {

// The modules of the address space that the context's program holds as its own.
template <class Visit> void for_program_modules(DbgContext context, Visit visit) {
  Address_Space *space = address_space_of(context);
  Debuggee_Program *program = context->program_object();
  if (space == nullptr || program == nullptr)
    return;
  CUL_Pointer_List<Module> &modules = space->modules();
  for (uint32_t i = 0; i < modules.count(); ++i) {
    Module *module = modules.at(i);
    if (module != nullptr && program->module_for(module) != nullptr && !visit(*module))
      return;
  }
}

// Bytes from the address up to the end of the 32-bit address space.
uint32_t clipped_length(uint32_t address, uint32_t length) {
  uint64_t room = (uint64_t{1} << 32) - address;
  return uint32_t(std::min<uint64_t>(length, room));
}

} // namespace

// The image path of the module whose unit holds the context's scope; null
// when the scope has no unit.
const IString *context_image(DbgContext context) {
  Scope_Node *scope = scope_of(context);
  while (scope != nullptr && scope->parent() != nullptr)
    scope = scope->parent();
  auto *owner = scope == nullptr ? nullptr : static_cast<Unit_Scope_Owner *>(scope->owner());
  return owner == nullptr ? nullptr : &owner->module_name();
}

uint16_t get_section_address(DbgContext context, uint32_t section, uint32_t *address) {
  if (context == nullptr || address == nullptr)
    return cannot_answer;
  // Section numbers are an image's own: those of the context's module (each
  // shared library has sections of the same numbers); without one, the last
  // image's that has it.
  const IString *image = context_image(context);
  uint16_t code = cannot_answer;
  bool own = false;
  for_program_modules(context, [&](Module &module) {
    const bool is_own =
        image != nullptr && module.image() != nullptr && module.image()->name() == *image;
    if (own && !is_own)
      return true;
    CUL_Pointer_List<Section> &sections = module.sections();
    for (uint32_t i = 0; i < sections.count(); ++i)
      if (sections.at(i) != nullptr && sections.at(i)->number() == section) {
        *address = sections.at(i)->start().address().low_word();
        code = done;
        own = is_own;
      }
    return true; // a later image may answer again
  });
  return code;
}

uint16_t get_module_base(DbgContext context, uint32_t *base) {
  if (context == nullptr || base == nullptr)
    return cannot_answer;
  uint16_t code = cannot_answer;
  for_program_modules(context, [&](Module &module) {
    *base = module.load_base();
    code = done;
    return false;
  });
  return code;
}

uint16_t convert_address(DbgContext context, uint32_t selector, uint32_t offset, uint32_t *flat) {
  Address_Space *space = address_space_of(context);
  if (space == nullptr || flat == nullptr)
    return cannot_answer;
  std::unique_ptr<Address_Location> location =
      space->make_segmented_location(Address_Range(Unsigned_Bits(selector), Unsigned_Bits(offset)));
  if (location == nullptr)
    return cannot_answer;
  *flat = location->address().low_word();
  return done;
}

uint16_t get_segmented_address(DbgContext, uint32_t, uint16_t *, uint32_t *) {
  // No address space of this engine gives a segmented form of a flat address.
  return cannot_answer;
}

uint16_t read_memory(DbgContext context, uint32_t address, uint32_t length, void *buffer,
                     uint32_t *count) {
  Address_Space *space = address_space_of(context);
  if (space == nullptr || count == nullptr || (buffer == nullptr && length != 0))
    return cannot_answer;
  CUL_Buffer bytes;
  uint32_t read =
      length == 0 ? 0 : space->read(bytes, Unsigned_Bits(address), clipped_length(address, length));
  // Never more than the caller asked for, whatever the space reports.
  read = std::min({read, length, bytes.length()});
  *count = read;
  if (read != 0)
    std::memcpy(buffer, bytes.bytes(), read);
  return read == length && length != 0 ? done : short_transfer;
}

uint16_t write_memory(DbgContext context, uint32_t address, uint32_t length, const void *bytes,
                      uint32_t *count) {
  Address_Space *space = address_space_of(context);
  if (space == nullptr || count == nullptr || (bytes == nullptr && length != 0))
    return cannot_answer;
  std::unique_ptr<Address_Location> location = space->make_location(Unsigned_Bits(address));
  if (location == nullptr)
    return cannot_answer;
  // Code sections are protected.
  Section *section = location->section();
  if (section != nullptr && section->is_code() != 0)
    return cannot_answer;
  uint32_t writable = clipped_length(address, length);
  CUL_Buffer buffer(bytes, writable);
  uint32_t written = writable == 0 ? 0 : location->write(buffer, writable, 0);
  *count = std::min(written, writable);
  return *count == length ? done : short_transfer;
}

} // namespace services
