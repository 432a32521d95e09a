// dbgdiff: runs an i386 program once under the debugger engine and once under
// gdb with the same stops, and prints every value the two show otherwise.
#include "outfile.hpp"
#include "workfolder.hpp"

#include "compare.hpp"
#include "engine_side.hpp"
#include "gdb_side.hpp"
#include "stop_script.hpp"
#include "text.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using dbgdiff::Difference;
using dbgdiff::trimmed;

constexpr const char *usage =
    "usage: dbgdiff [options] PROGRAM SCRIPT\n"
    "Runs PROGRAM (an i386 ELF program built with gcc -m32 -g) under the debugger engine\n"
    "and under gdb on qemu-i386 with the stops SCRIPT gives, compares at each stop the\n"
    "value of every expression asked and every parameter and local of the frame, and\n"
    "prints each difference as PROGRAM | STOP | EXPRESSION | engine's text | gdb's text.\n"
    "Exits 1 on a difference not listed, a listed one that no longer occurs or a\n"
    "deliberate row that accepts nothing; 2 when\n"
    "the run itself fails.\n"
    "  --known FILE       differences of faults still to mend: each must occur\n"
    "  --deliberate FILE  values the engine gives otherwise than gdb on purpose (a row\n"
    "                     \"(part PATH)\" of every stop leaves out the parts of values\n"
    "                     whose path ends in PATH, [] any element; a reason\n"
    "                     \"= TEXT | WHY\" accepts the engine's value TEXT only)\n"
    "  --name NAME        the program's name in the tables (its file name)\n"
    "  --keep             keeps the run folders (their path is printed)\n"
    "  --gone             every expression printed is one gdb has no value of\n"
    "                     (<optimized out>): each must be that, and refused by the\n"
    "                     engine as having no value\n"
    "Script lines: args WORD..., file NAME SOURCE (beside the script or the program),\n"
    "folder NAME,\n"
    "break FUNC|FILE:LINE [in LIBRARY] [if CONDITION], delete FUNC|FILE:LINE,\n"
    "continue|step|next|finish [N], stop LABEL [in FUNC], locals, print EXPR,\n"
    "backtrace, frame N, hits FUNC|FILE:LINE, steps next|step N LABEL;\n"
    "# starts a comment.\n";

// A table row: PROGRAM | STOP | EXPRESSION | REASON, "*" matching any
// program or stop.
struct Row {
  // The program field serves only for messages once loaded: read_table has already dropped the
  // rows of other programs, so listed does not compare it.
  std::string program, stop, key, reason;
  // Kept so that a row which no longer matches can be pointed to by its line in the table file.
  int line = 0;
  // A reason "= TEXT | WHY": the row holds only where the engine shows TEXT.
  std::string engine;
  // Set when a difference matches the row; a row still unset at the end is reported and makes the
  // exit status 1.
  bool seen = false;
};

// Appends the rows meant for this program or for "*" to rows. On a file that cannot be opened or a
// malformed line it prints the reason and returns false; rows read before that line stay in the
// vector, so the caller must not go on with them.
bool read_table(const std::string &path, const std::string &program, std::vector<Row> &rows) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "dbgdiff: cannot read " << path << ": " << std::strerror(errno) << "\n";
    return false;
  }
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = trimmed(line);
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> fields;
    // Cuts at the first three separators only, and what follows the third becomes the fourth field
    // whole, so a reason may itself contain " | ". For "zoo | * | cat.mood | = 1 | why" the fields
    // are "zoo", "*", "cat.mood" and "= 1 | why".
    for (size_t at = 0; fields.size() < 3;) {
      const size_t bar = line.find(" | ", at);
      if (bar == std::string::npos)
        break;
      fields.push_back(trimmed(line.substr(at, bar - at)));
      at = bar + 3;
      if (fields.size() == 3)
        fields.push_back(trimmed(line.substr(at)));
    }
    // A missing separator leaves fewer than four fields, because the remainder is pushed only
    // after the third one is found.
    if (fields.size() != 4 || fields[3].empty()) {
      std::cerr << path << ":" << number << ": not PROGRAM | STOP | EXPRESSION | REASON\n";
      return false;
    }
    std::string engine;
    if (fields[3].starts_with("= ")) {
      const size_t bar = fields[3].find(" | ");
      if (bar == std::string::npos || bar == 2) {
        std::cerr << path << ":" << number << ": not = ENGINE'S VALUE | REASON\n";
        return false;
      }
      // Skips the two characters of "= " and takes the text up to the separator: in "= 1 | why"
      // the bar is at 3, so one character, "1", is kept, and the reason shrinks to "why".
      engine = fields[3].substr(2, bar - 2);
      fields[3] = trimmed(fields[3].substr(bar + 3));
    }
    // The filter comes after the syntax checks, so a malformed row fails the whole file even when
    // it belongs to another program.
    if (fields[0] == program || fields[0] == "*")
      rows.push_back({fields[0], fields[1], fields[2], fields[3], number, engine});
  }
  return true;
}

