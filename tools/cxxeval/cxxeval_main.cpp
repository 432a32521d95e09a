// cxxeval: loads the C++ evaluator plug-in as the engine does and evaluates each line of
// standard input against a fake engine made from a fixture file.
#include "eval/eval_state.h"
#include "eval/evaluator_interface.h"
#include "fake_engine.h"
#include "fixture_file.h"
#include "guarded_main.hpp"
#include "win32/library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const char *const kUsage =
    "usage: cxxeval [--fixture FILE] [--repeat N] [--language N] [--test] [--update REP]\n"
    "Evaluates each line of standard input with the C++ evaluator ORXDXCX1 and prints\n"
    "the validation code, the compiled type text, the evaluation code and the result's\n"
    "value bytes in hexadecimal (- for none), separated by tabs. Without --fixture the\n"
    "debuggee has one function context and no symbols or memory.\n"
    "  --repeat N    evaluate each validated line N times\n"
    "  --language N  the request's language code (default 2)\n"
    "  --test        add the code of testing the value as a condition\n"
    "  --update REP  lines are EXPRESSION<tab>NEW VALUE: the value shown in representation\n"
    "                REP is updated; adds the update code, the memory and register writes\n"
    "                it made and the value bytes read again\n";

// Defaults describe a run without arguments: an empty fixture name means no file is opened, and
// the other members keep their values unless a flag replaces them.
struct Options {
  std::string fixture;
  unsigned long repeat = 1;
  uint32_t language = 2;
  bool test = false;
  int update = -1; // the representation of updates; -1 for none
};

// Accepts text only when strtoul consumes all of it, so "12x" and the empty string fail. A leading
// minus is refused separately because strtoul would accept it and wrap "-1" to a huge value. Range
// limits are left to the callers, and *out is untouched on failure.
bool unsignedArg(const char *text, unsigned long *out) {
  char *end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (*text == 0 || *end != 0 || text[0] == '-')
    return false;
  *out = v;
  return true;
}

