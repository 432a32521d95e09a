// IPHMMakeOptionsMgr: DezoViru options, their command line and stored form.
#include "mmake_options.hpp"
#include "option_words.hpp"

#include <iphcmdp.hpp>
#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphtrace.hpp>

#include <iexcept.hpp>

#include <cstdlib>
#include <cstring>

namespace {
constexpr unsigned long outOfMemoryMessage = 17394;

[[noreturn]] void raiseOptionsOutOfMemory() { ::raiseOutOfMemory(outOfMemoryMessage); }

char *duplicateOption(const char *text) { return duplicateText(text, outOfMemoryMessage); }

// A copy of COUNT names into A, which holds none yet.
void copyNames(IPHMMakeOptions &a, uint16_t count, char *const *names) {
  if (count == 0)
    return;
  // The zeroed array and the count set before the copying keep the record releasable at any
  // moment: if a duplicate fails halfway, the remaining entries are null. This matters for plus(),
  // which fills the record of a live object.
  a.actionNames = static_cast<char **>(std::calloc(count, sizeof(char *)));
  if (a.actionNames == nullptr)
    raiseOptionsOutOfMemory();
  a.actionCount = count;
  for (uint16_t i = 0; i < count; ++i)
    a.actionNames[i] = duplicateOption(names[i]);
}

} // namespace

IPHMMakeOptionsMgr::IPHMMakeOptionsMgr() : options(null()) {
  IPHTrace trace("IPHMMakeOptionsMgr::IPHMMakeOptionsMgr()", 2, "");
  // The defaults point at static arrays, while the destructor frees every string, so the object
  // must hold duplicates.
  options = copyOptions(defaults());
}

IPHMMakeOptionsMgr::IPHMMakeOptionsMgr(const IPHMMakeOptions &given) : options(null()) {
  IPHTrace trace("IPHMMakeOptionsMgr::IPHMMakeOptionsMgr(const IPHMMakeOptions&)", 2, "");
  // The given record is copied in depth; the caller keeps and releases its own strings.
  options = copyOptions(given);
}

IPHMMakeOptionsMgr::~IPHMMakeOptionsMgr() {
  IPHTrace trace("IPHMMakeOptionsMgr::~IPHMMakeOptionsMgr()", 2, "");
  freeOptions(options);
}

IPHMMakeOptions IPHMMakeOptionsMgr::null() {
  IPHTrace trace("IPHMMakeOptionsMgr::null()", 2, "");
  // This is the "nothing given" state that plus() fills and optionsAllSet() looks for. The values
  // are positional and must follow the member order of IPHMMakeOptions, here as well as in
  // defaults().
  return IPHMMakeOptions{0,       nullptr, IPHOptionNotGiven, IPHOptionNotGiven, IPHOptionNotGiven,
                         nullptr, nullptr, IPHOptionNotGiven, IPHOptionNotGiven};
}

IPHMMakeOptions IPHMMakeOptionsMgr::defaults() const {
  IPHTrace trace("IPHMMakeOptionsMgr::defaults()", 2, "");
  // These arrays are static so that the returned pointers stay valid. The record must never reach
  // freeOptions; copy it with copyOptions first.
  static char depFileExt[] = ".DEP";
  static char genScript[] = "IPHMMGEN.CMD";
  return IPHMMakeOptions{0,          nullptr,   IPHOptionOn, IPHOptionOff, IPHOptionOff,
                         depFileExt, genScript, IPHOptionOn, IPHOptionOff};
}

// The stored form is the command line without the program name, so uncompress() can read it back
// with the ordinary parser. Without a project the stored text is empty.
void IPHMMakeOptionsMgr::save(IString &stored) const {
  IPHTrace trace("IPHMMakeOptionsMgr::save(IString&)", 2, "");
  stored = hasProject ? dezoviruCommand(projectFile, 1) : IString();
}

