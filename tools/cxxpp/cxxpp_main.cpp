// cxxpp: runs the evaluator's preprocessor on C source, through the driver as
// the evaluator does, and prints its expansion or its tokens.
#include "driver/fe_driver.h"
#include "driver/fe_file.h"
#include "driver/fe_listing.h"
#include "driver/fe_messages.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_file_table.h"
#include "fe/fe_ident.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_options.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_token.h"
#include "fe/fe_token_kinds.h"
#include "pp/pp_input.h"
#include "pp/pp_storage.h"

#include "outfile.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

void usage(FILE *out = stderr) {
  std::fprintf(out, "usage: cxxpp [-E] [-P] [--tokens [-q]] [-I dir] [-D "
                    "name[=value]] [-U name]\n"
                    "             [--assertions] [--include-once] "
                    "[--nesting N] [--ansi] [--langlvl WORD] [--digraphs]\n"
                    "             [--c++] [--margins L,R] [--sequence S1,S2] "
                    "[--trigraph-protect]\n"
                    "             [--listing FILE [--xref | --xref-full]] [--depend] file\n"
                    "With --xref the source is read as declarations, not printed, and the listing\n"
                    "gains the cross reference of the names they declare and use.\n");
}

// Set once a message of error severity or worse was reported: the run then ends with status 1.
bool gErrorSeen = false;

// Lists the source lines the preprocessor has read: each file's lines up to the one it reads
// now, an included file after its include line, and what is left of it once its includer reads
// on.
class SourceLister {
public:
  void catchUp() {
    // Files the preprocessor opened and left again since the last call are found here too.
    orx::pp::PpFileInfo info;
    while (orx::pp::ppFileInfo(seen_, info, 0) == 0)
      file(seen_++);
    orx::pp::PpSourcePosition p;
    orx::pp::ppCurrentPosition(p);
    if (p.line > 0)
      listThrough(p.file, p.line - 1);
  }
  // Every line not listed yet, the included files' where they were included.
  void finish() {
    std::vector<uint32_t> indexes;
    for (const auto &[index, f] : files_)
      if (f.readable && f.includeFile == index)
        indexes.push_back(index);
    for (uint32_t index : indexes)
      finishFile(index);
  }

private:
  struct File {
    std::vector<std::string> lines;
    uint32_t listed = 0;
    uint32_t listingIndex = 0;
    uint32_t includeFile = 0;
    uint32_t includeLine = 0;
    bool readable = false;
    bool finished = false;
  };

  File &file(uint32_t index) {
    auto it = files_.find(index);
    if (it != files_.end())
      return it->second;
    File &f = files_[index];
    orx::pp::PpFileInfo info;
    if (orx::pp::ppFileInfo(index, info, 1) != 0)
      return f;
    f.includeFile = info.includeFile;
    f.includeLine = info.includeLine;
    std::string_view kept;
    if (orx::pp::ppFileText(index, kept)) {
      // A FIFO or a device: what the preprocessor read of it, as a second open finds nothing.
      f.readable = true;
      for (size_t at = 0; at < kept.size();) {
        const size_t end = std::min(kept.find('\n', at), kept.size() - 1) + 1;
        f.lines.emplace_back(kept.substr(at, end - at));
        at = end;
      }
    } else {
      FeInputFile in(info.fullPath.c_str(), true);
      if (in.failed)
        return f;
      f.readable = true;
      std::string line;
      char buffer[512];
      while (in.readLine(buffer, sizeof buffer)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
          f.lines.push_back(line);
          line.clear();
        }
      }
      if (!line.empty())
        f.lines.push_back(line);
    }
    f.listingIndex = static_cast<uint32_t>(orx::fe::feFileIndex(info.name.c_str(), true));
    return f;
  }

  void listThrough(uint32_t index, uint32_t last) {
    File &f = file(index);
    if (!f.readable || f.finished)
      return;
    // An included file's lines follow its include line.
    if (f.includeFile != index && f.listed == 0)
      listThrough(f.includeFile, f.includeLine);
    for (auto &[child, c] : files_)
      if (child != index && c.readable && !c.finished && c.includeFile == index &&
          c.includeLine < last && c.includeLine >= f.listed) {
        listLines(f, c.includeLine);
        finishFile(child);
      }
    listLines(f, last);
  }

  void finishFile(uint32_t index) {
    File &f = files_[index];
    for (auto &[child, c] : files_)
      if (child != index && c.readable && !c.finished && c.includeFile == index) {
        listLines(f, c.includeLine);
        finishFile(child);
      }
    listLines(f, static_cast<uint32_t>(f.lines.size()));
    f.finished = true;
  }

  static void listLines(File &f, uint32_t last) {
    last = std::min<uint32_t>(last, static_cast<uint32_t>(f.lines.size()));
    for (; f.listed < last; ++f.listed) {
      const std::string &text = f.lines[f.listed];
      listingWriteSource(text.data(), text.size(), f.listingIndex, f.listed + 1);
    }
  }

  std::map<uint32_t, File> files_;
  uint32_t seen_ = 0;
};

