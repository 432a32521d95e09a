// IPHOutput: records of targets, sources and dependencies, the header, the
// final targets, comment lines and the list of written targets.
#include "iph_output.hpp"

#include "dezoviru_global.hpp"
#include "orlop_lists.hpp"
#include "query_entries.hpp"

#include <iphtrace.hpp>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_set>
#include <vector>

namespace {
constexpr int outputNoMemory = 8;

// The line feeds of a text, found once, so that each target's line is
// counted without walking the text again.
class LineIndex {
public:
  explicit LineIndex(const char *text) : text_(text) {}
  // The number of line feeds before AT.
  IPH_ULONG lineFeedsBefore(const char *at) {
    if (!built_) {
      for (const char *p = text_; p != nullptr && *p != '\0'; ++p)
        if (*p == '\n')
          feeds_.push_back(p);
      built_ = true;
    }
    return static_cast<IPH_ULONG>(std::lower_bound(feeds_.begin(), feeds_.end(), at) -
                                  feeds_.begin());
  }

private:
  const char *text_;
  bool built_ = false;
  std::vector<const char *> feeds_;
};

// Where NAME stands as a whole target of a rule line in TEXT (plain or quoted,
// followed by ':' or by a blank before the next target), or null. Recipe and
// comment lines hold no targets.
// Whether TEXT at FROM spells NAME; the makefile script writes each
// backslash of a path as a slash.
bool spells(std::string_view text, size_t from, std::string_view name) {
  if (from + name.size() > text.size())
    return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char a = text[from + i], b = name[i];
    if (a != b && !((a == '/' || a == '\\') && (b == '/' || b == '\\')))
      return false;
  }
  return true;
}

const char *findTargetLine(const char *text, const IString &name) {
  if (text == nullptr)
    return nullptr;
  const std::string_view wanted(name.data(), name.length());
  const auto ends = [](char c) { return c == ':' || c == ' ' || c == '\t'; };
  for (const char *line = text; *line != '\0';) {
    const char *end = std::strchr(line, '\n');
    if (end == nullptr)
      end = line + std::strlen(line);
    const std::string_view l(line, static_cast<size_t>(end - line));
    if (!l.empty() && l[0] != '\t' && l[0] != '#') {
      size_t at = 0;
      while (at < l.size()) {
        while (at < l.size() && (l[at] == ' ' || l[at] == '\t'))
          ++at;
        if (at >= l.size() || l[at] == ':')
          break;
        const bool quoted = l[at] == '"';
        const size_t from = at + (quoted ? 1 : 0);
        size_t next = from + wanted.size();
        if (spells(l, from, wanted) && (!quoted || (next < l.size() && l[next++] == '"')) &&
            (next == l.size() || ends(l[next])))
          return line + at;
        // Skip this word; a ':' followed by a blank or the line end ends the targets.
        if (quoted) {
          const size_t close = l.find('"', at + 1);
          at = close == l.npos ? l.size() : close + 1;
        } else {
          while (at < l.size() && l[at] != ' ' && l[at] != '\t' &&
                 !(l[at] == ':' && (at + 1 == l.size() || l[at + 1] == ' ' || l[at + 1] == '\t')))
            ++at;
        }
      }
    }
    line = *end == '\0' ? end : end + 1;
  }
  return nullptr;
}
} // namespace

IPHOutput::IPHOutput() { IPHTrace trace("IPHOutput::IPHOutput()", 2, ""); }

IPHOutput::~IPHOutput() {
  IPHTrace trace("IPHOutput::~IPHOutput()", 2, "");
  clearTargets();
  releaseInterpreter();
}

ORLOP_DETAIL *IPHOutput::detailAt(ORLOP_ACTION_TOKEN *a, uint32_t index) const {
  ORLOP_DETAIL *d = a->pDetail;
  uint32_t i = 0;
  if (a == lastAction_ && a->pDetail == lastHead_ && lastIndex_ <= index && lastDetail_) {
    d = lastDetail_;
    i = lastIndex_;
  }
  for (; i < index && d != nullptr; ++i)
    d = d->pNext;
  lastAction_ = a;
  lastHead_ = a->pDetail;
  lastIndex_ = index;
  lastDetail_ = d;
  return d;
}

