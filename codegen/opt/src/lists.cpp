// Optimizer lists and alias tests.
#include "opt/lists.h"

#include "driver/options.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"

#include <cstring>

// Keeps two kinds of pooled lists and answers whether symbols, or lists of them, may alias. Singly
// linked cells carry a value with read and written flags; doubly linked cells keep the tail in the
// head's prev, so appending needs no walk. The may-alias, written and read queries go through
// entries_match, which tries pointer identity and then sym_may_alias. That one searches the alias
// tables and sorts a set the first time it needs it. Both pool classes are fetched on first use
// and forgotten by lists_reset.
uint32_t alias_sort_count = 0;

namespace {

PoolClass *g_list_cells = nullptr;
PoolClass *g_link_cells = nullptr;

// Fetching on demand lets a cell be made without an earlier list_pool_init, also right after
// lists_reset.
PoolClass *list_cells() {
  if (g_list_cells == nullptr)
    list_pool_init();
  return g_list_cells;
}

PoolClass *link_cells() {
  if (g_link_cells == nullptr)
    g_link_cells = pool_size_class(sizeof(LinkCell));
  return g_link_cells;
}

LinkCell *new_link(void *value) {
  auto *cell = static_cast<LinkCell *>(pool_class_alloc(link_cells()));
  // Zeroing gives next, prev, key and aux a known start; dlist_append relies on next being null.
  std::memset(static_cast<void *>(cell), 0, sizeof *cell);
  cell->value = value;
  return cell;
}

void shell_sort(uint32_t *a, uint32_t n) {
  if (n < 2)
    return;
  ++alias_sort_count;
  // The last pass has gap 1 and is a plain insertion sort, which settles the order: n = 5 gives
  // gaps 2 and 1.
  for (uint32_t gap = n / 2; gap > 0; gap /= 2)
    for (uint32_t i = gap; i < n; ++i) {
      uint32_t v = a[i];
      uint32_t j = i;
      for (; j >= gap && a[j - gap] > v; j -= gap)
        a[j] = a[j - gap];
      a[j] = v;
    }
}

bool binary_search(const uint32_t *a, uint32_t n, uint32_t key) {
  // The key, if present, lies in [lo, hi), so n = 0 gives false at once.
  uint32_t lo = 0, hi = n;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (a[mid] == key)
      return true;
    if (a[mid] < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return false;
}

bool entries_match(void *a, void *b) {
  return a == b || sym_may_alias(static_cast<IlSymbol *>(a), static_cast<IlSymbol *>(b));
}

} // namespace

void list_pool_init() { g_list_cells = pool_size_class(sizeof(ListCell)); }

ListCell *list_new_cell(void *value) {
  auto *cell = static_cast<ListCell *>(pool_class_alloc(list_cells()));
  cell->next = nullptr;
  cell->value = value;
  cell->flags = 0;
  return cell;
}

ListCell *list_copy(const ListCell *list) {
  ListCell *head = nullptr;
  ListCell **tail = &head;
  for (const ListCell *c = list; c != nullptr; c = c->next) {
    ListCell *n = list_new_cell(c->value);
    // list_new_cell zeroes the flags, so the read and written marks must be carried over.
    n->flags = c->flags;
    *tail = n;
    tail = &n->next;
  }
  return head;
}

void list_append(ListCell **list, ListCell *cells) {
  if (*list == nullptr) {
    *list = cells;
    return;
  }
  // No tail is stored, so appending to a non-empty list walks it. The chain is linked in as it is,
  // not copied.
  ListCell *last = *list;
  while (last->next != nullptr)
    last = last->next;
  last->next = cells;
}

void list_free_chain(ListCell **list) {
  for (ListCell *c = *list; c != nullptr;) {
    // Read before the cell goes back to the pool, which may reuse its memory for the free list.
    ListCell *next = c->next;
    pool_class_free(list_cells(), c);
    c = next;
  }
  *list = nullptr;
}

ListCell *list_find(void *value, ListCell *list) {
  for (ListCell *c = list; c != nullptr; c = c->next)
    if (c->value == value)
      return c;
  return nullptr;
}

LinkCell *dlist_append(void *value, LinkCell **list) {
  LinkCell *cell = new_link(value);
  if (*list == nullptr) {
    // A lone cell is its own prev: the head's prev names the last cell, while the last cell's next
    // stays null so that forward walks end.
    cell->prev = cell;
    *list = cell;
    return cell;
  }
  LinkCell *last = (*list)->prev;
  last->next = cell;
  cell->prev = last;
  (*list)->prev = cell;
  return cell;
}

LinkCell *dlist_prepend(void *value, LinkCell **list) {
  LinkCell *cell = new_link(value);
  if (*list == nullptr) {
    cell->prev = cell;
    *list = cell;
    return cell;
  }
  // The new head takes over the tail pointer, and the old head's prev becomes an ordinary back
  // link.
  cell->prev = (*list)->prev;
  cell->next = *list;
  (*list)->prev = cell;
  *list = cell;
  return cell;
}

void dlist_remove(LinkCell *cell, LinkCell **list) {
  LinkCell *first = *list;
  if (cell == first) {
    *list = cell->next;
    // The new head must inherit the tail pointer. With cells A and B, removing A sets B->prev to
    // B, as a one-cell list needs.
    if (*list != nullptr)
      (*list)->prev = cell->prev;
  } else {
    cell->prev->next = cell->next;
    if (cell->next != nullptr)
      cell->next->prev = cell->prev;
    else
      first->prev = cell->prev;
  }
  pool_class_free(link_cells(), cell);
}

// Returns the whole chain without walking it: the last cell links to the old free head and the
// first becomes the new one. The caller's own pointer is not reset.
void dlist_free(LinkCell *list) {
  if (list == nullptr)
    return;
  LinkCell *last = list->prev;
  PoolClass *cls = link_cells();
  *reinterpret_cast<void **>(last) = cls->free_head; // the link word is `next`
  cls->free_head = list;
}

LinkCell *dlist_find(void *value, LinkCell *list) {
  for (LinkCell *c = list; c != nullptr; c = c->next)
    if (c->value == value)
      return c;
  return nullptr;
}

LinkCell *dlist_find_key(uintptr_t key, LinkCell *list) {
  for (LinkCell *c = list; c != nullptr; c = c->next)
    if (c->key == key)
      return c;
  return nullptr;
}

LinkCell *dlist_find_aux(uintptr_t aux, LinkCell *list) {
  for (LinkCell *c = list; c != nullptr; c = c->next)
    if (c->aux == aux)
      return c;
  return nullptr;
}

// With `add` false this is a pure lookup and gives null when the value is absent.
LinkCell *dlist_add_unique(void *value, LinkCell **list, bool add) {
  if (LinkCell *c = dlist_find(value, *list))
    return c;
  return add ? dlist_append(value, list) : nullptr;
}

LinkCell *dlist_push_unique(void *value, LinkCell **list, bool add) {
  if (LinkCell *c = dlist_find(value, *list))
    return c;
  return add ? dlist_prepend(value, list) : nullptr;
}

bool sym_has_alias_sets(const IlSymbol *symbol) { return symbol->alias_index != 0; }

bool sym_may_alias(IlSymbol *a, IlSymbol *b) {
  if (a == b)
    return true;
  if (a == nullptr || b == nullptr)
    return false;
  // Puts a symbol marked SYM_ALIAS_BY_SETS in `b`, whose row of sets is read below; `a` is only
  // searched for by number.
  if (a->flags & SYM_ALIAS_BY_SETS)
    std::swap(a, b);
  if (b->alias_index == 0)
    return false;
  if (a->alias_index == 0 && !(b->flags & SYM_ALIAS_BY_SETS))
    return false;
  if (b->alias_index > alias_membership_capacity || alias_membership_table == nullptr)
    return false;
  // If the row lists sets 2 and 5, and set 5 holds 9, 7, 4, that set is sorted to 4, 7, 9 and a
  // symbol numbered 7 is found there.
  const AliasEntry &row = alias_membership_table[b->alias_index];
  for (uint32_t i = 0; i < row.count; ++i) {
    uint32_t set = row.numbers[i];
    if (set > alias_set_capacity || alias_set_table == nullptr)
      continue;
    AliasEntry &members = alias_set_table[set];
    // The binary search needs ascending numbers. Sorting happens once per set, so this query
    // writes to the table.
    if (!members.sorted) {
      shell_sort(members.numbers, members.count);
      members.sorted = 1;
    }
    if (binary_search(members.numbers, members.count, a->number))
      return true;
  }
  return false;
}

bool sym_is_register_candidate(const IlSymbol *symbol, bool strict) {
  uint8_t lang = backend_options.source_language;
  if (strict && (lang == 5 || lang == 7))
    return false;
  if (symbol->storage_attributes & (0x10000000 | 0x02000000))
    return false;
  return symbol->storage_class == 1 || symbol->storage_class == 2;
}

// `q` is the outer walk, so `match` gets the first cell of `q` that meets anything in `p`. It is
// left untouched when nothing matches.
bool opt_lists_may_alias(ListCell *p, ListCell *q, ListCell **match) {
  for (ListCell *cq = q; cq != nullptr; cq = cq->next)
    for (ListCell *cp = p; cp != nullptr; cp = cp->next)
      if (entries_match(cp->value, cq->value)) {
        if (match)
          *match = cq;
        return true;
      }
  return false;
}

// Only the flags of `q` count here; those of `p` are ignored.
bool opt_lists_may_alias_marked(ListCell *p, ListCell *q, ListCell **match) {
  for (ListCell *cq = q; cq != nullptr; cq = cq->next) {
    if (!(cq->flags & ALIAS_WRITTEN))
      continue;
    for (ListCell *cp = p; cp != nullptr; cp = cp->next)
      if (entries_match(cp->value, cq->value)) {
        if (match)
          *match = cq;
        return true;
      }
  }
  return false;
}

bool opt_lists_may_alias_flagged(ListCell *p, ListCell *q) {
  for (ListCell *cq = q; cq != nullptr; cq = cq->next) {
    if (!(cq->flags & ALIAS_READ))
      continue;
    for (ListCell *cp = p; cp != nullptr; cp = cp->next)
      if (entries_match(cp->value, cq->value))
        return true;
  }
  return false;
}

bool opt_list_may_alias_symbol(ListCell *list, IlSymbol *symbol) {
  for (ListCell *c = list; c != nullptr; c = c->next)
    if (entries_match(c->value, symbol))
      return true;
  return false;
}

bool opt_symbol_written_in(IlSymbol *symbol, ListCell *list) {
  for (ListCell *c = list; c != nullptr; c = c->next)
    if ((c->flags & ALIAS_WRITTEN) && entries_match(symbol, c->value))
      return true;
  return false;
}

bool opt_symbol_read_in(IlSymbol *symbol, ListCell *list) {
  for (ListCell *c = list; c != nullptr; c = c->next)
    if ((c->flags & ALIAS_READ) && entries_match(symbol, c->value))
      return true;
  return false;
}

// Only forgets the pool classes; cells already handed out are neither freed nor changed.
void lists_reset() {
  g_list_cells = g_link_cells = nullptr;
  alias_sort_count = 0;
}

// One symbol with alias sets or the by-sets mark is enough; null values are skipped.
bool opt_alias_list_informative(const ListCell *list) {
  for (const ListCell *c = list; c != nullptr; c = c->next) {
    const auto *s = static_cast<const IlSymbol *>(c->value);
    if (s != nullptr && (sym_has_alias_sets(s) || (s->flags & SYM_ALIAS_BY_SETS)))
      return true;
  }
  return false;
}
