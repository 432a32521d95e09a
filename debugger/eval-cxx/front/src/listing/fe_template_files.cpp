// Template instantiation files: the recorders and the writer that merges the
// records into the companion files.
#include "fe_template_files.h"

#include "crtsys.h"
#include "driver/fe_driver.h"
#include "driver/fe_file.h"
#include "driver/fe_paths.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_file_table.h"
#include "fe/fe_ident.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_token_kinds.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace orx::fe {
namespace {

// Every stamped line begins with a slash and an asterisk, ten digits, an
// asterisk and a slash.
constexpr size_t kStampLength = 14;

// The added byte holds a terminating zero, so the result also serves callers that measure it with
// strlen, as feAddInstantiationRecord does.
std::unique_ptr<char[]> copyText(std::string_view text) {
  auto out = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(out.get(), text.data(), text.size());
  out[text.size()] = 0;
  return out;
}

// The accepted shape is fixed: the opening marks at 0 and 1, digits at 2 to 11, the closing marks
// at 12 and 13. The length test comes first, so the later positions exist when they are read. The
// fixed width also lets writeBuckets compare two stamps as plain text.
bool isStamped(std::string_view line) {
  if (line.size() < kStampLength || line.substr(0, 2) != "/*" ||
      line.substr(12, 2) != "*/")
    return false;
  for (size_t i = 2; i < 12; ++i)
    if (line[i] < '0' || line[i] > '9')
      return false;
  return true;
}

// An empty path does not count as relative, and neither does one with a drive letter, even when no
// separator follows the colon.
bool isRelative(std::string_view path) {
  return !path.empty() && path[0] != '\\' && path[0] != '/' &&
         !(path.size() > 1 && path[1] == ':');
}

// Both texts must hold at least N characters; a terminating zero does not stop the loop.
bool equalNoCase(const char *a, const char *b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // The unsigned cast keeps characters above 127 from reaching tolower as negative values, for
    // which its behaviour is undefined.
    const auto x = static_cast<unsigned char>(a[i]),
               y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y))
      return false;
  }
  return true;
}

// What the types of an instantiation use becomes a dependency of FILE.
void noteTypeUse(FeType *type, uint32_t file, int depth = 0) {
  // The depth limit bounds the recursion: a chain of derived or function types is followed for 64
  // steps below the starting type and then dropped silently.
  if (!type || depth > 64)
    return;
  // A class ends the walk: it is noted as a whole and its members are not visited here.
  if (FeClassType *cls = type->asClass()) {
    feNoteClassUse(file, *cls);
    return;
  }
  // For a function type both the result and each parameter count. A function that returns a
  // pointer to class A and takes a class B thus notes A, through the pointer's base, and B.
  if (auto *f = dynamic_cast<FeFunctionType *>(type)) {
    noteTypeUse(f->result, file, depth + 1);
    for (const FeParamEntry &p : f->params)
      noteTypeUse(p.type, file, depth + 1);
    return;
  }
  if (type->isDerivedType())
    noteTypeUse(static_cast<FeDerivedType *>(type)->base, file, depth + 1);
}

uint32_t bucketOf(const std::string &name, const FeFileEntry &entry) {
  // A setting of 0 counts as one bucket, which avoids a remainder by zero and puts every name in
  // bucket 0.
  const uint32_t count = entry.bucketSetting ? entry.bucketSetting : 1;
  return feHash(name) % count;
}

struct OldLine {
  std::string text;
  bool undeclared = false;
};