// Returns the first row that fits, so a second row for the same difference never gets marked as
// seen. The pointer leads into the vector, which must not grow while it is in use; null means that
// no row accepts the difference.
Row *listed(std::vector<Row> &rows, const Difference &difference) {
  for (Row &row : rows)
    if ((row.stop == "*" || row.stop == difference.stop) && row.key == difference.key &&
        (row.engine.empty() || row.engine == difference.engine))
      return &row;
  return nullptr;
}

void print_difference(const char *prefix, const std::string &program, const Difference &d) {
  std::cout << prefix << program << " | " << d.stop << " | " << d.key << " | engine: " << d.engine
            << " | gdb: " << d.gdb;
  if (!d.detail.empty())
    std::cout << " (" << d.detail << ")";
  std::cout << "\n";
}

// Follows the running process's own link in /proc, so the helper script is found next to the
// executable whatever the current folder is.
std::string beside_this_program(const std::string &name) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// A file of the script that cannot be had.
struct Missing_File : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A fresh folder holding the program and the script's files.
std::string run_folder(const std::filesystem::path &base, const std::string &name,
                       const std::string &program, const dbgdiff::Stop_Script &script,
                       std::string &copied) {
  // The same name gives the same path on each call, which main needs for its two runs. The
  // program's copy is reported through copied, and the folder's path is returned.
  const std::filesystem::path folder = base / name;
  std::filesystem::create_directories(folder);
  copied = (folder / std::filesystem::path(program).filename()).string();
  // Without an overwrite option copy_file fails when the target exists, so an earlier run's folder
  // must be removed before this is called again.
  std::filesystem::copy_file(program, copied);
  for (const auto &[file, source] : script.files) {
    // A relative source is looked for beside the script first and then beside the program. An
    // absolute one replaces the script's folder when the two paths are joined, and gets no second
    // try.
    std::filesystem::path from = std::filesystem::path(script.folder) / source;
    if (std::filesystem::path(source).is_relative() && !std::filesystem::exists(from))
      from = std::filesystem::path(program).parent_path() / source;
    // The name inside the run folder may include subfolders, which must exist before the copy.
    std::filesystem::create_directories((folder / file).parent_path());
    std::error_code error;
    // The error code form keeps copy_file from throwing its own exception, so the message can give
    // both the name in the script and the path that was tried.
    std::filesystem::copy_file(from, folder / file, error);
    if (error)
      throw Missing_File("the file " + source + " (" + from.string() +
                         ") cannot be copied: " + error.message());
  }
  for (const std::string &made : script.folders)
    std::filesystem::create_directories(folder / made);
  return folder.string();
}

} // namespace

