// The front end's compiler driver: source and output names, include search,
// predefined macros, the source-begin step and program stops.
#pragma once

#include "fe/fe_option_parser.h"
#include "fe/fe_options.h"
#include "fe/fe_target.h"
#include "pp/pp_messages.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orx::fe {
struct FeTokenList;
class FeOptionReceiver;
struct FeSubOption;
struct FeOptionEntry;
} // namespace orx::fe

// Option lists the option receiver appends to (kept by the driver services
// until the driver is destroyed).

// A "D" (NAME or NAME=value) or, with UNDEFINE, a "U" text; appended in order.
extern "C" void feAddDefineText(const char *text, bool undefine);
// A "-I" text (directories separated by ';'); texts over 256 characters are
// ignored.
extern "C" void feAddIncludeDir(const char *text);
// A C-include directory prefix: FIRST puts it on the first list, else on the
// second.
extern "C" void feAddCIncludeDir(const char *text, bool first);
// A TOV-include directory.
extern "C" void feAddTovIncludeDir(const char *text);

// One "D" or "U" text in the order given.
struct FeDefineText {
  std::string text;
  bool undefine = false;
};

// A pair of prefix lists: first-list entries mark C includes, longer
// second-list entries take paths back out.
struct FeCIncludeLists {
  std::vector<std::string> first;
  std::vector<std::string> second;
  void add(const char *text, bool toFirst);
  void clear() {
    first.clear();
    second.clear();
  }
};

// The option lists as they stand.
const std::vector<FeDefineText> &feDefineTexts();
const std::vector<std::string> &feIncludeDirTexts();
FeCIncludeLists &feCIncludeLists();
FeCIncludeLists &feTovIncludeLists();
// Empties every option list (the driver does this when it is destroyed).
void feClearOptionLists();

// Include search.

// The include array: entry 0 the source directory, then the -I parts, then the
// INCLUDE parts (built on first use).
const std::vector<std::string> &feIncludeArray();
// Builds the include array; SOURCEDIR (when not null) is entry 0, else the
// source's directory.
void feBuildIncludeArray(const char *sourceDir);
// Drops the include array; the next search builds it again.
void feInvalidateIncludeArray();

// One include candidate: the path, and 1 when its drive compares names exactly.
struct FeIncludeCandidate {
  std::string path;
  uint8_t driveKind = 0;
};
// The candidate paths for include NAME (LENGTH bytes): from the source
// directory on when QUOTED, else from the first -I directory on. Not checked
// for existence.
const std::vector<FeIncludeCandidate> &feIncludeCandidates(const char *name, size_t length,
                                                           bool quoted);
// The candidate for NAME in directory DIR: DIR, `\` unless DIR is a bare "X:" or ends in a
// separator, then NAME, with `/` turned into `\` and normalised.
FeIncludeCandidate feIncludeCandidateIn(const std::string &dir, const std::string &name);
// True when PATH lies under a first-list entry and no longer second-list entry
// covers it.
bool feIsCInclude(const FeCIncludeLists &lists, const std::string &path);

// The hook table: where the preprocessor's and the driver's output goes. Every
// member has a working default; a program replaces what it wants to see.
struct FeDriverHooks {
  // Preprocessed text.
  std::function<void(std::string_view)> expansionSink;
  // Candidate paths of an include name (default: feIncludeCandidates).
  std::function<std::vector<FeIncludeCandidate>(const std::string &name, bool quoted)>
      includeCandidates;
  // Preprocessor messages (default: dropped; they are still counted).
  std::function<void(const orx::pp::PpDiagnostic &)> diagnostics;
  // A listing line; answers its argument.
  std::function<const char *(const char *)> listingSink;
  // Whether a pragma handler acts (false in this program).
  std::function<bool()> pragmaGate;
  // Language-level macros of the current level (the argument is 1 to take the
  // old definitions away first).
  std::function<void(int)> setLanguageLevelMacros;
  // Keyword set sync after the settings are final.
  std::function<void(const orx::fe::FeKeywordSettings &)> syncKeywords;
  // Called with the source name when a source begins (not with syntax-only).
  std::function<void(const char *)> sourceBegun;
  // The texts the source-begin step pushes into the preprocessor, oldest first.
  std::function<std::vector<std::string>()> pendingTexts;
};
FeDriverHooks &feDriverHooks();
// Puts every hook back to its default.
void feResetDriverHooks();

