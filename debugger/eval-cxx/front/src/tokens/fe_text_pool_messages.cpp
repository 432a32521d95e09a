// Message captions kept for the process.
#include "fe/fe_message_text.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace orx::fe {
namespace {

struct Captions {
  std::mutex lock;
  FeMessageTextSource source;
  unsigned generation = 0; // sources installed so far
  std::map<int, std::unique_ptr<std::string>> kept;
  // Captions of sources replaced since: callers may still hold them.
  std::vector<std::unique_ptr<std::string>> retired;
};

Captions &captions() {
  static Captions c;
  return c;
}

} // namespace

FeMessageTextSource feSetMessageTextSource(FeMessageTextSource source) {
  Captions &c = captions();
  std::lock_guard<std::mutex> guard(c.lock);
  // The new source answers for itself: what the old one gave stays readable, but is not kept as
  // the caption of the number any longer.
  for (auto &[number, text] : c.kept)
    c.retired.push_back(std::move(text));
  c.kept.clear();
  ++c.generation;
  return std::exchange(c.source, std::move(source));
}

// The source is asked without the lock: it may report that a text is missing, and the report
// asks for captions of its own.
const char *feMessageText(int number) {
  Captions &c = captions();
  FeMessageTextSource source;
  unsigned generation = 0;
  {
    std::lock_guard<std::mutex> guard(c.lock);
    if (auto it = c.kept.find(number); it != c.kept.end())
      return it->second->c_str();
    if (!c.source)
      return "";
    source = c.source;
    generation = c.generation;
  }
  auto text = std::make_unique<std::string>(source(number));
  const char *out = text->c_str();
  std::lock_guard<std::mutex> guard(c.lock);
  if (generation != c.generation) { // the source was replaced meanwhile
    c.retired.push_back(std::move(text));
    return out;
  }
  // A caption fetched meanwhile (by the report, or another thread) stays the one handed out.
  return c.kept.emplace(number, std::move(text)).first->second->c_str();
}

} // namespace orx::fe
