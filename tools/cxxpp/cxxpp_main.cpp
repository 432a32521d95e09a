// cxxpp: runs the evaluator's preprocessor on C source, through the driver as
// the evaluator does, and prints its expansion or its tokens.
#include "fe/fe_diagnostics.h"
#include "fe/fe_file_table.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_options.h"
#include "fe/fe_token.h"
#include "fe/fe_token_kinds.h"
#include "fe_driver.h"
#include "fe_messages.h"
#include "pp/pp_input.h"
#include "pp/pp_storage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void usage(FILE *out = stderr) {
  std::fprintf(out, "usage: cxxpp [-E] [-P] [--tokens [-q]] [-I dir] [-D "
                    "name[=value]] [-U name]\n"
                    "             [--assertions] [--include-once] "
                    "[--nesting N] [--ansi] [--langlvl WORD] [--digraphs]\n"
                    "             [--c++] [--margins L,R] [--sequence S1,S2] "
                    "[--trigraph-protect] [--depend] file\n");
}

// Set once a message of error severity or worse was reported: the run then ends with status 1.
bool gErrorSeen = false;

// The catalog text of message N with its inserts filled (empty when the catalog has none).
std::string messageText(int n, const char *i1, const char *i2, const char *i3) {
  const auto &text = orx::fe::feDiagnosticServices().messageText;
  return text ? text(n, i1, i2, i3, true) : std::string();
}

void printText(const std::string &text) {
  if (!text.empty())
    std::fprintf(stderr, ": %s", text.c_str());
  std::fputc('\n', stderr);
}

// Every message comes through the front end's diagnostics: preprocessor messages as
// "file:line:column: number (pp n) [inserts]: text", the others as "cxxpp: number [inserts]: text".
void printFeDiagnostic(const orx::fe::FeDiagnostic &d) {
  const char *inserts[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i)
    if (d.inserts[i])
      inserts[i] = d.inserts[i]->c_str();
  if (d.fromPreprocessor) {
    std::fprintf(stderr, "%s:%u:%u: %d (pp %d)", orx::fe::feFileName(d.position.fileIndex),
                 d.position.line, d.position.column, d.number, d.ppNumber);
    for (const char *insert : inserts)
      std::fprintf(stderr, " [%s]", insert ? insert : "");
  } else {
    std::fprintf(stderr, "cxxpp: %d", d.number);
    for (const char *insert : inserts)
      if (insert)
        std::fprintf(stderr, " [%s]", insert);
  }
  if (d.level >= 8)
    gErrorSeen = true;
  printText(messageText(d.number, inserts[0], inserts[1], inserts[2]));
}

std::string fileName(uint32_t file) {
  orx::pp::PpFileInfo info;
  return orx::pp::ppFileInfo(file, info, 0) == 0 ? info.name : std::string();
}

int printTokens(const FeDriver &driver, bool quiet) {
  orx::fe::FeLexSettings settings;
  settings.cplusplus = driver.settings.cplusplus;
  settings.longLong = driver.settings.longlong;
  unsigned long count = 0;
  for (;;) {
    orx::pp::PpTok t = orx::pp::ppGetToken();
    if (t.kind == orx::pp::PpTokKind::End)
      break;
    orx::pp::PpLiteralMessages msgs;
    int kind = orx::fe::feTokenKind(t, settings, &msgs);
    for (auto &m : msgs)
      orx::pp::ppReport(m.first, &t, {orx::pp::PpArg(m.second), orx::pp::PpArg(m.second)});
    if (kind == 0)
      continue;
    ++count;
    if (!quiet)
      std::printf("%s:%u:%u %d %s\n", fileName(t.file).c_str(), t.line, t.column, kind,
                  t.text.c_str());
  }
  if (quiet)
    std::printf("%lu\n", count);
  return 0;
}

