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
  return std::exchange(c.source, std::move(source));
}

const char *feMessageText(int number) {
  Captions &c = captions();
  std::lock_guard<std::mutex> guard(c.lock);
  if (auto it = c.kept.find(number); it != c.kept.end())
    return it->second->c_str();
  if (!c.source)
    return "";
  auto text = std::make_unique<std::string>(c.source(number));
  const char *out = text->c_str();
  c.kept.emplace(number, std::move(text));
  return out;
}

} // namespace orx::fe
