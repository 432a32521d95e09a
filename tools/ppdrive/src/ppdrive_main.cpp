// ppdrive: loads a preprocessor plug-in, runs it on a source and its include
// members, and writes the call log and the output, listing and message streams.
#include "guarded_main.hpp"
#include "msgcat.h"
#include "outfile.hpp"
#include "pp_test_compiler.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Prints the option summary and hands the status back, so a caller can end with "return usage();".
// The defaults serve a bad command line, with standard error and status 2; --help passes standard
// output and 0.
int usage(std::ostream &out = std::cerr, int status = 2) {
  out << "usage: ppdrive --lib PLUGIN --entry NAME [--options TEXT] [--source "
         "FILE]\n"
         "               [--source-name NAME] the source's name in the option block\n"
         "                 (main.pli when not given)\n"
         "               [--members DIR] [--profile macro|nmacro|quil|strict]\n"
         "               [--log FILE] [--output FILE] [--listing FILE] "
         "[--messages FILE]\n"
         "               [--catalog FILE]   message texts after each message (by default\n"
         "                 the catalog beside ppdrive that the plug-in loads or that bears\n"
         "                 its name, as orxmf.msg; --catalog '' writes the numbers alone)\n"
         "               [--flags HEX]      the option block's flags byte\n"
         "               [--data-flags HEX] the option block's data flags byte\n"
         "               [--fold upper|identity] the identifier translation table\n"
         "               [--margins L,R]    left and right source margins\n"
         "               [--system N]       target system code\n"
         "               [--option-length N] the option string length word (at most 65535)\n"
         "               [--script S:N:RC[:REASON],...]  the N-th call of service S\n"
         "                 (input output print report message severity get free\n"
         "                 loadmsg term) answers RC and REASON\n"
         "               [--severity NUMBER=SEV4,...]  effective severities times 4\n"
         "               [--output-limit BYTES] stop the run once the output passes BYTES\n"
         "               [--issued FILE]    each message number as the preprocessor names it,\n"
         "                 a line each, written at once (the run may not end)\n"
         "exit status: the preprocessor's return code; 1 after a finding, 2 after an error,\n"
         "             3 when the output passed --output-limit\n";
  return status;
}

// The directory comes from the running executable's link, not from argv[0] or the working
// directory: for /opt/bin/ppdrive, "orxmf.msg" gives /opt/bin/orxmf.msg. If the link cannot be
// read, the name comes back unchanged.
std::string besideProgram(const std::string &name) {
  char path[4096];
  // readlink adds no terminator, so the string below is built from the count it returns.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0)
    return name;
  std::string self(path, static_cast<size_t>(n));
  return self.substr(0, self.rfind('/') + 1) + name;
}

// An empty path means the stream was not asked for and counts as success. run relies on this when
// it passes args["log"] and the like for options that were not given.
bool write(const std::string &path, const std::string &text) {
  if (path.empty())
    return true;
  if (orx::write_file(path, text.data(), text.size()) != 0) {
    std::cerr << "ppdrive: cannot write " << path << "\n";
    return false;
  }
  return true;
}

// The message stream with each message's text from the catalog (set 1, by
// number), its %1 ... %9 replaced by the inserts.
std::string withTexts(const pp::test::PpTestCompiler &compiler, msgcat_t catalog) {
  std::string out;
  std::istringstream lines(compiler.messageStream());
  std::string line;
  // The stream's lines and the message list are walked in step, so line k must belong to message
  // k. A change that gives a message two lines in the stream would put texts under the wrong
  // numbers.
  for (const auto &m : compiler.messages()) {
    std::getline(lines, line);
    out += line + "\n";
    // With a null catalog, or a number the catalog lacks, the message keeps just its line from the
    // stream.
    const char *text = catalog ? msgcat_get(catalog, 1, m.number) : nullptr;
    if (!text)
      continue;
    std::vector<std::string> values;
    for (const auto &insert : m.inserts) {
      // Takes the text between the quotes of an insert. For 1='NAME', of 8 characters, open is 1,
      // so the value starts at 3 and has 8 - 1 - 3 = 4 characters. An insert without =' is used
      // whole.
      const auto open = insert.find("='");
      values.push_back(
          open == std::string::npos ? insert : insert.substr(open + 2, insert.size() - open - 3));
    }
    std::string resolved;
    for (const char *p = text; *p; ++p) {
      // Just one digit counts, so %12 is insert 1 followed by "2". A % before anything else, %0
      // included, is copied as it stands, and a number past the last insert becomes nothing.
      if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
        const auto k = static_cast<size_t>(p[1] - '1');
        resolved += k < values.size() ? values[k] : std::string();
        ++p;
      } else {
        resolved += *p;
      }
    }
    out += "    " + resolved + "\n";
  }
  return out;
}

