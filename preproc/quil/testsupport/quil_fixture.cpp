/*
 * Sets up a run around the test compiler, feeds it built streams and collects the output records
 * and queued messages. Profile and options are set before the run is created from the compiler's
 * control block, and the destructor winds the services down before freeing the records.
 */
#include "quil_fixture.hpp"

namespace quil::test {

QuilFixture::QuilFixture(std::string options) {
  compiler_.setProfile(pp::test::Profile::Quil);
  if (!options.empty())
    compiler_.setOptionString(std::move(options));
  // Wide margins: the translators' lines are not cut into records.
  compiler_.options().right_margin = 255;
  pli_.registerTitle("QUILTEST", reinterpret_cast<void *>(&QUILTEST));
  run_ = std::make_unique<Run>(compiler_.control(), pli_);
  msgServicesInit(*run_);
}

QuilFixture::~QuilFixture() {
  epsStop(*run_);
  // Uses are counted, so termination repeats until none is left.
  while (run_->msg_services_uses > 0)
    msgServicesTerm(*run_);
  while (run_->pool_uses > 0)
    spcTerm(*run_);
  freeRecords(*run_);
}

bool QuilFixture::startBackend() { return epsStart(*run_); }

std::vector<std::string> QuilFixture::translate(const EpitBuilder &stream) {
  stream_ = stream.bytes();
  // The run points into stream_, which must outlive the dispatch; the next translate() replaces
  // it. The total excludes the texts behind the instructions.
  run_->epit_base = run_->epit = stream_.data();
  run_->epit_total = run_->epit_left = stream.size();
  checkCurrent(*run_);
  epitDispatch(*run_);
  writePendingLine(*run_);
  run_->builder.begun = false;
  return lines();
}

std::vector<std::string> QuilFixture::lines() {
  std::vector<std::string> out;
  const auto &records = compiler_.outputs();
  // seen_ persists between calls, so no record is returned twice.
  for (; seen_ < records.size(); ++seen_)
    out.push_back(records[seen_].text);
  return out;
}

std::vector<Queued> QuilFixture::queued() const {
  std::vector<Queued> out;
  for (const MESSAGE_RECORD *m = run_->messages_head; m; m = m->next) {
    Queued q{m->number, m->severity_code, {}};
    for (const INSERT_RECORD *i = m->inserts; i; i = i->next)
      q.inserts.emplace_back(i->text, static_cast<size_t>(i->length));
    out.push_back(std::move(q));
  }
  return out;
}

} // namespace quil::test