// Reads the options, the script and the tables, runs the program under the engine and then under
// gdb, and sorts each difference into deliberate, known or unlisted. Bad input ends the run early
// with 2. Once both runs are made, problems are only noted in status, so that the whole report is
// still printed before the exit code is chosen.
int main(int argc, char **argv) {
  std::vector<std::string> positional;
  std::string known_path, deliberate_path, name;
  bool keep = false, gone = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      std::cout << usage;
      return 0;
    }
    // The value is taken as it stands, even if it begins with a dash. An option in last place has
    // no value, fails this test and falls through to the branch for dashes, which then asks for
    // one.
    if ((word == "--known" || word == "--deliberate" || word == "--name") && i + 1 < argc) {
      (word == "--known"        ? known_path
       : word == "--deliberate" ? deliberate_path
                                : name) = argv[++i];
    } else if (word == "--keep") {
      keep = true;
    } else if (word == "--gone") {
      gone = true;
    } else if (word.rfind("-", 0) == 0 && word != "-") {
      // Tells an option that lacks its value from one that does not exist, as both end up here. A
      // lone "-" does not: it counts as a positional argument.
      const bool known = word == "--known" || word == "--deliberate" || word == "--name";
      std::cerr << "dbgdiff: " << (known ? "a value is needed after " : "unknown option ") << word
                << "\n"
                << usage;
      return 2;
    } else {
      positional.push_back(word);
    }
  }
  if (positional.size() != 2) {
    std::cerr << usage;
    return 2;
  }
  // Named with the reason here: the engine and gdb would each say it their own way.
  if (::access(positional[0].c_str(), R_OK) != 0) {
    std::cerr << "dbgdiff: cannot read " << positional[0] << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  // Made absolute so that its parent folder is known even for a bare file name; run_folder looks
  // there for the script's files.
  const std::string program = std::filesystem::absolute(positional[0]).string();
  // The name must be settled before the tables are read, since read_table picks rows by it.
  if (name.empty())
    name = std::filesystem::path(program).filename().string();
  std::string error;
  const dbgdiff::Stop_Script script = dbgdiff::read_stop_script(positional[1], error);
  if (!error.empty()) {
    std::cerr << "dbgdiff: " << error << "\n";
    return 2;
  }
  std::vector<Row> known, deliberate;
  // An empty path means that the option was not given, and its table stays empty. read_table has
  // already printed the reason when it fails.
  if ((!known_path.empty() && !read_table(known_path, name, known)) ||
      (!deliberate_path.empty() && !read_table(deliberate_path, name, deliberate)))
    return 2;

  // The engine's session keeps its own configuration and named objects, in a work folder that
  // ends with the run, by a signal too.
  orx::remove_pending_outputs_on_signals();
  orx::WorkFolder work;
  if (const int e = work.make("dbgdiff-"); e != 0) {
    std::cerr << "dbgdiff: cannot make a folder in " << orx::temporary_folder() << ": "
              << std::strerror(e) << "\n";
    return 2;
  }
  const std::filesystem::path base = work.path();
  // The variables below are set without overwriting, so a value already in the caller's
  // environment stays in force. They must be set before the first run to have an effect on it.
  std::filesystem::create_directories(base / "config");
  ::setenv("ORX_CONFIG_DIR", (base / "config").c_str(), 0);
  ::setenv("ORX_OBJECT_NAMESPACE", ("dbgdiff-" + std::to_string(::getpid())).c_str(), 0);
  // The emulator's random start-up bytes (the stack guard's) the same in both runs: what a
  // program leaves of them on its stack reads the same on both sides.
  ::setenv("QEMU_RAND_SEED", "1", 0);

  // Both run in the same folder, with the same arguments and environment, so
  // that the program's stack lies at the same addresses.
  std::string copied;
  std::string folder;
  try {
    folder = run_folder(base, "run", program, script, copied);
  } catch (const Missing_File &missing) {
    std::cerr << "dbgdiff: " << missing.what() << "\n";
    return 2;
  }
  // The engine goes first because the environment it reports is handed on to the gdb run.
  const auto engine = dbgdiff::run_under_engine(copied, script, folder);
  // Deleting and rebuilding the folder undoes whatever the first run wrote there, so the second
  // starts from the same files. It is also needed because the program's copy would otherwise
  // already exist.
  std::filesystem::remove_all(folder);
  // The arguments are those of the first call, so folder and copied keep their values and the
  // returned path can be ignored.
  run_folder(base, "run", program, script, copied);
  const auto gdb = dbgdiff::run_under_gdb(copied, script, folder, engine.environment,
                                          beside_this_program("dbgdiff_gdb_stops.py"));

  // Becomes 2 when gdb reports a failure or a stop is missing or misplaced, and then takes
  // precedence over the 1 that differences give.
  int status = 0;
  // Remembers the messages already printed, so a failure that gdb repeats is shown once.
  std::set<std::string> told;
  for (const std::string &failure : gdb.failures) {
    if (told.insert(failure).second)
      std::cout << "dbgdiff: " << name << ": " << failure << "\n";
    status = 2;
  }
  size_t stops = 0;
  for (const dbgdiff::Action &action : script.actions)
    if (action.kind == dbgdiff::Action::Kind::stop) {
      ++stops;
      // Stops are matched by their label in the script. One that names a function must also have
      // been reached in that function, otherwise the values compared would belong to another
      // place.
      auto reached = gdb.stops.find(action.text);
      if (reached == gdb.stops.end()) {
        std::cout << "dbgdiff: " << name << ": gdb never reached the stop " << action.text << "\n";
        status = 2;
      } else if (!action.function.empty() && reached->second.place.function != action.function) {
        std::cout << "dbgdiff: " << name << ": the stop " << action.text << " is in "
                  << (reached->second.place.exited ? "no function" : reached->second.place.function)
                  << ", not in " << action.function << " (the script is wrong)\n";
        status = 2;
      }
    }
  // Deliberate rows "(part PATH)" of any stop: parts of values left out of the comparison.
  dbgdiff::Unwritten unwritten;
  // Only rows whose stop is "*" can leave out parts; the same key under a named stop is treated as
  // an ordinary row.
  for (const Row &row : deliberate)
    if (row.stop == "*" && row.key.rfind("(part ", 0) == 0 && row.key.back() == ')') {
      // Drops the six characters of "(part " and the closing bracket: "(part x.y)" has 10
      // characters, so the 3 from index 6, "x.y", remain. A counter is added for each path, so
      // both vectors keep the same length and order.
      unwritten.paths.push_back(row.key.substr(6, row.key.size() - 7));
      unwritten.skipped.push_back(0);
    }
  std::vector<Difference> differences = dbgdiff::compare_sessions(script, engine, gdb, &unwritten);
  // A table of what gdb has no value of: gdb must have none of each, and the
  // engine must say so (the comparison holds it to the text).
  if (gone)
    for (const auto &[label, stop] : gdb.stops)
      for (const auto &[expression, value] : stop.prints)
        if (!value.value.has("gone"))
          differences.push_back({label, expression, "(a value gdb has none of, by the table)",
                                 value.text, "gdb gives a value"});
  size_t unlisted = 0, known_count = 0, deliberate_count = 0;
  for (const Difference &d : differences) {
    // The deliberate table is asked first. A difference listed in both tables therefore counts as
    // deliberate, and its known row, left unseen, is reported below as no longer differing.
    if (Row *row = listed(deliberate, d)) {
      row->seen = true;
      ++deliberate_count;
      continue;
    }
    if (Row *row = listed(known, d)) {
      row->seen = true;
      ++known_count;
      // Known differences are still printed, with a prefix, whereas deliberate ones are only
      // counted.
      print_difference("known: ", name, d);
      continue;
    }
    // Whatever neither table accepts makes the exit status 1.
    ++unlisted;
    print_difference("", name, d);
  }
  // Known rows that matched nothing also make the run fail, so the table has to shrink as faults
  // are mended.
  size_t mended = 0;
  for (const Row &row : known)
    if (!row.seen) {
      ++mended;
      std::cout << "no longer differs, take it out of " << known_path << ":" << row.line << ": "
                << row.program << " | " << row.stop << " | " << row.key << "\n";
    }
  // A deliberate row that accepted nothing would accept any later difference of its kind.
  size_t stale = 0;
  // part counts only the "(part PATH)" rows and indexes unwritten.skipped. The test below must
  // stay the same as the one that filled that vector, or counters would be read for the wrong
  // rows. With rows plain, part, plain, part, the second uses skipped[0] and the fourth
  // skipped[1].
  for (size_t i = 0, part = 0; i < deliberate.size(); ++i) {
    const Row &row = deliberate[i];
    const bool is_part =
        row.stop == "*" && row.key.rfind("(part ", 0) == 0 && row.key.back() == ')';
    // A part row has done its work if its counter is not zero, any other row if a difference was
    // matched to it. The index moves on only for part rows, because the other branch leaves it
    // alone.
    if (is_part ? unwritten.skipped[part++] != 0 : row.seen)
      continue;
    ++stale;
    std::cout << "matches nothing, take it out of " << deliberate_path << ":" << row.line << ": "
              << row.program << " | " << row.stop << " | " << row.key << "\n";
  }
  // Counts from gdb's side: a stop with two printed expressions and three locals adds 2 + 3 + 1 =
  // 6. The number of stops printed beside it comes from the script instead, so it includes stops
  // gdb never reached.
  size_t values = 0;
  for (const auto &[label, stop] : gdb.stops)
    values += stop.prints.size() + stop.locals.size() + 1;
  std::cout << name << ": " << stops << " stops, " << values << " values compared, " << unlisted
            << " differences, " << known_count << " known, " << deliberate_count << " deliberate, "
            << mended << " listed that no longer differ, " << stale
            << " deliberate that match nothing\n";
  const dbgdiff::Figures figures = dbgdiff::count_figures(script, engine, gdb);
  std::cout << name << ": values " << figures.equal << " equal, " << figures.both_none
            << " without a value on both sides, " << figures.both_refused
            << " refused on both sides, " << figures.refused << " refused by the engine, "
            << figures.different << " different; places " << figures.places_equal << " of "
            << figures.places << " equal; backtraces " << figures.frames_equal << " of "
            << figures.frames << " equal";
  // Left out when there are no hit counts, so the summary shows no "0 of 0".
  if (figures.hits != 0)
    std::cout << "; hit counts " << figures.hits_equal << " of " << figures.hits << " equal";
  std::cout << "\n";
  // Reached only after both runs and the report; the early returns above do not call keep,
  // whatever the option says.
  if (keep) {
    std::cout << "the run folders are in " << base.string() << "\n";
    work.keep();
  }
  // A run that failed gives 2 even if there are differences as well, since its comparison may be
  // incomplete.
  if (status != 0)
    return status;
  return unlisted != 0 || mended != 0 || stale != 0 ? 1 : 0;
}