// The catalog the preprocessor's messages come from, when no --catalog names one: the one it
// loaded (LOADMSG ORXMF is orxmf.msg) or else the one of its plug-in's name (orxnmac.so has
// orxnmac.msg), when it lies beside ppdrive.
std::string defaultCatalog(const pp::test::PpTestCompiler &compiler, const std::string &lib) {
  std::string stem = compiler.messagePrefix();
  if (stem.empty()) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    stem = lib.substr(lib.rfind('/') + 1);
    // Cuts at the first dot, not the last: "orxnmac.so" gives "orxnmac". With no dot, find gives
    // npos and min keeps the full length.
    stem.resize(std::min(stem.size(), stem.find('.')));
  }
  // The cast to unsigned char matters because tolower is undefined for negative values, which a
  // plain char may hold.
  for (char &c : stem)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string path = besideProgram(stem + ".msg");
  // An empty result is no error: messagesWithTexts then returns the message stream without texts.
  return !stem.empty() && ::access(path.c_str(), R_OK) == 0 ? path : std::string();
}

// The message stream, with the catalog's texts when there is one; --catalog '' asks for the
// numbers alone.
std::string messagesWithTexts(const pp::test::PpTestCompiler &compiler,
                              std::map<std::string, std::string> &args, const std::string &lib) {
  // Looked up with count before any args["catalog"], since operator[] would insert the key. This
  // is what tells --catalog '' (numbers alone) from no --catalog at all (the default is searched
  // for).
  const bool named = args.count("catalog") != 0;
  const std::string name = named ? args["catalog"] : defaultCatalog(compiler, lib);
  if (name.empty())
    return compiler.messageStream();
  // A catalog that cannot be opened costs the texts but not the run: the complaint goes to
  // standard error, withTexts gets the null handle, and the exit status is unaffected.
  msgcat_t catalog = msgcat_open(name.c_str());
  if (!catalog)
    std::cerr << "ppdrive: cannot read the catalog " << name << "\n";
  std::string text = withTexts(compiler, catalog);
  if (catalog)
    msgcat_close(catalog);
  return text;
}

// Empty parts in the middle are kept, but one after a final separator is not: "2,,72" gives three
// parts, "2,72," gives two, and an empty text gives none.
std::vector<std::string> split(const std::string &text, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, by))
    parts.push_back(part);
  return parts;
}

// The whole text must be a number, so "12x" fails. A number too large for long does not fail here:
// strtol answers the nearest limit, and the caller's range check has to refuse it. value may be
// changed even when the result is false.
bool number(const std::string &text, long &value, int base = 10) {
  if (text.empty())
    return false;
  char *end = nullptr;
  value = std::strtol(text.c_str(), &end, base);
  return *end == '\0';
}

// Names match exactly, in lower case; an unknown one gives nullopt, which makes applySettings
// refuse the whole --script.
std::optional<pp::test::Service> serviceNamed(const std::string &name) {
  using pp::test::Service;
  static const std::map<std::string, Service> names = {
      {"input", Service::Input},   {"output", Service::Output},   {"print", Service::Print},
      {"report", Service::Report}, {"message", Service::Message}, {"severity", Service::Severity},
      {"get", Service::Get},       {"free", Service::Free},       {"loadmsg", Service::Loadmsg},
      {"term", Service::Term}};
  const auto it = names.find(name);
  if (it == names.end())
    return std::nullopt;
  return it->second;
}

