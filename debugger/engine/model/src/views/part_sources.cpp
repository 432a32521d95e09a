/*
 * Keeps a part's kept sources as pairs of a file and a mixed view, addressed by one-based number,
 * so that number n is pairs_[n - 1]. make fills the pairs; the lookups by number, facts or name
 * then search them and prepare what they hand out. Files and views stay owned by the pairs, and
 * callers get raw pointers.
 */
#include "model/views/part_sources.hpp"

#include "model/parts/part_rules.hpp"

// Each view was built on a reference to its pair's file, so the view goes first.
Part_Sources::~Part_Sources() {
  while (!pairs_.empty()) {
    pairs_.back().view.reset();
    pairs_.pop_back();
  }
}

// Does nothing once pairs exist, so numbers and pointers already given out stay valid.
void Part_Sources::make(const std::vector<Source> &sources, uint8_t language, EPDC_Part *part,
                        Engine_Session *session, const IString &part_name, Part_Listing &listing,
                        View_Code &code) {
  if (!pairs_.empty())
    return;
  pairs_.reserve(sources.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    const Source &s = sources[i];
    // The rule gets i, the position in sources, which runs ahead of the kept pairs once a source
    // is skipped.
    if (s.facts == nullptr ||
        !part_rules::keeps_source(language, i, s.source_test, s.named_like_base))
      continue;
    const uint32_t number = count();
    Pair pair;
    pair.file = std::make_unique<EPDC_File>(s.facts, part, number, session, language, part_name);
    pair.view = std::make_unique<Mixed_View>(*pair.file, listing, code, number);
    pairs_.push_back(std::move(pair));
  }
}

// Needs n in range, as nothing is checked here. The first file is prepared too: n = 3 prepares
// pairs_[2], then pairs_[0].
void Part_Sources::prepare_file(uint32_t n) {
  pairs_[n - 1].file->prepare();
  if (n != 1)
    pairs_[0].file->prepare();
}

void Part_Sources::prepare_view(uint32_t n) {
  pairs_[n - 1].view->prepare();
  if (n != 1)
    pairs_[0].view->prepare();
}

EPDC_File *Part_Sources::file(uint32_t n) {
  if (!in_range(n))
    return nullptr;
  prepare_file(n);
  return pairs_[n - 1].file.get();
}

Mixed_View *Part_Sources::view(uint32_t n) {
  if (!in_range(n))
    return nullptr;
  prepare_view(n);
  return pairs_[n - 1].view.get();
}

// Zero means no match, which is also the answer for null facts.
uint32_t Part_Sources::file_number_of(const Source_File_Facts *facts) {
  for (uint32_t n = 1; n <= count(); ++n)
    if (facts != nullptr && pairs_[n - 1].file->source() == facts) {
      prepare_file(n);
      return n;
    }
  return 0;
}

uint32_t Part_Sources::view_number_of(const IString &recorded_name) {
  for (uint32_t n = 1; n <= count(); ++n)
    if (pairs_[n - 1].file->source()->recorded_name() == recorded_name) {
      prepare_view(n);
      return n;
    }
  return 0;
}

// Prepares the found file alone, without the first one.
EPDC_File *Part_Sources::find_file_by_name(const IString &name) {
  for (Pair &pair : pairs_)
    if (pair.file->recorded_name() == name) {
      pair.file->prepare();
      return pair.file.get();
    }
  return nullptr;
}

void Part_Sources::set_source_file(const Source_File_Facts *facts, const IString &path,
                                   const IString &name) {
  for (Pair &pair : pairs_)
    if (pair.file->source() == facts) {
      pair.file->set_names(path, name);
      // The view is reset after the file has its new names; files() and views() prepare nothing.
      pair.view->reset();
      return;
    }
}

void Part_Sources::forget_texts() {
  for (Pair &pair : pairs_)
    pair.file->forget_text();
}

std::vector<EPDC_File *> Part_Sources::files() const {
  std::vector<EPDC_File *> out;
  for (const Pair &pair : pairs_)
    out.push_back(pair.file.get());
  return out;
}

std::vector<EPDC_View *> Part_Sources::views() const {
  std::vector<EPDC_View *> out;
  for (const Pair &pair : pairs_)
    out.push_back(pair.view.get());
  return out;
}