int run(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) {
      usage(stdout);
      return 0;
    }
  orx::fe::feSetDiagnosticSink(printFeDiagnostic);
  feUseCatalogMessages();
  std::unique_ptr<FeDriver> driver = feCreateDriver();
  orx::fe::FeSettings &s = driver->settings;
  orx::fe::FePpOptions &pp = driver->ppOptions;
  orx::fe::feEvaluatorOptions(s, pp);
  bool tokens = false;
  bool quiet = false;
  std::string file;
  orx::fe::FeOptionReceiver &options = *driver->receiverHolder.receiver;
  auto on = [] {
    orx::fe::FeOptionArg a;
    a.on = true;
    return a;
  };
  auto text = [](const std::string &t, uint32_t entryValue = 0) {
    orx::fe::FeOptionArg a;
    a.text = t.c_str();
    a.entryValue = entryValue;
    return a;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char *opt) -> std::string {
      if (a.size() > std::strlen(opt))
        return a.substr(std::strlen(opt));
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "-E") {
    } else if (a == "-P") {
      options.optP(on());
    } else if (a == "--tokens") {
      tokens = true;
    } else if (a == "-q") {
      quiet = true;
    } else if (a.rfind("-I", 0) == 0) {
      std::string dir = value("-I");
      options.optInclude(text(dir));
    } else if (a.rfind("-D", 0) == 0) {
      std::string def = value("-D");
      options.optDefine(text(def));
    } else if (a.rfind("-U", 0) == 0) {
      std::string name = value("-U");
      options.optDefine(text(name, 1));
    } else if (a == "--assertions") {
      driver->ppOptions.assertions = true; // no option writes it
    } else if (a == "--margins" || a == "--sequence") {
      // No option writes these; the block's fields are set directly.
      unsigned first = 0;
      unsigned last = 0;
      std::string range = value(a.c_str());
      if (std::sscanf(range.c_str(), "%u,%u", &first, &last) != 2 || first == 0 || last < first) {
        usage();
        return 2;
      }
      if (a == "--margins") {
        driver->ppOptions.margins = true;
        driver->ppOptions.leftMargin = first;
        driver->ppOptions.rightMargin = last;
      } else {
        driver->ppOptions.sequence = true;
        driver->ppOptions.sequenceFirst = first;
        driver->ppOptions.sequenceLast = last;
      }
    } else if (a == "--trigraph-protect") {
      driver->ppOptions.trigraphProtection = true; // no option writes it
    } else if (a == "--include-once") {
      options.optOnce(on());
    } else if (a == "--nesting") {
      orx::fe::FeOptionArg n;
      n.value = std::atoi(value("--nesting").c_str());
      options.optNestinc(n);
    } else if (a == "--ansi") {
      options.optLanglvl(text("ansi"));
    } else if (a == "--langlvl") {
      std::string word = value("--langlvl"); // ansi, compat or extended
      options.optLanglvl(text(word));
    } else if (a == "--digraphs") {
      options.optDigraph(on());
    } else if (a == "--c++") {
      options.optCplusplusMode(on());
    } else if (a == "--depend") {
      options.optMakedep(on()); // the dependency file NAME.u beside the source
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      usage();
      return 2;
    } else {
      file = a;
    }
  }
  if (file.empty()) {
    usage();
    return 2;
  }
  orx::fe::feApplyOptions(s, pp);
  orx::fe::feOptionsDone(s);

  FeDriverHooks &hooks = feDriverHooks();
  hooks.expansionSink = [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  };
  orx::fe::FeTokenList list;
  if (!feBeginSource(list, file.c_str()))
    return 1;
  if (tokens) {
    const int rc = printTokens(*driver, quiet);
    return rc ? rc : gErrorSeen ? 1 : 0;
  }
  orx::pp::ppDrainInput(hooks.expansionSink);
  return gErrorSeen ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
  try {
    int rc = run(argc, argv);
    orx::pp::ppTerminate();
    return rc;
  } catch (const orx::fe::FeStopException &) {
    std::fprintf(stderr, "cxxpp: stopped after an unrecoverable message\n");
    return 1;
  } catch (const FeFatalStop &stop) {
    std::fprintf(stderr, "cxxpp: stopped (%d)\n", stop.reason());
    return FeFatalStop::code();
  } catch (const orx::pp::PpFatalStop &stop) {
    std::fprintf(stderr, "cxxpp: stopped (%d)\n", stop.code);
    return FeFatalStop::code();
  } catch (int) {
    std::fprintf(stderr, "cxxpp: internal assertion failed\n");
    return FeFatalStop::code();
  }
}
