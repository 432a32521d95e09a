// Dictionaries: buckets, chain order, entry, storage, arrays, updates and cross
// references.
#include "driver_run_fixture.hpp"
#include "macro_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

using pp::macro::load;
using pp::macro::ScopedAnchor;
using pp::macro::test::DriverRunFixture;

class Dictionaries : public DriverRunFixture {
protected:
  void SetUp() override {
    DriverRunFixture::SetUp();
    // The global dictionary the driver makes under XREF.
    endRun();
    startRun("XREF");
    global_ = state_.global_dictionary;
    xref_ = pp::macro::load<int16_t>(ZAMKUTR(global_, DH_XREF_TABLE));
    storage_ = state_.static_storage;
  }

  DICT_REQUEST request(int16_t table, std::string_view name, uint8_t kind = DK_FIXED,
                       uint8_t function = 0) {
    DICT_REQUEST r{};
    r.table = table;
    r.function = function;
    r.attributes[0] = kind;
    r.name_length = static_cast<int32_t>(name.size());
    std::memcpy(r.name, name.data(), name.size());
    return r;
  }
  int32_t enter(std::string_view name, uint8_t kind = DK_FIXED, int16_t table = 0) {
    auto r = request(table ? table : global_, name, kind);
    ZAMKUDIC(&r);
    return r.entry;
  }
  // Names along a bucket's chain.
  std::vector<std::string> chain(int16_t table, int32_t bucket) {
    std::vector<std::string> names;
    uint8_t *d = ZAMKUTR(table, 0);
    for (int32_t o = load<int32_t>(d + DH_CHAINS + (bucket - 1) * 4); o != 0;
         o = load<int32_t>(d + o + DE_NEXT))
      names.emplace_back(reinterpret_cast<char *>(d + o + DE_NAME), d[o + DE_NAME_LENGTH]);
    return names;
  }
  int32_t storageSize() { return load<int32_t>(ZAMKUTR(global_, DH_STORAGE_SIZE)); }

  int16_t global_ = 0, xref_ = 0, storage_ = 0;
};

TEST_F(Dictionaries, Buckets) {
  EXPECT_EQ(ZAMKUHSH("A", 1), 66);
  EXPECT_EQ(ZAMKUHSH("AB", 2), 67);
  EXPECT_EQ(ZAMKUHSH("ABC", 3), 68);
  EXPECT_EQ(ZAMKUHSH("ABCD", 4), 7);
  EXPECT_EQ(ZAMKUHSH("ABCDE", 5), (0x4142 + 0x43 * 256 + 0x4445) % 128 + 1);
}

TEST_F(Dictionaries, TrailingBlankNamesAreDistinctShorterFirst) {
  const int32_t spaced = enter("A ");
  const int32_t plain = enter("A");
  EXPECT_NE(spaced, plain);
  EXPECT_EQ(chain(global_, ZAMKUHSH("A", 1)), (std::vector<std::string>{"A"}));
  EXPECT_EQ(chain(global_, ZAMKUHSH("A ", 2)), (std::vector<std::string>{"A "}));
  // Same bucket: names of two bytes whose padded forms compare equal.
  auto r = request(global_, "A", DK_FIXED, DF_LOOKUP_ONLY | DF_ATTRIBUTES);
  ZAMKUDIC(&r);
  EXPECT_EQ(r.entry, plain);
  r = request(global_, "A ", DK_FIXED, DF_LOOKUP_ONLY | DF_ATTRIBUTES);
  ZAMKUDIC(&r);
  EXPECT_EQ(r.entry, spaced);
}

