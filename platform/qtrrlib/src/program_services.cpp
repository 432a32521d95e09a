// Program start and end, restart point, collating sequence and messages.
#include "qtrrlib.h"
#include "qtrrlib_test.h"
#include "runtime_state.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

QtrJmpBuf _qtrJmpCobStart = {0};

QtrRunUnitEnd::~QtrRunUnitEnd() = default;
const char *QtrRunUnitEnd::what() const noexcept { return "COBOL run unit ended"; }

namespace {

struct Activation {
  CobProgramBlock *block;
  int32_t previousLevel;
};

struct FailPlan {
  bool armed = false;
  std::string service; // empty: any service
  int32_t remaining = 0;
  uint32_t resume = 0;
};

struct RuntimeState {
  std::vector<Activation> active;
  QtrTestCounts counts{};
  bool capture = false;
  std::vector<QtrTestMessage> messages;
  bool forceLevel = false;
  int32_t forcedLevel = 0;
  bool clearMarkNext = false;
  FailPlan fail;
  int32_t conversionsToFail = 0; // 0: none armed
  const unsigned char *testCollating = nullptr;
  qtr::ServiceCounter *counters = nullptr;
  CobProgramBlock *lastBlock = nullptr;
};

RuntimeState &state() {
  static RuntimeState s;
  return s;
}

const std::array<unsigned char, 256> &nativeCollating() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned i = 0; i < t.size(); ++i)
      t[i] = static_cast<unsigned char>(i);
    return t;
  }();
  return table;
}

void formatInsert(std::string &out, const QtrMsgInsert &insert) {
  if (insert.kind == QTR_INSERT_TEXT && insert.text) {
    out += ' ';
    out += insert.text;
  } else if (insert.kind == QTR_INSERT_NUMBER) {
    out += ' ';
    out += std::to_string(insert.number);
  }
}

} // namespace

namespace qtr {

ServiceCounter::ServiceCounter(const char *serviceName) : name(serviceName) {
  next = state().counters;
  state().counters = this;
}

void enterService(ServiceCounter &counter) {
  RuntimeState &s = state();
  ++s.counts.services;
  ++counter.calls;
  if (!s.fail.armed)
    return;
  if (!s.fail.service.empty() && s.fail.service != counter.name)
    return;
  if (--s.fail.remaining > 0)
    return;
  s.fail.armed = false;
  endRunUnit(s.fail.resume);
}

bool conversionFails() {
  RuntimeState &s = state();
  if (s.conversionsToFail <= 0)
    return false;
  return --s.conversionsToFail == 0;
}

void endRunUnit(uint32_t resume) {
  RuntimeState &s = state();
  for (Activation &a : s.active)
    a.block->level = 0;
  s.active.clear();
  _qtrJmpCobStart.set = 0;
  throw QtrRunUnitEnd(resume);
}

} // namespace qtr

