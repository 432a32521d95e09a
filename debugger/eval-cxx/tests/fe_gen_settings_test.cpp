// The generation settings' derived fields and defaults.
#include "driver/fe_gen_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <variant>

TEST(FeGenSettingsTest, DerivedFieldsAndTheBaseDefaults) {
  // Settings left by an earlier test would make the null checks in the loop below fail, so the
  // test starts by dropping them.
  feGenSettingsDestroy();
  // modes other than 1 make nothing and answer the mode itself
  for (int mode : {0, 2}) {
    const FeGenSettingsCreated r = feGenSettingsCreate(mode);
    ASSERT_TRUE(std::holds_alternative<int>(r)) << mode;
    EXPECT_EQ(std::get<int>(r), mode);
    EXPECT_EQ(feGenSettings(), nullptr);
  }
  const FeGenSettingsCreated made = feGenSettingsCreate(1);
  ASSERT_TRUE(std::holds_alternative<FeGenSettings *>(made));
  FeGenSettings *s = std::get<FeGenSettings *>(made);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(feGenSettings(), s);
  const orx::fe::FeCodeGenOptions base;
  // The fields in which the made settings differ from a default-constructed option set; field 43,
  // for example, goes from 4040 to 976. The loop below expects the base value in each field not
  // listed here.
  struct Changed {
    int field;
    uint32_t value;
  } changed[] = {{18, 0}, {19, 1}, {20, 0}, {25, 1}, {43, 976}, {49, 111}, {59, 0}};
  // Fields are numbered from 1, and kFieldCount is itself a valid number.
  for (int n = 1; n <= orx::fe::FeCodeGenOptions::kFieldCount; ++n) {
    uint32_t expected = base.field(n);
    for (const Changed &c : changed)
      if (c.field == n)
        expected = c.value;
    EXPECT_EQ(s->field(n), expected) << n;
  }
  // a few base defaults as listed
  EXPECT_EQ(base.field(29), 0x1F00u);
  EXPECT_EQ(base.field(43), 4040u);
  EXPECT_EQ(base.field(49), 35u);
  EXPECT_EQ(base.field(55), 14u);
  EXPECT_EQ(base.field(18), 1u);
  EXPECT_EQ(base.field(59), 1u);
  EXPECT_EQ(s->identityHook(nullptr, nullptr, nullptr), s);
  EXPECT_EQ(FeGenSettings::zeroHook(), 0);
  // A refused mode neither replaces nor destroys the settings that already exist, so the pointer
  // from the first call stays valid until the destroy below.
  const FeGenSettingsCreated again = feGenSettingsCreate(2);
  ASSERT_TRUE(std::holds_alternative<int>(again));
  EXPECT_EQ(std::get<int>(again), 2);
  EXPECT_EQ(feGenSettings(), s); // left unchanged
  feGenSettingsDestroy();
}
