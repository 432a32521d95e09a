// The type requests through the engine library's entry points with the test
// evaluator "xrp" on the evaluator search: the types, names and
// representation positions come from its type queries, and a new default
// representation reaches it.
#include "evaltest_control.hpp"
#include "road_test.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using epdc_client::Bytes;
using epdc_client::Reader;
using epdc_client::words_request;

constexpr uint32_t get_types = 209;
constexpr uint32_t set_types = 210;
// The EPDC language the xrp evaluator serves.
constexpr uint32_t xrp_language = 5;
// The engine lists representation codes 1 to 17; a code's position is its
// place in that list, 0 for one not in it.
constexpr uint32_t last_listed_representation = 17;

// The catalog names type codes 1 to 11 by messages 86 to 96.
std::string type_name(uint32_t code) { return road_test::catalog_message(85 + code); }

class Types_Road_Test : public road_test::Road_Test {
protected:
  Types_Road_Test() : Road_Test("types_road_") {}
  void SetUp() override {
    Road_Test::SetUp();
    folder_ = fs::temp_directory_path() / ("types-road-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(fs::path(EVALTEST_DIR) / "ORXdxrp1.so", folder_ / "ORXdxrp1.so");
    const char *path = std::getenv("PATH");
    old_path_ = path == nullptr ? "" : path;
    ::setenv("PATH", folder_.c_str(), 1);
    // The same file the engine finds, so the same loaded library.
    module_ = LoadLibraryA((folder_ / "ORXdxrp1.so").c_str());
    ASSERT_NE(module_, nullptr);
    auto entry = reinterpret_cast<Evaltest_Control_Entry>(
        reinterpret_cast<void *>(GetProcAddress(module_, "evaltest_control")));
    ASSERT_NE(entry, nullptr);
    control_ = entry();
    control_->reset();
  }
  void TearDown() override {
    // The session ends with the plug-in on the search; the packet checker
    // then runs along the whole PATH.
    engine().disconnect();
    ::setenv("PATH", old_path_.c_str(), 1);
    Road_Test::TearDown();
    fs::remove_all(folder_);
  }
  Evaltest_Control &control() { return *control_; }
  Bytes types() { return round_trip(words_request(get_types, {xrp_language})); }
  Bytes set(uint32_t type_index, uint32_t representation_index) {
    return round_trip(words_request(set_types, {xrp_language, type_index, representation_index}));
  }
  std::vector<std::vector<uint64_t>> set_default_calls() {
    std::vector<std::vector<uint64_t>> calls;
    for (const Evaltest_Call *call : control().calls("DbgSetDefaultRep"))
      calls.push_back(call->args);
    return calls;
  }
  // Checks the reply's type records against the plug-in's lists, with the
  // default representation of each type given by its index in the list.
  void expect_types(const Bytes &reply, const std::vector<uint32_t> &default_indexes) {
    Reader r(reply);
    const std::vector<uint32_t> &codes = control().types;
    const std::vector<uint32_t> &representations = control().type_reps;
    EXPECT_EQ(r.u32(4), 0u);
    ASSERT_EQ(r.u32(24), codes.size());
    size_t at = codes.size() > 1 ? 28 + 4 * codes.size() : 28;
    for (size_t i = 0; i < codes.size(); ++i) {
      SCOPED_TRACE("type " + std::to_string(i));
      if (codes.size() > 1) {
        EXPECT_EQ(r.u32(28 + 4 * i), at);
      }
      EXPECT_EQ(r.u32(at), i);
      const size_t name_at = r.u32(at + 4);
      EXPECT_EQ(r.text(name_at), type_name(codes[i]));
      EXPECT_EQ(r.u32(at + 8), representations.size());
      EXPECT_EQ(r.u32(at + 12), default_indexes[i]);
      const size_t list_at = r.u32(at + 16);
      for (size_t k = 0; k < representations.size(); ++k) {
        const uint32_t code = representations[k];
        EXPECT_EQ(r.u32(list_at + 4 * k), code <= last_listed_representation ? code : 0u) << k;
      }
      at = list_at + 4 * representations.size();
    }
    EXPECT_EQ(reply.size(), at);
    EXPECT_FALSE(r.overrun);
  }

private:
  fs::path folder_;
  std::string old_path_;
  HMODULE module_ = nullptr;
  Evaltest_Control *control_ = nullptr;
};

TEST_F(Types_Road_Test, TypesOfTheLanguageAreThePluginsWithTheirPositions) {
  control().types = {2, 5, 9, 11};
  control().type_reps = {8, 1, 3, 20};
  initialize();
  control().log.clear();
  expect_types(types(), {0, 0, 0, 0});
  // One list query, then the representations of each type in its order.
  ASSERT_EQ(control().calls("DbgQueryTypes").size(), 1u);
  std::vector<uint64_t> asked;
  for (const Evaltest_Call *call : control().calls("DbgQueryTypeRepresentations"))
    asked.push_back(call->args[0]);
  EXPECT_EQ(asked, std::vector<uint64_t>(control().types.begin(), control().types.end()));
}

TEST_F(Types_Road_Test, OneTypeHasItsRecordAt28) {
  control().types = {6};
  control().type_reps = {11, 2};
  initialize();
  const Bytes reply = types();
  expect_types(reply, {0});
  EXPECT_EQ(Reader(reply).u32(32), 48u);
}

TEST_F(Types_Road_Test, SetTypesReachesThePluginsDefaultRepresentation) {
  control().types = {4, 7, 10};
  control().type_reps = {5, 9, 2};
  initialize();
  types();
  control().log.clear();
  Bytes reply = set(1, 2);
  EXPECT_EQ(Reader(reply).u32(4), 0u);
  EXPECT_EQ(set_default_calls(),
            (std::vector<std::vector<uint64_t>>{{control().types[1], control().type_reps[2]}}));
  // The new default is the type's default from then on.
  expect_types(types(), {0, 2, 0});

  // Indexes outside the lists call nothing: a type answers 1, a
  // representation 0.
  const struct {
    uint32_t type_index;
    uint32_t representation_index;
    uint32_t code;
  } outside[] = {{3, 0, 1}, {0xFFFFFFFF, 1, 1}, {0, 3, 0}, {2, 0xFFFFFFFF, 0}};
  for (const auto &row : outside) {
    control().log.clear();
    reply = set(row.type_index, row.representation_index);
    EXPECT_EQ(Reader(reply).u32(4), row.code) << row.type_index << " " << row.representation_index;
    EXPECT_TRUE(set_default_calls().empty()) << row.type_index << " " << row.representation_index;
  }
}

} // namespace