// The old file's lines, whole however long; false when it cannot be read.
bool readOldFile(const std::string &name, std::vector<OldLine> &lines) {
  FeInputFile in(name.c_str(), false);
  if (in.failed || !in.isOpen)
    return false;
  bool undeclared = false;
  char buffer[1000];
  std::string line;
  for (;;) {
    line.clear();
    bool got = false;
    bool ended = false;
    // A line longer than the buffer comes in pieces; they are joined again.
    while (char *piece = in.readLine(buffer, sizeof buffer)) {
      got = true;
      const size_t n = std::strlen(piece);
      line.append(piece, n);
      if (n && piece[n - 1] == '\n') {
        ended = true;
        break;
      }
    }
    // Nothing was read in this round, which is the end of a file whose last line had its newline.
    // An empty line still counts as read, since its piece holds the newline.
    if (!got)
      break;
    if (ended)
      line.pop_back();
    if (line == "#pragma undeclared")
      undeclared = true;
    else if (line != "#pragma defineonly")
      lines.push_back({line, undeclared});
    // A last line without a newline has been stored by now, and nothing can follow it.
    if (!ended)
      break;
  }
  in.close();
  return true;
}

void writeLine(FeFile &out, std::string_view text) {
  out.write(text.data(), text.size());
  out.write("\n", 1);
}

// Both lines must be stamped and equally long, which writeBuckets checks before the call. The
// stamps are left out, so an include whose file time alone has changed still matches.
bool sameInclude(const OldLine &o, const FeDependencyRecord &r) {
  const size_t n = o.text.size() - kStampLength;
  const char *a = o.text.c_str() + kStampLength;
  const char *b = r.text.get() + kStampLength;
  // The path starts at 24: 14 characters of stamp and 10 for the include directive with its
  // opening quote. The drive of that path decides whether letter case matters.
  const std::string path =
      o.text.size() > 24 ? o.text.substr(24) : std::string();
  return pathDriveIsKind2(path) ? std::memcmp(a, b, n) == 0
                                : equalNoCase(a, b, n);
}

// The include lines of the dependency records; false when no implementation
// file resolves.
bool makeIncludeLines(FeDriver &driver, FeFileEntry &e) {
  const std::string cwd = feCurrentDirectory();
  bool implementation = false;
  for (FeDependencyRecord *r = e.dependencies.get(); r; r = r->link.get()) {
    // An implementation record arrives with a file name as its text, or null for the default file,
    // and that text is replaced by the finished line. For the other records a present text means
    // the line is already made.
    const bool implementationRecord =
        r->dependencyIndex == kFeImplementationDependency;
    if (!implementationRecord && (r->dependencyIndex == 0 || r->text))
      continue;
    std::string line;
    std::string path;
    if (implementationRecord) {
      line = "/*0000000000";
      std::optional<std::string> found =
          feImplementationFileName(driver, e.name ? e.name : "", r->text.get());
      // The given name has been used by now. It must go before the test below, because a record
      // that keeps a text is written out as a line.
      r->text.reset();
      r->length = 0;
      // An unresolved file, or one that is the header itself, leaves the record without text, and
      // the later steps skip it.
      if (!found || *found == (e.name ? e.name : ""))
        continue;
      implementation = true;
      path = *found;
    } else {
      FeFileEntry *f = feFileEntry(r->dependencyIndex);
      if (!f)
        continue;
      // The time is fetched once and kept in the file entry. A value of 0 means not yet known, so
      // a file whose time could not be had is asked for again.
      if (f->word0 == 0)
        f->word0 = feFileTime(driver, f->name);
      char stamp[32];
      // The precision pads with zeros to ten digits: a time of 1234567 becomes 0001234567, which
      // keeps the stamp at the width isStamped expects.
      std::snprintf(stamp, sizeof stamp, "/*%.10ld",
                    static_cast<long>(f->word0));
      line = stamp;
      path = feCanonicalPath(driver, f->name ? f->name : "");
    }
    line += "*/#include \"";
    // Relative paths are anchored at the current directory, so the include line does not depend on
    // where the companion file is later compiled.
    if (!cwd.empty() && isRelative(path))
      line += cwd + "\\";
    line += path + "\"";
    r->text = copyText(line);
    r->length = static_cast<uint16_t>(line.size());
  }
  return implementation;
}

