// cxxpp: runs the evaluator's preprocessor on C source and prints its expansion or its tokens.
#include "fe/fe_token_kinds.h"
#include "pp/preprocessor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: cxxpp [-E] [-P] [--tokens [-q]] [-I dir] [-D name[=value]] [-U name]\n"
               "             [--assertions] [--include-once] [--nesting N] [--ansi] [--digraphs]\n"
               "             [--c++] file\n");
}

void printDiagnostic(const orx::pp::PpDiagnostic &d) {
  std::fprintf(stderr, "%s:%u:%u: %d (pp %d)", d.fileName.c_str(), d.line, d.column, d.message,
               d.ppNumber);
  for (const std::string &s : d.inserts)
    std::fprintf(stderr, " [%s]", s.c_str());
  std::fputc('\n', stderr);
}

} // namespace

int main(int argc, char **argv) {
  orx::pp::PpOptions options;
  bool tokens = false;
  bool quiet = false;
  bool cplusplus = false;
  std::string file;
  std::vector<std::string> defines;
  std::vector<std::string> undefines;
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
      options.lineDirectives = false;
    } else if (a == "--tokens") {
      tokens = true;
    } else if (a == "-q") {
      quiet = true;
    } else if (a.rfind("-I", 0) == 0) {
      options.includeDirs.push_back(value("-I"));
    } else if (a.rfind("-D", 0) == 0) {
      defines.push_back(value("-D"));
    } else if (a.rfind("-U", 0) == 0) {
      undefines.push_back(value("-U"));
    } else if (a == "--assertions") {
      options.assertions = true;
    } else if (a == "--include-once") {
      options.includeOnce = true;
    } else if (a == "--nesting") {
      options.nestingLimit = std::atoi(value("--nesting").c_str());
    } else if (a == "--ansi") {
      options.languageLevel = 0;
    } else if (a == "--digraphs") {
      options.digraphs = true;
    } else if (a == "--c++") {
      cplusplus = true;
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
  orx::pp::Preprocessor pp(options, printDiagnostic);
  for (const std::string &d : defines)
    pp.defineMacro(d);
  for (const std::string &u : undefines)
    pp.undefineMacro(u);
  if (!pp.startFile(file))
    return 1;
  if (!tokens) {
    pp.drain([](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); });
    return 0;
  }
  orx::fe::FeLexSettings settings;
  settings.cplusplus = cplusplus;
  settings.longLong = options.longLong;
  unsigned long count = 0;
  for (;;) {
    orx::pp::PpTok t = pp.getToken();
    if (t.kind == orx::pp::PpTokKind::End)
      break;
    orx::pp::PpLiteralMessages msgs;
    int kind = orx::fe::feTokenKind(t, settings, &msgs);
    for (auto &m : msgs)
      pp.report(m.first, &t, {orx::pp::PpArg(m.second), orx::pp::PpArg(m.second)});
    if (kind == 0)
      continue;
    ++count;
    if (!quiet)
      std::printf("%s:%u:%u %d %s\n", pp.fileName(t.file).c_str(), t.line, t.column, kind,
                  t.text.c_str());
  }
  if (quiet)
    std::printf("%lu\n", count);
  return 0;
}
