// The fake engine's service routines.
#include "fake_engine.h"

#include <cstring>

namespace orx::cxfake {

namespace {

FakeEngine *currentEngine = nullptr;

FakeEngine &fake() { return *currentEngine; }

uint16_t svc_getTypeEntry(DbgContext, DbgTypeId type, const void **record) {
  ++fake().calls[0];
  return fake().getTypeEntry(type, record);
}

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
  if (r->readCode != 0)
    return r->readCode;
  std::memcpy(buffer, r->bytes.data(), (r->bits + 7) / 8);
  return 0;
}

uint16_t svc_writeRegister(DbgContext, const void *reg, const void *bytes) {
  ++fake().calls[4];
  FakeRegister *r = fake().registerAt(reg);
  if (r == nullptr)
    return 2;
  const auto *p = static_cast<const unsigned char *>(bytes);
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
  return fake().searchSymbol(name, record);
}

} // namespace

FakeEngine::FakeEngine() { currentEngine = this; }

FakeEngine::~FakeEngine() {
  if (currentEngine == this)
    currentEngine = nullptr;
}

FakeEngine &FakeEngine::current() { return *currentEngine; }

DbgExprServiceTable FakeEngine::table() const {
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
  return t;
}

DbgContext FakeEngine::context() const {
  return reinterpret_cast<DbgContext>(const_cast<int *>(&contextWord_));
}

DbgTypeId FakeEngine::keepType(std::shared_ptr<void> record) {
  const uint32_t index = nextIndex_++;
  types_[index] = std::move(record);
  return DbgTypeId{reinterpret_cast<Reader_Type_Table *>(this), index};
}

const char *FakeEngine::text(const std::string &value) {
  texts_.push_back(value);
  return texts_.back().c_str();
}

void FakeEngine::poke(uint32_t address, const std::vector<unsigned char> &bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    memory_[address + static_cast<uint32_t>(i)] = bytes[i];
}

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

FakeRegister *FakeEngine::registerAt(const void *reg) {
  for (FakeRegister &r : registers_)
    if (&r == reg)
      return &r;
  return nullptr;
}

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
  writes.emplace_back(p, p + length);
  for (uint32_t i = 0; i < length; ++i)
    memory_[address + i] = p[i];
  *count = length;
  return 0;
}

uint16_t FakeEngine::searchSymbol(const char *name, const void **record) {
  *record = nullptr;
  auto it = symbols_.find(name);
  if (it == symbols_.end())
    return 8;
  *record = it->second.get();
  return 0;
}

} // namespace orx::cxfake