void pushDependency(FeFileEntry &e, std::unique_ptr<char[]> text,
                    uint16_t index) {
  auto r = std::make_unique<FeDependencyRecord>();
  r->text = std::move(text);
  r->dependencyIndex = index;
  // The old head moves into the new record before the record becomes the head; the list therefore
  // runs from the newest dependency to the oldest.
  r->link = std::move(e.dependencies);
  e.dependencies = std::move(r);
}

// Writes LINES and the records into a new file beside NAME that replaces it
// when complete.
void writeCompanion(FeDriver &driver, FeFileEntry &e, const std::string &name,
                    int32_t bucket, std::vector<OldLine> &old) {
  // Building the text under another name leaves the existing companion file untouched until the
  // new one is complete.
  const std::string temporary = name + ".new";
  FeFile out;
  out.path = temporary;
  out.open(false);
  if (out.failed) {
    // Marking the bucket's records as handled, though nothing was written, keeps writeBuckets from
    // choosing the same bucket again.
    for (FeInstRecord *q = e.instantiations.get(); q; q = q->link.get())
      if (q->bucket == bucket)
        q->written = 1;
    return;
  }
  if (e.bucketSetting > 1)
    writeLine(out, "#pragma defineonly");
  // Stamped lines of the old file come first, with any stamps writeBuckets has renewed. The
  // sourcedir line carries a stamp too, so it is carried over in this group.
  for (const OldLine &o : old)
    if (isStamped(o.text))
      writeLine(out, o.text);
  bool sourceDir = false;
  for (FeDependencyRecord *r = e.dependencies.get(); r; r = r->link.get()) {
    // A marked record already stands in the old lines, and one without text did not resolve to a
    // file.
    if (!r->text || r->mark)
      continue;
    // The directory line is written once, and only when at least one new include follows it.
    if (!sourceDir) {
      feWriteSourceDirLine(driver, out);
      sourceDir = true;
    }
    writeLine(out, r->text.get());
    if (r->entity) {
      const auto *cls = static_cast<const FeClassType *>(r->entity);
      const FeSrcPos at =
          cls->typeNameDecl ? cls->typeNameDecl->position : FeSrcPos{};
      const std::string text(r->text.get());
      // The message shows the line up to its first semicolon, or all of it when there is none. The
      // position is that of the class's type name, or an empty one if it has no such declaration.
      feReportAt(3337, at, text.substr(0, text.find(';')).c_str());
    }
  }
  // One pass writes one section: first the old lines of that section, then the bucket's new
  // records. Marking a record as written keeps the second pass from repeating it.
  auto records = [&](bool undeclared) {
    for (const OldLine &o : old)
      if (!isStamped(o.text) && o.undeclared == undeclared)
        writeLine(out, o.text);
    for (FeInstRecord *q = e.instantiations.get(); q; q = q->link.get())
      if (q->bucket == bucket && q->text && !q->written &&
          (q->undeclared != 0) == undeclared) {
        writeLine(out, q->text.get());
        q->written = 1;
      }
  };
  records(false);
  // This marker is written even when no undeclared record follows; readOldFile relies on it to
  // tell the two sections apart.
  writeLine(out, "#pragma undeclared");
  records(true);
  out.close();
  // The state is tested after the close, so a failure up to that point drops the new file and the
  // old one stays as it was.
  if (out.failed) {
    DeleteFileA(temporary.c_str());
    return;
  }
  if (!MoveFileExA(temporary.c_str(), name.c_str(),
                   MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary.c_str());
    feReportAtLine(3152, 0, 0, name.c_str());
  }
}

