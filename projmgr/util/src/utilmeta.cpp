// Expansion of the meta strings of action commands.
#include "iphmeta.hpp"
#include "iphplat.hpp"
#include "iphtrace.hpp"

#include <string>
#include <string_view>

namespace {

// What the single-source sequences need from one file name. Only file is quoted; path, base and
// extension are kept bare so that they can be joined.
struct SourceParts {
  bool present = false;
  IString file, path, base, extension;
};

// Steps by pointer from the first entry; the caller keeps i below count.
const LIST_OF_SOURCE_ENTRY *entryAt(const LIST_OF_SOURCE *sources, uint32_t i) {
  return &sources->entry[0] + i;
}

// Takes the first entry that is valid and has a name. Without one, or with a null list, the parts
// stay empty and their sequences expand to nothing.
SourceParts firstSource(const LIST_OF_SOURCE *sources) {
  SourceParts parts;
  for (uint32_t i = 0; sources != nullptr && i < sources->count; ++i) {
    const LIST_OF_SOURCE_ENTRY *e = entryAt(sources, i);
    if (e->valid != 1 || e->fileName == nullptr)
      continue;
    const std::string_view name = e->fileName;
    parts.present = true;
    parts.file = iphQuoted(IString(name));
    const size_t slash = name.find_last_of("\\/");
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    parts.path = slash == std::string_view::npos ? IString() : IString(name.substr(0, slash + 1));
    // The dot is looked for behind the last slash, so a dot in a folder name is no extension.
    // "src\a.b.cpp" gives path "src\", base "a.b" and extension ".cpp".
    const size_t dot = last.rfind('.');
    parts.base = IString(last.substr(0, dot));
    parts.extension = dot == std::string_view::npos ? IString() : IString(last.substr(dot));
    break;
  }
  return parts;
}

// Only traces the line; the caller has to return the error code itself.
void fail(const char *line) { IPHTrace("IphExpandMetaString", 1, "IPH3Util").write(line); }

} // namespace

// Copies plain text and replaces each "%" sequence in one pass from left to right. Inserted text
// is not scanned again, so a "%" inside a path stays as it is. Returns 0, or 87 with the part
// expanded so far in result.
extern "C" IPH_ULONG IphExpandMetaString(const IString &metaLine, const LIST_OF_SOURCE *sources,
                                         const IString &target, const IString &makefile,
                                         const IString &directory, const IString &project,
                                         const IString &runOptions, IString &result) {
  IPHTrace trace("IphExpandMetaString(const IString&,LIST_OF_SOURCE*,const IString&,const "
                 "IString&,const IString&,const IString&,const IString&,IString&)",
                 3, "IPH3Util");
  // The result is cleared before the inputs are read, so it must not be the same object as one of
  // them.
  result = IString();
  const IString qTarget = iphQuoted(target), qMakefile = iphQuoted(makefile),
                qDirectory = iphQuoted(directory), qProject = iphQuoted(project);
  const SourceParts first = firstSource(sources);
  std::string out;
  const std::string_view line = metaLine.view();
  size_t at = 0;
  for (;;) {
    const size_t percent = line.find('%', at);
    if (percent == std::string_view::npos) {
      out.append(line.substr(at));
      break;
    }
    out.append(line.substr(at, percent - at));
    if (percent + 1 >= line.size()) {
      // A lone '%' at the end is no sequence.
      fail("Found '%?' : unrecognized option. Ignoring it.");
      result = IString(std::move(out));
      return 87;
    }
    const char kind = line[percent + 1];
    at = percent + 2;
    // The letters are matched in lower case only: "%F" ends in the default branch.
    switch (kind) {
    case '%':
      out += '%';
      break;
    case 'f':
      out += first.file.str();
      break;
    case 'q':
      out += first.path.str();
      break;
    case 'n':
      out += first.base.str();
      break;
    case 'e':
      out += first.extension.str();
      break;
    case 'o':
      out += qTarget.str();
      break;
    case 't': {
      // The target cut at its last dot, then quoted as a whole.
      const unsigned dot = target.lastIndexOf('.');
      // IString counts from 1 and gives 0 for not found. "out.exe" has its dot at 4, so the first
      // three characters are kept.
      if (dot != 0)
        out += iphQuoted(target.subString(1, dot - 1)).str();
      break;
    }
    case 'm':
      out += qMakefile.str();
      break;
    case 'd':
      out += qDirectory.str();
      break;
    case 'p':
      out += qProject.str();
      break;
    case 'r':
      out += runOptions.str();
      break;
    // The text between "%a" and "%z" is the separator between sources: "%a + %z" with two valid
    // sources gives the first quoted name, " + " and the second. With no valid source the whole
    // block expands to nothing.
    case 'a': {
      const size_t close = line.find("%z", at);
      if (close == std::string_view::npos) {
        fail("Found '%a' but no matching '%z'.");
        result = IString(std::move(out));
        return 87;
      }
      IString separator(line.substr(at, close - at));
      separator.change("%%", "%");
      separator.change("%d", qDirectory);
      bool any = false;
      for (uint32_t i = 0; sources != nullptr && i < sources->count; ++i) {
        const LIST_OF_SOURCE_ENTRY *e = entryAt(sources, i);
        if (e->valid != 1 || e->fileName == nullptr)
          continue;
        // Set before a name and not after it, so that skipped entries leave no stray separator.
        if (any)
          out += separator.str();
        out += iphQuoted(IString(e->fileName)).str();
        any = true;
      }
      // Scanning goes on behind "%z"; the separator text has been used up.
      at = close + 2;
      break;
    }
    // A "%z" without an opening "%a" ends here too. Expansion stops, and what follows the sequence
    // is not looked at.
    default:
      fail("Found '%?' : unrecognized option. Ignoring it.");
      result = IString(std::move(out));
      return 87;
    }
  }
  result = IString(std::move(out));
  trace.write("MetaLine : " + metaLine);
  trace.write("Expanded : " + result);
  return 0;
}

// One "%" is enough, so "%%" counts as well.
extern "C" IPH_ULONG IphIsMetaString(const IString &text) { return text.includes('%') ? 1 : 0; }

// This is a plain search, not a parse: "%%a" answers 1 too.
extern "C" IPH_ULONG IphMetaQueryPercentAZ(const IString &text) {
  return text.includes("%a") || text.includes("%A") ? 1 : 0;
}
