// The twin written as it is made: the program's sections, then the DWARF's
// units translated one by one into the HLL block, each written when it is
// done, then the symbols and the headers, and the file put in place whole.
//
// The debug data is HLL (NB04, level 6) rather than CodeView: the engine's
// HLL reader carries more of what the DWARF says. Its compile information
// names each unit's language, so a C or C++ unit binds the C++ evaluator,
// where the CodeView reader calls every unit C; it reads typedefs, per-unit
// type tables, frame, register and static variables, blocks and flat
// addresses, 31-bit lengths and type indices and names of any length, and C
// structures with member names, offsets and bit fields, where the CodeView
// reader keeps a unit's global data only when it lies in the unit's code.
#include "call_frames.hpp"
#include "code_symbols.hpp"
#include "dbgtwin.hpp"
#include "dbgtwin/twin_records.hpp"
#include "dropped.hpp"
#include "dwarf_entry.hpp"
#include "dwarf_unit.hpp"
#include "elf_program.hpp"
#include "hll_directory.hpp"
#include "pe_twin.hpp"
#include "twin_output.hpp"

#include <dwarf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dbgtwin {

namespace {

bool same_file(const std::string &a, const std::string &b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A DWARF handle of the program's, ended when it goes.
struct Own_Dwarf {
  explicit Own_Dwarf(Elf *elf) : dwarf(dwarf_begin_elf(elf, DWARF_C_READ, nullptr)) {}
  ~Own_Dwarf() {
    if (dwarf != nullptr) {
      forget_abbreviations(); // the handle's abbreviations go with it
      dwarf_end(dwarf);
    }
  }
  Own_Dwarf(const Own_Dwarf &) = delete;
  Own_Dwarf &operator=(const Own_Dwarf &) = delete;
  Dwarf *dwarf;
};

// The HLL block of every compilation unit, and the rows of the program's table of calls
// in CALL_TARGETS; false with ERROR set when the DWARF breaks off. The functions' frame
// bases come from the call-frame rows FRAMES (of .debug_frame and .eh_frame) where these
// hold them.
bool translate_units(const Elf_Program &program, Hll_Directory &directory, Dropped &dropped,
                     const Frame_Rows (&frames)[2], Bytes &call_targets, std::string &error) {
  Section_Map sections(twin_sections(program));
  Storage_Reader storage(program.dwarf(), program.elf(), dropped, &frames[0], &frames[1]);
  const Function_Addresses functions(program);
  Function_Claims claims;
  // The units' scopes are found on the same walk. What each unit's walk read is read again
  // where a unit translated needs it.
  Scope_Tables scopes(program.dwarf());
  const Structure_Definitions definitions(
      program.dwarf(), claims, [&program](Dwarf_Off unit) { program.unit_read(unit); }, &scopes);
  program.forget_pages();
  // The link runs the pieces of every back-end object together; with one
  // such object they are its units' (the back end writes a DWARF unit for
  // each code section; the types hold no mark of where an object's piece
  // ends).
  std::optional<Backend_Records> records = read_backend_records(program.elf());
  if (records && records->units > 1) {
    dropped.note("HLL records of more than one back-end unit");
    records.reset();
  }
  if (records)
    for (const Elf_Symbol &symbol : program.symbols())
      if (symbol.function)
        records->functions.emplace_back(symbol.address, std::string(symbol.name));
  std::vector<Dwarf_Die> backend_units; // translated together, as one
  Dwarf_CU *unit = nullptr;
  Dwarf_Half version = 0;
  uint8_t unit_type = 0;
  Dwarf_Die cu;
  int status;
  while ((status = dwarf_get_units(program.dwarf(), unit, &unit, &version, &unit_type, &cu,
                                   nullptr)) == 0) {
    if (dwarf_tag(&cu) != DW_TAG_compile_unit) {
      dropped.note("type and partial units");
      continue;
    }
    uint8_t address_size = 0;
    if (dwarf_cu_info(unit, nullptr, nullptr, nullptr, nullptr, nullptr, &address_size, nullptr) !=
            0 ||
        address_size != 4) {
      dropped.note("units of other address sizes");
      continue;
    }
    if (records && written_by_backend(&cu)) {
      backend_units.push_back(cu);
      continue;
    }
    // The library keeps what it reads of a unit (its line table, its location
    // expressions) as long as the handle it read it through: each unit is read
    // through one of its own, ended with the unit.
    Own_Dwarf own(program.elf());
    Dwarf_Die own_cu;
    Dwarf_Die *read =
        own.dwarf != nullptr && dwarf_offdie(own.dwarf, dwarf_dieoffset(&cu), &own_cu) != nullptr
            ? &own_cu
            : &cu;
    std::optional<Hll_Subsections> translated =
        translate_unit(read, sections, storage, definitions, dropped, claims, &functions, &scopes);
    if (translated)
      append(call_targets, translated->call_targets);
    if (translated && !directory.add_unit(*translated)) {
      dropped.note("units beyond the 65535th");
      break;
    }
    // A block past 31 bits cannot be a twin's: the image's end says so.
    if (directory.size() > INT32_MAX)
      break;
    // What the unit read is read again where a later unit needs it.
    program.unit_read(dwarf_dieoffset(&cu));
  }
  if (status >= 0 && records) {
    std::optional<Hll_Subsections> translated =
        translate_backend_units(backend_units, sections, storage, definitions, dropped, *records);
    if (translated && !directory.add_unit(*translated))
      dropped.note("units beyond the 65535th");
  }
  if (status < 0) {
    error = std::string("its DWARF cannot be read: ") + dwarf_errmsg(-1);
    return false;
  }
  return true;
}

} // namespace

bool is_i386_program(const std::string &path) { return is_i386_executable(path); }

std::string without_debug_data(const std::string &program_path) {
  std::string error;
  std::unique_ptr<Elf_Program> program = Elf_Program::open(program_path, error, false);
  if (program == nullptr || program->dwarf() != nullptr)
    return {};
  return program_path + " " + Elf_Program::no_dwarf_text;
}

Report write_twin(const std::string &program_path, const std::string &output,
                  Without_Dwarf without_dwarf, Image_Kind kind) {
  Report report;
  std::string error;
  std::unique_ptr<Elf_Program> program =
      Elf_Program::open(program_path, error, without_dwarf == Without_Dwarf::refused);
  if (program == nullptr) {
    report.error = program_path + " " + error;
    return report;
  }
  if (same_file(program_path, output)) {
    report.error = output + " is the program itself";
    return report;
  }
  const bool with_debug_data = program->dwarf() != nullptr;
  Dropped dropped_tables;
  if (!with_debug_data)
    report.without_debug_data = program_path + " " + Elf_Program::no_dwarf_text;
  Twin_Output out;
  if (const int e = out.open(output); e != 0) {
    report.error = output + " cannot be written: " + std::strerror(e);
    return report;
  }
  // Without DWARF, code of a library is still walked through and named by
  // its call-frame information and symbols: a block of those tables alone.
  Bytes frames, functions;
  if (!with_debug_data && without_dwarf == Without_Dwarf::frames_and_symbols) {
    frames = call_frame_table(*program, dropped_tables);
    functions = code_symbol_table(*program);
  }
  const bool tables_alone = !frames.empty() || !functions.empty();
  Pe_Writer image(*program, with_debug_data || tables_alone, kind == Image_Kind::library);
  if (!image.begin(out, error)) {
    report.error = program_path + ": " + error;
    return report;
  }
  program->forget_pages(); // the sections written
  Dropped dropped;
  uint64_t debug_size = 0;
  if (with_debug_data) {
    Hll_Directory directory(out);
    Bytes call_targets;
    // The stack is walked through code of every unit, and of none: the table is made first,
    // and its rows give the functions' frame bases.
    Frame_Rows frame_rows[2]; // of .debug_frame and .eh_frame
    const Bytes call_frames = call_frame_table(*program, dropped, &frame_rows[0], &frame_rows[1]);
    program->forget_pages();
    if (!translate_units(*program, directory, dropped, frame_rows, call_targets, error)) {
      report.error = program_path + ": " + error;
      return report;
    }
    if (!call_targets.empty()) {
      Bytes table;
      put32(table, static_cast<uint32_t>(call_targets.size() / 13));
      append(table, call_targets);
      directory.add_program_table(records::call_targets, table);
    }
    directory.add_program_table(records::call_frames, call_frames);
    directory.add_program_table(records::code_symbols, code_symbol_table(*program));
    debug_size = directory.finish();
  } else if (tables_alone) {
    Hll_Directory directory(out);
    if (!frames.empty())
      directory.add_program_table(records::call_frames, frames);
    if (!functions.empty())
      directory.add_program_table(records::code_symbols, functions);
    debug_size = directory.finish();
  }
  if (!image.finish(out, debug_size, error)) {
    report.error = program_path + ": " + error;
    return report;
  }
  if (const int e = out.commit(); e != 0) {
    report.error = output + " cannot be written: " + std::strerror(e);
    return report;
  }
  report.written = true;
  report.warnings = dropped.lines();
  return report;
}

} // namespace dbgtwin
