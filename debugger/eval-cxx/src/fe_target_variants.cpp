// The target description variants and their selector.
#include "driver/fe_driver.h"

#include "fe/fe_ident.h"

#include <memory>

using orx::fe::FeTarget;

namespace {

std::unique_ptr<FeTarget> &current() {
  static std::unique_ptr<FeTarget> target;
  return target;
}

// The first variant: the generic description with the Intel conventions.
std::unique_ptr<FeTarget> variant1() {
  auto t = std::make_unique<FeTarget>();
  t->init();
  t->sizes[13] = 10; // extended floating
  t->longLong = 1;
  t->aligns[9] = 4;  // long long
  t->aligns[12] = 4; // long double
  t->aligns[13] = 4; // extended floating
  t->value34 = 12;
  for (int i : {0, 1, 4, 5})
    t->switches[i] = 1;
  t->switches[7] = 'K';
  t->switches[11] = 1; // array operators
  t->zeros14[0] = 1;
  t->word2 = 1;
  feTargetVariantFlag() = 0;
  return t;
}

// The second variant: the first one with the Windows entry point.
std::unique_ptr<FeTarget> variant2() {
  auto t = variant1();
  t->word6 = 7;
  t->setSecondEntryName("WinMain");
  return t;
}

} // namespace

FeTarget *feTargetDescription() { return current().get(); }

void feDropTarget() { current().reset(); }

uint32_t &feTargetFlags() {
  static uint32_t flags = 0;
  return flags;
}

void *&feGenerationSupport() {
  static void *support = nullptr;
  return support;
}

uint8_t &feTargetVariantFlag() {
  static uint8_t flag = 1;
  return flag;
}

FeTarget *selectTarget(int code) {
  switch (code) {
  case 1:
    current() = variant1();
    feTargetFlags() |= 0x50;
    break;
  case 2:
    current() = variant2();
    feTargetFlags() |= 0xc0;
    break;
  case 1024:
    current() = variant1();
    feTargetFlags() |= 0x1008;
    break;
  case 3:
    current() = variant2();
    feTargetFlags() |= 0x2008;
    break;
  default:
    break;
  }
  feGenerationSupport() = orx::fe::sharedGenerationSupport();
  return current().get();
}