// Writes the options in the syntax that parseThis reads, so a new option has to be added in both
// places. A project "p" with action "LINK" starts as /project "p" /action "LINK", followed by the
// switches.
IString IPHMMakeOptionsMgr::dezoviruCommand(const IString &projectFile,
                                            IPH_BOOLEAN withoutProgram) const {
  IPHTrace trace("IPHMMakeOptionsMgr::dezoviruCommand(const IString&,IPH_BOOLEAN)", 2, "");
  auto quoted = [](const char *text) { return IString(" \"") + text + "\""; };
  // Only IPHOptionOn gives the positive form. A value that was not given is written as the "no"
  // form, so it comes back as a definite choice.
  auto onOff = [](IPHCommandOption value, const char *on, const char *off) {
    return IString(value == IPHOptionOn ? on : off);
  };
  IString command = withoutProgram ? "" : "orxwmak1 ";
  command += IString("/project") + quoted(projectFile.data());
  for (uint16_t i = 0; i < options.actionCount; ++i)
    command += IString(" /action") + quoted(options.actionNames[i]);
  command += onOff(options.genMakeFile, " /genMakeFile", " /noGenMakeFile");
  command += onOff(options.genForce, " /genForce", " /noGenForce");
  command += onOff(options.genDepFile, " /genDepFile", " /noGenDepFile");
  // The extension is written as the parameter of /genDepFile, so it is lost from the text when
  // that option is not on.
  if (options.genDepFile == IPHOptionOn && options.depFileExt != nullptr)
    command += quoted(options.depFileExt);
  if (options.genScript != nullptr)
    command += IString(" /genScript") + quoted(options.genScript);
  command += onOff(options.prompt, " /prompt", " /noPrompt");
  command += onOff(options.display, " /display", " /noDisplay");
  trace.write(command);
  return command;
}

// Fills the gaps in a from b; whatever a already has wins. Strings are duplicated, so both records
// can be freed independently.
void IPHMMakeOptionsMgr::plus(IPHMMakeOptions &a, const IPHMMakeOptions &b) {
  IPHTrace trace("IPHMMakeOptionsMgr::plus(IPHMMakeOptions&,const IPHMMakeOptions&)", 2, "");
  for (auto field :
       {&IPHMMakeOptions::genMakeFile, &IPHMMakeOptions::genForce, &IPHMMakeOptions::genDepFile,
        &IPHMMakeOptions::prompt, &IPHMMakeOptions::display})
    if (a.*field == IPHOptionNotGiven)
      a.*field = b.*field;
  if (a.depFileExt == nullptr)
    a.depFileExt = duplicateOption(b.depFileExt);
  if (a.genScript == nullptr)
    a.genScript = duplicateOption(b.genScript);
  // The action names count as one value and are not merged: if a has LINK and b has COMPILE and
  // LINK, a keeps only LINK.
  if (a.actionCount == 0)
    copyNames(a, b.actionCount, b.actionNames);
}

// The left side has priority, so start with the strongest source and add weaker ones after it.
IPHMMakeOptionsMgr &IPHMMakeOptionsMgr::operator+=(const IPHMMakeOptionsMgr &other) {
  IPHTrace trace("IPHMMakeOptionsMgr::operator+=(const IPHMMakeOptionsMgr&)", 2, "");
  plus(options, other.options);
  return *this;
}

// True when plus() has no switch or string left to fill. The action names are not checked, as an
// empty list is valid: buildLists then uses the last run's actions.
bool IPHMMakeOptionsMgr::optionsAllSet() const {
  IPHTrace trace("IPHMMakeOptionsMgr::optionsAllSet()", 2, "");
  for (IPHCommandOption value :
       {options.genMakeFile, options.genForce, options.genDepFile, options.prompt, options.display})
    if (value == IPHOptionNotGiven)
      return false;
  return options.depFileExt != nullptr && options.genScript != nullptr;
}

// The project name and help flag found in the text are dropped. The returned record owns its
// strings, and the caller has to release it with freeOptions.
IPHMMakeOptions IPHMMakeOptionsMgr::uncompress(const IString &stored) const {
  IPHTrace trace("IPHMMakeOptionsMgr::uncompress(const IString&)", 2, "");
  IString project;
  IPH_BOOLEAN help = 0;
  IPHMMakeOptions result = null();
  parseOptions(stored, project, result, help);
  return result;
}

