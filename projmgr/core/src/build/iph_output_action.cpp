// IPHOutput: the records of one action token, its command block and the
// inference rules of the run.
#include "iph_output.hpp"

#include "dezoviru_global.hpp"
#include "mu_registry.hpp"
#include "query_entries.hpp"

#include <iphtrace.hpp>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {
// Returned by expandCmdLine when a block ends while an inline file is still open.
constexpr int openInlineFile = 17384;

// Command-line markers of an options library's answer.
constexpr char marker = '\xFF';
// These three codes count only directly after marker, so code that handles one must step over two
// bytes.
constexpr char nextCommand = '\x03';
constexpr char completeCommand = '\x01';
constexpr char inlineFile = '\x02';

// Placeholders: as long as their final texts.
constexpr char placeholder = '\xFE';
// Both strings of a pair must have the same length, because expandCmdLine overwrites held in place
// using the length of final. "%|dpF" has five characters, so its placeholder is padded with dashes
// to five.
struct Meta {
  const char *held;  // placeholder while the block is expanded
  const char *final; // the make program's inference macro
};
const Meta sourceName{"\xFE\x01", "%s"};
const Meta pathAndBase{"\xFE\x04----", "%|dpfF"};
const Meta path{"\xFE\x02---", "%|dpF"};
const Meta base{"\xFE\x03--", "%|fF"};

// Protecting placeholders of a further detail: as long as the meta strings.
const char *const protectedSource = "\xFE\x11";
// Only the first two bytes identify the placeholder. The dashes pad it to the four characters of
// "%q%n", which restoreMetaStrings replaces as one unit.
const char *const protectedPathAndBase = "\xFE\x14--";
const char *const protectedPath = "\xFE\x12";
const char *const protectedBase = "\xFE\x13";

std::string upper(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

const char *fileNameOf(const char *path) {
  const char *slash = std::strrchr(path, '\\');
  return slash == nullptr ? path : slash + 1;
}

std::string suffixOf(const char *name) {
  const char *dot = std::strrchr(name, '.');
  return dot == nullptr ? "" : dot;
}

// The earliest meta string at P: 'f', 'q' ("%q%n" as 'Q'), 'n', or 0.
char metaAt(const char *p) {
  // Reading ahead stays within the text: a '%' at the end is followed by the terminating NUL and
  // yields 0, and p[3] is read only after p[2] proved to be '%'.
  if (p[0] != '%')
    return 0;
  switch (std::tolower(static_cast<unsigned char>(p[1]))) {
  case 'f':
    return 'f';
  case 'n':
    return 'n';
  case 'q':
    return p[2] == '%' && std::tolower(static_cast<unsigned char>(p[3])) == 'n' ? 'Q' : 'q';
  default:
    return 0;
  }
}

// Hides the source meta strings from expandMeta by swapping them for texts without a '%'. Lengths
// stay equal, so the extra step on i plus the loop's own step lands just behind the replacement.
// Upper-case forms are hidden too and come back from restoreMetaStrings in lower case.
void protectMetaStrings(std::string &text) {
  for (size_t i = 0; i < text.size(); ++i) {
    switch (metaAt(text.c_str() + i)) {
    case 'f':
      text.replace(i, 2, protectedSource, 2);
      ++i;
      break;
    case 'q':
      text.replace(i, 2, protectedPath, 2);
      ++i;
      break;
    case 'n':
      text.replace(i, 2, protectedBase, 2);
      ++i;
      break;
    case 'Q':
      text.replace(i, 4, protectedPathAndBase, 4);
      i += 3;
      break;
    default:
      break;
    }
  }
}

void restoreMetaStrings(std::string &text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != placeholder)
      continue;
    switch (text[i + 1]) {
    case '\x11':
      text.replace(i, 2, "%f");
      break;
    case '\x12':
      text.replace(i, 2, "%q");
      break;
    case '\x13':
      text.replace(i, 2, "%n");
      break;
    case '\x14':
      text.replace(i, 4, "%q%n");
      break;
    default:
      break;
    }
  }
}

// result is assigned even when the expansion fails, so callers must check the return code before
// using it.
IPH_ULONG expandMeta(const std::string &text, LIST_OF_SOURCE *sources, std::string &result) {
  IString out;
  const IString target = iphqry::target(dezoviruGlobal.projectName);
  const IString parameters = iphqry::targetParameters(dezoviruGlobal.projectName);
  const IPH_ULONG rc = IphExpandMetaString(
      IString(text), sources, target, dezoviruGlobal.makefileName, dezoviruGlobal.homeDirectory,
      dezoviruGlobal.projectName, parameters, out);
  result = out.str();
  return rc;
}

