// The C89 preprocessor: input levels, directives, conditional groups and
// macros.
#pragma once

#include "pp/pp_messages.h"
#include "pp/pp_token.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orx::pp {

// Source margins and sequence-number columns of an input line (columns from 1; a right margin
// of 0 is the line's end). Text outside the margins and in the sequence columns is not read.
struct PpMargins {
  bool marginsOn = false;
  uint32_t leftMargin = 1;
  uint32_t rightMargin = 0;
  bool seqOn = false;
  uint32_t seqFirst = 0;
  uint32_t seqLast = 0;
  bool active() const { return marginsOn || seqOn; }
};

struct PpOptions {
  std::vector<std::string> includeDirs; // -I, searched before INCLUDE
  bool useIncludeEnv = true;            // search the INCLUDE list
  bool lineDirectives = true;           // write `#line` lines into the expansion text
  bool assertions = false;
  bool includeOnce = false;
  bool trigraphs = true;
  bool trigraphProtection = false; // trigraphs inside string and character literals stay as written
  bool digraphs = false;
  bool longLong = true;
  bool redefineReplaces = true; // a different redefinition replaces the old body
  int languageLevel = 2;        // 0 ansi, 1 compat, 2 extended
  int nestingLimit = 256;
  int tabWidth = 8;
  // Source margins and sequence-number columns of file input.
  PpMargins margins;
  // Line synchronisation: positions carry file offsets; snapshots and include records are kept.
  bool lineSync = false;
  // Candidate paths of an include name, tried in order; when set it replaces the search
  // above (primary source's directory, includeDirs, INCLUDE).
  std::function<std::vector<std::string>(const std::string &name, bool quoted)> includeCandidates;
  // The message switches of the option block (null: every message is reported).
  std::function<bool(int n)> messageAllowed;
  // Told the path of every file an include opens.
  std::function<void(const std::string &path)> includeOpened;
  // A file that a second open cannot give again (a FIFO, a device) is read whole when it is
  // opened and its text kept, for ppFileText: a listing lists it from there.
  bool keepStreamTexts = false;
};

class Preprocessor {
public:
  using Sink = std::function<void(std::string_view)>;

  Preprocessor(PpOptions options, std::function<void(const PpDiagnostic &)> diagnostics);
  ~Preprocessor();
  Preprocessor(const Preprocessor &) = delete;
  Preprocessor &operator=(const Preprocessor &) = delete;

  // Starts on a file (message 27 and false when it cannot be read).
  bool startFile(const std::string &path);
  // Starts on a text held in memory.
  void startText(std::string_view text, const std::string &name);
  // `NAME` or `NAME=body`, as a command line gives it.
  void defineMacro(std::string_view definition);
  void undefineMacro(std::string_view name);
  bool isDefined(std::string_view name) const;

  // Inserts TEXT before the rest of the input; its first character is at LINE
  // and COLUMN of the current file. The newest insertion is read first.
  void insertText(std::string_view text, uint32_t line, uint32_t column);
  // Hands tokens back; they are read again in the order given.
  void ungetTokens(const std::vector<PpTok> &tokens);

  // The next fully replaced token; kind End at the end of all input.
  PpTok getToken();
  // Replaces all remaining input, writing the expansion text to SINK.
  void drain(const Sink &sink);

  // Reports preprocessor message N at token AT (null: the current position).
  void report(int n, const PpTok *at, const std::vector<PpArg> &args);
  // Messages reported so far.
  unsigned messageCount() const;
  // The display name of a file index.
  std::string fileName(uint32_t file) const;

  struct Impl;
  Impl &impl() { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
};

} // namespace orx::pp
