// feGetMessage: message texts, with the message file's level checked once.
#include "driver/fe_messages.h"

#include "fe/fe_diagnostics.h"

#include "crtsys.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

const char *const kLevel = "1.366.1.112";

unsigned long identifierOf(int set, int number) {
  // Numbers of set 2 are moved up by 797: number 5 is base + 5 in set 1 and base + 802 in set 2.
  return SYS_MESSAGE_BASE + static_cast<unsigned long>(number) + (set == 2 ? 797ul : 0ul);
}

// Fetches one message into the source's buffer; answers the text or nothing.
bool fetch(FeMessageSource &s, int set, int number, std::vector<std::string> inserts,
           std::string &text) {
  // Backslashes in inserts are doubled because the loop below decodes the whole text. Without this
  // an insert such as "c:\new" would come out with a newline in it.
  for (std::string &i : inserts) {
    std::string doubled;
    for (char c : i) {
      doubled.push_back(c);
      if (c == '\\')
        doubled.push_back('\\');
    }
    i = doubled;
  }
  // These point into the strings' own storage, so they are taken after the doubling and the
  // inserts must not change before the call.
  std::vector<char *> pointers;
  for (std::string &i : inserts)
    pointers.push_back(i.data());
  // The buffer is kept between calls; emptying it keeps the previous message from being taken for
  // this one.
  if (s.buffer)
    s.buffer[0] = 0;
  unsigned length = 0;
  int rc = _SysGetMessage(pointers.empty() ? nullptr : pointers.data(),
                          static_cast<unsigned>(pointers.size()), &s.buffer, &s.bufferSize,
                          identifierOf(set, number), s.fileName.c_str(), &length);
  if (rc != 0 || !s.buffer)
    return false;
  text.clear();
  // Backslash and n become a newline, two backslashes become one, and a backslash before another
  // character is kept, with that character read in the next round.
  for (unsigned i = 0; i < length; ++i) {
    char c = s.buffer[i];
    if (c == '\\' && i + 1 < length) {
      char n = s.buffer[i + 1];
      if (n == 'n') {
        text.push_back('\n');
        ++i;
        continue;
      }
      text.push_back('\\');
      if (n == '\\')
        ++i;
      continue;
    }
    text.push_back(c);
  }
  // A blank before the final period is dropped: "in file x ." becomes "in file x."
  if (text.size() >= 2 && text[text.size() - 1] == '.' && text[text.size() - 2] == ' ')
    text.erase(text.size() - 2, 1);
  return true;
}

char *copyOf(const std::string &text) {
  // Allocated with malloc because the receiver releases it with std::free. Null when there is no
  // storage.
  char *p = static_cast<char *>(std::malloc(text.size() + 1));
  if (p)
    std::memcpy(p, text.c_str(), text.size() + 1);
  return p;
}

} // namespace

FeMessageSource::~FeMessageSource() { std::free(buffer); }

extern "C" char *feGetMessage(FeMessageSource *source, int set, int number, void *,
                              const char *insert1, const char *insert2, const char *insert3) {
  if (!source)
    return copyOf("");
  FeMessageSource &s = *source;
  if (!s.levelChecked) {
    // Set before the fetch, so a failed check is not tried again with the next message.
    s.levelChecked = true;
    std::string level;
    // A file of another level (or none) is reported once; texts then come out as they can.
    if (!fetch(s, 1, 3000, {}, level) || level.find(kLevel) == std::string::npos) {
      if (s.report)
        s.report(3000, s.fileName, kLevel);
    }
  }
  std::vector<std::string> inserts;
  for (const char *i : {insert1, insert2, insert3}) {
    // The first null insert ends the list; one given after it is not used.
    if (!i)
      break;
    inserts.emplace_back(i);
  }
  std::string text;
  if (!fetch(s, set, number, inserts, text))
    text.clear();
  return copyOf(text);
}

void feUseCatalogMessages() {
  orx::fe::feDiagnosticServices().messageText = [](int n, const char *i1, const char *i2,
                                                   const char *i3, bool withInserts) {
    // One source serves all calls through this hook, so the level is checked with the first
    // message and the buffer is reused.
    static FeMessageSource source;
    char *text = withInserts ? feGetMessage(&source, 1, n, nullptr, i1, i2, i3)
                             : feGetMessage(&source, 1, n, nullptr, nullptr, nullptr, nullptr);
    std::string result = text ? text : "";
    std::free(text);
    return result;
  };
}

std::string feStorageMessageText() {
  constexpr int kNoStorage = 3088;
  try {
    const auto &text = orx::fe::feDiagnosticServices().messageText;
    if (std::string found = text ? text(kNoStorage, nullptr, nullptr, nullptr, true) : "";
        !found.empty())
      return found;
  } catch (const std::bad_alloc &) {
  }
  return "Not enough storage is available.";
}
