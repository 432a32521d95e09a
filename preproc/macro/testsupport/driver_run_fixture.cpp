/*
 * Runs the driver's start and end around a test and reads the results back from what the test
 * compiler recorded. startRun has to come first, since it makes the compiler and the binding that
 * the other methods use. messages_seen_ and listing_seen_ mark how far a test has already looked.
 * Reading messages prints a report into the same listing, so its ranges are kept in report_lines_
 * for printed to leave out.
 */
#include "driver_run_fixture.hpp"

#include "macro_dictionary.h"
#include "macro_driver.h"
#include "macro_procedures.h"

#include <algorithm>
#include <cstring>

namespace pp::macro::test {

void DriverRunFixture::startRun(const std::string &options,
                                const std::function<void(pp::test::PpTestCompiler &)> &prepare) {
  compiler_ = std::make_unique<pp::test::PpTestCompiler>();
  compiler_->setOptionString(options);
  compiler_->options().flags |= PP_OPT_SOURCE; // the listing shows what the tests print
  // Runs after the options are set and before startUp, so PREPARE can still change what the run
  // starts with.
  if (prepare)
    prepare(*compiler_);
  state_ = MACRO_RUN_STATE{};
  binding_ = std::make_unique<RunBinding>(state_);
  state_.pli = &pli_;
  ended_ = false;
  listing_seen_ = 0;
  messages_seen_ = 0;
  report_lines_.clear();
  pp::macro::startUp(compiler_->control());
  printText(1, ""); // the first page begins
  // What the first page put into the listing counts as seen, so a test's printed lines start after
  // it.
  listing_seen_ = compiler_->listing().size();
}

void DriverRunFixture::endRun() {
  // Without a binding there is no run to end, so a second call does nothing.
  if (!binding_)
    return;
  // A run that runEndsWith saw end by RunEnded must not be ended a second time.
  if (!ended_)
    pp::macro::endNormally();
  binding_.reset();
  compiler_->finishRun();
  // The run's end gives all its storage back.
  EXPECT_EQ(compiler_->blocksHeld(), 0u);
  EXPECT_TRUE(compiler_->findings().empty());
}

std::vector<RecordedMessage> DriverRunFixture::messages() {
  if (!ended_) {
    const size_t before = compiler_->listing().size();
    ZAMKERPT();
    report_lines_.emplace_back(before, compiler_->listing().size());
  }
  std::vector<RecordedMessage> out;
  const auto &issued = compiler_->messages();
  for (size_t i = messages_seen_; i < issued.size(); ++i) {
    // The compiler records severities as small steps, the tests use return codes: 2 becomes 8.
    RecordedMessage m{issued[i].number, static_cast<int16_t>(issued[i].severity * 4), {}};
    for (const std::string &insert : issued[i].inserts) {
      const size_t at = insert.find("='");
      // For 1='AB' the match is at 1 and the size is 6, so two characters are taken from position
      // 3: AB.
      std::string text = insert.substr(at + 2, insert.size() - at - 3); // n='text'
      // The report quotes each insert the run gave.
      if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        text = text.substr(1, text.size() - 2);
      m.inserts.push_back(std::move(text));
    }
    // The report closes every message's inserts with "." and a blank.
    if (m.inserts.size() >= 2 && m.inserts[m.inserts.size() - 2] == "." && m.inserts.back() == " ")
      m.inserts.resize(m.inserts.size() - 2);
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<int32_t> DriverRunFixture::messageNumbers() {
  std::vector<int32_t> out;
  for (const RecordedMessage &m : messages())
    out.push_back(m.number);
  return out;
}

void DriverRunFixture::clearMessages() {
  // Has the pending messages reported first; otherwise they would reach the compiler after the
  // mark and count as new.
  messages();
  messages_seen_ = compiler_->messages().size();
}

std::vector<PrintedLine> DriverRunFixture::printed() const {
  return printedLines(compiler_->listing(), listing_seen_, [this](size_t i) {
    return std::any_of(report_lines_.begin(), report_lines_.end(),
                       [i](const auto &range) { return i >= range.first && i < range.second; });
  });
}

} // namespace pp::macro::test