// The driver.

// Driver base record: source path, a word, output items, string-table item.
struct FeDriverBase {
  std::string sourcePath;
  uint32_t word = 0;
  void *outputItems = nullptr;
  void *stringTableItem = nullptr;
};

// The option receiver the driver holds: two words and the receiver (its sub-option table is
// the driver's parser's).
struct FeOptionReceiverHolder {
  uintptr_t word0 = 0;
  uintptr_t word1 = 0;
  orx::fe::FeOptionReceiver *receiver = nullptr;
};

inline constexpr int kFeSlotCount = 16;
inline constexpr int kFeSlotOutputName = 0;
inline constexpr int kFeSlotOutputOption = 1;
inline constexpr int kFeSlotOutputBase = 8;
inline constexpr int kFeSlotFurtherName = 14;
inline constexpr int kFeSlotPrecompiled = 15;

class FeDriver : public FeDriverBase {
public:
  FeDriver();
  virtual ~FeDriver();
  FeDriver(const FeDriver &) = delete;
  FeDriver &operator=(const FeDriver &) = delete;

  std::array<std::optional<std::string>, kFeSlotCount> slots;
  uint8_t flags = 0;
  // The settings and the preprocessor's option block.
  orx::fe::FeSettings settings;
  orx::fe::FePpOptions ppOptions;
  // The receiver writes the two above; the holder points at it.
  std::unique_ptr<orx::fe::FeOptionReceiver> receiver;
  FeOptionReceiverHolder receiverHolder;
  // The parser over the receiver's tables; the option table is also the one the name lookup reads.
  orx::fe::FeOptionParser optionParser;
  // The option sub-record (feResetOptionRecord puts it back to its start values).
  orx::fe::FeOptionRecord optionRecord;
  // Driver switches no option writes; tests and programs set them directly.
  struct PpSwitches {
    bool noIncludeEnv = false; // as "nostdinc": do not read INCLUDE
    bool showIncludes = false;
  } switches;
};

// The evaluator's driver class.
class FeEvaluatorDriver final : public FeDriver {};

// Creates the driver and makes it the current one; the previous current driver
// is not touched.
std::unique_ptr<FeDriver> feCreateDriver();
// The option table the driver's receiver answered (null before the first driver).
orx::fe::FeOptionEntry *feDriverOptionTable();
// The current driver (null when none).
FeDriver *feCurrentDriver();
// Settings back to their defaults; browse-full and cross-reference cleared.
void feDriverResetOptions(FeDriver &driver);

// The target description in use (null before feCreateTarget).
orx::fe::FeTarget *feTargetDescription();
// Makes a new description for CODE and makes it the one in use: codes 1 and 1024 the first
// variant, 2 and 3 the second; other codes leave the description alone. Every code sets the
// generation-support pointer. Answers the description in use.
orx::fe::FeTarget *selectTarget(int code);
// The target flags the selector extends.
uint32_t &feTargetFlags();
// The shared generation-support object, once a target was selected.
void *&feGenerationSupport();
// A byte flag the first variant clears.
uint8_t &feTargetVariantFlag();
// Forgets the description in use (the driver's end).
void feDropTarget();
// Makes the generation settings (feGenSettingsCreate) and selects target 2.
void feCreateTarget(FeDriver &driver);

