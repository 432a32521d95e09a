// Entries bound to orxws20.
#include "pp_runtime_services.hpp"

#include "orxws20.h"

namespace pp {

// Runs fn under a condition frame named after the entry and hands back its result. On a
// PliCondition the noted state becomes the one the condition built-ins answer from, and the
// exception goes on to the caller. A call that succeeds, or that ends with another exception,
// leaves the earlier handled condition in place.
template <class Fn> auto RuntimePliServices::guarded(const char *entry, Fn &&fn) {
  // Collected in a local object first, so handled_ changes only when a condition really arrives.
  PliConditionState state;
  try {
    return underConditionFrame(entry, state, std::forward<Fn>(fn));
  } catch (const PliCondition &) {
    handled_ = std::move(state);
    has_handled_ = true;
    throw;
  }
}

// A condition from the fallback is noted for the built-ins as one from orxws20
// is.
template <class Fn> auto RuntimePliServices::relayed(Fn &&fn) {
  try {
    return fn();
  } catch (const PliCondition &condition) {
    note(condition);
    throw;
  }
}

void RuntimePliServices::note(const PliCondition &condition) {
  handled_.code = condition.code();
  handled_.oncode = condition.oncode();
  handled_.condition_id = 0;
  handled_.strings = {};
  handled_.strings[2] = condition.onsource();
  handled_.onloc = condition.onloc();
  has_handled_ = true;
}

int32_t RuntimePliServices::ORXPBCCA(const char *a, int32_t al, const char *b, int32_t bl) {
  // The leading :: selects the run time's function; without it the name would find this member
  // again.
  return guarded("ORXPBCCA", [&] { return ::ORXPBCCA(a, al, b, bl); });
}
// Describes both operands for the run time's general conversion entry. A negative length is passed
// as 0, because the descriptor's length is unsigned and -1 would become 4294967295.
void RuntimePliServices::ORXPCCAA(const char *s, int32_t l, int32_t &t) {
  // CHARACTER(l) to FIXED BINARY(31,0).
  static const PLI_KIND_RECORD kCharacter{8, 0, 0, 0, 0};
  PLI_DESCRIPTOR source{};
  source.str.cls = 2;
  source.str.form = PLI_FORM_CHAR;
  source.str.length = static_cast<uint32_t>(l > 0 ? l : 0);
  PLI_DESCRIPTOR target{};
  target.arith = {PLI_TYPE_FIXED_BIN, 0, 31, 128};
  guarded("ORXPCCAA", [&] { ::ORXPCCAA(s, &kCharacter, &source, &t, &target); });
}

namespace {

// The descriptor holds the length but not the address, so callers pass text.data() beside it. The
// text needs no terminating zero.
PLI_DESCRIPTOR characterOf(std::string_view text) {
  PLI_DESCRIPTOR descriptor{};
  descriptor.str.cls = 2;
  descriptor.str.form = PLI_FORM_CHAR;
  descriptor.str.length = static_cast<uint32_t>(text.size());
  return descriptor;
}

} // namespace

void RuntimePliServices::ORXPJDSA(std::string_view text) {
  const PLI_DESCRIPTOR descriptor = characterOf(text);
  guarded("ORXPJDSA", [&] { ::ORXPJDSA(text.data(), &descriptor, nullptr, nullptr); });
}
void RuntimePliServices::ORXPFRF(std::string_view name, FetchControl &control) {
  // The run time works on a local pair, which is copied back only after guarded returns. A fetch
  // that raises a condition throws past the two assignments and leaves the caller's control as it
  // was.
  PLI_FETCH_CONTROL pair{control.entry, static_cast<PLI_FETCH_LIBRARY *>(control.module)};
  const PLI_DESCRIPTOR descriptor = characterOf(name);
  guarded("ORXPFRF", [&] { ::ORXPFRF(&pair, name.data(), &descriptor); });
  control.entry = pair.entry;
  control.module = pair.library;
}
void RuntimePliServices::ORXPFRR(FetchControl &control) {
  PLI_FETCH_CONTROL pair{control.entry, static_cast<PLI_FETCH_LIBRARY *>(control.module)};
  guarded("ORXPFRR", [&] { ::ORXPFRR(&pair); });
  // Reached only when the release raised no condition; otherwise the caller still holds its entry
  // and module.
  control = FetchControl{};
}

// ORXPCI2C raises no condition, so it needs no condition frame around it.
char *RuntimePliServices::ORXPCI2C(int32_t value, char *buffer14) {
  return ::ORXPCI2C(value, buffer14);
}

void RuntimePliServices::ORXPCND(const void *s, const PLI_DESCRIPTOR *sd, void *t,
                                 const PLI_DESCRIPTOR *td) {
  guarded("ORXPCND", [&] { ::ORXPCND(s, sd, t, td); });
}
void RuntimePliServices::ORXPCDN(const void *s, const PLI_DESCRIPTOR *sd, void *t,
                                 const PLI_DESCRIPTOR *td) {
  guarded("ORXPCDN", [&] { ::ORXPCDN(s, sd, t, td); });
}
void RuntimePliServices::ORXPCEFX(const void *s, const PLI_DESCRIPTOR *sd, void *t,
                                  const PLI_DESCRIPTOR *td) {
  guarded("ORXPCEFX", [&] { ::ORXPCEFX(s, sd, t, td); });
}
void RuntimePliServices::ORXPCYXX(const void *s, const PLI_DESCRIPTOR *sd, void *t,
                                  const PLI_DESCRIPTOR *td) {
  // A value that does not fit the target comes back as a condition: 200 from FIXED BINARY(15) into
  // FIXED BINARY(7) raises SIZE, and ORXPEOCD then answers 340.
  guarded("ORXPCYXX", [&] { ::ORXPCYXX(s, sd, t, td); });
}

void RuntimePliServices::ORXPESGU(int16_t code) {
  // The signal leaves as a C++ exception: guarded notes the condition and throws it on to the
  // caller.
  guarded("ORXPESGU", [&] { ::ORXPESGU(code); });
}
void RuntimePliServices::ORXPESGN(int16_t code, void *qualifier) {
  guarded("ORXPESGN", [&] { ::ORXPESGN(code, qualifier); });
}
void RuntimePliServices::ORXPERSR() {
  guarded("ORXPERSR", [] { ::ORXPERSR(); });
}
int32_t RuntimePliServices::ORXPERNP() {
  return guarded("ORXPERNP", [] { return ::ORXPERNP(); });
}
void RuntimePliServices::ORXINITX() {
  guarded("ORXINITX", [] { ::ORXINITX(); });
}

// Nothing in this class sets has_handled_ back to false. After the first condition this object
// keeps answering from handled_, and each later condition replaces the values.
int16_t RuntimePliServices::ORXPEOCD() { return has_handled_ ? handled_.oncode : ::ORXPEOCD(); }

int32_t RuntimePliServices::ORXPERNI() {
  return has_handled_ ? handled_.condition_id : ::ORXPERNI();
}

std::string RuntimePliServices::ORXPEOST(uint8_t index) {
  // Checked before either source is asked, so 0 or 9 gives an empty string and never indexes
  // outside the eight saved slots.
  if (index < 1 || index > 8)
    return {};
  if (has_handled_)
    return handled_.strings[index - 1];
  void *address = nullptr;
  PLI_DESCRIPTOR *descriptor = nullptr;
  ::ORXPEOST(&index, &address, &descriptor);
  return conditionSlotText(address, descriptor);
}

std::string RuntimePliServices::ORXPEONL() {
  if (has_handled_)
    return handled_.onloc;
  void *address = nullptr;
  PLI_DESCRIPTOR *descriptor = nullptr;
  ::ORXPEONL(&address, &descriptor);
  return conditionSlotText(address, descriptor);
}

const char *RuntimePliServices::ORXPEOCA() {
  // The pointer refers to text held in this object, so it is good only until the next condition
  // replaces handled_ or the object is destroyed. An empty slot answers with one blank, so the
  // caller can always read a character.
  if (has_handled_)
    return handled_.strings[1].empty() ? " " : handled_.strings[1].c_str();
  return ::ORXPEOCA();
}

} // namespace pp