// Frees the list nodes but not the names they point to. pNext is read before the node is freed,
// and a null list is accepted.
void freeList(_IPHOUT_FILELIST *list) {
  while (list != nullptr) {
    _IPHOUT_FILELIST *next = list->pNext;
    std::free(list);
    list = next;
  }
}
} // namespace

int IPHOutput::appendYuckyIdentifier(IString &block, ORLOP_IPH_ACTION *action) {
  block += ":ACTION.";
  block += action->pszActionTitle;
  block += "\n:COMMAND.\n";
  return 0;
}

// Appends the commands of one detail to block, under their own action header. With followLinks
// set, the call for index 0 also appends the action's further details and then, recursively, its
// linked consumers. primarySource is null for the outermost call and names the first source of the
// block in the nested ones. A nonzero return stops the walk and leaves block partly filled.
int IPHOutput::gatherCmdLines(ORLOP_ACTION_TOKEN *a, uint32_t index, IString &block,
                              const char *primarySource, int followLinks) {
  IPHTrace trace("IPHOutput::gatherCmdLines(ORLOP_ACTION_TOKEN*,ULONG,IString&,char*,int)", 2, "");
  ORLOP_DETAIL *d = detailAt(a, index);
  if (d == nullptr)
    return 0;
  std::string command = d->pszCmdLine != nullptr ? d->pszCmdLine : "";
  const char *firstSource = d->pstSourceList != nullptr && d->pstSourceList->count > 0
                                ? d->pstSourceList->entry[0].fileName
                                : nullptr;
  // The outermost command keeps its meta strings, since expandCmdLine resolves them later from
  // that detail's source list.
  if (primarySource == nullptr) {
    primarySource = firstSource;
  } else {
    // A nested detail has its own source list, which expandCmdLine never sees, so its meta strings
    // must be expanded here. If its first source equals the primary one, %f, %q and %n are kept
    // back instead, so that they can still become inference macros.
    const bool alike = firstSource != nullptr && strcasecmp(firstSource, primarySource) == 0;
    if (alike)
      protectMetaStrings(command);
    if (command.find('%') != std::string::npos) {
      std::string expanded;
      if (IPH_ULONG rc = expandMeta(command, d->pstSourceList, expanded))
        return static_cast<int>(rc);
      command = expanded;
    }
    if (alike)
      restoreMetaStrings(command);
  }
  // A detail may carry its own action token; its action then supplies the title and the program
  // instead of the action of a.
  ORLOP_IPH_ACTION *owner = d->pActTok != nullptr ? d->pActTok->pAction : a->pAction;
  appendYuckyIdentifier(block, owner);
  size_t start = 0;
  // Splits the answer at marker plus nextCommand. With program "cc", the answer "-c a" separator
  // "-c b" gives the lines "cc -c a" and "cc -c b". A piece starting with marker plus
  // completeCommand is written without the program name. An empty answer still gives one line
  // holding the program.
  for (;;) {
    size_t end = start;
    while (end < command.size() &&
           !(command[end] == marker && end + 1 < command.size() && command[end + 1] == nextCommand))
      ++end;
    const std::string one = command.substr(start, end - start);
    if (one.size() >= 2 && one[0] == marker && one[1] == completeCommand) {
      block += one.substr(2);
    } else {
      appendFilename(block, owner->pszCommand != nullptr ? owner->pszCommand : "");
      block += " ";
      block += one;
    }
    block += "\n";
    if (end >= command.size())
      break;
    start = end + 2;
  }
  // Further details stop here, so the walk over the details is started by index 0 alone. Without a
  // primary source, links are not followed either.
  if (!followLinks || index != 0 || primarySource == nullptr)
    return 0;
  for (uint32_t i = 1; detailAt(a, i) != nullptr; ++i)
    if (int rc = gatherCmdLines(a, i, block, primarySource, followLinks))
      return rc;
  for (ORLOP_ACTION_TOKEN *consumer : linkedConsumers(a))
    if (int rc = gatherCmdLines(consumer, 0, block, primarySource, 1))
      return rc;
  return 0;
}

