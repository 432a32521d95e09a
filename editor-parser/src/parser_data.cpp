// Loading the parser data file into the keyword, help-topic and indent tables.
#include "parser_data.h"
#include "ascii.h"
#include "ls_instance.h"

#include <algorithm>
#include <cstring>

namespace {

bool byName(const std::string &a, const std::string &b) {
  return std::string_view(a).compare(b) < 0; // byte-wise
}

void addLine(LS_INSTANCE &inst, const DataLine &d) {
  for (const std::string &raw : d.names) {
    std::string name = upperCase(raw);
    if (d.group != KG_NONE && inst.keywordTable.size() < kTableCapacity)
      inst.keywordTable.push_back({name, static_cast<uint8_t>(d.group), d.levels});
    if (!d.topic.empty() && inst.helpTopicTable.size() < kTableCapacity) {
      HelpTopicEntry e;
      e.name = name;
      std::memcpy(e.topic, d.topic.data(), std::min<size_t>(d.topic.size(), 19));
      inst.helpTopicTable.push_back(std::move(e));
    }
    if ((d.indentGiven || d.secondGiven) && inst.indentTable.size() < kTableCapacity) {
      inst.indentNames.push_back(name);
      inst.indentTable.push_back({inst.indentNames.back().data(), d.indent, d.second});
    }
  }
}

bool full(const LS_INSTANCE &inst) {
  return inst.keywordTable.size() >= kTableCapacity ||
         inst.helpTopicTable.size() >= kTableCapacity || inst.indentTable.size() >= kTableCapacity;
}

void sortTables(LS_INSTANCE &inst) {
  std::sort(inst.keywordTable.begin(), inst.keywordTable.end(),
            [](const KeywordEntry &a, const KeywordEntry &b) {
              int c = std::string_view(a.name).compare(b.name);
              return c != 0 ? c < 0 : a.group < b.group;
            });
  std::stable_sort(
      inst.helpTopicTable.begin(), inst.helpTopicTable.end(),
      [](const HelpTopicEntry &a, const HelpTopicEntry &b) { return byName(a.name, b.name); });
  std::stable_sort(
      inst.indentTable.begin(), inst.indentTable.end(),
      [](const AI_ENTRY &a, const AI_ENTRY &b) { return std::strcmp(a.name, b.name) < 0; });
}

const KeywordEntry *findKeyword(const LS_INSTANCE &inst, const char *name, int group) {
  if (!name)
    return nullptr;
  std::string_view n(name);
  auto it = std::lower_bound(inst.keywordTable.begin(), inst.keywordTable.end(), n,
                             [group](const KeywordEntry &e, std::string_view key) {
                               int c = std::string_view(e.name).compare(key);
                               return c != 0 ? c < 0 : e.group < group;
                             });
  if (it == inst.keywordTable.end() || it->name != n || it->group != group)
    return nullptr;
  return &*it;
}

} // namespace

int loadParserData(EDIT_HANDLE *editor, LS_INSTANCE &inst) {
  inst.keywordTable.reserve(kTableCapacity);
  inst.helpTopicTable.reserve(kTableCapacity);
  inst.indentTable.reserve(kTableCapacity);
  char path[2500] = {};
  if (EditSearchPath(editor, "qzkpprs.dat", path, sizeof path, 1, 0) != 0) {
    reportMessage(inst, 20);
    return 1;
  }
  auto bytes = readWholeFile(path);
  if (!bytes) {
    reportMessage(inst, 19);
    return 1;
  }
  DataLines split = splitDataLines(*bytes);
  int result = 0;
  int number = 0;
  for (std::string_view line : split.lines) {
    ++number;
    if (isCommentLine(line))
      continue;
    DataLine d = parseDataLine(line);
    if (d.error) {
      reportMessage(inst, d.error, "%d", number);
      result = 1;
      break;
    }
    addLine(inst, d);
    if (full(inst))
      break;
  }
  if (result == 0 && split.badLine && !full(inst) &&
      number == static_cast<int>(split.lines.size())) {
    reportMessage(inst, 18, "%d %d", split.badLine, 2500);
    result = 1;
  }
  inst.keywordTable.shrink_to_fit();
  inst.helpTopicTable.shrink_to_fit();
  inst.indentTable.shrink_to_fit();
  sortTables(inst);
  return result;
}

int keywordClass(const LS_INSTANCE &inst, const char *name, int group, int ifEnabled,
                 int ifOtherLevel, int ifAbsent) {
  const KeywordEntry *e = findKeyword(inst, name, group);
  if (!e)
    return ifAbsent;
  return (e->levels & inst.languageLevels) ? ifEnabled : ifOtherLevel;
}

int isKeyword(const LS_INSTANCE &inst, const char *name, int group) {
  return findKeyword(inst, name, group) ? 1 : 0;
}

int isKeywordAtLevel(const LS_INSTANCE &inst, const char *name, int group, uint32_t levels) {
  const KeywordEntry *e = findKeyword(inst, name, group);
  return e && (e->levels & levels) ? 1 : 0;
}

const char *helpTopic(const LS_INSTANCE &inst, const char *name) {
  if (!name)
    return nullptr;
  std::string_view n(name);
  auto it = std::lower_bound(
      inst.helpTopicTable.begin(), inst.helpTopicTable.end(), n,
      [](const HelpTopicEntry &e, std::string_view key) { return std::string_view(e.name) < key; });
  return it != inst.helpTopicTable.end() && it->name == n ? it->topic : nullptr;
}

const AI_ENTRY *indentEntry(const LS_INSTANCE &inst, const std::string &name) {
  auto it = std::lower_bound(inst.indentTable.begin(), inst.indentTable.end(), name,
                             [](const AI_ENTRY &e, const std::string &key) {
                               return std::strcmp(e.name, key.c_str()) < 0;
                             });
  return it != inst.indentTable.end() && name == it->name ? &*it : nullptr;
}