extern "C" {

int32_t _qtrCOBOLInit(int32_t, int32_t, int32_t *status, int32_t) {
  QTR_ENTER("_qtrCOBOLInit");
  static const bool initialised = [] {
    _qtrcSetCodePages();
    return true;
  }();
  (void)initialised;
  if (status != nullptr)
    *status = 0;
  return 0;
}

void _qtrPgmInit(CobProgramBlock *block) {
  RuntimeState &s = state();
  ++s.counts.init;
  QTR_ENTER("_qtrPgmInit");
  s.lastBlock = block;
  const bool startsRunUnit = s.active.empty();
  s.active.push_back({block, block->level});
  block->level += 1;
  if (startsRunUnit && !s.clearMarkNext)
    block->flags |= QTR_FLAG_RUN_UNIT;
  else
    block->flags &= ~QTR_FLAG_RUN_UNIT;
  s.clearMarkNext = false;
  if (s.forceLevel) {
    block->level = s.forcedLevel;
    s.forceLevel = false;
  }
}

void _qtrPgmTerm(CobProgramBlock *block) {
  RuntimeState &s = state();
  ++s.counts.term;
  QTR_ENTER("_qtrPgmTerm");
  for (auto it = s.active.rbegin(); it != s.active.rend(); ++it) {
    if (it->block != block)
      continue;
    block->level = it->previousLevel;
    s.active.erase(std::next(it).base());
    break;
  }
  if (s.active.empty())
    _qtrJmpCobStart.set = 0;
}

void _qtrcCollSeq(CobProgramBlock *block) {
  QTR_ENTER("_qtrcCollSeq");
  const unsigned char *table = state().testCollating;
  block->collating = table ? table : nativeCollating().data();
}

int32_t _qtrsetjmp(QtrJmpBuf *point) {
  ++state().counts.setjmp;
  QTR_ENTER("_qtrsetjmp");
  point->set = 1;
  return 0;
}

void _qtrWriteERRmsg(int32_t number, int32_t word, QtrMsgInsert insert1, QtrMsgInsert insert2,
                     QtrMsgInsert insert3) {
  QTR_ENTER("_qtrWriteERRmsg");
  RuntimeState &s = state();
  const QtrMsgInsert inserts[3] = {insert1, insert2, insert3};
  if (s.capture) {
    QtrTestMessage m{};
    m.number = number;
    m.word = word;
    for (int i = 0; i < 3; ++i) {
      m.inserts[i] = inserts[i];
      if (inserts[i].kind == QTR_INSERT_TEXT) {
        std::snprintf(m.texts[i], sizeof m.texts[i], "%s", inserts[i].text ? inserts[i].text : "");
        m.inserts[i].text = nullptr;
      }
    }
    s.messages.push_back(m);
    return;
  }
  char head[32];
  std::snprintf(head, sizeof head, "QTR%04dW (%d)", number, word);
  std::string line = head;
  for (const QtrMsgInsert &insert : inserts)
    formatInsert(line, insert);
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

void qtrTestReset(void) {
  RuntimeState &s = state();
  s.active.clear();
  s.counts = {};
  s.capture = false;
  s.messages.clear();
  s.forceLevel = false;
  s.clearMarkNext = false;
  s.fail = {};
  s.conversionsToFail = 0;
  s.testCollating = nullptr;
  for (qtr::ServiceCounter *c = s.counters; c; c = c->next)
    c->calls = 0;
  s.lastBlock = nullptr;
  _qtrJmpCobStart.set = 0;
}

int32_t qtrTestServiceCount(const char *service) {
  for (const qtr::ServiceCounter *c = state().counters; c; c = c->next)
    if (service && std::strcmp(c->name, service) == 0)
      return c->calls;
  return 0;
}

CobProgramBlock *qtrTestLastBlock(void) { return state().lastBlock; }

void qtrTestCaptureMessages(int32_t on) { state().capture = on != 0; }

int32_t qtrTestMessageCount(void) { return static_cast<int32_t>(state().messages.size()); }

int32_t qtrTestMessage(int32_t index, QtrTestMessage *message) {
  const auto &messages = state().messages;
  if (index < 0 || static_cast<size_t>(index) >= messages.size())
    return 0;
  *message = messages[static_cast<size_t>(index)];
  for (int i = 0; i < 3; ++i)
    if (message->inserts[i].kind == QTR_INSERT_TEXT)
      message->inserts[i].text = message->texts[i];
  return 1;
}

void qtrTestCounts(QtrTestCounts *counts) { *counts = state().counts; }

void qtrTestForceLevelNext(int32_t level) {
  state().forceLevel = true;
  state().forcedLevel = level;
}

void qtrTestClearRunUnitMarkNext(void) { state().clearMarkNext = true; }

void qtrTestFailCall(const char *service, int32_t count, uint32_t resume) {
  FailPlan &f = state().fail;
  f.armed = count > 0;
  f.service = service ? service : "";
  f.remaining = count;
  f.resume = resume;
}

void qtrTestFailConversion(int32_t count) { state().conversionsToFail = count > 0 ? count : 0; }

void qtrTestSetCollatingTable(const unsigned char *table) { state().testCollating = table; }

} // extern "C"