// Returns the exit status for bad arguments, 2, which keeps them apart from the fixture and
// plug-in failures that return 1.
int usageError(const std::string &message) {
  std::fprintf(stderr, "cxxeval: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// The value bytes of a result: its own copy, else the object's bytes in the debuggee.
std::string valueText(const orx::cx::ValueStackItem &r, orx::cxfake::FakeEngine &engine) {
  std::vector<unsigned char> bytes;
  if (r.resultCode != 32) // no value: nothing to show
    return "-";
  if (r.value) {
    // The buffer can be larger than the value, so size decides when it is set and fits: size 4 in
    // a 16-byte buffer gives 4 bytes. A zero or oversized size falls back to the whole buffer,
    // which keeps the copy within bounds.
    const uint32_t n = r.size != 0 && r.size <= r.valueBytes ? r.size : r.valueBytes;
    bytes.assign(r.value.get(), r.value.get() + n);
  } else if (r.valueClass == 1 && r.size != 0) {
    bytes = engine.peek(r.address, r.size);
  } else if (r.valueClass == 2) {
    if (const orx::cxfake::FakeRegister *reg = engine.registerAt(r.reg))
      bytes = reg->bytes;
  }
  if (bytes.empty())
    return "-";
  std::string out;
  // Two digits and the terminator. Bytes are printed in storage order, so the int 83 (0x53)
  // appears as 53000000.
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    out += hex;
  }
  return out;
}

int run(int argc, char **argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--test") {
      o.test = true;
    } else if (a == "--update") {
      unsigned long rep = 0;
      // The bounds test comes first, so argv[i + 1] is read only when an argument follows the
      // flag.
      if (i + 1 >= argc || !unsignedArg(argv[i + 1], &rep) || rep > 15)
        return usageError("--update needs a representation from 0 to 15");
      o.update = static_cast<int>(rep);
      ++i;
    } else if (a == "--fixture" || a == "--repeat" || a == "--language") {
      if (i + 1 >= argc)
        return usageError(a + " needs a value");
      const char *v = argv[++i];
      unsigned long n = 0;
      if (a == "--fixture")
        o.fixture = v;
      else if (!unsignedArg(v, &n) || n == 0 || n > 100000000ul)
        return usageError(a + " needs a positive number, not \"" + v + "\"");
      else if (a == "--repeat")
        o.repeat = n;
      else
        o.language = static_cast<uint32_t>(n);
    } else {
      return usageError("unknown argument \"" + a + "\"");
    }
  }

  orx::cxfake::FakeEngine engine;
  // Built even without a file, since it also supplies the evaluation context. It is declared after
  // the engine it refers to, so it is destroyed first.
  orx::cxfake::FixtureFile fixture(engine);
  if (!o.fixture.empty()) {
    std::ifstream in(o.fixture);
    if (!in) {
      std::fprintf(stderr, "cxxeval: cannot open the fixture \"%s\": %s\n", o.fixture.c_str(),
                   std::strerror(errno));
      return 1;
    }
    std::string error;
    if (!fixture.load(in, &error)) {
      std::fprintf(stderr, "cxxeval: %s: %s\n", o.fixture.c_str(), error.c_str());
      return 1;
    }
  }

  HMODULE library = LoadLibraryA("ORXDXCX1");
  auto entry = library != nullptr ? reinterpret_cast<DbgEvaluatorMainEntry>(
                                        reinterpret_cast<void *>(GetProcAddress(library, "main")))
                                  : nullptr;
  if (entry == nullptr) {
    std::fprintf(stderr, "cxxeval: the evaluator ORXDXCX1 cannot be loaded\n");
    return 1;
  }
  // Start-up has two steps: the entry point receives the zeroed table and returns the initialiser,
  // which then receives the engine's services. Both tables are locals of run, so they outlive
  // every call made through them.
  DbgEvaluatorTable table{};
  DbgInitializeEntry initialize = entry(&table);
  DbgExprServiceTable services = engine.table();
  if (initialize == nullptr || initialize(&table, &services) != 1) {
    std::fprintf(stderr, "cxxeval: the evaluator did not initialise\n");
    return 1;
  }
  const DbgContext context = fixture.evaluationContext();
  std::string line;
  // A line too long for the memory left, or a read that fails, ends the run, not the input.
  std::cin.exceptions(std::ios::badbit);
  // End of input sets only eofbit and failbit, which are not in the exception mask, so it leaves
  // the loop normally.
  while (std::getline(std::cin, line)) {
    std::string newValue;
    if (o.update >= 0) {
      // Only the first tab separates the fields, and later ones stay in the new value. The line is
      // cut here so that the parser below sees the expression alone; without a tab the new value
      // is empty.
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) {
        newValue = line.substr(tab + 1);
        line.erase(tab);
      }
    }
    ExprIntRep rep = nullptr;
    if (table.DbgBuildExprIntRep(line.c_str(), context, o.language, 0, &rep) != 0) {
      std::printf("1\t\t-\t-\n");
      continue;
    }
    TypeResultInfo type = nullptr;
    const uint16_t valid = table.DbgValidateExpr(rep, context, &type);
    std::string typeText;
    if (type != nullptr) {
      const auto *t = reinterpret_cast<const orx::cx::ValueStackItem *>(type);
      if (t->typeText)
        typeText = t->typeText.get();
    }
    std::string evaluated = "-";
    std::string bytes = "-";
    // Only code 2 leads to evaluation. Other codes, such as 4 or 7, leave both columns as dashes.
    if (valid == 2) {
      for (unsigned long k = 0; k < o.repeat; ++k) {
        EvalResultInfo result = nullptr;
        const char *copy = nullptr;
        const uint16_t code = table.DbgEvaluateExpr(rep, context, &result, &copy);
        // Only the last pass is reported, and its bytes are turned into text before the result is
        // freed below.
        if (k + 1 == o.repeat) {
          evaluated = std::to_string(code);
          if (result != nullptr)
            bytes = valueText(*reinterpret_cast<const orx::cx::ValueStackItem *>(result), engine);
        }
        table.DbgFreeEvalResultInfo(result);
      }
    }
    std::printf("%u\t%s\t%s\t%s", valid, typeText.c_str(), evaluated.c_str(), bytes.c_str());
    // An expression that did not validate is never passed to the test call; 11 is printed for it,
    // the same code a class object gets.
    if (o.test)
      std::printf("\t%u", valid == 2 ? table.DbgTestExpr(rep, context) : 11u);
    if (o.update >= 0) {
      // The value's node in a tree of the result, updated as a monitor window does.
      EvalResultInfo result = nullptr;
      const char *copy = nullptr;
      TreeNodeInfo root = nullptr;
      uint16_t code = 0;
      // The engine's counters run on across lines, so they are saved here and the differences
      // printed. Updating an int in memory with "40 + 2" shows code 46, one memory write, no
      // register write and then 2a000000.
      const uint32_t memoryWrites = engine.calls[9], registerWrites = engine.calls[4];
      // Each step needs the handle the previous one filled in, so the chain stops at the first
      // failure and code stays 0.
      if (valid == 2 && table.DbgEvaluateExpr(rep, context, &result, &copy) == 32 &&
          table.DbgBuildRootNodeInfo(reinterpret_cast<TypeResultInfo>(result), &root) == 14)
        code = table.DbgUpdateTreeValue(context, result, root, static_cast<uint16_t>(o.update),
                                        newValue.c_str());
      std::printf("\t%u\t%u\t%u", code, engine.calls[9] - memoryWrites,
                  engine.calls[4] - registerWrites);
      // The node was built from the result, so it is released before it.
      table.DbgFreeTreeNodeInfo(root);
      table.DbgFreeEvalResultInfo(result);
      std::string after = "-";
      // Evaluated afresh because the earlier result was obtained before the write. This shows what
      // the debuggee now holds, even when the update was refused.
      if (valid == 2 && table.DbgEvaluateExpr(rep, context, &result, &copy) == 32)
        after = valueText(*reinterpret_cast<const orx::cx::ValueStackItem *>(result), engine);
      table.DbgFreeEvalResultInfo(result);
      std::printf("\t%s", after.c_str());
    }
    std::printf("\n");
    table.DbgFreeTypeResultInfo(type);
    table.DbgFreeExprIntRep(rep);
  }
  // Runs after every line's handles have been freed through the same table.
  table.DbgTerminate();
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  // An exception that leaves run, such as the one std::cin throws on badbit, passes through this
  // call.
  return orx::guarded_main("cxxeval", 1, [&] { return run(argc, argv); });
}