IPHMMakeOptions IPHMMakeOptionsMgr::copyOptions(const IPHMMakeOptions &from) {
  IPHTrace trace("IPHMMakeOptionsMgr::copyOptions(const IPHMMakeOptions&)", 2, "");
  // Starting from null() leaves actionNames null and the count 0, which copyNames expects and
  // keeps when there are no names.
  IPHMMakeOptions to = null();
  to.genMakeFile = from.genMakeFile;
  to.genForce = from.genForce;
  to.genDepFile = from.genDepFile;
  to.prompt = from.prompt;
  to.display = from.display;
  to.depFileExt = duplicateOption(from.depFileExt);
  to.genScript = duplicateOption(from.genScript);
  copyNames(to, from.actionCount, from.actionNames);
  return to;
}

// Only for records whose strings are on the heap, as copyOptions makes them; not for defaults() or
// a record that points into a parser's words. Pointers and count are reset, so a second call does
// nothing.
void IPHMMakeOptionsMgr::freeOptions(IPHMMakeOptions &options) {
  IPHTrace trace("IPHMMakeOptionsMgr::freeOptions(IPHMMakeOptions&)", 2, "");
  std::free(options.depFileExt);
  std::free(options.genScript);
  options.depFileExt = options.genScript = nullptr;
  for (uint16_t i = 0; i < options.actionCount && options.actionNames != nullptr; ++i)
    std::free(options.actionNames[i]);
  std::free(options.actionNames);
  options.actionNames = nullptr;
  options.actionCount = 0;
}

void IPHMMakeOptionsMgr::parseOptions(int count, char **vector, IString &project,
                                      IPHMMakeOptions &options, IPH_BOOLEAN &help) {
  IPHTrace trace("IPHMMakeOptionsMgr::parseOptions(int,char**,IString&,IPHMMakeOptions&,"
                 "IPH_BOOLEAN&)",
                 2, "");
  // The parser lives only for this call. That is enough, because parseThis copies everything it
  // returns.
  IPHCommandParser parser(count, vector);
  parseThis(parser, project, options, help);
}

void IPHMMakeOptionsMgr::parseOptions(const IString &command, IString &project,
                                      IPHMMakeOptions &options, IPH_BOOLEAN &help) {
  IPHTrace trace("IPHMMakeOptionsMgr::parseOptions(const IString&,IString&,IPHMMakeOptions&,"
                 "IPH_BOOLEAN&)",
                 2, "");
  IPHCommandParser parser(command);
  parseThis(parser, project, options, help);
}

// Common end of both parseOptions overloads. The options record is overwritten without being
// freed, so pass one that owns nothing. If parsing throws, project is empty and options is the
// null record.
void IPHMMakeOptionsMgr::parseThis(IPHCommandParser &parser, IString &project,
                                   IPHMMakeOptions &options, IPH_BOOLEAN &help) {
  IPHTrace trace(
      "IPHMMakeOptionsMgr::parseThis(IPHCommandParser&,IString&,IPHMMakeOptions&,IPH_BOOLEAN&)", 2,
      "");
  // The local record points into the parser's words; only its array is ours.
  IPHMMakeOptions local = null();
  char *projectWord = nullptr;
  project = "";
  options = null();
  help = 0;
  try {
    // The first call that returns true ends the chain for the current word, so the later options
    // are not tried on it.
    parseOptionWords(
        parser,
        [&] {
          return parser.optionAndParameter("/project", 5, projectWord) ||
                 parser.optionAndParameterSet("/action", 2, local.actionCount, local.actionNames) ||
                 parser.option("/genMakeFile", 5, local.genMakeFile) ||
                 parser.option("/genForce", 5, local.genForce) ||
                 parser.optionOrParameter("/genDepFile", 5, local.genDepFile, local.depFileExt) ||
                 parser.optionAndParameter("/genScript", 5, local.genScript) ||
                 parser.option("/prompt", 5, local.prompt) ||
                 parser.option("/display", 2, local.display);
        },
        help);
  } catch (...) {
    // Only the array is released; the names in it are the parser's words, so freeOptions must not
    // be used on the local record.
    std::free(local.actionNames);
    throw;
  }
  // Without /project the name stays empty, which lets the caller see that none was given.
  if (projectWord != nullptr)
    project = qualifiedProjectName(projectWord);
  try {
    // The copy has to be made while the parser still exists, since the local strings point into
    // its words.
    options = copyOptions(local);
  } catch (...) {
    std::free(local.actionNames);
    throw;
  }
  std::free(local.actionNames);
}
