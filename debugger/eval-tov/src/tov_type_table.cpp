#include "tov_type_table.hpp"

#include "tov_types.hpp"

#include <cstdlib>

void *tov_allocate(size_t size) { return std::calloc(1, size); }

void tov_free(void *memory) { std::free(memory); }

TovTypeEntry::~TovTypeEntry() { tov_free(node_); }

TovTypeTable::TovTypeTable() = default;

TovTypeTable::~TovTypeTable() {
  if (std::getenv("DEBUGTOV") != nullptr)
    if (std::FILE *file = std::fopen("tov_zemb_types.out", "a")) {
      dump(file);
      std::fclose(file);
    }
  for (uint32_t index = first_index; index > next_; --index)
    remove(index);
  // One chunk at a time: a long chain is not freed by recursion.
  while (first_ != nullptr)
    first_ = std::move(first_->next);
}

std::unique_ptr<CUL_Sparse_Entry> *TovTypeTable::slot(uint32_t index, bool make) {
  if (index > first_index)
    return nullptr;
  uint32_t position = first_index - index;
  std::unique_ptr<Chunk> *link = &first_;
  for (uint32_t chunk = 0;; ++chunk) {
    if (*link == nullptr) {
      if (!make)
        return nullptr;
      *link = std::make_unique<Chunk>();
    }
    if (chunk == position / chunk_slots)
      return &(*link)->slots[position % chunk_slots];
    link = &(*link)->next;
  }
}

bool TovTypeTable::set(std::unique_ptr<CUL_Sparse_Entry> entry, uint32_t index) {
  std::unique_ptr<CUL_Sparse_Entry> *at = slot(index, true);
  if (at != nullptr)
    *at = std::move(entry);
  return true;
}

CUL_Sparse_Entry *TovTypeTable::get(uint32_t index) {
  std::unique_ptr<CUL_Sparse_Entry> *at = slot(index, false);
  return at == nullptr ? nullptr : at->get();
}

namespace {

void free_list_elements(List_Type &list) {
  if (list.form == 1 || list.form == 2) {
    for (auto *element = static_cast<Value_List_Element *>(list.first); element != nullptr;) {
      Value_List_Element *next = element->next;
      tov_free(element);
      element = next;
    }
  } else if (list.form == 3) {
    for (auto *element = static_cast<Type_List_Element *>(list.first); element != nullptr;) {
      Type_List_Element *next = element->next;
      tov_free(element);
      element = next;
    }
  }
  list.first = nullptr;
}

} // namespace

void TovTypeTable::remove(uint32_t index) {
  std::unique_ptr<CUL_Sparse_Entry> *at = slot(index, false);
  if (at == nullptr || *at == nullptr)
    return;
  if ((*at)->entry_tag() == 1) {
    void *node = static_cast<Record_Holder *>(at->get())->record();
    if (node != nullptr && tov::kind_of(node) == type_list)
      free_list_elements(*static_cast<List_Type *>(node));
  }
  at->reset();
}

DbgTypeId TovTypeTable::add(void *node) {
  // Index 0 is the null reference: a table that reached it builds no more.
  if (node == nullptr || next_ == 0) {
    if (node != nullptr && tov::kind_of(node) == type_list)
      free_list_elements(*static_cast<List_Type *>(node));
    tov_free(node);
    return DbgTypeId();
  }
  uint32_t index = next_--;
  set(std::make_unique<TovTypeEntry>(node), index);
  return tov::make_ref(this, index);
}