void writeBuckets(FeDriver &driver, FeFileEntry &e, bool &directoryMade) {
  // Each round takes the first unwritten record and settles its whole bucket. Every path that goes
  // round again has marked all records of that bucket, which is what ends the loop. Records with a
  // negative bucket are never chosen.
  for (;;) {
    FeInstRecord *first = nullptr;
    for (FeInstRecord *q = e.instantiations.get(); q && !first;
         q = q->link.get())
      if (!q->written && q->bucket >= 0)
        first = q;
    if (!first)
      return;
    const int32_t bucket = first->bucket;
    const std::optional<std::string> name =
        feTempincFileName(driver, e.name ? e.name : "");
    if (!name)
      return;
    std::vector<OldLine> old;
    const bool read = readOldFile(*name, old);
    bool changed = false;
    // Marks tell which dependencies the file just read already holds, so they start afresh in each
    // round.
    for (FeDependencyRecord *r = e.dependencies.get(); r; r = r->link.get())
      r->mark = 0;
    for (OldLine &o : old) {
      for (FeDependencyRecord *r = e.dependencies.get(); r; r = r->link.get()) {
        // Stamps have a fixed width, so equal lines have equal lengths, and this test also meets
        // the precondition of sameInclude.
        if (!r->text || std::strlen(r->text.get()) != o.text.size())
          continue;
        const std::string_view rt(r->text.get());
        if (isStamped(o.text) && isStamped(rt)) {
          if (!sameInclude(o, *r))
            continue;
          r->mark = 1;
          // With ten digits each, text order is number order: 0000000100 is greater than
          // 0000000099. Only a later time replaces the old stamp, and the rest of the old line
          // keeps its spelling.
          if (rt.substr(0, kStampLength) >
              std::string_view(o.text).substr(0, kStampLength)) {
            changed = true;
            o.text.replace(0, kStampLength, rt.substr(0, kStampLength));
          }
        } else if (o.text == rt) {
          r->mark = 1;
        }
      }
      for (FeInstRecord *q = e.instantiations.get(); q; q = q->link.get()) {
        if (q->bucket != bucket || q->written || !q->text ||
            o.text != q->text.get())
          continue;
        q->written = 1;
        // An instantiation that is now declared moves its old line to the first section. The
        // reverse does not happen: a declared line stays declared.
        if (o.undeclared && !q->undeclared) {
          o.undeclared = false;
          changed = true;
        }
      }
    }
    // With the old lines unchanged, the file still needs rewriting if a dependency line or a
    // record of this bucket was not found in it.
    if (read && !changed) {
      for (FeDependencyRecord *r = e.dependencies.get(); r && !changed;
           r = r->link.get())
        changed = r->text && !r->mark;
      for (FeInstRecord *q = e.instantiations.get(); q && !changed;
           q = q->link.get())
        changed = q->bucket == bucket && q->text && !q->written;
    }
    if (read && !changed) {
      // Nothing new: the bucket's records are all in the file.
      for (FeInstRecord *q = e.instantiations.get(); q; q = q->link.get())
        if (q->bucket == bucket)
          q->written = 1;
      continue;
    }
    // The directory is made only when the old file could not be read, and at most once per run, as
    // the flag is shared by all headers.
    if (!read && !directoryMade) {
      feMakeTempincDir(driver);
      directoryMade = true;
    }
    writeCompanion(driver, e, *name, bucket, old);
    // This covers records without text and failed writes too, so that the outer loop moves on to
    // another bucket.
    for (FeInstRecord *q = e.instantiations.get(); q; q = q->link.get())
      if (q->bucket == bucket)
        q->written = 1;
  }
}

} // namespace

void feAddInstantiationRecord(uint32_t file, std::unique_ptr<char[]> text,
                              int32_t bucket, bool undeclared) {
  FeFileEntry *e = feFileEntry(file);
  if (!e)
    return;
  auto r = std::make_unique<FeInstRecord>();
  // The length is taken before the next line moves the text away. A null text gives length 0, and
  // such a record is never written.
  r->length = static_cast<uint16_t>(text ? std::strlen(text.get()) : 0);
  r->text = std::move(text);
  r->bucket = bucket;
  r->undeclared = undeclared ? 1 : 0;
  r->link = std::move(e->instantiations);
  e->instantiations = std::move(r);
}

