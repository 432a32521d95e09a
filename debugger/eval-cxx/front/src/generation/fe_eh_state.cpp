// Exception-state tables.
#include "fe_eh_state.h"

#include "fe/fe_decl.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {
namespace {

void insert(FeEhStateTable &t, std::unique_ptr<FeEhStateItem> item) {
  ++t.count;
  FeEhStateItem *p = item.get();
  if (!t.head) {
    t.head = t.tail = item.release();
    return;
  }
  if (p->key > t.tail->key) {
    t.tail->link = item.release();
    t.tail = p;
    return;
  }
  if (p->key < t.head->key) {
    p->link = t.head;
    t.head = item.release();
    return;
  }
  for (FeEhStateItem **link = &t.head; *link; link = &(*link)->link) {
    if ((*link)->key == p->key)
      break; // one item per key: the new one is dropped
    if ((*link)->key > p->key) {
      p->link = *link;
      *link = item.release();
      return;
    }
  }
  --t.count;
}

} // namespace

FeEhStateTable::~FeEhStateTable() {
  while (FeEhStateItem *i = head) {
    head = i->link;
    std::unique_ptr<FeEhStateItem> gone(i);
  }
}

FeEhServices &feEhServices() {
  static FeEhServices s;
  return s;
}

void feEhStateTableInit(FeEhStateTable &t, FeScope *scope) {
  const auto &declare = feEhServices().declareStateVariable;
  t.stateVariable = declare ? declare(scope) : nullptr;
  if (auto *v = dynamic_cast<FeVarDecl *>(t.stateVariable))
    v->state |= 1u << 9; // bit 1 of the state word's second byte
  t.count = 0;
  t.flag = 0;
  t.head = nullptr;
  t.tail = nullptr;
  t.word = 0;
}

void feEhStateAdd(FeEhStateTable &t, uint16_t key, const uint32_t words[2],
                  const uint32_t words2[3], const uint16_t half[2]) {
  auto item = std::make_unique<FeEhStateItem>();
  item->key = key;
  item->words[0] = words[0];
  item->words[1] = words[1];
  for (int i = 0; i < 3; ++i)
    item->words2[i] = words2[i];
  item->half[0] = half[0];
  item->half[1] = half[1];
  insert(t, std::move(item));
}

void feEhStateAddDecl(FeEhStateTable &t, uint16_t key, FeDecl *decl, const uint32_t words[4],
                      const uint32_t words2[2], const uint16_t half[2]) {
  auto item = std::make_unique<FeEhStateItem>();
  item->key = key;
  for (int i = 0; i < 4; ++i)
    item->words[i] = words[i];
  item->decl = decl;
  item->words2[1] = words2[0];
  item->words2[2] = words2[1];
  item->half[0] = half[0];
  item->half[1] = half[1];
  if (half[0] & 1)
    t.flag = 1;
  if (decl) {
    decl->complete();
    decl->flags |= kFeDeclBit13 | kFeDeclBit25;
  }
  insert(t, std::move(item));
}

uint32_t feEhFrameSize(const FeEhStateTable &t) {
  static uint32_t frame = 0, entry = 0;
  static bool taken = false;
  if (!taken) {
    const FeEhServices &s = feEhServices();
    FeType *f = s.frameClass ? s.frameClass() : nullptr;
    FeType *e = s.frameEntryClass ? s.frameEntryClass() : nullptr;
    if (f && e) {
      frame = f->size();
      entry = e->size();
      taken = true;
    }
  }
  return frame + (t.count ? t.count - 1 : 0) * entry;
}

} // namespace orx::fe
