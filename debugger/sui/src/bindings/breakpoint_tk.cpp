// Setting and replacing breakpoints in the engine from their records.
#include "bindings/breakpoint_tk.hpp"

#include "binding_support.hpp"

namespace {

// The toolkit copies every text before it returns: the record's own
// characters are passed.
char *textOf(const std::string &text) { return const_cast<char *>(text.c_str()); }

// WHERE with the numbers of the session of SERVICES, when its names still lead there.
ProgramLocation resolved(SessionServices &services, const ProgramLocation &where) {
  // Works on a copy, so the caller's record keeps its location as it was.
  ProgramLocation copy = where;
  // Only a location not marked valid is resolved again. One that stays invalid is still handed
  // back, and entryOf then gives 0 for it.
  if (copy.valid == 0)
    copy.resolve(services);
  return copy;
}

// An entry id counts only while its location is valid. With valid 0 and entryId 42 the answer is
// 0, and the names in the block are left to identify the place.
uint32_t entryOf(const ProgramLocation &where) {
  return static_cast<uint32_t>(where.valid != 0 ? where.entryId : 0);
}

} // namespace

// Turns the engine's reply code into the result the callers see. Codes 0 and 274 both count as
// done, 255 and 273 keep results of their own, and any other code, such as 12, becomes the plain
// refusal.
uint8_t BreakpointTK::resultOf(uint16_t rc) {
  switch (rc) {
  case 0:
  case 274:
    return done;
  case 255:
    return refused255;
  case 273:
    return refused273;
  default:
    return refused;
  }
}

// Fills the part of the block that all breakpoint kinds share. The texts are not copied: the block
// points into the record, so the record must outlive the toolkit call. The kind's own fields are
// left alone.
void BreakpointTK::fillDefinition(const BreakpointRecord &record, bkpt_attributes &block,
                                  uint32_t &thread) const {
  block.type = record.breakpointType;
  // The block's order: from, every, to.
  block.word1 = record.fromCount;
  block.word2 = record.everyCount;
  block.word3 = record.toCount;
  // The two flag bytes go in crosswise: the second is the enabled byte, the first the status.
  block.enabled = record.flagByte2;
  block.status = record.flagByte1;
  // Without a condition the expression keeps the null it got from the caller's empty block, rather
  // than pointing to an empty text.
  if (!record.condition.empty())
    block.expression = textOf(record.condition);
  thread = static_cast<uint32_t>(record.breakpointThread);
}

// Answers done without sending anything when another request is outstanding; the user hears only
// the beep.
uint8_t BreakpointTK::setBreakpoint(uint32_t thread, const bkpt_attributes &block,
                                    const tk_location &extension, int showMessage) const {
  if (refusedWhilePending(services_))
    return done;
  if (dba_bkpt_set(services_.toolkitHandle(), setToken, thread, extension, block) != 0)
    services_.reportToolkitFailure("BPTK1.6");
  return resultOf(services_.waitForEngineReply(
      setToken, nullptr, {.applyChanges = true, .showMessage = showMessage != 0}));
}

// Takes no showMessage: the wait runs with its default options, unlike the one for a new
// breakpoint.
uint8_t BreakpointTK::replaceBreakpoint(uint32_t id, uint32_t thread, const bkpt_attributes &block,
                                        const tk_location &extension) const {
  if (refusedWhilePending(services_))
    return done;
  if (dba_bkpt_replace(services_.toolkitHandle(), replaceToken, id, thread, extension, block) != 0)
    services_.reportToolkitFailure("BPTK1.5");
  return resultOf(services_.waitForEngineReply(replaceToken, nullptr));
}

uint8_t BreakpointTK::setOrReplace(uint32_t existingId, uint32_t thread,
                                   const bkpt_attributes &block, const tk_location &extension,
                                   int showMessage) const {
  // An id of 0 stands for no existing breakpoint, so a new one is set. With any other id
  // showMessage has no effect.
  if (existingId != 0)
    return replaceBreakpoint(existingId, thread, block, extension);
  return setBreakpoint(thread, block, extension, showMessage);
}

