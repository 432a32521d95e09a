// Dictionaries: EXTERNAL names between procedure dictionaries and the global
// one, and the parameter default and link blocks.
#include "driver_run_fixture.hpp"
#include "macro_dictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pp::macro::load;
using pp::macro::test::DriverRunFixture;

class ExternalNames : public DriverRunFixture {
protected:
  void SetUp() override {
    DriverRunFixture::SetUp();
    // The global dictionary is the one the driver made at start-up.
    DICT_CONTROL p1{0x08 | 0x02, 0, 0, 0}, p2{0x08 | 0x02, 0, 0, 0};
    ZAMKUDAL(&p1);
    ZAMKUDAL(&p2);
    global_ = state_.global_dictionary;
    global_storage_ = state_.static_storage;
    p1_ = p1.dictionary;
    p2_ = p2.dictionary;
  }

  DICT_REQUEST request(int16_t table, std::string_view name, uint8_t kind, uint8_t attr1 = 0,
                       uint8_t function = 0) {
    DICT_REQUEST r{};
    r.table = table;
    r.function = function;
    r.attributes[0] = kind;
    r.attributes[1] = attr1;
    r.name_length = static_cast<int32_t>(name.size());
    std::memcpy(r.name, name.data(), name.size());
    return r;
  }
  static void bounds(DICT_REQUEST &r, std::initializer_list<std::pair<int16_t, int16_t>> list) {
    r.dimension_count = static_cast<int32_t>(list.size());
    int i = 0;
    for (const auto &[lower, upper] : list) {
      r.bounds[i][0] = lower;
      r.bounds[i][1] = upper;
      ++i;
    }
  }
  uint8_t *at(int16_t table, int32_t offset) { return ZAMKUTR(table, offset); }
  int32_t storageSize(int16_t table) { return load<int32_t>(at(table, DH_STORAGE_SIZE)); }
  int32_t nextFree(int16_t table) { return load<int32_t>(at(table, DH_NEXT_FREE)); }
  int32_t location(int16_t table, int32_t entry) {
    return load<int32_t>(at(table, entry + DE_LOCATION));
  }
  // A look-up only, asking for attributes.
  DICT_REQUEST find(int16_t table, std::string_view name, uint8_t kind = 0) {
    auto r = request(table, name, kind, 0, DF_LOOKUP_ONLY | DF_ATTRIBUTES | DF_NO_XREF);
    ZAMKUDIC(&r);
    return r;
  }
  // The dimension descriptor after an entry: count, flags, first, then
  // (lower, upper, multiplier) per dimension.
  std::vector<int32_t> descriptor(int16_t table, int32_t entry) {
    const uint8_t *e = at(table, entry);
    const int32_t d = (entry + DE_NAME + e[DE_NAME_LENGTH] + 1) / 2 * 2;
    const uint8_t *p = at(table, d);
    std::vector<int32_t> out{p[0], p[1], load<int32_t>(p + 2)};
    for (int i = 0; i < p[0]; ++i)
      for (int k = 0; k < 3; ++k)
        out.push_back(load<int32_t>(p + 6 + 12 * i + 4 * k));
    return out;
  }

  int16_t global_ = 0, global_storage_ = 0, p1_ = 0, p2_ = 0;
};

TEST_F(ExternalNames, ProcedureNamesShareTheGlobalEntry) {
  const int32_t global_before = storageSize(global_), local_before = storageSize(p1_);
  auto r = request(p1_, "E", DK_FIXED, DA1_EXTERNAL);
  ZAMKUDIC(&r);
  EXPECT_TRUE(r.function & DF_NOT_FOUND);
  EXPECT_EQ(r.table, global_);
  const int32_t global_entry = r.entry;
  const auto g = find(global_, "E");
  ASSERT_EQ(g.entry, global_entry);
  EXPECT_EQ(g.attributes[1] & DA1_EXTERNAL, DA1_EXTERNAL);
  const auto local = find(p1_, "E");
  ASSERT_NE(local.entry, 0);
  EXPECT_EQ(location(p1_, local.entry), global_entry);
  EXPECT_EQ(storageSize(global_) - global_before, 6);
  EXPECT_EQ(storageSize(p1_), local_before);

  // A second procedure finds the same variable.
  auto second = request(p2_, "E", DK_FIXED, DA1_EXTERNAL);
  ZAMKUDIC(&second);
  EXPECT_FALSE(second.function & DF_NOT_FOUND);
  EXPECT_EQ(second.entry, global_entry);
  EXPECT_EQ(location(p2_, find(p2_, "E").entry), global_entry);
  EXPECT_EQ(storageSize(global_) - global_before, 6);

  // Its status bits are set in the global storage.
  auto set = request(p2_, "E", DK_FIXED, 0x30, DF_UPDATE | DF_NO_XREF);
  set.entry = find(p2_, "E").entry;
  set.selector = 0x80;
  ZAMKUDIC(&set);
  EXPECT_EQ(*at(global_storage_, location(global_, global_entry)), 0xA0);
}