void feRecordFunctionInstantiation(uint32_t file, FeDecl *decl) {
  FeFileEntry *a = feFileEntry(file);
  if (!a || !decl || a->dependencyIndex == 0)
    return;
  // The record goes to the file entry that dependencyIndex names, not to FILE itself; 0 means
  // there is none. The bucket count still comes from FILE's own entry.
  const uint32_t b = a->dependencyIndex;
  // The expand switch is global printing state. It is on while the name and the value type are
  // printed and is then put back, so that other printing is not affected.
  const bool expand = fePrintSwitches().expand;
  feSetExpandSwitch(true);
  const std::string name = decl->printName(true);
  const uint32_t bucket = bucketOf(name, *a);
  auto *function = dynamic_cast<FeFunctionType *>(decl->type);
  std::string text;
  // A value type printed as int and a name printed as N give the line "int N;". Without a value
  // type the line is just "N;".
  if (function && function->valueType)
    text = std::string(function->valueType->declText()) + " ";
  text += name + ";";
  feSetExpandSwitch(expand);
  feAddInstantiationRecord(b, copyText(text), static_cast<int32_t>(bucket),
                           (decl->flags & 0x80000000u) != 0);
  noteTypeUse(decl->type, b);
}

void feRecordClassInstantiation(uint32_t file, FeClassType *cls) {
  FeFileEntry *a = feFileEntry(file);
  if (!a || !cls || a->dependencyIndex == 0)
    return;
  const uint32_t b = a->dependencyIndex;
  const bool expand = fePrintSwitches().expand;
  feSetExpandSwitch(true);
  const std::string name = cls->declText();
  feSetExpandSwitch(expand);
  // Unlike the function line this one has no semicolon, and a class record always goes into the
  // declared section. The bucket is chosen by the bare class name, without the token around it.
  const std::string text = std::string(tokenSpellingOf(92)) + "(" + name + ")";
  feAddInstantiationRecord(b, copyText(text),
                           static_cast<int32_t>(bucketOf(name, *a)), false);
  feNoteClassUse(b, *cls);
}

std::optional<std::string> feTempincFileName(FeDriver &driver,
                                             const std::string &header) {
  FeSettings &s = driver.settings;
  if (!s.tempinc)
    return std::nullopt;
  const size_t slash = mbsLastChar(header, '\\');
  std::string base =
      slash == std::string::npos ? header : header.substr(slash + 1);
  // The default is stored in the settings, so later calls and feMakeTempincDir see the same
  // directory.
  if (!s.tempincDir)
    s.tempincDir = "tempinc";
  std::string out = *s.tempincDir;
  if (out.empty() || (out.back() != '\\' && out.back() != '/'))
    out += '\\';
  // Only the base name is searched, so a dot in a directory name does no harm. With the default
  // directory, inc\a.b.h gives tempinc\a.b.cpp.
  const size_t dot = mbsLastChar(base, '.');
  if (dot != std::string::npos)
    base.resize(dot);
  return out + base + ".cpp";
}

std::optional<std::string> feImplementationFileName(FeDriver &driver,
                                                    const std::string &header,
                                                    const char *given) {
  if (!driver.settings.tempinc)
    return std::nullopt;
  if (given) {
    const std::string g = given;
    const bool absolute =
        (!g.empty() && (g[0] == '\\' || g[0] == '/')) ||
        (g.size() > 2 && g[1] == ':' && (g[2] == '\\' || g[2] == '/'));
    const size_t slash = mbsLastChar(header, '\\');
    if (absolute || slash == std::string::npos)
      return feCanonicalPath(driver, g);
    // The header inc\stack.h with the given name stack.c yields inc\stack.c. A given name is not
    // checked for existence, unlike the default one below.
    return feCanonicalPath(driver, header.substr(0, slash + 1) + g);
  }
  std::string candidate = header;
  const size_t dot = mbsLastChar(candidate, '.');
  if (dot == std::string::npos || dot + 1 == candidate.size())
    return std::nullopt;
  // Cutting just after the dot keeps it: stack.h becomes "stack." and then stack.c. A header
  // without an extension has no default file.
  candidate.resize(dot + 1);
  candidate += 'c';
  if (_access(candidate.c_str(), SYS_ACCESS_READ) != 0)
    return std::nullopt;
  return feCanonicalPath(driver, candidate);
}

