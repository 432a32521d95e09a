// CONTROLLED generations: a 16-byte header before each generation names the
// previous one; the variable's anchor holds the newest. Anchors with
// generations in the program heap or in tracked blocks are registered so the
// end of a level can clear them.
#include "control.h"

using namespace pli;

namespace {

struct GenerationHeader {
  uint32_t zero;
  uint32_t total; // requested size + 16
  union {
    void *previous; // the previous generation's data, or null
    uint64_t slot;  // 16 bytes with 4-byte pointers too
  };
};
static_assert(sizeof(GenerationHeader) == 16);

struct AnchorNode {
  AnchorNode *next;
  void **anchor;
  int32_t level;
  int32_t tracked; // 1: the node is a tracked block; 0: in the program heap
};

AnchorNode *g_anchors = nullptr; // newest first

GenerationHeader *header_of(void *generation) {
  return static_cast<GenerationHeader *>(generation) - 1;
}

void register_anchor(void **anchor, bool tracked) {
  for (AnchorNode *n = g_anchors; n != nullptr; n = n->next)
    if (n->anchor == anchor)
      return;
  auto *node = static_cast<AnchorNode *>(tracked ? ORXPPGDM(sizeof(AnchorNode))
                                                 : ORXPPGDC(sizeof(AnchorNode)));
  if (node == nullptr)
    return;
  *node = {g_anchors, anchor, nesting_level(), tracked ? 1 : 0};
  g_anchors = node;
}

void free_node(AnchorNode *node) {
  void *block = node;
  if (node->tracked)
    ORXPPGDN(0, &block);
  else
    ORXPPGDB(0, &block);
}

void unregister_anchor(void **anchor) {
  for (AnchorNode **link = &g_anchors; *link != nullptr; link = &(*link)->next) {
    if ((*link)->anchor == anchor) {
      AnchorNode *node = *link;
      *link = node->next;
      free_node(node);
      return;
    }
  }
}

void push_generation(void **anchor, void *storage, int32_t size) {
  auto *header = static_cast<GenerationHeader *>(storage);
  header->zero = 0;
  header->total = static_cast<uint32_t>(size) + 16;
  header->previous = *anchor;
  *anchor = header + 1;
}

uint32_t total_of(int32_t size) { return static_cast<uint32_t>(size < 0 ? 0 : size) + 16; }

// Pops the newest generation; the storage block, or null when there is none.
void *pop_generation(void **anchor) {
  if (*anchor == nullptr)
    return nullptr;
  GenerationHeader *header = header_of(*anchor);
  *anchor = header->previous;
  return header;
}

// FREE: the anchor takes the previous generation and is unregistered when
// none is left; then the generation's storage goes.
void free_generation(void **anchor, void (*release)(int32_t, void **)) {
  void *block = pop_generation(anchor);
  if (block == nullptr)
    return;
  if (*anchor == nullptr)
    unregister_anchor(anchor);
  release(0, &block);
}

} // namespace

extern "C" {

void ORXPPAFC(void **anchor, int32_t size) {
  void *storage = ORXPPGDC(total_of(size));
  if (storage == nullptr)
    return;
  push_generation(anchor, storage, size);
  register_anchor(anchor, false);
}

void ORXPPAFM(void **anchor, int32_t size) {
  void *storage = ORXPPGDM(total_of(size));
  if (storage == nullptr)
    return;
  push_generation(anchor, storage, size);
  register_anchor(anchor, true);
}

void ORXPPAFA(void **anchor, int32_t size) {
  push_generation(anchor, ORXPPGDA(total_of(size)), size);
}

void ORXPPAFT(void **anchor, int32_t size) {
  void *storage = ORXPPGDT();
  // No thread storage: the anchor is left as it was.
  if (storage == nullptr) {
    ORXPERRC(PLI_STORAGE, 23, 33);
    return;
  }
  push_generation(anchor, storage, size);
}

void ORXPPAFB(void **anchor, int32_t) { free_generation(anchor, ORXPPGDB); }

void ORXPPAFN(void **anchor, int32_t) { free_generation(anchor, ORXPPGDN); }

void ORXPPAFU(void **anchor, int32_t) { pop_generation(anchor); }

int32_t ORXPBALC(const void *generation) {
  int32_t count = 0;
  for (void *g = const_cast<void *>(generation); g != nullptr; g = header_of(g)->previous)
    ++count;
  return count;
}

void pliClearAnchors() {
  for (AnchorNode *n = g_anchors; n != nullptr; n = n->next)
    *n->anchor = nullptr;
  g_anchors = nullptr;
}

void pliFreeLevelStorage() {
  while (g_anchors != nullptr && g_anchors->level >= nesting_level()) {
    AnchorNode *node = g_anchors;
    // Tracked generations outlive the level's heap: give them back here; the
    // last FREE unregisters the anchor and frees its node.
    if (node->tracked && *node->anchor != nullptr) {
      void **anchor = node->anchor;
      while (*anchor != nullptr)
        ORXPPAFN(anchor, 0);
      continue;
    }
    *node->anchor = nullptr;
    g_anchors = node->next;
    free_node(node);
  }
}

int32_t pliAnchorRegistered(void *const *anchor) {
  for (AnchorNode *n = g_anchors; n != nullptr; n = n->next)
    if (n->anchor == anchor)
      return 1;
  return 0;
}

} // extern "C"
