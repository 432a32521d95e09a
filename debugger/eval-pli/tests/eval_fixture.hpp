// The evaluator initialised over a fake engine, with a PL/I procedure's
// run-time blocks in its memory.
#pragma once

#include "fake_services.hpp"
#include "pli_eval.hpp"
#include "plisym.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Bytes as upper-case hexadecimal digit pairs, in storage order.
inline std::string hexOf(const void *data, size_t n) {
  std::string out;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X", static_cast<const uint8_t *>(data)[i]);
    out += b;
  }
  return out;
}

// The fake engine and the images it holds, whichever way the evaluator is reached.
class FakeEngineFixture : public ::testing::Test {
protected:
  const DbgContext kInner = plifake::FakeServices::context(1);
  const DbgContext kOuter = plifake::FakeServices::context(2);

  // Maps image's segments and the _SFI symbol, visible in context visible.
  plisym::Placement install(const plisym::RuntimeImage &image, DbgContext visible = nullptr) {
    if (visible == nullptr)
      visible = kInner;
    plisym::Placement where;
    for (auto &segment : plisym::layout(image, &where))
      engine_.map(segment.address, segment.bytes);
    engine_.symbol("_SFI", image.sfi_offset, {visible});
    return where;
  }

  plifake::FakeServices engine_;
  DbgExprServiceTable services_{};
};

#ifdef EVALPLI_LOADED
#include "loaded_fixture.hpp"
#else

class EvalFixture : public FakeEngineFixture {
protected:
  void SetUp() override {
    services_ = engine_.table();
    plieval::FREE_ALL_STG();
    DBGINITIALIZE(nullptr, &services_);
    POPERANDCONTEXT = kInner;
  }
  void TearDown() override {
    DBGTERMINATE();
    plieval::setHeapLimit(0);
  }

  template <class Fn> bool entry(Fn &&fn) {
    return plieval::guarded("TEST", false, [&] {
      fn();
      return true;
    });
  }
};

// What only the module shows: its failure numbers, message inserts and pools.
#define EXPECT_FAILURE(n) EXPECT_EQ(plieval::lastMessage(), n)
#define EXPECT_INSERT(n, text) EXPECT_EQ(plieval::insertText(n), text)
#define EXPECT_POOL_EQ(a, b) EXPECT_EQ(a, b)

#endif
