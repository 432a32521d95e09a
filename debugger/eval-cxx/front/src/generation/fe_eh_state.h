// The exception-state table of a function: items in ascending key order, one per key.
#pragma once

#include <cstdint>
#include <functional>

namespace orx::fe {

class FeDecl;
class FeScope;
class FeType;

struct FeEhStateItem {
  FeEhStateItem *link = nullptr;
  uint32_t words[4] = {0, 0, 0, 0};
  FeDecl *decl = nullptr;
  uint32_t words2[3] = {0, 0, 0};
  uint16_t half[2] = {0, 0};
  uint16_t key = 0;
};

class FeEhStateTable {
public:
  FeEhStateTable() = default;
  ~FeEhStateTable();
  FeEhStateTable(const FeEhStateTable &) = delete;
  FeEhStateTable &operator=(const FeEhStateTable &) = delete;

  FeDecl *stateVariable = nullptr;
  uint32_t count = 0;
  uint8_t flag = 0;
  FeEhStateItem *head = nullptr;
  FeEhStateItem *tail = nullptr;
  uint32_t word = 0;
};

// What the generation support provides: the "__es" variable of a scope and the generated frame
// classes "__ef" and "__efe".
struct FeEhServices {
  std::function<FeDecl *(FeScope *scope)> declareStateVariable;
  std::function<FeType *()> frameClass;
  std::function<FeType *()> frameEntryClass;
};
FeEhServices &feEhServices();

void feEhStateTableInit(FeEhStateTable &table, FeScope *scope);
// Inserts an item in key order; an item whose key is already there is dropped.
void feEhStateAdd(FeEhStateTable &table, uint16_t key, const uint32_t words[2],
                  const uint32_t words2[3], const uint16_t half[2]);
// The same with a declaration (completed first) and the table's flag from the first half word.
void feEhStateAddDecl(FeEhStateTable &table, uint16_t key, FeDecl *decl, const uint32_t words[4],
                      const uint32_t words2[2], const uint16_t half[2]);
// The size of "__ef" plus (count - 1) times the size of "__efe" (both taken once).
uint32_t feEhFrameSize(const FeEhStateTable &table);

} // namespace orx::fe