TEST_F(Dictionaries, EveryOrderOfSixNamesLeavesChainAscending) {
  std::vector<std::string> names;
  for (char x = 'A'; x <= 'Z' && names.size() < 6; ++x)
    for (char y = 'A'; y <= 'Z' && names.size() < 6; ++y) {
      const char n[2] = {x, y};
      if (ZAMKUHSH(n, 2) == 67)
        names.emplace_back(n, 2);
    }
  ASSERT_EQ(names.size(), 6u);
  std::sort(names.begin(), names.end());
  auto order = names;
  int permutations = 0;
  do {
    DICT_CONTROL control{0x08, 0, 0, 0};
    ZAMKUDAL(&control);
    for (const auto &n : order)
      enter(n, DK_LABEL, control.dictionary);
    ASSERT_EQ(chain(control.dictionary, 67), names);
    ZAMKUFLB(control.dictionary);
    ++permutations;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(permutations, 720);
}

// A binding whose character comparison orders names the other way round.
class ReversedCompare : public pp::test::FakePliServices {
public:
  int32_t ORXPBCCA(const char *a, int32_t la, const char *b, int32_t lb) override {
    return -FakePliServices::ORXPBCCA(a, la, b, lb);
  }
};

// Names that differ in their last digits fill a few chains: every chain stays in the order a
// walk along it gives (each name before the first not below it by the run time's comparison,
// which pads the shorter with blanks, so "V1 " goes before an earlier "V1"), and each name is
// found at its own entry; with a binding that orders names the other way round too.
TEST_F(Dictionaries, LongChainsKeepTheWalksOrder) {
  auto padded_less = [](const std::string &a, const std::string &b) {
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
      const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
      if (x != y)
        return x < y;
    }
    return false;
  };
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i)
    names.push_back("V" + std::to_string(i));
  for (int i = 0; i < 3000; i += 97)
    names.push_back("V" + std::to_string(i) + " ");
  names.push_back("V7\x1F");
  std::shuffle(names.begin(), names.end(), std::mt19937(162));
  ReversedCompare reversed;
  pp::PliServices *const plain = state_.pli;
  for (const bool reverse : {false, true}) {
    state_.pli = reverse ? &reversed : plain;
    DICT_CONTROL control{0x08, 0, 0, 0};
    ZAMKUDAL(&control);
    std::map<int32_t, std::vector<std::string>> walked; // by bucket
    std::map<std::string, int32_t> entries;
    for (const std::string &name : names) {
      std::vector<std::string> &chain = walked[ZAMKUHSH(name.data(), int32_t(name.size()))];
      auto at = chain.begin();
      while (at != chain.end() && (reverse ? padded_less(name, *at) : padded_less(*at, name)))
        ++at;
      chain.insert(at, name);
      entries[name] = enter(name, DK_LABEL, control.dictionary);
    }
    EXPECT_LT(walked.size(), 64u); // the hash sends them to half the chains or fewer
    for (const auto &[bucket, chain] : walked)
      EXPECT_EQ(this->chain(control.dictionary, bucket), chain) << bucket << " " << reverse;
    for (const auto &[name, entry] : entries) {
      auto r = request(control.dictionary, name, DK_LABEL, DF_LOOKUP_ONLY | DF_ATTRIBUTES);
      ZAMKUDIC(&r);
      EXPECT_EQ(r.entry, entry) << "'" << name << "' " << reverse;
    }
    auto r = request(control.dictionary, "V3000", DK_LABEL, DF_LOOKUP_ONLY);
    ZAMKUDIC(&r);
    EXPECT_TRUE(r.function & DF_NOT_FOUND) << reverse;
    // The other order was seen, and the chains walked from then on.
    EXPECT_EQ(state_.dictionary_chains.at(control.dictionary).ordered, !reverse);
    ZAMKUFLB(control.dictionary);
  }
  state_.pli = plain;
}

TEST_F(Dictionaries, GrowsByBlocksAndAnchorFollows) {
  ScopedAnchor anchor(global_, 0);
  const int32_t capacity = load<int32_t>(ZAMKUTR(global_, DH_CAPACITY));
  EXPECT_EQ(capacity, 4084);
  int i = 0;
  while (load<int32_t>(ZAMKUTR(global_, DH_CAPACITY)) == capacity)
    enter("NAME" + std::to_string(i++), DK_LABEL);
  EXPECT_EQ(load<int32_t>(ZAMKUTR(global_, DH_CAPACITY)), capacity + 4096);
  EXPECT_EQ(anchor.address(), ZAMKUTR(global_, 0));
  for (int k = 0; k < i; ++k) {
    auto r = request(global_, "NAME" + std::to_string(k), DK_LABEL, DF_LOOKUP_ONLY);
    ZAMKUDIC(&r);
    EXPECT_FALSE(r.function & DF_NOT_FOUND) << k;
  }
}