// The address goes as text, and the extension stays empty.
uint8_t BreakpointTK::submitBreakpoint(const AddressBreakpointRecord &record, uint32_t existingId,
                                       int showMessage) const {
  bkpt_attributes block{};
  const tk_location extension{};
  uint32_t thread = 0;
  // Set also for an empty address: never a null text.
  block.text5 = textOf(record.addressText);
  fillDefinition(record, block, thread);
  return setOrReplace(existingId, thread, block, extension, showMessage);
}

uint8_t BreakpointTK::submitBreakpoint(const LoadBreakpointRecord &record, uint32_t existingId,
                                       int showMessage) const {
  bkpt_attributes block{};
  const tk_location extension{};
  uint32_t thread = 0;
  // The load name takes text3, the slot that an entry breakpoint uses for its entry name.
  block.text3 = textOf(record.loadName);
  fillDefinition(record, block, thread);
  return setOrReplace(existingId, thread, block, extension, showMessage);
}

uint8_t BreakpointTK::submitBreakpoint(const WatchBreakpointRecord &record, uint32_t existingId,
                                       int showMessage) const {
  bkpt_attributes block{};
  // Two shorts and two words of the record travel in the location structure; the remaining word,
  // watchWord1, goes into the block below.
  const tk_location extension{record.watchShort1, static_cast<uint32_t>(record.watchWord2),
                              record.watchShort2, static_cast<uint32_t>(record.watchWord3)};
  uint32_t thread = 0;
  // The order of the slots is the order of the record's texts: watchTexts[0] goes to text3, [1] to
  // text7, [2] to text8, [3] to text9 and [4] to text5. Reordering either side would send texts
  // under the wrong meaning.
  char **slots[] = {&block.text3, &block.text7, &block.text8, &block.text9, &block.text5};
  for (int i = 0; i < 5; ++i)
    *slots[i] = textOf(record.watchTexts[i]);
  block.watch = static_cast<uint32_t>(record.watchWord1);
  fillDefinition(record, block, thread);
  return setOrReplace(existingId, thread, block, extension, showMessage);
}

uint8_t BreakpointTK::submitBreakpoint(const LineBreakpointRecord &record, uint32_t existingId,
                                       int showMessage) const {
  // This copy must live until the submission returns, because the block points into its names.
  const ProgramLocation where = resolved(services_, record.location);
  bkpt_attributes block{};
  // A line breakpoint passes its position in the extension, taken after resolving so that it
  // carries the renewed numbers.
  const tk_location extension = where.toToolkit();
  uint32_t thread = 0;
  block.address = entryOf(where);
  block.text7 = textOf(where.moduleName);
  block.text8 = textOf(where.partName);
  block.text9 = textOf(where.fileName);
  fillDefinition(record, block, thread);
  return setOrReplace(existingId, thread, block, extension, showMessage);
}

uint8_t BreakpointTK::submitBreakpoint(const EntryBreakpointRecord &record, uint32_t existingId,
                                       int showMessage) const {
  const ProgramLocation where = resolved(services_, record.location);
  bkpt_attributes block{};
  // Unlike a line breakpoint, an entry is given by its id and names alone, so the extension stays
  // empty.
  const tk_location extension{};
  uint32_t thread = 0;
  block.address = entryOf(where);
  block.text3 = textOf(where.entryName);
  block.text7 = textOf(where.moduleName);
  block.text8 = textOf(where.partName);
  block.match = record.entryOption;
  fillDefinition(record, block, thread);
  return setOrReplace(existingId, thread, block, extension, showMessage);
}

// Only the number is wanted, but the toolkit call also answers the ids. A result of 0 means either
// none or a failing call, which has been reported.
uint32_t BreakpointTK::stoppedBreakpointCount() const {
  uint32_t count = 0;
  uint32_t *ids = nullptr;
  if (dbs_bkpt_get_stopped_bpids(services_.toolkitHandle(), &count, &ids) != 0) {
    services_.reportToolkitFailure("BPTK1.20");
    return 0;
  }
  return count;
}
