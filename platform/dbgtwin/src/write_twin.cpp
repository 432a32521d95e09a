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
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace dbgtwin {

namespace {

bool same_file(const std::string &a, const std::string &b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A DWARF handle of the program's, ended when it goes. Made and ended one at a time: the
// library reads the program's sections into the ELF handle every DWARF handle shares.
struct Own_Dwarf {
  explicit Own_Dwarf(Elf *elf) {
    const std::lock_guard<std::mutex> lock(library_lock());
    dwarf = dwarf_begin_elf(elf, DWARF_C_READ, nullptr);
  }
  ~Own_Dwarf() {
    if (dwarf != nullptr) {
      forget_abbreviations(); // the handle's abbreviations go with it
      const std::lock_guard<std::mutex> lock(library_lock());
      dwarf_end(dwarf);
    }
  }
  Own_Dwarf(const Own_Dwarf &) = delete;
  Own_Dwarf &operator=(const Own_Dwarf &) = delete;
  Dwarf *dwarf = nullptr;
};

// Two threads translate the units where the process may run on two processors, else one.
unsigned translation_threads() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    return CPU_COUNT(&allowed) >= 2 ? 2 : 1;
  return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

// The second thread, which waits for its work: a thread woken from waiting is given a free
// processor where one is, where a thread just made starts on the one of the thread that made
// it, until the scheduler moves one of the two.
class Second_Thread {
public:
  Second_Thread() : thread_([this] { run(); }) {}
  ~Second_Thread() {
    {
      const std::lock_guard<std::mutex> lock(lock_);
      ending_ = true;
      changed_.notify_all();
    }
    thread_.join();
  }
  Second_Thread(const Second_Thread &) = delete;
  Second_Thread &operator=(const Second_Thread &) = delete;

  // Gives the thread JOB, which catches what it throws, once the one before is done.
  void start(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait(lock, [this] { return !job_ && !busy_; });
    job_ = std::move(job);
    changed_.notify_all();
  }
  // Waits until the job given is done.
  void wait() {
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait(lock, [this] { return !job_ && !busy_; });
  }

private:
  void run() {
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
      changed_.wait(lock, [this] { return ending_ || job_; });
      if (!job_)
        return;
      std::function<void()> job = std::exchange(job_, nullptr);
      busy_ = true;
      lock.unlock();
      job();
      lock.lock();
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::function<void()> job_;
  bool busy_ = false;
  bool ending_ = false;
  std::thread thread_; // last: it runs on the members before it
};

// What a thread translating units reads through that keeps what it read: each thread's own.
struct Unit_Readers {
  Storage_Reader &storage;
  Scope_Tables &scopes;
};

// What is shared by every unit's translation, read only.
struct Unit_Context {
  const Elf_Program &program;
  const Section_Map &sections;
  const Structure_Definitions &definitions;
  const Function_Claims &claims;
  const Function_Addresses &functions;
};

// One compilation unit translated, with what its translation dropped.
struct Translation {
  std::optional<Hll_Subsections> subsections;
  Dropped dropped;
  std::exception_ptr failure;
  bool done = false;
};

Translation translate_one(const Unit_Context &context, Dwarf_Die cu, const Unit_Readers &readers) {
  Translation out;
  try {
    readers.storage.report_to(out.dropped);
    // The library keeps what it reads of a unit (its line table, its location
    // expressions) as long as the handle it read it through: each unit is read
    // through one of its own, ended with the unit.
    Own_Dwarf own(context.program.elf());
    Dwarf_Die own_cu;
    Dwarf_Die *read =
        own.dwarf != nullptr && dwarf_offdie(own.dwarf, dwarf_dieoffset(&cu), &own_cu) != nullptr
            ? &own_cu
            : &cu;
    out.subsections =
        translate_unit(read, context.sections, readers.storage, context.definitions, out.dropped,
                       context.claims, &context.functions, &readers.scopes);
  } catch (...) {
    out.failure = std::current_exception();
  }
  return out;
}

// The compilation units translated, on this thread and, when given a SECOND thread with
// readers of its own, on that too, each taken in the units' order. A unit is begun only while fewer
// than two units are begun and not let go of, the one taken last among them: the memory of two
// units at most.
class Unit_Translations {
public:
  Unit_Translations(const Unit_Context &context, std::vector<Dwarf_Die> units,
                    const Unit_Readers &readers, Second_Thread *second,
                    const Unit_Readers *second_readers)
      : context_(context), units_(std::move(units)), readers_(readers), made_(units_.size()) {
    if (second != nullptr && units_.size() > 1) {
      second_ = second;
      second->start([this, second_readers] { work(*second_readers); });
    }
  }
  ~Unit_Translations() {
    {
      const std::lock_guard<std::mutex> lock(lock_);
      stopping_ = true;
      changed_.notify_all();
    }
    if (second_ != nullptr)
      second_->wait();
  }
  Unit_Translations(const Unit_Translations &) = delete;
  Unit_Translations &operator=(const Unit_Translations &) = delete;

  // The translation of the unit AT, the one after the last taken, which is let go of; this
  // thread translates the next unit to begin while it is not made.
  Translation take(size_t at) {
    std::unique_lock<std::mutex> lock(lock_);
    taken_ = at;
    changed_.notify_all();
    while (!made_[at].done) {
      if (may_begin())
        translate_next(lock, readers_);
      else
        changed_.wait(lock);
    }
    return std::move(made_[at]);
  }

private:
  static constexpr size_t most_held = 2;
  bool may_begin() const { return next_ < units_.size() && next_ < taken_ + most_held; }
  // Begins the next unit and translates it with READERS, LOCK let go of meanwhile.
  void translate_next(std::unique_lock<std::mutex> &lock, const Unit_Readers &readers) {
    const size_t unit = next_++;
    lock.unlock();
    Translation made = translate_one(context_, units_[unit], readers);
    lock.lock();
    made_[unit] = std::move(made);
    made_[unit].done = true;
  }
  void work(const Unit_Readers &readers) {
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || next_ >= units_.size() || may_begin(); });
      if (stopping_ || next_ >= units_.size())
        return;
      translate_next(lock, readers);
      changed_.notify_all();
    }
  }

  const Unit_Context &context_;
  const std::vector<Dwarf_Die> units_;
  const Unit_Readers readers_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Translation> made_; // by unit
  size_t next_ = 0;               // the next unit to begin
  size_t taken_ = 0;              // the unit taken last: those before it are let go of
  bool stopping_ = false;
  Second_Thread *second_ = nullptr;
};

// What the units' translation reads of the program besides its DWARF, made first: the
// call-frame table and the frame bases its rows give, and the functions' addresses.
struct Program_Tables {
  Frame_Rows frames[2]; // of .debug_frame and .eh_frame
  Bytes call_frames;
  std::optional<Function_Addresses> functions;
  Dropped dropped;
};

void make_program_tables(const Elf_Program &program, Program_Tables &tables) {
  tables.call_frames =
      call_frame_table(program, tables.dropped, &tables.frames[0], &tables.frames[1]);
  tables.call_frames.shrink_to_fit(); // kept while the units are translated, which hold the most
  program.forget_pages();
  tables.functions.emplace(program);
}

// The HLL block of every compilation unit, and the rows of the program's table of calls
// in CALL_TARGETS; false with ERROR set when the DWARF breaks off. The functions' frame
// bases come from the call-frame rows of TABLES where these hold them.
// SECOND, when given, translates units beside this thread; TABLES_MADE is called before
// TABLES are read, which it may still be making.
bool translate_units(const Elf_Program &program, Hll_Directory &directory, Dropped &dropped,
                     const Program_Tables &tables, const std::function<void()> &tables_made,
                     Second_Thread *second_thread, Bytes &call_targets, std::string &error) {
  Section_Map sections(twin_sections(program));
  Function_Claims claims;
  // The units' scopes are found on the same walk. What each unit's walk read is read again
  // where a unit translated needs it.
  Scope_Tables scopes(program.dwarf());
  const Structure_Definitions definitions(
      program.dwarf(), claims, [&program](Dwarf_Off unit) { program.unit_read(unit); }, &scopes);
  program.forget_pages();
  tables_made();
  const Frame_Rows *frames = tables.frames;
  const Function_Addresses &functions = *tables.functions;
  Storage_Reader storage(program.dwarf(), program.elf(), dropped, &frames[0], &frames[1]);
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
  // The units in their order: each a compilation unit to translate (its index among those),
  // one of the back end's, or one passed over, with what is dropped of it.
  struct Listed {
    Dwarf_Die cu;
    size_t unit = SIZE_MAX;
    const char *passed_over = nullptr;
    bool backend = false;
  };
  std::vector<Listed> listed;
  std::vector<Dwarf_Die> units;
  Dwarf_CU *unit = nullptr;
  Dwarf_Half version = 0;
  uint8_t unit_type = 0;
  Dwarf_Die cu;
  int status;
  while ((status = dwarf_get_units(program.dwarf(), unit, &unit, &version, &unit_type, &cu,
                                   nullptr)) == 0) {
    if (dwarf_tag(&cu) != DW_TAG_compile_unit) {
      listed.push_back({cu, SIZE_MAX, "type and partial units"});
      continue;
    }
    uint8_t address_size = 0;
    if (dwarf_cu_info(unit, nullptr, nullptr, nullptr, nullptr, nullptr, &address_size, nullptr) !=
            0 ||
        address_size != 4) {
      listed.push_back({cu, SIZE_MAX, "units of other address sizes"});
      continue;
    }
    if (records && written_by_backend(&cu)) {
      listed.push_back({cu, SIZE_MAX, nullptr, true});
      continue;
    }
    listed.push_back({cu, units.size()});
    units.push_back(cu);
  }
  if (status < 0)
    error = std::string("its DWARF cannot be read: ") + dwarf_errmsg(-1);
  std::vector<Dwarf_Die> backend_units; // translated together, as one
  bool ended = false;                   // no unit after is written
  {
    const Unit_Context context{program, sections, definitions, claims, functions};
    // A second thread reads the program's handle with this one: it is given its abbreviations
    // first, and readers of its own.
    const bool two = second_thread != nullptr && units.size() > 1;
    if (two)
      read_all_abbreviations(program.dwarf());
    std::optional<Storage_Reader> second_storage;
    std::optional<Scope_Tables> second_scopes;
    std::optional<Unit_Readers> second;
    if (two) {
      second_storage.emplace(program.dwarf(), program.elf(), dropped, &frames[0], &frames[1]);
      second_scopes.emplace(&scopes);
      scopes.make_canonical_names(definitions.canonical_names());
      second_scopes->make_canonical_names(definitions.canonical_names());
      second.emplace(Unit_Readers{*second_storage, *second_scopes});
    }
    Unit_Translations translations(context, std::move(units), Unit_Readers{storage, scopes},
                                   two ? second_thread : nullptr, second ? &*second : nullptr);
    for (const Listed &item : listed) {
      if (item.passed_over != nullptr) {
        dropped.note(item.passed_over);
        continue;
      }
      if (item.backend) {
        backend_units.push_back(item.cu);
        continue;
      }
      Translation translation = translations.take(item.unit);
      if (translation.failure)
        std::rethrow_exception(translation.failure);
      dropped.add(translation.dropped);
      std::optional<Hll_Subsections> &translated = translation.subsections;
      if (translated)
        append(call_targets, translated->call_targets);
      if (translated && !directory.add_unit(*translated)) {
        dropped.note("units beyond the 65535th");
        ended = true;
        break;
      }
      // A block past 31 bits cannot be a twin's: the image's end says so.
      if (directory.size() > INT32_MAX) {
        ended = true;
        break;
      }
      // What the unit read is read again where a later unit needs it.
      Dwarf_Die read = item.cu;
      program.unit_read(dwarf_dieoffset(&read));
    }
  }
  storage.report_to(dropped);
  if (ended)
    status = 0; // the units after are not read
  if (status >= 0 && records) {
    std::optional<Hll_Subsections> translated =
        translate_backend_units(backend_units, sections, storage, definitions, dropped, *records);
    if (translated && !directory.add_unit(*translated))
      dropped.note("units beyond the 65535th");
  }
  if (status < 0)
    return false;
  error.clear();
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
  // Made here, it waits for its work by the time it is given any (Second_Thread).
  std::optional<Second_Thread> second_thread;
  if (with_debug_data && translation_threads() > 1)
    second_thread.emplace();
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
    Program_Tables tables;
    // Whatever ends this block, the second thread's work on the tables ends first.
    struct Tables_Done {
      Second_Thread *thread;
      ~Tables_Done() {
        if (thread != nullptr)
          thread->wait();
      }
    } tables_done{second_thread ? &*second_thread : nullptr};
    // With two threads, the program's tables are made on the second while this one gathers
    // the structure definitions: they read nothing of each other's.
    std::exception_ptr tables_failure;
    if (second_thread)
      second_thread->start([&] {
        try {
          make_program_tables(*program, tables);
        } catch (...) {
          tables_failure = std::current_exception();
        }
      });
    else
      make_program_tables(*program, tables);
    const auto tables_made = [&] {
      if (second_thread)
        second_thread->wait();
      if (tables_failure)
        std::rethrow_exception(tables_failure);
      dropped.add(tables.dropped);
    };
    if (!translate_units(*program, directory, dropped, tables, tables_made,
                         second_thread ? &*second_thread : nullptr, call_targets, error)) {
      report.error = program_path + ": " + error;
      return report;
    }
    if (!call_targets.empty()) {
      Bytes table;
      put32(table, static_cast<uint32_t>(call_targets.size() / 13));
      append(table, call_targets);
      directory.add_program_table(records::call_targets, table);
    }
    directory.add_program_table(records::call_frames, tables.call_frames);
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
