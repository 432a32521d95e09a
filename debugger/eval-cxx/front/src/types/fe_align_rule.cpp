// The alignment-rule stack and the values each rule kind starts with.
#include "fe/fe_align_rule.h"

#include "fe/fe_options.h"
#include "fe/fe_target.h"

#include <utility>

namespace orx::fe {
namespace {

// Keeps alignment rules as a linked stack with the newest on top. In feAlignRuleOp, operations 1
// to 22 push a rule of that kind, which makeRule fills from the current target's defaults; the
// others push the default kind, save, pop or unwind. Callers must store the returned pointer,
// because a pop frees the record they passed in. FeAlignStack owns such a chain and frees it when
// destroyed.
std::optional<std::string> nameOf(const char *name) {
  if (!name)
    return std::nullopt;
  return std::string(name);
}

// A power of two, 1 to 16, for the kinds that come in runs of five.
uint16_t step(int kind, int first) { return static_cast<uint16_t>(1u << (kind - first)); }

FeAlignRule *makeRule(int kind, const char *name) {
  const FeTarget &t = feCurrentTarget();
  auto *r = new FeAlignRule;
  r->kind = static_cast<uint8_t>(kind);
  r->name = nameOf(name);
  r->secondSize = t.alignDefault;
  r->fourthSize = t.alignSecond;
  if (kind == 1) {
    r->secondSize = t.alignThird;
  } else if (kind == 2) {
    r->enabled = 0;
  } else if (kind == 3) {
    r->firstSize = 1;
    r->secondSize = 1;
  } else if (kind == 4) {
    r->firstSize = r->secondSize = r->thirdSize = 2;
    r->flags = 0x3;
  } else if (kind == 5 || kind == 22) {
    r->flags = 0xC;
  } else if (kind >= 7 && kind <= 11) {
    // Kinds 7 to 11 give 1, 2, 4, 8 and 16: kind 9 is 1 << 2 = 4.
    r->firstSize = step(kind, 7);
  } else if (kind == 13) {
    r->flags = 0x38;
  } else if (kind >= 14 && kind <= 18) {
    r->firstSize = r->secondSize = step(kind, 14);
    r->flags = 0x38;
  }
  return r;
}

// Frees the records from TOP down to (not including) STOP.
void freeDownTo(FeAlignRule *top, const FeAlignRule *stop) {
  while (top && top != stop) {
    FeAlignRule *below = top->next;
    delete top;
    top = below;
  }
}

} // namespace

FeAlignRule *&feAlignRuleTop() {
  static FeAlignRule *top = nullptr;
  return top;
}

FeAlignRule *feAlignRuleOp(int operation, FeAlignRule *top, const char *name) {
  if (operation >= 1 && operation <= 22) {
    FeAlignRule *r = makeRule(operation, name);
    r->next = top;
    return r;
  }
  switch (operation) {
  case kFeAlignPushDefault: {
    FeAlignRule *r = makeRule(feCurrentTarget().alignDefaultKind, name);
    r->next = feAlignRuleTop();
    return r;
  }
  case kFeAlignSave: {
    if (!top)
      return nullptr;
    // The copy goes below TOP, so the top record keeps its address and can be changed while the
    // copy holds the saved values and the name. Popping TOP brings the copy up.
    auto *copy = new FeAlignRule(*top);
    copy->name = nameOf(name);
    copy->next = top->next;
    top->next = copy;
    return top;
  }
  case kFeAlignPop: {
    // The last rule is not popped, so a non-empty stack stays non-empty.
    if (!top || !top->next)
      return top;
    FeAlignRule *below = top->next;
    delete top;
    return below;
  }
  case kFeAlignPopTo: {
    FeAlignRule *hit = top;
    while (hit && !(name && hit->name && *hit->name == name))
      hit = hit->next;
    // An unknown or null name leaves the stack as it was; otherwise the match nearest the top
    // wins.
    if (!hit)
      return top;
    freeDownTo(top, hit);
    // Without its name, this record no longer stops a later search for the same name.
    hit->name.reset();
    return hit;
  }
  case kFeAlignPopAll: {
    FeAlignRule *bottom = top;
    while (bottom && bottom->next)
      bottom = bottom->next;
    freeDownTo(top, bottom);
    return bottom;
  }
  default:
    return nullptr;
  }
}

void feAlignRuleFree(FeAlignRule *top) { freeDownTo(top, nullptr); }

FeAlignStack::~FeAlignStack() { feAlignRuleFree(top); }

FeAlignStack::FeAlignStack(FeAlignStack &&other) noexcept
    : top(std::exchange(other.top, nullptr)) {}

FeAlignStack &FeAlignStack::operator=(FeAlignStack &&other) noexcept {
  if (this != &other) {
    feAlignRuleFree(top);
    // The source gives up its chain, so the records keep one owner and are freed once.
    top = std::exchange(other.top, nullptr);
  }
  return *this;
}

} // namespace orx::fe
