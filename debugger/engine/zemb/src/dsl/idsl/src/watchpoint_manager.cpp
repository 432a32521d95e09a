#include "idsl/watchpoint_manager.hpp"

#include "cul/unsigned_bits.hpp"
#include "idsl/location.hpp"
#include "idsl/watchpoint.hpp"

namespace {
constexpr uint16_t kind_not_supported = 4;
constexpr uint16_t not_aligned = 11;
} // namespace

Watchpoint_Manager::Watchpoint_Manager(Address_Space *owner) : owner_(owner) {}

Watchpoint_Manager::~Watchpoint_Manager() {
  for (uint32_t i = requests_.count(); i != 0; --i)
    std::unique_ptr<Watchpoint>(requests_.at(i - 1)).reset();
}

void Watchpoint_Manager::plant_on_thread(Thread *) {}

void Watchpoint_Manager::clear() {
  while (requests_.count() != 0)
    discard(requests_.count() - 1);
}

std::unique_ptr<Watchpoint> Watchpoint_Manager::create_watch(uint16_t &code, const Location &,
                                                             uint32_t, uint8_t,
                                                             Trigger_Condition *) {
  code = kind_not_supported;
  return nullptr;
}

void Watchpoint_Manager::hit_watches(CUL_Pointer_List<Watchpoint> &out, Thread *, uint32_t) {
  hits_ = CUL_Pointer_List<Watchpoint>();
  out = hits_;
}

uint32_t Watchpoint_Manager::supports_kind(uint8_t) { return 0; }

uint32_t Watchpoint_Manager::is_aligned(const Location &, uint32_t) { return 1; }

void Watchpoint_Manager::remove_from_threads(Watchpoint *) {}

Watchpoint *Watchpoint_Manager::add(uint16_t &code, const Location &location, uint32_t length,
                                    uint8_t kind, Trigger_Condition *condition) {
  if (supports_kind(kind) == 0) {
    code = kind_not_supported;
    return nullptr;
  }
  if (is_aligned(location, length) == 0) {
    code = not_aligned;
    return nullptr;
  }
  code = 0;
  std::unique_ptr<Watchpoint> watch = create_watch(code, location, length, kind, condition);
  if (watch == nullptr) {
    if (code == 0)
      code = 1;
    return nullptr;
  }
  if (code != 0) {
    remove_from_threads(watch.get());
    return nullptr;
  }
  requests_.append(watch.get());
  return watch.release();
}

void Watchpoint_Manager::discard(uint32_t index) {
  std::unique_ptr<Watchpoint> watch(requests_.at(index));
  requests_.remove_at(index);
  for (uint32_t i = hits_.count(); i != 0; --i)
    if (hits_.at(i - 1) == watch.get())
      hits_.remove_at(i - 1);
  watch->notify_deleted();
  remove_from_threads(watch.get());
}

void Watchpoint_Manager::remove(Watchpoint *watch) {
  if (watch == nullptr)
    return;
  for (uint32_t i = 0; i < requests_.count(); ++i) {
    if (*requests_.at(i) == *watch) {
      discard(i);
      return;
    }
  }
}

uint32_t Watchpoint_Manager::collect_hits(Thread *thread, uint32_t word) {
  CUL_Pointer_List<Watchpoint> fired;
  hit_watches(fired, thread, word);
  uint32_t told = 0;
  // A listener may remove watches while it is told: only watches still held
  // are told.
  for (uint32_t i = 0; i < fired.count(); ++i) {
    Watchpoint *watch = fired.at(i);
    bool held = false;
    for (uint32_t j = 0; j < requests_.count() && !held; ++j)
      held = requests_.at(j) == watch;
    if (!held || watch->condition_holds(thread) == 0)
      continue;
    watch->notify_hit(thread, word);
    told = 1;
  }
  return told;
}