TEST_F(ExternalNames, ADifferentGlobalTypeMakesTheNameLocal) {
  struct Case {
    const char *what;
    uint8_t global_kind, global_attr1;
    uint8_t local_kind, local_attr1;
    uint8_t function;
    uint8_t stored_kind; // the local entry afterwards
    int32_t local_storage;
  } cases[] = {
      {"CHARACTER vs FIXED", DK_CHARACTER, 0, DK_FIXED, 0, 0, DK_FIXED, 6},
      {"FIXED vs CHARACTER", DK_FIXED, 0, DK_CHARACTER, 0, 0, DK_CHARACTER, 10},
      {"attribute bit 0x02", DK_FIXED, 0x02, DK_FIXED, 0, 0, DK_FIXED, 6},
      {"scalar vs array", DK_FIXED, 0, DK_FIXED | DK_DIMENSION, 0, 0, DK_FIXED | DK_DIMENSION,
       2 + 12 * 4},
      {"scalar vs * array", DK_FIXED, 0, DK_FIXED | DK_DIMENSION, 0, DF_STAR, DK_FIXED, 6},
  };
  int k = 0;
  for (const auto &c : cases) {
    const std::string name = "N" + std::to_string(k++);
    auto g = request(global_, name, c.global_kind, DA1_EXTERNAL | c.global_attr1);
    ZAMKUDIC(&g);
    const auto global_attributes = find(global_, name);
    const int32_t global_size = storageSize(global_), local_size = storageSize(p1_);

    auto r = request(p1_, name, c.local_kind, DA1_EXTERNAL | c.local_attr1, c.function);
    bounds(r, {{1, 3}, {0, 3}});
    ZAMKUDIC(&r);
    EXPECT_EQ(r.table, p1_) << c.what;
    EXPECT_EQ(r.attributes[1] & DA1_EXTERNAL, 0) << c.what;
    const uint8_t *e = at(p1_, r.entry);
    EXPECT_EQ(e[DE_KIND], c.stored_kind) << c.what;
    EXPECT_EQ(e[DE_ATTR1] & DA1_EXTERNAL, 0) << c.what;
    EXPECT_EQ(location(p1_, r.entry), local_size) << c.what;
    EXPECT_EQ(storageSize(p1_) - local_size, c.local_storage) << c.what;
    EXPECT_EQ(storageSize(global_), global_size) << c.what;
    const auto after = find(global_, name);
    EXPECT_EQ(std::string(after.attributes, after.attributes + 4),
              std::string(global_attributes.attributes, global_attributes.attributes + 4))
        << c.what;
    if (c.stored_kind & DK_DIMENSION) {
      const auto look = find(p1_, name);
      EXPECT_EQ(look.dimension_count, 2);
      EXPECT_EQ(look.bounds[1][0], 0);
      EXPECT_EQ(look.bounds[1][1], 3);
    }
  }
}

TEST_F(ExternalNames, StarArrayIsRebuiltByALaterDeclarationWithBounds) {
  auto star = request(global_, "S", DK_FIXED | DK_DIMENSION, DA1_EXTERNAL, DF_STAR);
  star.dimension_count = 2;
  ZAMKUDIC(&star);
  const int32_t entry = star.entry;
  EXPECT_EQ(descriptor(global_, entry), (std::vector<int32_t>{2, 0x80, 2, 1, 1, 1, 1, 1, 1}));
  const int32_t size = storageSize(global_);
  const int32_t next = nextFree(global_);

  // Another count of dimensions leaves it alone.
  auto three = request(global_, "S", DK_FIXED | DK_DIMENSION, DA1_EXTERNAL, DF_ATTRIBUTES);
  bounds(three, {{1, 2}, {1, 2}, {1, 2}});
  ZAMKUDIC(&three);
  EXPECT_EQ(three.entry, entry);
  EXPECT_EQ(descriptor(global_, entry)[1], 0x80);
  EXPECT_EQ(storageSize(global_), size);
  EXPECT_EQ(three.dimension_count, 2);

  auto full = request(global_, "S", DK_FIXED | DK_DIMENSION, DA1_EXTERNAL, DF_ATTRIBUTES);
  bounds(full, {{1, 3}, {0, 4}});
  ZAMKUDIC(&full);
  EXPECT_EQ(full.entry, entry);
  EXPECT_EQ(descriptor(global_, entry), (std::vector<int32_t>{2, 0, 1 * 5 + 0, 1, 3, 5, 0, 4, 1}));
  EXPECT_EQ(nextFree(global_), next); // rebuilt in place
  EXPECT_EQ(location(global_, entry), size);
  EXPECT_EQ(storageSize(global_) - size, 2 + 15 * 4);
  EXPECT_EQ(full.dimension_count, 2);
  EXPECT_EQ(full.bounds[1][1], 4);

  // Once it has bounds, a further declaration changes nothing.
  auto again = request(global_, "S", DK_FIXED | DK_DIMENSION, DA1_EXTERNAL, DF_ATTRIBUTES);
  bounds(again, {{1, 9}, {1, 9}});
  ZAMKUDIC(&again);
  EXPECT_EQ(descriptor(global_, entry)[4], 3);
  EXPECT_EQ(storageSize(global_) - size, 2 + 15 * 4);
  EXPECT_EQ(again.bounds[0][1], 3);

  // CHARACTER against a FIXED array: no rebuild either.
  auto star2 = request(global_, "T", DK_FIXED | DK_DIMENSION, DA1_EXTERNAL, DF_STAR);
  star2.dimension_count = 1;
  ZAMKUDIC(&star2);
  auto other = request(global_, "T", DK_CHARACTER | DK_DIMENSION, DA1_EXTERNAL);
  bounds(other, {{1, 5}});
  ZAMKUDIC(&other);
  EXPECT_EQ(descriptor(global_, star2.entry)[1], 0x80);
}