// Turns the gathered block into makefile text in three steps: hold the source meta strings as
// placeholders, let expandMeta resolve what is left, then put the inference macros in place of the
// placeholders. Writing the macros earlier would expose their '%' to expandMeta.
// usesInferenceMacros becomes 1 if at least one macro was written. On failure block keeps its old
// text.
int IPHOutput::expandCmdLine(ORLOP_DETAIL *d, IString &block, int &usesInferenceMacros) {
  IPHTrace trace("IPHOutput::expandCmdLine(ORLOP_DETAIL*,IString&,int&)", 2, "");
  usesInferenceMacros = 0;
  const std::string copy = block.str();
  std::string out;
  bool inInline = false;
  size_t i = 0;
  while (i < copy.size()) {
    const bool inlineMarker = copy[i] == marker && i + 1 < copy.size() && copy[i + 1] == inlineFile;
    if (inlineMarker) {
      // The same marker opens and closes an inline file, so the text between a pair becomes "<<",
      // a line feed, the content, a line feed and "<<".
      out += inInline ? "\n<<" : "<<\n";
      inInline = !inInline;
      i += 2;
      continue;
    }
    // Inside an inline file the meta strings are left for expandMeta, so the content gets expanded
    // values and not inference macros.
    if (!inInline) {
      switch (metaAt(copy.c_str() + i)) {
      case 'f':
        out += sourceName.held;
        i += 2;
        continue;
      case 'Q':
        out += pathAndBase.held;
        i += 4;
        continue;
      case 'q':
        out += path.held;
        i += 2;
        continue;
      case 'n':
        out += base.held;
        i += 2;
        continue;
      default:
        break;
      }
    }
    out += copy[i++];
  }
  if (inInline)
    return openInlineFile;
  if (out.find('%') != std::string::npos) {
    std::string expanded;
    if (IPH_ULONG rc = expandMeta(out, d->pstSourceList, expanded))
      return static_cast<int>(rc);
    out = expanded;
  }
  for (const Meta *meta : {&sourceName, &pathAndBase, &path, &base})
    for (size_t at = out.find(meta->held); at != std::string::npos; at = out.find(meta->held, at)) {
      // Works because held and final are equally long. The search can resume at the same position,
      // as the final text contains no placeholder.
      out.replace(at, std::strlen(meta->final), meta->final);
      usesInferenceMacros = 1;
    }
  block = out;
  return 0;
}

