// The fake engine's service routines.
#include "fake_engine.h"

#include "readers/debug_records.hpp"

#include <cstring>

namespace orx::cxfake {

namespace {

// Stands in for the debugger engine behind the evaluator: a table of plain service functions,
// answered from memory, registers, types, symbols and contexts that a test sets up. The service
// functions take no engine argument, so they reach their data through this pointer, which the
// constructor sets to the newest engine; one must be alive whenever a service is called. Each
// service first counts itself in its own slot of calls, then checks its input and either answers
// or returns a non-zero code. Handles given out for types, registers and contexts are addresses or
// indexes into the engine's own containers.
FakeEngine *currentEngine = nullptr;

FakeEngine &fake() { return *currentEngine; }

uint16_t svc_getTypeEntry(DbgContext, DbgTypeId type, const void **record) {
  ++fake().calls[0];
  return fake().getTypeEntry(type, record);
}

// A null context returns 2 and leaves the output alone, whereas an unknown name returns 9 and sets
// it to null.
uint16_t svc_findRegister(DbgContext context, const char *name, const void **reg) {
  ++fake().calls[1];
  if (context == nullptr)
    return 2;
  const FakeRegister *found = fake().findRegister(name);
  *reg = found;
  return found == nullptr ? 9 : 0;
}

uint16_t svc_registerType(DbgContext, const void *reg, uint16_t *valueClass, uint16_t *bits) {
  ++fake().calls[2];
  FakeRegister *r = fake().registerAt(reg);
  if (r == nullptr)
    return 2;
  *valueClass = r->valueClass;
  *bits = r->bits;
  return 0;
}

uint16_t svc_readRegister(DbgContext, const void *reg, void *buffer) {
  ++fake().calls[3];
  FakeRegister *r = fake().registerAt(reg);
  if (r == nullptr)
    return 2;
  // A test can set readCode to make this register fail with that code; the buffer is then not
  // touched.
  if (r->readCode != 0)
    return r->readCode;
  // Bits are rounded up to whole bytes, so 32 bits copy 4 and 80 bits copy 10. The register's
  // bytes must hold at least that many.
  std::memcpy(buffer, r->bytes.data(), (r->bits + 7) / 8);
  return 0;
}

uint16_t svc_writeRegister(DbgContext, const void *reg, const void *bytes) {
  ++fake().calls[4];
  FakeRegister *r = fake().registerAt(reg);
  if (r == nullptr)
    return 2;
  const auto *p = static_cast<const unsigned char *>(bytes);
  // The stored bytes are replaced as a whole, and their number follows from the register's width,
  // not from what was there before.
  r->bytes.assign(p, p + (r->bits + 7) / 8);
  return 0;
}

uint16_t svc_convertAddress(DbgContext, uint32_t selector, uint32_t offset, uint32_t *flat) {
  ++fake().calls[6];
  // A flat model of 64 KiB segments.
  *flat = (selector << 16) + (offset & 0xffff);
  return 0;
}

uint16_t svc_segmentedAddress(DbgContext, uint32_t flat, uint16_t *selector, uint32_t *offset) {
  ++fake().calls[7];
  *selector = static_cast<uint16_t>(flat >> 16);
  *offset = flat & 0xffff;
  return 0;
}

uint16_t svc_readMemory(DbgContext context, uint32_t address, uint32_t length, void *buffer,
                        uint32_t *count) {
  ++fake().calls[8];
  if (context == nullptr)
    return 2;
  return fake().readMemory(address, length, buffer, count);
}

uint16_t svc_writeMemory(DbgContext context, uint32_t address, uint32_t length, const void *bytes,
                         uint32_t *count) {
  ++fake().calls[9];
  if (context == nullptr)
    return 2;
  return fake().writeMemory(address, length, bytes, count);
}

uint16_t svc_contextMode(DbgContext context, uint16_t *mode) {
  ++fake().calls[10];
  if (context == nullptr)
    return 2;
  *mode = fake().contextMode;
  return 0;
}

uint16_t svc_searchSymbol(DbgContext context, const char *name, uint32_t, uint32_t,
                          const void **record) {
  ++fake().calls[16];
  if (context == nullptr)
    return 2;
  return fake().searchSymbol(context, name, record);
}

uint16_t svc_sectionAddress(DbgContext, uint32_t section, uint32_t *address) {
  ++fake().calls[5];
  auto it = fake().sections.find(section);
  if (it == fake().sections.end())
    return 2;
  *address = it->second;
  return 0;
}

uint16_t svc_contextType(DbgContext context, uint16_t *type) {
  ++fake().calls[11];
  if (context == nullptr)
    return 2;
  *type = FakeEngine::fakeContext(context)->type;
  return 0;
}

uint16_t svc_containing(DbgContext context, DbgContext *outer, uint32_t *function) {
  ++fake().calls[12];
  FakeContext *c = FakeEngine::fakeContext(context);
  // A context of type 1 ends the walk outwards even if it was given an outer one.
  if (c == nullptr || c->type == 1 || c->outer == nullptr)
    return 2;
  *outer = reinterpret_cast<DbgContext>(c->outer);
  *function = c->outer->type == 1 ? 1 : 0;
  return 0;
}

uint16_t svc_stackCount(DbgContext context, uint16_t *count) {
  ++fake().calls[14];
  if (context == nullptr || fake().callStack.empty())
    return 2;
  *count = static_cast<uint16_t>(fake().callStack.size() - 1);
  return 0;
}

uint16_t svc_stackEntry(DbgContext, uint16_t index, DbgCallStackEntry *entry) {
  ++fake().calls[15];
  if (index >= fake().callStack.size())
    return 2;
  *entry = fake().callStack[index];
  return 0;
}

uint16_t svc_searchType(DbgContext context, DbgTypeId type, DbgContext *scope) {
  ++fake().calls[17];
  if (context == nullptr)
    return 2;
  return fake().searchType(context, type, scope);
}

// The output is written in either case, and a context without an owner returns 8.
uint16_t svc_contextSymbol(DbgContext context, const void **record) {
  ++fake().calls[18];
  FakeContext *c = FakeEngine::fakeContext(context);
  *record = c != nullptr ? c->owner : nullptr;
  return *record == nullptr ? 8 : 0;
}

uint16_t svc_within(const void *record, DbgContext context) {
  ++fake().calls[19];
  FakeContext *c = FakeEngine::fakeContext(context);
  if (c == nullptr)
    return 2;
  // Looks at this context's own symbols and compares record addresses; outer contexts are not
  // searched, unlike in searchSymbol.
  for (const auto &s : c->symbols)
    if (s.second == record)
      return 0;
  return 8;
}

uint16_t svc_objectSymbol(DbgContext, uint32_t, const void *, uint32_t *location, uint32_t *flags,
                          uint32_t *value) {
  ++fake().calls[20];
  if (!fake().objectModel)
    return 1;
  // The location is two words, and both are cleared here. svc_objectData puts the type's index in
  // the first one instead.
  location[0] = location[1] = 0;
  *flags = fake().objectFlags;
  *value = 0;
  return 0;
}

uint16_t svc_objectData(DbgContext, uint32_t, DbgTypeId type, uint32_t *location, uint32_t *flags,
                        uint32_t *value) {
  ++fake().calls[21];
  if (!fake().objectModel)
    return 1;
  location[0] = type.index;
  location[1] = 0;
  *flags = fake().objectFlags;
  *value = 0;
  return 0;
}

uint16_t svc_locateInObject(DbgContext, uint32_t, const DbgObjectLocation *, uint32_t *offset) {
  ++fake().calls[24];
  if (!fake().objectModel)
    return 1;
  *offset = fake().objectDisplacement;
  return 0;
}

uint16_t svc_moduleBase(DbgContext, uint32_t *base) {
  ++fake().calls[29];
  *base = fake().moduleBase;
  // A base of zero means there is none: it is still stored, but the call returns 2.
  return fake().moduleBase == 0 ? 2 : 0;
}

} // namespace

FakeEngine::FakeEngine() {
  currentEngine = this;
  // The function the default context belongs to.
  auto function = std::make_shared<Procedure_Record>();
  // The record keeps a bare pointer to its name, so the name is stored in the engine through
  // text().
  function->display_name = text("probe");
  records_.push_back(function);
  // This first entry is the default context that context() returns, so it has to stay at the
  // front.
  contexts_.emplace_back();
  contexts_.back().owner = function.get();
}

// A given owner wins; without one the outer context's owner is taken, and without an outer context
// the owner stays null. The returned handle is the address of the stored entry, so contexts_ must
// not move its entries as it grows.
DbgContext FakeEngine::addContext(uint16_t type, DbgContext outer, const void *owner) {
  FakeContext c;
  c.type = type;
  c.outer = fakeContext(outer);
  // A block belongs to the function around it.
  c.owner = owner != nullptr || c.outer == nullptr ? owner : c.outer->owner;
  contexts_.push_back(c);
  return reinterpret_cast<DbgContext>(&contexts_.back());
}

FakeEngine::~FakeEngine() {
  // When a newer engine has taken over, destroying the older one must not disconnect it.
  if (currentEngine == this)
    currentEngine = nullptr;
}

FakeEngine &FakeEngine::current() { return *currentEngine; }

DbgExprServiceTable FakeEngine::table() const {
  // Value initialisation leaves any service not assigned below null.
  DbgExprServiceTable t{};
  t.DbgExprGetTypeEntry = svc_getTypeEntry;
  t.DbgExprFindRegister = svc_findRegister;
  t.DbgExprGetRegisterType = svc_registerType;
  t.DbgExprReadRegister = svc_readRegister;
  t.DbgExprWriteRegister = svc_writeRegister;
  t.DbgExprConvertAddress = svc_convertAddress;
  t.DbgExprGetSegmentedAddress = svc_segmentedAddress;
  t.DbgExprReadMemory = svc_readMemory;
  t.DbgExprWriteMemory = svc_writeMemory;
  t.DbgExprGetContextMode = svc_contextMode;
  t.DbgExprSearchForSymbolEntry = svc_searchSymbol;
  t.DbgExprGetSectionAddress = svc_sectionAddress;
  t.DbgExprGetContextType = svc_contextType;
  t.DbgExprGetContainingContextInfo = svc_containing;
  t.DbgExprGetNumCallStackItems = svc_stackCount;
  t.DbgExprGetCallStackEntry = svc_stackEntry;
  t.DbgExprSearchForTypeEntry = svc_searchType;
  t.DbgExprGetContextSymbol = svc_contextSymbol;
  t.DbgExprSymbolEntryWithinContext = svc_within;
  t.DbgExprGetModuleBase = svc_moduleBase;
  t.DbgExprGetObjectSymbolLocation = svc_objectSymbol;
  t.DbgExprGetObjectDataLocation = svc_objectData;
  t.DbgExprTovLocateInObject = svc_locateInObject;
  return t;
}

DbgContext FakeEngine::context() const {
  return reinterpret_cast<DbgContext>(const_cast<FakeContext *>(&contexts_.front()));
}

// Each record gets a fresh index, so adding the same record twice yields two distinct types. The
// table part of the id is this engine's address, used as a tag that getTypeEntry compares.
DbgTypeId FakeEngine::keepType(std::shared_ptr<void> record) {
  const uint32_t index = nextIndex_++;
  types_[index] = std::move(record);
  return DbgTypeId{reinterpret_cast<Reader_Type_Table *>(this), index};
}

// The pointer is used long after this call, so texts_ must keep its strings in place; a short
// string holds its characters inside the object, and moving it would leave the pointer dangling.
const char *FakeEngine::text(const std::string &value) {
  texts_.push_back(value);
  return texts_.back().c_str();
}

// Makes the addresses readable as well as setting them. Nothing is added to calls or writes, so a
// test's own setup does not show up in those records.
void FakeEngine::poke(uint32_t address, const std::vector<unsigned char> &bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    memory_[address + static_cast<uint32_t>(i)] = bytes[i];
}

// Gives 0 for a byte that was never set, where readMemory would stop, so a zero here does not show
// that the address is readable.
std::vector<unsigned char> FakeEngine::peek(uint32_t address, uint32_t length) const {
  std::vector<unsigned char> out;
  for (uint32_t i = 0; i < length; ++i) {
    auto it = memory_.find(address + i);
    out.push_back(it == memory_.end() ? 0 : it->second);
  }
  return out;
}

const FakeRegister *FakeEngine::findRegister(const std::string &name) const {
  for (const FakeRegister &r : registers_)
    if (r.name == name)
      return &r;
  return nullptr;
}

// Compares addresses without following the given pointer, so one that is not a register of this
// engine simply gives null.
FakeRegister *FakeEngine::registerAt(const void *reg) {
  for (FakeRegister &r : registers_)
    if (&r == reg)
      return &r;
  return nullptr;
}

// Returns 2 for an id without a table, and 4 for one of another engine or with an unknown index.
// The record is null in both cases.
uint16_t FakeEngine::getTypeEntry(DbgTypeId type, const void **record) {
  *record = nullptr;
  if (type.table == nullptr)
    return 2;
  auto it = types_.find(type.index);
  if (type.table != reinterpret_cast<Reader_Type_Table *>(this) || it == types_.end())
    return 4;
  *record = it->second.get();
  return 0;
}

uint16_t FakeEngine::readMemory(uint32_t address, uint32_t length, void *buffer, uint32_t *count) {
  auto *out = static_cast<unsigned char *>(buffer);
  uint32_t got = 0;
  // Stops at the first unset byte or once shortCount_ bytes are read. With four bytes poked, a
  // read of sixteen delivers those four, sets the count to 4 and returns 6, provided shortCount_
  // allows four.
  for (; got < length && got < shortCount_; ++got) {
    auto it = memory_.find(address + got);
    if (it == memory_.end())
      break;
    out[got] = it->second;
  }
  *count = got;
  return got == length ? 0 : 6;
}

uint16_t FakeEngine::writeMemory(uint32_t address, uint32_t length, const void *bytes,
                                 uint32_t *count) {
  const auto *p = static_cast<const unsigned char *>(bytes);
  // Keeps a copy of each write in order, so a test can examine the individual writes as well as
  // the final memory.
  writes.emplace_back(p, p + length);
  for (uint32_t i = 0; i < length; ++i)
    memory_[address + i] = p[i];
  *count = length;
  return 0;
}

uint16_t FakeEngine::searchType(DbgContext context, DbgTypeId type, DbgContext *scope) {
  for (FakeContext *c = fakeContext(context); c != nullptr; c = c->outer)
    for (const auto &s : c->symbols) {
      const auto *named = static_cast<const Named_Type_Record *>(s.second);
      // The symbols are records of several kinds, and the kind is checked before the type is read,
      // because other kinds need not have it.
      if (named->kind != symbol_udt)
        continue;
      const DbgTypeId declared = named->type;
      if (declared.table == type.table && declared.index == type.index) {
        *scope = reinterpret_cast<DbgContext>(c);
        return 0;
      }
    }
  return 8;
}

uint16_t FakeEngine::searchSymbol(DbgContext context, const char *name, const void **record) {
  *record = nullptr;
  // The innermost context is searched first, so a local name hides an outer one. Names in symbols_
  // belong to no context and are tried last; if that fails too, the result is 8 with a null
  // record.
  for (FakeContext *c = fakeContext(context); c != nullptr; c = c->outer)
    for (const auto &s : c->symbols)
      if (s.first == name) {
        *record = s.second;
        return 0;
      }
  auto it = symbols_.find(name);
  if (it == symbols_.end())
    return 8;
  *record = it->second.get();
  return 0;
}

} // namespace orx::cxfake