TEST_F(ExternalNames, ProceduresDeclareAStarArrayThenItsBounds) {
  auto star = request(p1_, "A", DK_CHARACTER | DK_DIMENSION, DA1_EXTERNAL, DF_STAR);
  star.dimension_count = 1;
  ZAMKUDIC(&star);
  ASSERT_EQ(star.table, global_);
  const int32_t global_entry = star.entry;
  const int32_t local_next = nextFree(p1_);
  EXPECT_EQ(descriptor(global_, global_entry)[1], 0x80);
  // No descriptor in the procedure's dictionary.
  EXPECT_EQ(local_next - find(p1_, "A").entry, (DE_NAME + 1 + 1) / 2 * 2);

  const int32_t size = storageSize(global_);
  auto full = request(p2_, "A", DK_CHARACTER | DK_DIMENSION, DA1_EXTERNAL);
  bounds(full, {{0, 9}});
  ZAMKUDIC(&full);
  EXPECT_EQ(full.entry, global_entry);
  EXPECT_EQ(descriptor(global_, global_entry), (std::vector<int32_t>{1, 0, 0, 0, 9, 1}));
  EXPECT_EQ(storageSize(global_) - size, 2 + 10 * 8);

  // Looking the name up in a procedure answers with the global entry, bounds
  // and all, under the procedure's table number.
  auto look = request(p1_, "A", DK_CHARACTER | DK_DIMENSION, 0,
                      DF_LOOKUP_ONLY | DF_ATTRIBUTES | DF_NO_XREF);
  ZAMKUDIC(&look);
  EXPECT_EQ(look.table, p1_);
  EXPECT_EQ(look.entry, global_entry);
  EXPECT_EQ(look.dimension_count, 1);
  EXPECT_EQ(look.bounds[0][1], 9);
}

TEST_F(ExternalNames, ExternalProcedureAnswersWithGlobalAttributes) {
  auto global = request(global_, "P", DK_PROCEDURE, DA1_EXTERNAL);
  global.attributes[3] = 0x11;
  ZAMKUDIC(&global);
  auto local = request(p1_, "P", DK_PROCEDURE, DA1_EXTERNAL);
  ZAMKUDIC(&local);
  ASSERT_EQ(local.entry, global.entry);
  // The global entry changes later; the procedure sees the change.
  auto set = request(global_, "P", DK_PROCEDURE | DK_LABEL, DA1_EXTERNAL, DF_UPDATE | DF_NO_XREF);
  set.entry = global.entry;
  set.attributes[3] = 0x22;
  ZAMKUDIC(&set);
  const auto look = find(p1_, "P");
  EXPECT_EQ(look.attributes[0], DK_PROCEDURE | DK_LABEL);
  EXPECT_EQ(look.attributes[3], 0x22);
}

class ParameterBlocks : public ExternalNames {
protected:
  // The parameter's default block and link block, as the invocation finds them.
  std::pair<int32_t, int32_t> block(int32_t entry) {
    const pp::macro::ParameterBlocks b = pp::macro::parameterBlocks(p1_, entry);
    return {b.default_block, b.link_block};
  }
};