SourceLister *gLister = nullptr;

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
  // The lines before the message's come first in the listing.
  if (gLister)
    gLister->catchUp();
  const char *inserts[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i)
    if (d.inserts[i])
      inserts[i] = d.inserts[i]->c_str();
  if (d.fromPreprocessor) {
    // A file by its path on disk, a text by its name.
    const char *name =
        d.filePath.empty() ? orx::fe::feFileName(d.position.fileIndex) : d.filePath.c_str();
    std::fprintf(stderr, "%s:%u:%u: %d (pp %d)", name, d.position.line, d.position.column, d.number,
                 d.ppNumber);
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
    if (gLister)
      gLister->catchUp();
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

// The source read as a run of simple declarations, each declared; what does not parse is
// reported and passed over.
void readDeclarations(orx::fe::FeTokenList &list) {
  using namespace orx::fe;
  feParserContext().tokens = &list;
  feDiagnosticServices().currentToken = [&list] { return list.cursor; };
  if (!list.cursor)
    feFetchTokens(list);
  while (feSkipStatementSeparators()) {
    if (!feDeclareNextStatement())
      feAdvanceToken();
    if (gLister)
      gLister->catchUp();
  }
  feDiagnosticServices().currentToken = nullptr;
  feParserContext().tokens = nullptr;
}

int run(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) {
      usage(stdout);
      return 0;
    }
  // The declarations' names, for --xref.
  orx::fe::FeIdentTables tables;
  orx::fe::feSetIdentTables(&tables);
  struct TablesReset {
    ~TablesReset() { orx::fe::feSetIdentTables(nullptr); }
  } tablesReset;
  orx::fe::feSetDiagnosticSink(printFeDiagnostic);
  feUseCatalogMessages();
  std::unique_ptr<FeDriver> driver = feCreateDriver();
  orx::fe::FeSettings &s = driver->settings;
  orx::fe::FePpOptions &pp = driver->ppOptions;
  orx::fe::feEvaluatorOptions(s, pp);
  bool tokens = false;
  bool quiet = false;
  std::string file;
  std::string listingPath;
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
        std::fprintf(stderr, "cxxpp: a value is needed after %s\n", opt);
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
    } else if (a == "--listing") {
      listingPath = value("--listing");
      driver->ppOptions.keepStreamTexts = true; // the listing lists a FIFO's text from there
      options.optList(on());
      options.optSource(on());
    } else if (a == "--xref") {
      options.optXref(on());
    } else if (a == "--xref-full") {
      options.optXrefFull(on()); // every name, referenced or not
    } else if (a == "--depend") {
      options.optMakedep(on()); // the dependency file NAME.u beside the source
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::fprintf(stderr, "cxxpp: unknown option %s\n", a.c_str());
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
    if (gLister)
      gLister->catchUp();
    std::fwrite(text.data(), 1, text.size(), stdout);
  };
  // The listing: cxxpp is the driver that makes it and turns it on.
  std::unique_ptr<FeListing> listing;
  SourceLister lister;
  struct ListerReset {
    ~ListerReset() { gLister = nullptr; }
  } listerReset;
  if (s.list && !listingPath.empty()) {
    static std::string primaryName; // the file table keeps the text, not a copy
    primaryName = file;
    orx::fe::feFileTableReset();
    orx::fe::feFileTableStart(primaryName.c_str());
    FeListingSettings &ls = feListingSettings();
    ls.listingRequested = true;
    ls.listSource = s.source;
    ls.xrefCommandLine = s.xref;
    ls.attrLevel = s.attr;
    ls.summaryList = true;
    listing = std::make_unique<FeListing>();
    listing->path = listingPath;
    listingFile = listing.get();
    listingActive = true;
    orx::fe::feDiagnosticSettings().listingOpen = true;
    orx::fe::feDiagnosticSettings().messagesToListing = s.source;
    gLister = &lister;
  }
  auto endListing = [&] {
    if (!listing)
      return;
    lister.finish();
    gLister = nullptr;
    feListingWriteFileSection();
    feListingWriteXref();
    listingSummary();
    listing.reset();
  };
  orx::fe::FeTokenList list;
  if (!feBeginSource(list, file.c_str())) {
    endListing();
    return 1;
  }
  if (tokens) {
    const int rc = printTokens(*driver, quiet);
    endListing();
    return rc ? rc : gErrorSeen ? 1 : 0;
  }
  if (listing && s.xref) {
    readDeclarations(list);
    endListing();
    return gErrorSeen ? 1 : 0;
  }
  orx::pp::ppDrainInput(hooks.expansionSink);
  endListing();
  return gErrorSeen ? 1 : 0;
}