// Writes the makefile entries for an action: for each detail it gathers targets, sources and
// commands, then chooses between an inference rule and an explicit command block. The first
// failure ends the loop and is returned as well as stored in record.
int IPHOutput::action(ORLOP_ACTION_TOKEN *a, ORLOP_ARG_RC *record) {
  IPHTrace trace("IPHOutput::action(ORLOP_ACTION_TOKEN*,ORLOP_ARG_RC*)", 2, "");
  if (a->fActiveLink || a->pDetail == nullptr)
    return 0;
  lastAction_ = nullptr; // the graph may be a new one at the old addresses
  int rc = 0;
  for (uint32_t index = 0; rc == 0 && detailAt(a, index) != nullptr; ++index) {
    // For an action that emits a linked file, the pass for index 0 has already gathered the
    // commands of the further details.
    if (index > 0 && a->fEmitsLinkedFile)
      break;
    ORLOP_DETAIL *d = detailAt(a, index);
    _IPHOUT_FILELIST *targets = nullptr, *sources = nullptr;
    IPH_ULONG sourceCount = 0, dependCount = 0;
    IString block;
    rc = gatherTargets(a, index, &targets, a->fEmitsLinkedFile);
    if (rc == 0)
      rc = gatherDepends(a, index, targets, &sources, &sourceCount, &dependCount,
                         a->fEmitsLinkedFile);
    if (rc == 0)
      rc = gatherCmdLines(a, index, block, nullptr, a->fEmitsLinkedFile);

    // Qualification for an inference rule.
    std::string sourceSuffix;
    // A rule needs exactly one source with a suffix, and targets that share its base name
    // regardless of case. Source src\main.c with target obj\MAIN.OBJ qualifies; target obj\app.exe
    // does not.
    bool qualifies = rc == 0 && d->pstSourceList != nullptr && d->pstSourceList->count == 1;
    if (qualifies) {
      const char *sourceName = fileNameOf(d->pstSourceList->entry[0].fileName);
      const char *dot = std::strrchr(sourceName, '.');
      qualifies = dot != nullptr;
      if (qualifies) {
        sourceSuffix = dot;
        const std::string baseName(sourceName, dot);
        for (_IPHOUT_FILELIST *t = targets; t != nullptr && qualifies; t = t->pNext) {
          const char *targetName = fileNameOf(t->pszName);
          const char *targetDot = std::strrchr(targetName, '.');
          qualifies = targetDot != nullptr &&
                      strcasecmp(std::string(targetName, targetDot).c_str(), baseName.c_str()) == 0;
        }
      }
    }
    // Must be asked before expandCmdLine, which replaces the meta strings in block.
    if (qualifies && IphMetaQueryPercentAZ(block) != 0)
      qualifies = false;
    int usesMacros = 0;
    if (rc == 0)
      rc = expandCmdLine(d, block, usesMacros);
    if (rc != 0) {
      const char *title = a->pAction->pszActionTitle;
      char *copy = strdup(title != nullptr ? title : "");
      // record owns this copy of the title through pvInsertMem, so the previous copy is freed
      // before the pointer is replaced. pszInsert3 is just a second pointer to the same memory.
      std::free(record->pvInsertMem);
      record->pvInsertMem = copy;
      record->pszInsert3 = copy;
    }
    if (rc == 0) {
      // Without a macro the block names fixed files and could not serve as a rule for others. A
      // rule already recorded for the same suffixes must also have the same text, otherwise the
      // action gets an explicit block.
      qualifies = qualifies && usesMacros &&
                  matchExistingRules(record->pRules, sourceSuffix.c_str(), targets, block);
      // Sources named within a target's name are left out.
      for (_IPHOUT_FILELIST **s = &sources; *s != nullptr;) {
        // The search covers the whole target path: main.c is dropped for target obj\main.c.obj but
        // kept for obj\main.obj.
        const std::string name = upper(fileNameOf((*s)->pszName));
        bool inTarget = false;
        for (_IPHOUT_FILELIST *t = targets; t != nullptr && !inTarget; t = t->pNext)
          inTarget = upper(t->pszName).find(name) != std::string::npos;
        if (!inTarget) {
          s = &(*s)->pNext;
          continue;
        }
        _IPHOUT_FILELIST *gone = *s;
        *s = gone->pNext;
        std::free(gone);
      }
      IString &text = qualifies ? *record->pstrText3 : *record->pstrText2;
      // Taken before anything is appended, so it is the offset where this detail's entry begins.
      // It counts within the text chosen above, and fDepFile records which of the two that was.
      d->ulMLEInsertPoint = text.length();
      d->fDepFile = qualifies ? 1 : 0;
      outputTargets(text, targets);
      outputSource(text, sources, sourceCount, d->pszLiteralSearchPath);
      if (dezoviruGlobal.preferences.dependOnMakefile) {
        appendFilename(text, dezoviruGlobal.makefileName);
        text += "\n";
      }
      if (qualifies) {
        const char *directories =
            dezoviruGlobal.directories != nullptr ? dezoviruGlobal.directories->data() : "";
        // The commands go to the rules text here; the entry itself holds just targets and
        // dependencies.
        appendInferenceRules(&record->pRules, sourceSuffix.c_str(), targets, block,
                             *record->pstrText1, directories);
      } else {
        text += block;
      }
    }
    // Reached on success and failure alike, so neither list outlives its pass.
    freeList(targets);
    freeList(sources);
  }
  if (rc != 0) {
    // An insert that is already set is kept. This one points at the action's own title and is not
    // a copy.
    if (record->pszInsert1 == nullptr)
      record->pszInsert1 = a->pAction->pszActionTitle;
    record->ulRC = static_cast<IPH_ULONG>(rc);
  }
  return rc;
}

_ORLOP_INFERENCE_RULES *IPHOutput::locateExistingRule(_ORLOP_INFERENCE_RULES *rules,
                                                      const char *sourceSuffix,
                                                      const char *targetSuffix) {
  for (; rules != nullptr; rules = rules->pNext)
    if (strcasecmp(rules->pszSrcSuffix, sourceSuffix) == 0 &&
        strcasecmp(rules->pszTgtSuffix, targetSuffix) == 0)
      return rules;
  return nullptr;
}

int IPHOutput::matchExistingRules(_ORLOP_INFERENCE_RULES *rules, const char *sourceSuffix,
                                  _IPHOUT_FILELIST *targets, const IString &block) {
  for (_IPHOUT_FILELIST *t = targets; t != nullptr; t = t->pNext) {
    const std::string targetSuffix = suffixOf(t->pszName);
    _ORLOP_INFERENCE_RULES *rule = locateExistingRule(rules, sourceSuffix, targetSuffix.c_str());
    // A missing rule is no conflict, since appendInferenceRules will add it. The block begins with
    // the action title, so the same command under a different title counts as a different rule.
    if (rule != nullptr && strcasecmp(rule->pszRule, block.data()) != 0)
      return 0;
  }
  return 1;
}