// Option-block settings and scripted answers from the command line.
bool applySettings(pp::test::PpTestCompiler &compiler, std::map<std::string, std::string> &args) {
  // A false return can leave earlier settings already applied. That does no harm as long as the
  // caller gives up the run, as run does. value is scratch space shared by the single-number
  // options.
  long value = 0;
  PP_OPTION_BLOCK &options = compiler.options();
  if (args.count("flags")) {
    // Read as hexadecimal, so "80" is 128. The range check comes before the cast, which would
    // otherwise cut 100 (256) down to 0.
    if (!number(args["flags"], value, 16) || value < 0 || value > 255)
      return false;
    options.flags = static_cast<uint8_t>(value);
  }
  if (args.count("fold")) {
    // The identifier translation table: upper-casing (the default) or one that keeps every byte.
    static uint8_t identity[256];
    // The table is static because the option block keeps a pointer to it, which is used after this
    // function has returned.
    for (int i = 0; i < 256; ++i)
      identity[i] = static_cast<uint8_t>(i);
    if (args["fold"] == "identity")
      options.fold_table = identity;
    else if (args["fold"] != "upper")
      return false;
  }
  if (args.count("data-flags")) {
    if (!number(args["data-flags"], value, 16) || value < 0 || value > 255)
      return false;
    options.data_flags = static_cast<uint8_t>(value);
  }
  if (args.count("margins")) {
    const auto parts = split(args["margins"], ',');
    long left = 0, right = 0;
    if (parts.size() != 2 || !number(parts[0], left) || !number(parts[1], right))
      return false;
    options.left_margin = static_cast<int16_t>(left);
    options.right_margin = static_cast<int16_t>(right);
  }
  if (args.count("system")) {
    if (!number(args["system"], value))
      return false;
    options.target_system = static_cast<int16_t>(value);
  }
  if (args.count("script"))
    for (const auto &item : split(args["script"], ',')) {
      // For example, input:3:8:4 makes the third INPUT call answer return code 8 and reason 4;
      // input:3:8 leaves the reason 0.
      const auto parts = split(item, ':');
      long n = 0, rc = 0, reason = 0;
      const auto service = parts.empty() ? std::nullopt : serviceNamed(parts[0]);
      // The size tests must stay ahead of the parts[1] and parts[2] reads, as an item may have
      // fewer parts.
      if (!service || parts.size() < 3 || parts.size() > 4 || !number(parts[1], n) ||
          !number(parts[2], rc) || (parts.size() == 4 && !number(parts[3], reason)))
        return false;
      compiler.script(*service, static_cast<int>(n), static_cast<int32_t>(rc),
                      static_cast<int32_t>(reason));
    }
  if (args.count("severity"))
    for (const auto &item : split(args["severity"], ',')) {
      // The right side is already the severity times 4, so 8658=8 gives message 8658 the effective
      // severity 2.
      const auto parts = split(item, '=');
      long message = 0, severity = 0;
      if (parts.size() != 2 || !number(parts[0], message) || !number(parts[1], severity))
        return false;
      compiler.overrideSeverity(static_cast<int32_t>(message), static_cast<int16_t>(severity));
    }
  return true;
}