// Replaces slot INDEX by a copy of TEXT (null clears it).
void feSetSlot(FeDriver &driver, const char *text, int index);
const char *feSlot(const FeDriver &driver, int index);
const char *feSlot14(const FeDriver &driver);
// Slot 8 from slots 1 and 0.
void feMakeOutputBase(FeDriver &driver);
// The source path after its last `\`.
std::string feSourceBaseName();
// Entry 0 of the include array.
std::string feSourceDirectory();

// Predefined macros.
void feDefineCompilerMacro();
void feDefineWindowsIntelMacros();
void feDefineKavosIntelMacros();
void feDefineKavosPpcMacros();

// Language level.
void feSetLanguageLevelFlag(FeDriver &driver);
void feLanguageMacrosNow();

// Pragma handlers: each asks the gate first and does nothing when it answers
// false.
bool fePragmaGate();
void fePragmaInfo(FeDriver &driver);
void fePragmaIncludePath(FeDriver &driver, const char *text);
void fePragmaListingSize(FeDriver &driver, int64_t value);
void fePragmaSkip(FeDriver &driver, int64_t value);
void fePragmaTitle(FeDriver &driver, const char *text, bool subtitle);
void fePragmaPage(FeDriver &driver, int64_t value);
void fePragmaLanglvl(FeDriver &driver, const char *word);

// Source start: copies the settings into the option block, starts the
// preprocessor on SOURCE and prepares LIST. False when the source cannot be
// read (message 27 reported).
bool feBeginSource(orx::fe::FeTokenList &list, const char *source);
// The preprocessor's switches as the option block gives them.
void feSyncPpOptions(FeDriver &driver);
void feShowInclude(const char *name, uint32_t fileIndex);
void feReportOnce(uint32_t file, uint32_t line, uint32_t column);
// Forgets which file feShowInclude wrote last and whether 3340 was reported.
void feResetSourceState();

// Program stops. A fatal stop never ends the process: it throws FeFatalStop,
// which the compile boundary (or a program's main) catches; a program exits
// with code().
class FeFatalStop {
public:
  explicit FeFatalStop(int reason) : reason_(reason) {}
  int reason() const { return reason_; }
  static constexpr int code() { return 12; }

private:
  int reason_;
};
[[noreturn]] void feExit(int code);
// Throws int 0: ends the front end's work on the request.
[[noreturn]] void feAssertFailed(const char *expression, const char *file, int line);
// Codes 83, 79 and 60 stop through feExit; others return.
void ppFatalStop(int code);

// Pieces of SIZE bytes (rounded up to 8, 0 counts as 1) from 1 MB blocks; null
// when no block can be had or SIZE does not fit a block.
void *feAlloc1M(size_t size);
// Returns every block feAlloc1M obtained.
void feFreeAll1M();

// A stack of byte values.
class FeByteStack {
public:
  void clear();
  void push(uint8_t value);
  // Drops the top value (the last one stays); answers the new top value, 0 when
  // empty.
  uint8_t pop();
  uint8_t top() const { return values_.empty() ? 0 : values_.back(); }
  size_t depth() const { return values_.size(); }

private:
  std::vector<uint8_t> values_;
};

// n + 4 above 7; else n, or n + 2 when the target flag is clear and SWITCH is
// set.
size_t feAdjustSize(size_t n, bool frontEndSwitch);

namespace orx::fe {
class FePragmaStacks;
struct FeTovState;
} // namespace orx::fe

// The object model: the pragma value stacks of the compilation and the switch bytes they keep.
orx::fe::FePragmaStacks &fePragmaStacks();
orx::fe::FeTovState &feTovSwitchBytes();
// Starts the object-model support afresh on the preprocessor and LIST's token reader: the stacks
// empty, the support off until "TOVAsDefault" is on at file scope; its header "tov.hh" is looked
// for in the TOV-include directories first, then along the include path.
void feConnectObjectModel(orx::fe::FeTokenList &list);
// The end of the compilation unit: the release orders the "tovro" option asked for are written to
// the standard output. Once per unit; later calls do nothing until the support is connected again.
void feEndSource();
