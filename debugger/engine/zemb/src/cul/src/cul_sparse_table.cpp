/*
 * Finds a slot through a linked list of blocks, whose pages are allocated on first use. A slot is
 * null if never filled, points to a shared marker after a removal or failed load, and otherwise
 * points to an object the table owns. get fills a null slot by calling the derived load, which
 * stores through set.
 */
#include "cul/cul_sparse_table.hpp"

struct CUL_Sparse_Table::Block {
  uint32_t first = 0;
  std::unique_ptr<Block> next;
  std::unique_ptr<CUL_Sparse_Entry *[]> pages[pages_per_block];
};

CUL_Sparse_Table::CUL_Sparse_Table()
    : empty_marker_(std::make_unique<CUL_Sparse_Marker>()),
      missing_marker_(std::make_unique<CUL_Sparse_Marker>()) {}

CUL_Sparse_Table::~CUL_Sparse_Table() {
  std::unique_ptr<Block> block = std::move(blocks_);
  while (block) {
    for (auto &page : block->pages) {
      if (!page)
        continue;
      for (uint32_t i = 0; i < page_span; ++i) {
        CUL_Sparse_Entry *entry = page[i];
        // Markers are skipped because many slots can share one and the table's own members free
        // them.
        if (entry != nullptr && !is_marker(entry))
          std::unique_ptr<CUL_Sparse_Entry>{entry}; // the table owns its entries
      }
    }
    // Unlink before freeing, so a long list is not freed recursively.
    block = std::move(block->next);
  }
}

CUL_Sparse_Entry **CUL_Sparse_Table::slot_for(uint32_t index) {
  Block *found = nullptr;
  // An index below the block wraps to a huge number, so one comparison checks both ends: 100 - 250
  // gives 4294967146, which is not below 250.
  if (last_block_ && index - last_block_->first < block_span) {
    found = last_block_;
  } else {
    for (Block *b = blocks_.get(); b != nullptr; b = b->next.get()) {
      if (index - b->first < block_span) {
        found = b;
        break;
      }
    }
  }
  if (found == nullptr) {
    auto fresh = std::make_unique<Block>();
    fresh->first = index - index % block_span;
    fresh->next = std::move(blocks_);
    blocks_ = std::move(fresh);
    found = blocks_.get();
  }
  last_block_ = found;
  // Index 612 lies in the block starting at 500: offset 112, page 2, place 12.
  uint32_t offset = index - found->first;
  auto &page = found->pages[offset / page_span];
  if (!page)
    page = std::make_unique<CUL_Sparse_Entry *[]>(page_span);
  return &page[offset % page_span];
}

bool CUL_Sparse_Table::set(std::unique_ptr<CUL_Sparse_Entry> object, uint32_t index) {
  CUL_Sparse_Entry **slot = slot_for(index);
  // A slot marked as missing counts as taken; remove must turn it into an empty one before set
  // accepts an object.
  if (*slot != nullptr && *slot != empty_marker_.get())
    return false;
  *slot = object.release();
  return true;
}

CUL_Sparse_Entry *CUL_Sparse_Table::get(uint32_t index) {
  CUL_Sparse_Entry **slot = slot_for(index);
  // Only a null slot is loaded, so a failed load is not tried again and a removed object does not
  // come back by itself.
  if (*slot == nullptr && !load(index)) {
    // load may have stored into the slot; refetch it, the block list may have grown.
    slot = slot_for(index);
    if (*slot == nullptr)
      *slot = missing_marker_.get();
  }
  slot = slot_for(index);
  return is_marker(*slot) ? nullptr : *slot;
}

void CUL_Sparse_Table::remove(uint32_t index) {
  CUL_Sparse_Entry **slot = slot_for(index);
  if (*slot != nullptr && !is_marker(*slot))
    std::unique_ptr<CUL_Sparse_Entry>{*slot};
  *slot = empty_marker_.get();
}

CUL_Sparse_Entry *CUL_Sparse_Table::peek(uint32_t index) {
  // A never-filled slot also gives null, though looking it up still creates its block and page.
  CUL_Sparse_Entry *entry = *slot_for(index);
  return is_marker(entry) ? nullptr : entry;
}