TEST_F(Dictionaries, StorageSizes) {
  struct Case {
    uint8_t kind;
    int32_t dims;
    int32_t size;
  } cases[] = {{DK_FIXED, 0, 6},
               {DK_CHARACTER, 0, 10},
               {DK_PARAMETER | DK_FIXED, 0, 18},
               {DK_FIXED | DK_DIMENSION, 2, 2 + 3 * 4 * 4},
               {DK_CHARACTER | DK_DIMENSION, 2, 2 + 3 * 4 * 8}};
  int k = 0;
  for (const auto &c : cases) {
    const int32_t before = storageSize();
    auto r = request(global_, "V" + std::to_string(k++), c.kind);
    r.dimension_count = c.dims;
    r.bounds[0][0] = 1;
    r.bounds[0][1] = 3;
    r.bounds[1][0] = -1;
    r.bounds[1][1] = 2;
    ZAMKUDIC(&r);
    EXPECT_EQ(storageSize() - before, c.size) << int(c.kind);
    EXPECT_EQ(load<int32_t>(ZAMKUTR(global_, r.entry + DE_LOCATION)), before);
  }
}

TEST_F(Dictionaries, StarArrayHasOneElement) {
  const int32_t before = storageSize();
  auto r = request(global_, "S", DK_FIXED | DK_DIMENSION, DF_STAR);
  r.dimension_count = 3;
  ZAMKUDIC(&r);
  EXPECT_EQ(storageSize() - before, 2 + 4);
  auto look = request(global_, "S", DK_FIXED | DK_DIMENSION, DF_LOOKUP_ONLY);
  ZAMKUDIC(&look);
  EXPECT_EQ(look.dimension_count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(look.bounds[i][0], 1);
    EXPECT_EQ(look.bounds[i][1], 1);
  }
}

TEST_F(Dictionaries, HugeArrayEndsRunWith9313EvenWhenLowered) {
  compiler_->overrideSeverity(9313, 8);
  auto r = request(global_, "BIG", DK_FIXED | DK_DIMENSION);
  r.dimension_count = 3;
  r.bounds[0][1] = 2000;
  r.bounds[1][1] = 2000;
  r.bounds[2][1] = 1000;
  r.bounds[0][0] = r.bounds[1][0] = r.bounds[2][0] = 1;
  EXPECT_EQ(runEndsWith([&] { ZAMKUDIC(&r); }), 9313);
}

TEST_F(Dictionaries, UpdateSelectorsDoOneThingEach) {
  const int32_t entry = enter("U", DK_LABEL);
  auto snapshot = [&] {
    return std::vector<uint8_t>(ZAMKUTR(global_, entry), ZAMKUTR(global_, entry) + DE_NAME + 1);
  };
  auto update = [&](uint8_t selector, auto fill) {
    auto r = request(global_, "U", DK_LABEL, DF_UPDATE | DF_NO_XREF);
    r.entry = entry;
    r.selector = selector;
    fill(r);
    ZAMKUDIC(&r);
    return r;
  };
  auto before = snapshot();
  update(0x40, [](DICT_REQUEST &r) {
    r.label_location[0] = 5;
    r.label_location[1] = 77;
    r.attributes[3] = 0x40;
  });
  auto after = snapshot();
  EXPECT_EQ(load<int16_t>(after.data() + DE_LOCATION), 5);
  EXPECT_EQ(load<int16_t>(after.data() + DE_LOCATION + 2), 77);
  EXPECT_EQ(after[DE_ATTR3], 0x40);
  for (size_t i = 0; i < after.size(); ++i)
    if (i != DE_ATTR3 && (i < DE_LOCATION || i >= DE_LOCATION + 4)) {
      EXPECT_EQ(after[i], before[i]) << i;
    }
  before = after;
  const auto read = update(0x20, [](DICT_REQUEST &) {});
  EXPECT_EQ(read.label_location[0], 5);
  EXPECT_EQ(read.label_location[1], 77);
  EXPECT_EQ(snapshot(), before);
  update(0x08, [](DICT_REQUEST &r) { r.link = 1234; });
  after = snapshot();
  EXPECT_EQ(load<int32_t>(after.data() + DE_LINK), 1234);
  before = after;
  update(0, [](DICT_REQUEST &r) { r.attributes[0] = DK_LABEL | DK_PROCEDURE; });
  EXPECT_EQ(snapshot()[DE_KIND], DK_LABEL | DK_PROCEDURE);
  update(0, [](DICT_REQUEST &r) {
    r.attributes[0] = DK_FIXED;
    r.options = 0x80;
  });
  EXPECT_EQ(snapshot()[DE_KIND], DK_LABEL | DK_PROCEDURE);

  const int32_t variable = enter("VAR", DK_FIXED);
  const int32_t location = load<int32_t>(ZAMKUTR(global_, variable + DE_LOCATION));
  auto r = request(global_, "VAR", DK_FIXED, DF_UPDATE | DF_NO_XREF);
  r.entry = variable;
  r.selector = 0x80;
  r.attributes[1] = 0x30;
  ZAMKUDIC(&r);
  EXPECT_EQ(*ZAMKUTR(storage_, location), 0xA0);
}