// Parses the options, sets up the compiler, loads the plug-in, runs it, then writes the streams
// and picks the exit status. Most option values are checked before dlopen, so a mistake in them
// ends the run with no plug-in code executed.
int run(int argc, char **argv) {
  // Help is recognized only as the sole argument; beside others, --help is reported as an unknown
  // option.
  if (argc == 2 && std::string(argv[1]) == "--help")
    return usage(std::cout, 0);
  static const std::set<std::string> kKeys = {
      "lib",      "entry",       "options",      "source",   "members",       "profile",
      "log",      "output",      "listing",      "messages", "catalog",       "flags",
      "margins",  "system",      "data-flags",   "fold",     "option-length", "script",
      "severity", "source-name", "output-limit", "issued"};
  std::map<std::string, std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    // rfind with position 0 tests for a prefix. A new option needs its name in kKeys as well as in
    // the usage text.
    if (key.rfind("--", 0) != 0 || !kKeys.count(key.substr(2))) {
      std::cerr << "ppdrive: "
                << (key.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") << key
                << "\n";
      return usage();
    }
    if (i + 1 >= argc) {
      std::cerr << "ppdrive: " << key << " needs a value\n";
      return usage();
    }
    // The next word is taken as the value whatever it looks like, even if it starts with "--" or
    // is empty. An option given twice keeps its last value.
    args[key.substr(2)] = argv[++i];
  }
  if (!args.count("lib") || !args.count("entry")) {
    std::cerr << "ppdrive: --lib and --entry are needed\n";
    return usage();
  }

  pp::test::PpTestCompiler compiler;
  long value = 0;
  if (args.count("profile")) {
    const auto profile = pp::test::profileNamed(args["profile"]);
    if (!profile)
      return usage();
    compiler.setProfile(*profile);
  }
  if (args.count("options"))
    compiler.setOptionString(args["options"]);
  if (!applySettings(compiler, args))
    return usage();
  if (args.count("source")) {
    std::ifstream in(args["source"], std::ios::binary);
    if (!in) {
      std::cerr << "ppdrive: cannot read " << args["source"] << ": " << std::strerror(errno)
                << "\n";
      return 2;
    }
    std::vector<std::string> records;
    std::string line;
    // A source too large for the memory left ends the run, not the source.
    in.exceptions(std::ios::badbit);
    // getline itself catches an allocation failure and sets badbit. Without the exception mask the
    // loop would end as at the end of the file, and a shortened source would be run. The normal
    // end sets other bits and does not throw.
    while (std::getline(in, line)) {
      // The file is opened in binary mode, so a CR LF line still has its CR here; one is dropped,
      // lest it become part of the record.
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      records.push_back(line);
    }
    compiler.setSource(std::move(records));
  }
  if (args.count("members"))
    compiler.setMemberFolder(args["members"]);
  if (args.count("source-name"))
    compiler.setSourceName(args["source-name"]);

  // A bare name means the plug-in beside ppdrive, not one from the loader's search path; a name
  // with a slash is used as given.
  std::string lib = args["lib"];
  if (lib.find('/') == std::string::npos)
    lib = besideProgram(lib);
  // RTLD_NOW makes an unresolved symbol fail here, with a message, instead of in the middle of the
  // run.
  void *handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::cerr << "ppdrive: cannot load " << lib << ": " << dlerror() << "\n";
    return 2;
  }
  auto entry = reinterpret_cast<PP_ENTRY>(dlsym(handle, args["entry"].c_str()));
  if (!entry) {
    std::cerr << "ppdrive: no entry " << args["entry"] << " in " << lib << "\n";
    dlclose(handle);
    return 2;
  }
  if (args.count("option-length")) {
    // A 32-bit word, read as its preprocessor reads it; past 65535 no compiler's option
    // string has storage behind it.
    if (!number(args["option-length"], value) || value < INT32_MIN || value > 65535)
      return usage();
    compiler.setOptionLength(static_cast<int32_t>(value));
  }
  if (args.count("output-limit")) {
    if (!number(args["output-limit"], value) || value <= 0)
      return usage();
    // The callback runs later, inside compiler.run, so it captures a copy and not the shared
    // value.
    const long limit = value;
    compiler.setOutputLimit(static_cast<size_t>(limit), [limit] {
      std::fprintf(stderr, "ppdrive: the output passed %ld bytes; the run is stopped\n", limit);
      // _Exit flushes no stdio buffers and runs no destructors, hence the explicit flush. The
      // process ends inside the callback, so the log, output, listing and message files, written
      // after the run, are not produced.
      std::fflush(stdout);
      std::_Exit(3);
    });
  }
  std::FILE *issued = nullptr;
  if (args.count("issued")) {
    issued = std::fopen(args["issued"].c_str(), "w");
    if (!issued) {
      std::cerr << "ppdrive: cannot write " << args["issued"] << ": " << std::strerror(errno)
                << "\n";
      dlclose(handle);
      return 2;
    }
    // Flushed after each number, so that the lines survive the _Exit of the output limit. The
    // callback holds the raw handle, which must stay open until compiler.run has returned.
    compiler.onMessageNamed([issued](int32_t number) {
      std::fprintf(issued, "%d\n", static_cast<int>(number));
      std::fflush(issued);
    });
  }
  // The log and the output records are kept only when a file was named for them. The output limit
  // works without --output too.
  compiler.keepCallLog(args.count("log") != 0);
  compiler.keepOutputs(args.count("output") != 0);
  compiler.run(entry);
  // From here on entry must not be called; what follows reads its results from compiler.
  dlclose(handle);
  if (issued && std::fclose(issued) != 0) {
    std::cerr << "ppdrive: cannot write " << args["issued"] << "\n";
    return 2;
  }

  // The chain stops at the first file that fails, and later ones are not written. The return code
  // and findings are still printed before the status 2. A missing option yields an empty path
  // here, which write skips.
  bool ok = write(args["log"], compiler.callLog()) &&
            write(args["output"], compiler.outputStream()) &&
            write(args["listing"], compiler.listingStream()) &&
            write(args["messages"], messagesWithTexts(compiler, args, lib));
  std::printf("return code %d, reason code %d\n", compiler.control()->return_code,
              compiler.control()->reason_code);
  // What the preprocessor left in the flags byte, when the run set it.
  if (args.count("flags"))
    std::printf("option flags byte %02X\n", compiler.options().flags);
  for (const auto &finding : compiler.findings())
    std::printf("finding: %s\n", finding.c_str());
  // The order sets the precedence: a failed write (2) outranks a finding (1), and a finding
  // outranks the preprocessor's return code, even a higher one such as 8.
  if (!ok)
    return 2;
  if (!compiler.findings().empty())
    return 1;
  // The preprocessor's verdict is the run's, as a compiler's return code is its exit status.
  return std::clamp(static_cast<int>(compiler.control()->return_code), 0, 255);
}

} // namespace

int main(int argc, char **argv) {
  // Done before run, so that it is in place when the first output file is written.
  orx::remove_pending_outputs_on_signals();
  // Memory that runs out in the driver itself is an error of its own, as a source it cannot read.
  return orx::guarded_main("ppdrive", 2, [&] { return run(argc, argv); });
}
