#include "driver_run_fixture.hpp"

#include "macro_dictionary.h"
#include "macro_driver.h"
#include "macro_procedures.h"

#include <algorithm>
#include <cstring>

namespace pp::macro::test {

void DriverRunFixture::startRun(const std::string &options) {
  compiler_ = std::make_unique<pp::test::PpTestCompiler>();
  compiler_->setOptionString(options);
  compiler_->options().flags |= PP_OPT_SOURCE; // the listing shows what the tests print
  state_ = MACRO_RUN_STATE{};
  binding_ = std::make_unique<RunBinding>(state_);
  state_.pli = &pli_;
  ended_ = false;
  pp::macro::startUp(compiler_->control());
  printText(1, ""); // the first page begins
  listing_seen_ = compiler_->listing().size();
  messages_seen_ = 0;
  report_lines_.clear();
}

void DriverRunFixture::endRun() {
  if (!binding_)
    return;
  if (!ended_)
    pp::macro::endNormally();
  binding_.reset();
  compiler_->finishRun();
  // The run's end gives all its storage back.
  EXPECT_EQ(compiler_->blocksHeld(), 0u);
  EXPECT_TRUE(compiler_->findings().empty());
}

std::vector<ReportedMessage> DriverRunFixture::messages() {
  if (!ended_) {
    const size_t before = compiler_->listing().size();
    ZAMKERPT();
    report_lines_.emplace_back(before, compiler_->listing().size());
  }
  std::vector<ReportedMessage> out;
  const auto &issued = compiler_->messages();
  for (size_t i = messages_seen_; i < issued.size(); ++i) {
    ReportedMessage m{issued[i].number, static_cast<int16_t>(issued[i].severity * 4), {}};
    for (const std::string &insert : issued[i].inserts) {
      const size_t at = insert.find("='");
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
  for (const ReportedMessage &m : messages())
    out.push_back(m.number);
  return out;
}

void DriverRunFixture::clearMessages() {
  messages();
  messages_seen_ = compiler_->messages().size();
}

std::vector<ListedLine> DriverRunFixture::printed() const {
  std::vector<ListedLine> out;
  int16_t carriage_control = 1;
  const auto &listing = compiler_->listing();
  for (size_t i = listing_seen_; i < listing.size(); ++i) {
    if (std::any_of(report_lines_.begin(), report_lines_.end(),
                    [i](const auto &range) { return i >= range.first && i < range.second; }))
      continue;
    const std::string &line = listing[i];
    if (line.rfind("<skip ", 0) == 0) {
      carriage_control = static_cast<int16_t>(std::stoi(line.substr(6)) + 1);
      continue;
    }
    std::string text = line;
    const auto end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
    out.push_back({carriage_control, std::move(text)});
    carriage_control = 1;
  }
  return out;
}

void DriverRunFixture::freeAllTables() {
  for (int32_t n = 2; n <= state_.table_count; ++n)
    if (tableEntry(static_cast<int16_t>(n)).block)
      ZAMKUFLB(static_cast<int16_t>(n));
}

void DriverRunFixture::makePassTable(int entries) {
  int32_t size = entries * PT_ENTRY_SIZE;
  state_.pass_table = ZAMKUALB(&size, 0x80, KIND_DIR);
  state_.pass_room = entries;
  std::memset(ZAMKUTR(state_.pass_table, 0), 0, static_cast<size_t>(size));
}

int16_t DriverRunFixture::makePassDictionary(int pass) {
  DICT_CONTROL control{0x08, 0, 0, 0};
  ZAMKUDAL(&control);
  pp::macro::store<int16_t>(ZAMKUTR(state_.pass_table, (pass - 1) * PT_ENTRY_SIZE) + PT_DICTIONARY,
                            control.dictionary);
  return control.dictionary;
}

} // namespace pp::macro::test