TEST_F(Dictionaries, CrossReferenceRecords) {
  state_.xref_on = 1;
  state_.statement_number = 12;
  state_.source_line_file = 0x00100005;
  auto r = request(global_, "X", DK_FIXED); // entering records nothing
  ZAMKUDIC(&r);
  r = request(global_, "X", DK_FIXED, DF_SETS);
  ZAMKUDIC(&r);
  state_.statement_number = 13;
  r = request(global_, "X", DK_FIXED, DF_MARK);
  ZAMKUDIC(&r);
  r = request(global_, "X", DK_FIXED, DF_SETS);
  r.options = 0x80; // marks the last record (clears the mark here) instead of
                    // adding one
  ZAMKUDIC(&r);
  uint8_t *x = ZAMKUTR(xref_, 0);
  EXPECT_EQ(load<int32_t>(x), 8 + 32);
  const int32_t first = load<int32_t>(ZAMKUTR(global_, r.entry + DE_XREF));
  ASSERT_EQ(first, 8);
  EXPECT_EQ(load<int32_t>(x + 8), 12);
  EXPECT_EQ(load<int32_t>(x + 12), 0x00100005);
  EXPECT_EQ(x[16], 0x80);
  EXPECT_EQ(load<int32_t>(x + 20), 24);
  EXPECT_EQ(load<int32_t>(x + 24), 13);
  EXPECT_EQ(x[32], 0x00); // the mark of the second record was cleared
  EXPECT_EQ(load<int32_t>(x + 36), 0);
}

TEST_F(Dictionaries, ModelAgreesWithStdMap) {
  DICT_CONTROL p1{0x08 | 0x02, 0, 0, 0}, p2{0x08 | 0x02, 0, 0, 0};
  ZAMKUDAL(&p1);
  ZAMKUDAL(&p2);
  const int16_t tables[] = {global_, p1.dictionary, p2.dictionary};
  const int16_t storages[] = {storage_, p1.storage, p2.storage};
  std::map<std::pair<int, std::string>, std::pair<int32_t, uint8_t>> model;
  std::mt19937 random(4242);
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    std::string n;
    const int length = 1 + static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k)
      n += static_cast<char>("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_ "[random() % 38]);
    if (n.back() == ' ')
      n.back() = 'Z';
    names.push_back(n);
  }
  const uint8_t kinds[] = {DK_FIXED, DK_CHARACTER, DK_LABEL};
  for (int op = 0; op < 20000; ++op) {
    const int t = static_cast<int>(random() % 3);
    const std::string &name = names[random() % names.size()];
    const uint8_t kind = kinds[random() % 3];
    const bool lookup_only = random() % 3 == 0;
    auto r = request(tables[t], name, kind, lookup_only ? DF_LOOKUP_ONLY | DF_ATTRIBUTES : 0);
    ZAMKUDIC(&r);
    const auto key = std::make_pair(t, name);
    const auto it = model.find(key);
    if (it == model.end()) {
      ASSERT_TRUE(r.function & DF_NOT_FOUND) << name;
      if (lookup_only) {
        ASSERT_EQ(r.entry, 0);
      } else {
        model[key] = {r.entry, kind};
      }
    } else {
      ASSERT_FALSE(r.function & DF_NOT_FOUND) << name;
      ASSERT_EQ(r.entry, it->second.first);
      if (lookup_only) {
        ASSERT_EQ(r.attributes[0], it->second.second);
      }
    }
  }
  // Storage of each dictionary: disjoint and inside its table.
  for (int t = 0; t < 3; ++t) {
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const auto &[key, value] : model) {
      if (key.first != t || value.second == DK_LABEL)
        continue;
      const int32_t at = load<int32_t>(ZAMKUTR(tables[t], value.first + DE_LOCATION));
      spans.emplace_back(at, at + (value.second == DK_FIXED ? 6 : 10));
    }
    std::sort(spans.begin(), spans.end());
    const int32_t capacity = load<int32_t>(ZAMKUTR(storages[t], 0));
    for (size_t i = 0; i < spans.size(); ++i) {
      ASSERT_GE(spans[i].first, 4);
      ASSERT_LE(spans[i].second, capacity);
      if (i > 0) {
        ASSERT_LE(spans[i - 1].second, spans[i].first);
      }
    }
  }
}

} // namespace