std::vector<ORLOP_ACTION_TOKEN *> IPHOutput::linkedConsumers(ORLOP_ACTION_TOKEN *a) const {
  std::vector<ORLOP_ACTION_TOKEN *> consumers;
  ORLOP_DETAIL *first = a->pDetail;
  if (first == nullptr || first->pstTargetList == nullptr ||
      first->pstTargetList->ulNumOfEntries == 0)
    return consumers;
  const char *target = first->pstTargetList->cBuffer;
  const char *cut = nullptr;
  for (const char *p = target; *p != '\0'; ++p)
    if (*p == ':' || *p == '/' || *p == '\\')
      cut = p;
  const std::string directory = cut == nullptr ? "" : std::string(target, cut);
  const char *name = cut == nullptr ? target : cut + 1;
  for (uint32_t i = 0; i < a->TFileTokNum; ++i) {
    ORLOP_FILE_TOKEN *f = a->apTFileTok[i];
    if (!f->fStartOfLink || f->TActTokNum == 0)
      continue;
    if (iphqry::queryObject(longProjectName, f->Mask, name, directory.c_str()) == 0)
      consumers.push_back(f->apTActTok[0]);
  }
  return consumers;
}

int IPHOutput::isFileInFilelist(const char *name, _IPHOUT_FILELIST *list) {
  for (; list != nullptr; list = list->pNext)
    if (strcasecmp(list->pszName, name) == 0)
      return 1;
  return 0;
}

int IPHOutput::appendFilename(IString &text, const char *name) {
  const bool quote = name[0] != '"' && std::strpbrk(name, " +") != nullptr;
  if (quote)
    text += "\"";
  text += name;
  if (quote)
    text += "\"";
  return 0;
}

int IPHOutput::gatherTargets(ORLOP_ACTION_TOKEN *a, uint32_t index, _IPHOUT_FILELIST **targets,
                             int followLinks) {
  IPHTrace trace("IPHOutput::gatherTargets(ORLOP_ACTION_TOKEN*,ULONG,IPHOUT_FILELIST**,int)", 2,
                 "");
  ORLOP_DETAIL *d = detailAt(a, index);
  if (d == nullptr)
    return 0;
  bool failed = false;
  forEachName(d->pstTargetList, [&](char *name) {
    if (failed || isFileInFilelist(name, *targets))
      return;
    auto *node = static_cast<_IPHOUT_FILELIST *>(std::malloc(sizeof(_IPHOUT_FILELIST)));
    if (node == nullptr) {
      failed = true;
      return;
    }
    *node = _IPHOUT_FILELIST{name, *targets};
    *targets = node;
  });
  if (failed)
    return outputNoMemory;
  if (!followLinks || index != 0)
    return 0;
  for (uint32_t i = 1; detailAt(a, i) != nullptr; ++i)
    if (int rc = gatherTargets(a, i, targets, followLinks))
      return rc;
  for (ORLOP_ACTION_TOKEN *consumer : linkedConsumers(a))
    if (int rc = gatherTargets(consumer, 0, targets, 1))
      return rc;
  return 0;
}

int IPHOutput::gatherDepends(ORLOP_ACTION_TOKEN *a, uint32_t index, _IPHOUT_FILELIST *targets,
                             _IPHOUT_FILELIST **sources, IPH_ULONG *sourceCount,
                             IPH_ULONG *dependCount, int followLinks) {
  IPHTrace trace("IPHOutput::gatherDepends(ORLOP_ACTION_TOKEN*,ULONG,IPHOUT_FILELIST*,"
                 "IPHOUT_FILELIST**,ULONG*,ULONG*,int)",
                 2, "");
  ORLOP_DETAIL *d = detailAt(a, index);
  if (d == nullptr)
    return 0;
  // Sources go after the sources already gathered, dependencies last.
  _IPHOUT_FILELIST **at = sources;
  for (IPH_ULONG i = 0; i < *sourceCount && *at != nullptr; ++i)
    at = &(*at)->pNext;
  if (const LIST_OF_SOURCE *list = d->pstSourceList) {
    // The sources gathered so far by name: a link's thousands of sources are
    // checked without walking the list for each.
    std::unordered_set<std::string> known;
    for (const _IPHOUT_FILELIST *n = *sources; n != nullptr; n = n->pNext)
      known.insert(foldedName(n->pszName));
    for (uint32_t i = 0; i < list->count; ++i) {
      char *name = const_cast<char *>(list->entry[i].fileName);
      if (!known.insert(foldedName(name)).second)
        continue;
      auto *node = static_cast<_IPHOUT_FILELIST *>(std::malloc(sizeof(_IPHOUT_FILELIST)));
      if (node == nullptr)
        return outputNoMemory;
      *node = _IPHOUT_FILELIST{name, *at};
      *at = node;
      at = &node->pNext;
      ++*sourceCount;
    }
  }
  if (followLinks && index == 0) {
    for (uint32_t i = 1; detailAt(a, i) != nullptr; ++i)
      if (int rc = gatherDepends(a, i, targets, sources, sourceCount, dependCount, followLinks))
        return rc;
    for (ORLOP_ACTION_TOKEN *consumer : linkedConsumers(a))
      if (int rc = gatherDepends(consumer, 0, targets, sources, sourceCount, dependCount, 1))
        return rc;
  }
  bool failed = false;
  forEachName(d->pstDependList, [&](char *name) {
    if (failed || isFileInFilelist(name, targets) || isFileInFilelist(name, *sources))
      return;
    auto *node = static_cast<_IPHOUT_FILELIST *>(std::malloc(sizeof(_IPHOUT_FILELIST)));
    if (node == nullptr) {
      failed = true;
      return;
    }
    *node = _IPHOUT_FILELIST{name, nullptr};
    _IPHOUT_FILELIST **end = sources;
    while (*end != nullptr)
      end = &(*end)->pNext;
    *end = node;
    ++*dependCount;
  });
  return failed ? outputNoMemory : 0;
}

