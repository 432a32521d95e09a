// ppdrive: loads a preprocessor plug-in, runs it on a source and its include
// members, and writes the call log and the output, listing and message streams.
#include "msgcat.h"
#include "pp_test_compiler.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

int usage() {
  std::cerr << "usage: ppdrive --lib PLUGIN --entry NAME [--options TEXT] [--source "
               "FILE]\n"
               "               [--members DIR] [--profile macro|nmacro|quil|strict]\n"
               "               [--log FILE] [--output FILE] [--listing FILE] "
               "[--messages FILE]\n"
               "               [--catalog FILE]   message texts after each message\n";
  return 2;
}

std::string besideProgram(const std::string &name) {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0)
    return name;
  std::string self(path, static_cast<size_t>(n));
  return self.substr(0, self.rfind('/') + 1) + name;
}

bool write(const std::string &path, const std::string &text) {
  if (path.empty())
    return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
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
  for (const auto &m : compiler.messages()) {
    std::getline(lines, line);
    out += line + "\n";
    const char *text = catalog ? msgcat_get(catalog, 1, m.number) : nullptr;
    if (!text)
      continue;
    std::vector<std::string> values;
    for (const auto &insert : m.inserts) {
      const auto open = insert.find("='");
      values.push_back(
          open == std::string::npos ? insert : insert.substr(open + 2, insert.size() - open - 3));
    }
    std::string resolved;
    for (const char *p = text; *p; ++p) {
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

} // namespace

int main(int argc, char **argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key.rfind("--", 0) != 0 || i + 1 >= argc)
      return usage();
    args[key.substr(2)] = argv[++i];
  }
  for (const auto &[key, value] : args)
    if (key != "lib" && key != "entry" && key != "options" && key != "source" && key != "members" &&
        key != "profile" && key != "log" && key != "output" && key != "listing" &&
        key != "messages" && key != "catalog")
      return usage();
  if (!args.count("lib") || !args.count("entry"))
    return usage();

  pp::test::PpTestCompiler compiler;
  if (args.count("profile")) {
    const auto profile = pp::test::profileNamed(args["profile"]);
    if (!profile)
      return usage();
    compiler.setProfile(*profile);
  }
  if (args.count("options"))
    compiler.setOptionString(args["options"]);
  if (args.count("source")) {
    std::ifstream in(args["source"], std::ios::binary);
    if (!in) {
      std::cerr << "ppdrive: cannot read " << args["source"] << "\n";
      return 2;
    }
    std::vector<std::string> records;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      records.push_back(line);
    }
    compiler.setSource(std::move(records));
  }
  if (args.count("members"))
    compiler.setMemberFolder(args["members"]);

  std::string lib = args["lib"];
  if (lib.find('/') == std::string::npos)
    lib = besideProgram(lib);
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
  compiler.run(entry);
  dlclose(handle);

  bool ok = write(args["log"], compiler.callLog()) &&
            write(args["output"], compiler.outputStream()) &&
            write(args["listing"], compiler.listingStream()) &&
            write(args["messages"], args.count("catalog") ? [&] {
              msgcat_t catalog = msgcat_open(args["catalog"].c_str());
              if (!catalog)
                std::cerr << "ppdrive: cannot read the catalog " << args["catalog"] << "\n";
              std::string text = withTexts(compiler, catalog);
              if (catalog)
                msgcat_close(catalog);
              return text;
            }()
                                                              : compiler.messageStream());
  std::printf("return code %d, reason code %d\n", compiler.control()->return_code,
              compiler.control()->reason_code);
  for (const auto &finding : compiler.findings())
    std::printf("finding: %s\n", finding.c_str());
  if (!ok)
    return 2;
  return compiler.findings().empty() ? 0 : 1;
}