namespace pp {

// The string built-ins raise no condition for the arguments their callers pass.
int32_t RuntimePliServices::ORXPBCIN(const char *string, int32_t length, const char *search,
                                     int32_t search_length, int32_t start) {
  return ::ORXPBCIN(string, length, search, search_length, start);
}
int32_t RuntimePliServices::ORXPBCVE(const char *string, int32_t length, int32_t start,
                                     int32_t direction, const uint8_t table[256]) {
  // The run time takes the table ahead of the start position and the direction as a signed byte.
  // Only a direction above 0 searches forward; 0 and negative values both become -1, as in the
  // fake.
  return ::ORXPBCVE(string, length, table, start, static_cast<int8_t>(direction > 0 ? 1 : -1));
}
// The run time expects the to-string before the from-string, the reverse of this interface.
// Swapping them back would build the opposite translation. The flags are not passed on.
void RuntimePliServices::ORXPBCTD(int32_t, const char *from, int32_t from_length, const char *to,
                                  int32_t to_length, uint8_t table[256], char pad) {
  ::ORXPBCTD(to, to_length, from, from_length, table, static_cast<uint8_t>(pad));
}
// Source and target are the same buffer, so the text is translated in place and keeps its length.
void RuntimePliServices::ORXPBCTM(char *string, int32_t length, const uint8_t table[256]) {
  ::ORXPBCTR(string, length, 0, string, length, 0, table);
}

} // namespace pp