int IPHOutput::outputTargets(IString &text, _IPHOUT_FILELIST *targets) {
  IPHTrace trace("IPHOutput::outputTargets(IString&,IPHOUT_FILELIST*)", 2, "");
  text += ":TARGET.";
  for (_IPHOUT_FILELIST *n = targets; n != nullptr; n = n->pNext) {
    if (n != targets)
      text += " ";
    appendFilename(text, n->pszName);
    addTarget(n->pszName);
  }
  text += "\n";
  return 0;
}

int IPHOutput::outputSource(IString &text, _IPHOUT_FILELIST *sources, IPH_ULONG sourceCount,
                            const char *literalSearchPath) {
  IPHTrace trace("IPHOutput::outputSource(IString&,IPHOUT_FILELIST*,ULONG,IPH_PSZ)", 2, "");
  text += ":DEPENDENCY.\n";
  IPH_ULONG position = 0;
  for (_IPHOUT_FILELIST *n = sources; n != nullptr; n = n->pNext, ++position) {
    const char *directories = position < sourceCount
                                  ? dezoviruGlobal.homeDirectory
                                  : (literalSearchPath != nullptr ? literalSearchPath : "");
    const char *name = n->pszName;
    const bool placed =
        name[0] == '.' || name[0] == '\\' || name[0] == '/' || (name[0] != '\0' && name[1] == ':');
    if (*directories != '\0' && !placed) {
      text += "{";
      std::string list = directories;
      size_t start = 0;
      bool first = true;
      while (start <= list.size()) {
        const size_t end = list.find('\n', start);
        const std::string entry = list.substr(start, end == list.npos ? list.npos : end - start);
        if (!first)
          text += ";";
        appendFilename(text, entry.c_str());
        first = false;
        if (end == list.npos)
          break;
        start = end + 1;
      }
      text += "}";
    }
    appendFilename(text, name);
    text += "\n";
  }
  return 0;
}

int IPHOutput::initHeader(ORLOP_ACTIONS_LIST * /*actions*/, _ORLOP_INFERENCE_RULES *rules) {
  IPHTrace trace("IPHOutput::initHeader(ORLOP_ACTIONS_LIST*,ORLOP_INFERENCE_RULES*)", 2, "");
  std::set<std::string> suffixes;
  for (_ORLOP_INFERENCE_RULES *r = rules; r != nullptr; r = r->pNext) {
    suffixes.insert(r->pszSrcSuffix);
    suffixes.insert(r->pszTgtSuffix);
  }
  recordText += ":TARGET.SUFFIXES\n:DEPENDENCY.";
  for (const std::string &suffix : suffixes) {
    appendFilename(recordText, suffix.c_str());
    recordText += " ";
  }
  recordText += "\n:TARGET.all\n:DEPENDENCY.\n";
  addTarget(".all");
  return 0;
}

int IPHOutput::targetFiles(ORLOP_FILE_TOKEN *f, ORLOP_ARG_RC *record) {
  IPHTrace trace("IPHOutput::targetFiles(ORLOP_FILE_TOKEN*,ORLOP_ARG_RC*)", 2, "");
  if (f->TActTokNum != 0)
    return 0;
  const std::string search =
      record->pstrText1->str() + record->pstrText2->str() + record->pstrText3->str();
  for (ORLOP_FILENAMES_LIST *n = f->lFiles; n != nullptr; n = n->pNext) {
    const char *path = n->pFile->szFilePathName;
    for (size_t tag = search.find(":TARGET."); tag != search.npos;
         tag = search.find(":TARGET.", tag + 1)) {
      const size_t end = search.find(":DEPENDENCY.", tag);
      if (end == search.npos)
        continue;
      if (search.substr(tag, end - tag).find(path) == std::string::npos)
        continue;
      recordText += path;
      recordText += "\n";
      break;
    }
  }
  return 0;
}