// The heap holds the macros and tokens of a run, a few megabytes written once and kept: page
// by page, its faults were a tenth of a run on the C library's headers. It is grown once by a
// pad and asked for huge pages, so that a few faults map it; no trim gives them back. Two
// things would keep the spans that the run uses in small pages: the heap's first megabyte or
// so lying before a huge page's boundary, and a small page mapped in a span before the advice.
// So the break is first moved up to a page short of a boundary, and the probe that grows the
// heap is large: the allocator's marks of it go in that page and far up the pad.
void prepareHeap() {
  constexpr size_t kPad = size_t{32} << 20;
  constexpr size_t kProbe = size_t{24} << 20;
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  constexpr uintptr_t kPage = 4096;
  char *const start = static_cast<char *>(sbrk(0));
  if (start == reinterpret_cast<char *>(-1))
    return;
  const uintptr_t at = reinterpret_cast<uintptr_t>(start);
  uintptr_t from = (at + kHuge - 1) & ~(kHuge - 1);
  if (from - at < kPage)
    from += kHuge;
  // Never touched: the allocator takes the break's move as another's and goes on from it.
  if (sbrk(static_cast<intptr_t>(from - kPage - at)) == reinterpret_cast<void *>(-1))
    return;
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kPad)); // the probe from the heap
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kPad));
  mallopt(M_TOP_PAD, static_cast<int>(kPad));
  // More than the top holds yet: the heap grows by the probe and the pad.
  void *volatile probe = std::malloc(kProbe); // kept as a call
  std::free(probe);
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  char *const top = static_cast<char *>(sbrk(0));
  if (top != reinterpret_cast<char *>(-1) && reinterpret_cast<uintptr_t>(top) > from)
    madvise(reinterpret_cast<void *>(from), reinterpret_cast<uintptr_t>(top) - from, MADV_HUGEPAGE);
}

} // namespace

// The preprocessor's stop when its storage runs out.
constexpr int kPpNoStorage = 79;

int main(int argc, char **argv) {
  prepareHeap();
  orx::remove_pending_outputs_on_signals();
  try {
    int rc = run(argc, argv);
    orx::pp::ppLeaveForExit();
    return rc;
  } catch (const orx::fe::FeStopException &) {
    std::fprintf(stderr, "cxxpp: stopped after an unrecoverable message\n");
    return 1;
  } catch (const FeFatalStop &stop) {
    std::fprintf(stderr, "cxxpp: stopped (%d)\n", stop.reason());
    return FeFatalStop::code();
  } catch (const orx::pp::PpFatalStop &stop) {
    std::fprintf(stderr, "cxxpp: stopped (%d)\n", stop.code);
    // The preprocessor's storage ran out (message 3088 told so): as below.
    return stop.code == kPpNoStorage ? 1 : FeFatalStop::code();
  } catch (const std::bad_alloc &) {
    std::fflush(stdout);
    std::fprintf(stderr, "cxxpp: 3088: %s\n", feStorageMessageText().c_str());
    return 1;
  } catch (int) {
    std::fprintf(stderr, "cxxpp: internal assertion failed\n");
    return FeFatalStop::code();
  }
}