std::string feCanonicalPath(FeDriver &, std::string path) {
  const FeDriveRecord &drive = feDriveRecord(path);
  // The substitute takes the place of the first two characters, the drive letter and colon: with
  // substitute D:\work, X:\a.h becomes D:\work\a.h. Normalizing comes afterwards so that it sees
  // the final path.
  if (!drive.substitute.empty())
    path =
        drive.substitute + (path.size() > 2 ? path.substr(2) : std::string());
  feNormalizePath(path);
  return path;
}

void feWriteSourceDirLine(FeDriver &driver, FeFile &out) {
  std::string dir = ::feSourceDirectory();
  const size_t slash = mbsLastChar(dir, '\\');
  if (slash != std::string::npos && slash + 1 == dir.size())
    dir.pop_back();
  dir = feCanonicalPath(driver, feFullPath(dir));
  // The all-zero stamp makes this line count as stamped, so it is kept among the includes when the
  // file is rewritten.
  std::string line = "/*0000000000*/#pragma sourcedir(\"";
  // Backslashes are doubled because the path stands inside a quoted string: C:\src is written as
  // C:\\src.
  for (char c : dir) {
    line += c;
    if (c == '\\')
      line += c;
  }
  line += "\")";
  out.writeText(line.c_str());
  out.write("\n", 1);
}

void feMakeTempincDir(FeDriver &driver) {
  FeSettings &s = driver.settings;
  if (!s.tempincDir) {
    s.tempincDir = "tempinc";
    _mkdir("tempinc");
    return;
  }
  std::string dir = *s.tempincDir;
  // One trailing separator is dropped before the call. The result of _mkdir is ignored, and it
  // makes only the last directory of the path, not missing parents.
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/'))
    dir.pop_back();
  _mkdir(dir.c_str());
}

uint32_t feFileTime(FeDriver &, const char *name) {
  struct _stat st {};
  if (!name || _stat(name, &st) != 0)
    return 0;
  return static_cast<uint32_t>(st.st_mtime);
}

// Only the directory and the separator are appended; adding PATH itself is left to the caller. An
// empty PATH adds nothing.
void feAppendDirIfRelative(FeDriver &, const char *path, FeStrBuf &buffer,
                           const char *dir) {
  if (!path || !isRelative(path) || !dir)
    return;
  buffer.append(dir);
  buffer.append("\\");
}

void feWriteInstantiationFiles(FeDriver &driver) {
  bool directoryMade = false;
  // Index 0 stands for no file, so the walk starts at 1.
  for (uint32_t i = 1; i < feFileCount(); ++i) {
    FeFileEntry *e = feFileEntry(i);
    if (!e || !e->instantiations)
      continue;
    // The header itself, its implementation files (the default one when none is
    // listed), then what the instantiations use.
    std::vector<const char *> listed;
    for (FeImplementationFile *f = e->implementationFiles.get(); f;
         f = f->link.get())
      listed.push_back(f->name.get());
    if (listed.empty())
      pushDependency(*e, nullptr, kFeImplementationDependency);
    for (const char *name : listed)
      pushDependency(*e, name ? copyText(name) : nullptr,
                     kFeImplementationDependency);
    // Pushed last, the header becomes the first record and its include line comes first among the
    // new ones.
    pushDependency(*e, nullptr, static_cast<uint16_t>(i));
    // Without an implementation file nothing is written for this header, which is also the outcome
    // while the template-include switch is off. The lists are emptied either way.
    if (makeIncludeLines(driver, *e))
      writeBuckets(driver, *e, directoryMade);
    e->instantiations.reset();
    e->dependencies.reset();
    e->implementationFiles.reset();
  }
}

} // namespace orx::fe