int IPHOutput::gatherActions(ORLOP_DETAIL *detail, IPHOUT_ACTION_COLLECTION *collection) {
  IPHTrace trace("IPHOutput::gatherActions(ORLOP_DETAIL*,IPHOUT_ACTION_COLLECTION*)", 2, "");
  ORLOP_ACTION_TOKEN *a = detail->pActTok;
  const std::string line = std::string("#  ") + a->pAction->pszActionTitle;
  if (collection->insert(line).second)
    makefileText += (line + "\n").c_str();
  for (ORLOP_ACTION_TOKEN *consumer : linkedConsumers(a))
    if (int rc = consumer->pDetail != nullptr ? gatherActions(consumer->pDetail, collection) : 0)
      return rc;
  return 0;
}

int IPHOutput::printAction(ORLOP_ACTION_TOKEN *a, ORLOP_ARG_RC * /*record*/) {
  IPHTrace trace("IPHOutput::printAction(ORLOP_ACTION_TOKEN*,ORLOP_ARG_RC*)", 2, "");
  if (a->fActiveLink)
    return 0;
  if (a->fEmitsLinkedFile)
    return a->pDetail != nullptr ? gatherActions(a->pDetail, &pActionComments) : 0;
  for (ORLOP_DETAIL *d = a->pDetail; d != nullptr; d = d->pNext) {
    const std::string line = std::string("#  ") + a->pAction->pszActionTitle;
    if (pActionComments.insert(line).second)
      makefileText += (line + "\n").c_str();
  }
  return 0;
}

int IPHOutput::updateTargetList(const char *makefile, long /*makefileLength*/,
                                const char *dependency, long /*dependencyLength*/) {
  IPHTrace trace("IPHOutput::updateTargetList(char*,long,char*,long)", 2, "");
  LineIndex makefileLines(makefile), dependencyLines(dependency);
  for (_IPHOUT_TARGETS_OFFSETS *t = pTargets; t != nullptr; t = t->pNext) {
    t->ulLine = 0;
    t->fInDepText = 0;
    if (const char *at = findTargetLine(makefile, t->pTarget)) {
      t->ulLine = makefileLines.lineFeedsBefore(at);
      continue;
    }
    if (const char *at = findTargetLine(dependency, t->pTarget)) {
      t->ulLine = dependencyLines.lineFeedsBefore(at);
      t->fInDepText = 1;
    }
  }
  return 0;
}

int IPHOutput::clearTargets() {
  IPHTrace trace("IPHOutput::clearTargets()", 2, "");
  targetNodes_.clear();
  pTargets = nullptr;
  lastAction_ = nullptr;
  return 0;
}

void IPHOutput::addTarget(const char *name) {
  pTargets = &targetNodes_.emplace_front(_IPHOUT_TARGETS_OFFSETS{name, 0, 0, pTargets});
}

const char *mc_stristr(const char *text, const char *pattern) {
  if (text == nullptr || *text == '\0')
    return nullptr;
  const size_t length = std::strlen(pattern);
  for (const char *p = text; *p != '\0'; ++p)
    if (strncasecmp(p, pattern, length) == 0)
      return p;
  return nullptr;
}

const char *IPHOutput::mc_stristrs(const char *text, int count, ...) {
  va_list patterns;
  va_start(patterns, count);
  const char *earliest = nullptr;
  for (int i = 0; i < count; ++i) {
    const char *found = mc_stristr(text, va_arg(patterns, const char *));
    if (found != nullptr && (earliest == nullptr || found < earliest))
      earliest = found;
  }
  va_end(patterns);
  return earliest;
}

int callTargetFiles(ORLOP_FILE_TOKEN *f, ORLOP_ARG_RC *record) {
  return static_cast<IPHOutput *>(record->pvData)->targetFiles(f, record);
}

int printAction(ORLOP_ACTION_TOKEN *a, ORLOP_ARG_RC *record) {
  return static_cast<IPHOutput *>(record->pvData)->printAction(a, record);
}

int callAction(ORLOP_ACTION_TOKEN *a, ORLOP_ARG_RC *record) {
  return static_cast<IPHOutput *>(record->pvData)->action(a, record);
}