_ORLOP_INFERENCE_RULES *IPHOutput::addNewRuleToList(_ORLOP_INFERENCE_RULES **rules,
                                                    const char *sourceSuffix,
                                                    const char *targetSuffix,
                                                    const IString &block) {
  auto *rule =
      static_cast<_ORLOP_INFERENCE_RULES *>(MU_RegisteredMalloc(sizeof(_ORLOP_INFERENCE_RULES)));
  rule->pszSrcSuffix = MU_RegisteredStrdup(sourceSuffix);
  rule->pszTgtSuffix = MU_RegisteredStrdup(targetSuffix);
  rule->pszRule = MU_RegisteredStrdup(block.data());
  // Starts as an allocated empty string, not null, because addDirectoryToList measures and
  // reallocates it.
  rule->pszDirectories = MU_RegisteredStrdup("");
  rule->pNext = *rules;
  *rules = rule;
  return rule;
}

int IPHOutput::addDirectoryToList(_ORLOP_INFERENCE_RULES *rule, const char *directory) {
  const size_t length = std::strlen(rule->pszDirectories);
  // Counts the separator unless the list is empty. Adding "obj" to "src" gives 3 + 4 + 1 = 8 bytes
  // for "src;obj" and its NUL.
  const size_t added = std::strlen(directory) + (length != 0 ? 1 : 0);
  rule->pszDirectories = static_cast<char *>(
      MU_RegisteredRealloc(rule->pszDirectories, static_cast<IPH_ULONG>(length + added + 1)));
  if (length != 0)
    std::strcat(rule->pszDirectories, ";");
  std::strcat(rule->pszDirectories, directory);
  return 0;
}

// Writes one rule header and the rule's commands. An empty directory gives the form without
// braces. pszRule already ends in a line feed, so none is added.
int IPHOutput::appendNewInferenceRule(_ORLOP_INFERENCE_RULES *rule, const char *directory,
                                      IString &rulesText) {
  rulesText += ":RULE.";
  if (*directory != '\0') {
    rulesText += "{";
    appendFilename(rulesText, directory);
    rulesText += "}";
  }
  appendFilename(rulesText, rule->pszSrcSuffix);
  appendFilename(rulesText, rule->pszTgtSuffix);
  rulesText += "\n";
  rulesText += rule->pszRule;
  return 0;
}

// Makes sure a rule exists for the source suffix with each target's suffix, and that it is written
// for the given directories. block is used only for new rules; action has already checked through
// matchExistingRules that existing ones agree with it.
int IPHOutput::appendInferenceRules(_ORLOP_INFERENCE_RULES **rules, const char *sourceSuffix,
                                    _IPHOUT_FILELIST *targets, const IString &block,
                                    IString &rulesText, const char *directories) {
  IPHTrace trace("IPHOutput::appendInferenceRules(ORLOP_INFERENCE_RULES**,char*,"
                 "IPHOUT_FILELIST*,IString&,IString&,char*)",
                 2, "");
  for (_IPHOUT_FILELIST *t = targets; t != nullptr; t = t->pNext) {
    const std::string targetSuffix = suffixOf(t->pszName);
    _ORLOP_INFERENCE_RULES *rule = locateExistingRule(*rules, sourceSuffix, targetSuffix.c_str());
    // A new rule is first written without a directory. Two targets with the same suffix share one
    // rule, as the second finds what the first added.
    if (rule == nullptr) {
      rule = addNewRuleToList(rules, sourceSuffix, targetSuffix.c_str(), block);
      appendNewInferenceRule(rule, "", rulesText);
    }
    std::string list = directories;
    char *cursor = nullptr;
    for (char *dir = MU_strtok(list.data(), ";\n", &cursor); dir != nullptr;
         dir = MU_strtok(nullptr, ";\n", &cursor)) {
      if (strcasecmp(dir, dezoviruGlobal.homeDirectory) == 0)
        continue;
      // The rule remembers its directories across actions. If "a;b" was written earlier and the
      // list is now "b;c", only c gets new text. The stored string is copied before it is split,
      // and copied afresh for each candidate because addDirectoryToList may have changed it.
      bool known = false;
      std::string have = rule->pszDirectories;
      char *other = nullptr;
      for (char *d = MU_strtok(have.data(), ";", &other); d != nullptr && !known;
           d = MU_strtok(nullptr, ";", &other))
        known = strcasecmp(d, dir) == 0;
      if (known)
        continue;
      addDirectoryToList(rule, dir);
      appendNewInferenceRule(rule, dir, rulesText);
    }
  }
  return 0;
}
