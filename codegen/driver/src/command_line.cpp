// The back end's command line.
#include "driver/backend.h"

#include "driver/messages.h"
#include "driver/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Turns the program's arguments into the fields of backend_options and backend_files in one pass
// from left to right. Words that do not look like options are collected as input names; an option
// other than -? and -D takes the argument after it as its value. After the pass, the four inputs
// come either from the collected names or from the -F base with suffixes added. A mistake ends the
// run through command_line_error, which prints the usage too only if g_usage_wanted was set first.
const char kUsage[] =
    "usage: backend [-O object] [-A listing] [-C code-listing] [-I level] [-T O|W|S|L]\n"
    "               [-S source] [-E D|E] [-?] [-D] (-F base | WH WI W WS)\n"
    "  -F base   reads base.wh, base.wi, base.w and base.ws (or the four names given)\n"
    "  -O        writes the object file; -A the assembler listing; -C the code listing\n"
    "            (with -O)\n"
    "  -I level  optimisation: 0 gives level 1, 1 level 2, 2 and 3 level 3\n"
    "  -T        target: O and W OMF objects, S and L ELF objects\n"
    "  -S        the source name that messages show\n"
    "  -E D      prints no messages (-E E prints them again)\n"
    "  -D        ignores the rest of the command line\n";

// Set when the command line asks for help or lacks its inputs: the error is
// followed by the usage.
bool g_usage_wanted = false;

// The back end's own line names no word: standard error says which one was wrong, before it.
[[noreturn]] void command_line_error(const std::string &why) {
  // Options take effect as they are read, so -E D silences only the mistakes found after it.
  if (!backend_options.messages_suppressed)
    std::fprintf(stderr, "backend: %s\n", why.c_str());
  // The one %s takes the source name, which msg_severe_error supplies itself, so the argument
  // stays empty.
  msg_severe_error("%s : severe error : The command line passed to the back end is not correct.\n",
                   "", g_usage_wanted ? kUsage : nullptr);
}

// An empty argument counts as an option so that it is refused instead of being taken as a file
// name. A leading '/' also marks an option, so an absolute path is accepted only as an option's
// value.
bool is_option(const std::string &arg) {
  return arg.empty() || arg[0] == '-' || arg[0] == '/' || arg[0] == '(';
}

} // namespace

void backend_parse_command_line(int argc, char **argv) {
  BackendOptions &o = backend_options;
  BackendFiles &f = backend_files;
  std::string seen;
  std::string names[4];
  int name_count = 0;
  bool have_base = false;
  g_usage_wanted = argc <= 1;
  // Help is asked for, not a mistake: the usage alone, and success.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!is_option(arg)) {
      if (name_count == 4)
        command_line_error("unexpected argument " + arg + " after four file names");
      names[name_count++] = arg;
      continue;
    }
    // An empty argument has no option word: a command-line error.
    std::string word = arg.empty() ? std::string() : arg.substr(1);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char &c : word)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The word must be a single letter, so a value joined to its option, as in -Ofile, is refused.
    if (word.size() != 1 || std::string("AOI?DFSTCE").find(word[0]) == std::string::npos)
      command_line_error(arg.empty() ? "empty argument" : "unknown option " + arg);
    if (seen.find(word[0]) != std::string::npos)
      command_line_error("option " + arg + " given twice");
    char letter = word[0];
    seen += letter;
    if (letter == '?')
      continue;
    // Only the scan stops here: the checks after the loop still run, so the inputs must come
    // before -D.
    if (letter == 'D')
      break;
    if (i + 1 >= argc) {
      g_usage_wanted = true;
      command_line_error("option " + arg + " needs a value");
    }
    // The value is taken whatever it looks like: "-O -A" names the object file "-A".
    std::string value = argv[++i];
    char first = value.empty() ? 0 : value[0];
    switch (letter) {
    case 'A':
      o.listing_wanted = true;
      f.listing_name = value;
      break;
    case 'O':
      o.object_wanted = true;
      f.object_name = value;
      break;
    case 'I':
      // Only the first character counts, and anything outside 0 to 3, an empty value included,
      // gives level 1.
      o.opt_level = first == '0' ? 1 : first == '1' ? 2 : (first == '2' || first == '3') ? 3 : 1;
      break;
    case 'F':
      f.base_name = value;
      have_base = true;
      break;
    case 'S': {
      f.source_name = value;
      f.have_source = true;
      auto dot = value.rfind('.');
      // Cuts at the last dot: "a.b.c" gives "a.b".
      f.source_stem = dot == std::string::npos ? value : value.substr(0, dot);
      f.source_stem_length = static_cast<int16_t>(f.source_stem.size());
      msg_set_source_name(value.c_str());
      break;
    }
    case 'T':
      switch (first) {
      case 'O':
      case 'o':
        o.target = 1;
        break;
      case 'W':
      case 'w':
        o.target = 2;
        break;
      case 'S':
      case 's':
        o.target = 3;
        break;
      case 'L':
      case 'l':
        o.target = 3;
        // S and L share target 3; this flag alone tells them apart.
        o.target_l_variant = true;
        break;
      default:
        command_line_error("-T " + value + ": the target is O, W, S or L");
      }
      break;
    case 'C':
      o.second_listing_wanted = true;
      f.second_listing_name = value;
      break;
    case 'E':
      if (first == 'D' || first == 'd')
        o.messages_suppressed = true;
      else if (first == 'E' || first == 'e')
        o.messages_suppressed = false;
      else
        command_line_error("-E " + value + ": D or E");
      break;
    default:
      break;
    }
  }
  // Four bare names win over -F. With fewer, the base is used if there is one, and the names given
  // are left aside.
  if (name_count != 4) {
    if (!have_base) {
      g_usage_wanted = true;
      command_line_error(name_count == 0 ? "no input: -F base or four file names"
                                         : "four file names, or -F base, are needed");
    }
    static const char *const suffixes[4] = {".wh", ".wi", ".w", ".ws"};
    for (int k = 0; k < 4; ++k)
      f.inputs[k] = f.base_name + suffixes[k];
  } else {
    for (int k = 0; k < 4; ++k)
      f.inputs[k] = names[k];
  }
  // Tested after the loop because -C may come before -O.
  if (o.second_listing_wanted && !o.object_wanted)
    command_line_error("-C needs -O");
}