TEST_F(ParameterBlocks, DefaultForms) {
  struct Case {
    const char *what;
    uint8_t selector;
    std::vector<uint8_t> bytes; // the default block
  } cases[] = {
      {"FIXED", 0x01, {0x20, 0x78, 0x56, 0x07, 0x00, 0x00}},
      {"flag only", 0x02, {0x40}},
      {"CHARACTER", 0x04, {0x80, 0x03, 0x00, 'A', 'B', 'C', 0x00}},
      {"two selectors: FIXED, sized for it", 0x03, {0x20, 0x78, 0x56, 0x07, 0x00, 0x00}},
  };
  int k = 0;
  for (const auto &c : cases) {
    auto r = request(p1_, "Q" + std::to_string(k++), DK_PARAMETER | DK_FIXED, 0x08);
    r.selector = c.selector;
    r.default_part32 = 0x12345678;
    r.default_part16 = 7;
    r.default_length = 3;
    std::memcpy(r.default_text, "ABC", 3);
    r.position = 2;
    ZAMKUDIC(&r);
    const int32_t entry = r.entry;
    EXPECT_EQ(at(p1_, entry)[DE_ATTR1], 0x08) << c.what;
    EXPECT_EQ(block(entry), std::make_pair(r.default_block, 0)) << c.what;
    const int32_t size = static_cast<int32_t>(c.bytes.size());
    EXPECT_EQ(nextFree(p1_) - r.default_block, (size + 1) / 2 * 2) << c.what;
    const uint8_t *p = at(p1_, r.default_block);
    EXPECT_EQ(std::vector<uint8_t>(p, p + size), c.bytes) << c.what;
    EXPECT_EQ(load<int16_t>(at(p1_, entry + DE_POSITION)), 2);
  }
}

TEST_F(ParameterBlocks, LinkBlocksAndParameterChain) {
  auto first = request(p1_, "K1", DK_PARAMETER | DK_CHARACTER, 0x04);
  first.values[0] = 3;
  first.values[1] = 9;
  first.position = 1;
  ZAMKUDIC(&first);
  ASSERT_NE(first.link_block, 0);
  EXPECT_EQ(block(first.entry), std::make_pair(0, first.link_block));
  EXPECT_EQ(load<int16_t>(at(p1_, first.link_block)), 3);
  EXPECT_EQ(load<int16_t>(at(p1_, first.link_block + 2)), 9);
  EXPECT_EQ(at(p1_, first.entry)[DE_ATTR1], 0x04);

  // A named link block is used as it is; a default comes with it.
  auto second = request(p1_, "K2", DK_PARAMETER | DK_FIXED, 0x08 | 0x04);
  second.link_block = first.link_block;
  second.previous_parameter = first.entry;
  second.selector = 0x02;
  second.position = 2;
  ZAMKUDIC(&second);
  EXPECT_EQ(second.link_block, first.link_block);
  EXPECT_EQ(block(second.entry), std::make_pair(second.default_block, first.link_block));
  EXPECT_EQ(at(p1_, second.entry)[DE_ATTR1], 0x0C);
  EXPECT_EQ(load<int32_t>(at(p1_, first.entry + DE_LINK)), second.entry);

  // The link block's values are updated through selector 0x10.
  auto update = request(p1_, "K2", 0, 0, DF_UPDATE | DF_NO_XREF);
  update.entry = first.link_block;
  update.selector = 0x10;
  update.values[0] = -1;
  update.values[1] = 44;
  ZAMKUDIC(&update);
  EXPECT_EQ(load<int16_t>(at(p1_, first.link_block)), -1);
  EXPECT_EQ(load<int16_t>(at(p1_, first.link_block + 2)), 44);

  // Neither bit, or the statement form: no blocks.
  for (auto [kind, attr2] : {std::pair<uint8_t, uint8_t>{DK_PARAMETER | DK_FIXED, 0},
                             std::pair<uint8_t, uint8_t>{DK_FIXED, DA2_STMT_PARAMETER}}) {
    const int32_t before = nextFree(p1_);
    auto plain = request(p1_, "K" + std::to_string(before), kind, attr2 ? 0x0C : 0);
    plain.attributes[2] = attr2;
    ZAMKUDIC(&plain);
    EXPECT_EQ(nextFree(p1_) - before, (DE_NAME + plain.name_length + 1) / 2 * 2);
    EXPECT_EQ(plain.default_block, 0);
  }
}

TEST_F(ParameterBlocks, DefaultTextLengthIsKeptInsideTheRequest) {
  auto r = request(p1_, "LONG", DK_PARAMETER | DK_CHARACTER, 0x08);
  r.selector = 0x04;
  r.default_length = 100000;
  std::memset(r.default_text, 'x', sizeof r.default_text);
  ZAMKUDIC(&r);
  EXPECT_EQ(load<int16_t>(at(p1_, r.default_block + 1)), 256);
  EXPECT_EQ(nextFree(p1_) - r.default_block, 4 + 256);
  auto negative = request(p1_, "NEG", DK_PARAMETER | DK_CHARACTER, 0x08);
  negative.selector = 0x04;
  negative.default_length = -5;
  ZAMKUDIC(&negative);
  EXPECT_EQ(load<int16_t>(at(p1_, negative.default_block + 1)), 0);
}

} // namespace
