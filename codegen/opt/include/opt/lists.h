// Value cells and link cells, and the alias tests built on them.
#pragma once

#include <cstdint>

struct IlSymbol;

struct ListCell {
  ListCell *next;
  void *value;
  uint32_t flags; // alias lists: 0x01 read, 0x02 written
};

struct LinkCell {
  LinkCell *next;
  LinkCell *prev;
  void *value;
  uintptr_t key;
  uintptr_t aux;
  uint32_t cellflags;
};

enum : uint32_t {
  ALIAS_READ = 0x01,
  ALIAS_WRITTEN = 0x02,
  // On a built-in call's own cell: the list names every place the call's
  // address arguments reach.
  ALIAS_NAMES_ALL = 0x04,
};

void list_pool_init();
ListCell *list_new_cell(void *value);
ListCell *list_copy(const ListCell *list);
void list_append(ListCell **list, ListCell *cells);
void list_free_chain(ListCell **list);
ListCell *list_find(void *value, ListCell *list);

LinkCell *dlist_append(void *value, LinkCell **list);
LinkCell *dlist_prepend(void *value, LinkCell **list);
void dlist_remove(LinkCell *cell, LinkCell **list);
void dlist_free(LinkCell *list);
LinkCell *dlist_find(void *value, LinkCell *list);
LinkCell *dlist_find_key(uintptr_t key, LinkCell *list);
LinkCell *dlist_find_aux(uintptr_t aux, LinkCell *list);
LinkCell *dlist_add_unique(void *value, LinkCell **list, bool add);
LinkCell *dlist_push_unique(void *value, LinkCell **list, bool add);

bool sym_may_alias(IlSymbol *a, IlSymbol *b);
bool sym_has_alias_sets(const IlSymbol *symbol);
// Whether a call's alias list tells what the call reads and writes: only when
// one of its symbols carries alias sets. Without them (a list of the callee
// alone) the call may touch any variable that is not a local.
bool opt_alias_list_informative(const ListCell *list);
bool sym_is_register_candidate(const IlSymbol *symbol, bool strict);

bool opt_lists_may_alias(ListCell *p, ListCell *q, ListCell **match);
bool opt_lists_may_alias_marked(ListCell *p, ListCell *q, ListCell **match);
bool opt_lists_may_alias_flagged(ListCell *p, ListCell *q);
bool opt_list_may_alias_symbol(ListCell *list, IlSymbol *symbol);
bool opt_symbol_written_in(IlSymbol *symbol, ListCell *list);
bool opt_symbol_read_in(IlSymbol *symbol, ListCell *list);

// Number of sorts performed on alias sets (tests).
extern uint32_t alias_sort_count;
void lists_reset();
