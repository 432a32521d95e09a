// Representation types through the toolkit and the real local engine, with
// the test evaluator on the evaluator search under the xrp plug-in's library
// name: the initialize reply lists its language, and the types, their names
// and representations are the plug-in's lists.
#include "catalog_message.hpp"
#include "evaltest_control.hpp"
#include "tk_engine_debuggee.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tk_test;

namespace {

// The EPDC language of the xrp evaluator.
constexpr uint32_t xrp_language = 5;
// The engine lists representation codes 1 to 17 by number; others are 0.
constexpr uint32_t last_listed_representation = 17;

TEST(TkEngineTypes, TypesAndRepresentationsOfTheLanguageAreThePluginsLists) {
  const fs::path folder = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "evaluators";
  fs::create_directories(folder);
  fs::copy_file(fs::path(EVALTEST_DIR) / "ORXdxrp1.so", folder / "ORXdxrp1.so",
                fs::copy_options::overwrite_existing);
  // The evaluator search goes along PATH (a Windows list); the plug-in's
  // folder alone, while the engine starts and loads its evaluators.
  const char *path = std::getenv("PATH");
  const std::string old_path = path != nullptr ? path : "";
  ::setenv("PATH", folder.c_str(), 1);
  // The file the engine loads, so the same plug-in and the same lists.
  HMODULE plugin = LoadLibraryA((folder / "ORXdxrp1.so").c_str());
  ASSERT_NE(plugin, nullptr);
  auto entry = reinterpret_cast<Evaltest_Control_Entry>(
      reinterpret_cast<void *>(GetProcAddress(plugin, "evaltest_control")));
  ASSERT_NE(entry, nullptr);
  Evaltest_Control &control = *entry();
  control.reset();
  control.types = {2, 5, 9, 11};
  control.type_reps = {8, 1, 3, 20};

  start_engine(make_window());
  ::setenv("PATH", old_path.c_str(), 1);
  if (HasFatalFailure())
    return;
  uint32_t count = 0;
  tk_language_record *languages = nullptr;
  ASSERT_EQ(dbs_mon_get_languages(0, &count, &languages), 0);
  const tk_language_record *xrp = nullptr;
  for (uint32_t i = 0; i < count; ++i)
    if (languages[i].id == xrp_language)
      xrp = &languages[i];
  ASSERT_NE(xrp, nullptr) << "the initialize reply lists the plug-in's language";
  ASSERT_NE(xrp->name, nullptr);
  EXPECT_STRNE(xrp->name, "");

  uint16_t token = 4;
  uint32_t type_count = 0;
  uint32_t *indices = nullptr;
  ASSERT_EQ(dbd_mon_get_types_and_reps(0, token, xrp_language, &type_count, &indices), 0);
  ASSERT_EQ(completion(token), 0) << message(token);
  ASSERT_EQ(dbs_mon_get_types_and_reps_info(0, xrp_language, &type_count, &indices), 0);
  ASSERT_EQ(type_count, control.types.size());
  ASSERT_NE(indices, nullptr);
  for (uint32_t i = 0; i < type_count; ++i) {
    SCOPED_TRACE("type " + std::to_string(i));
    EXPECT_EQ(indices[i], i);
    const char *name = nullptr;
    ASSERT_EQ(dbs_mon_get_name_for_type(0, xrp_language, indices[i], &name), 0);
    ASSERT_NE(name, nullptr);
    // The catalog names type codes 1 to 11 by messages 86 to 96.
    EXPECT_EQ(name, road_test::catalog_message(85 + control.types[i]));
    uint32_t rep_count = 0;
    uint32_t *reps = nullptr;
    ASSERT_EQ(dbs_mon_get_reps_for_type(0, xrp_language, indices[i], &rep_count, &reps), 0);
    ASSERT_EQ(rep_count, control.type_reps.size());
    for (uint32_t k = 0; k < rep_count; ++k) {
      const uint32_t code = control.type_reps[k];
      EXPECT_EQ(reps[k], code <= last_listed_representation ? code : 0u) << k;
      const char *rep_name = nullptr;
      if (reps[k] != 0) {
        ASSERT_EQ(dbs_mon_get_rep_name(0, reps[k], &rep_name), 0);
        EXPECT_NE(rep_name, nullptr) << "the initialize reply names representation " << reps[k];
      }
    }
    uint32_t representation = 99;
    ASSERT_EQ(dbs_get_dflt_rep_for_type(0, xrp_language, indices[i], &representation), 0);
    EXPECT_EQ(representation, 0u);
  }
  // The engine asked the plug-in once for its types.
  EXPECT_EQ(control.calls("DbgQueryTypes").size(), 1u);

  // Held now: the same lists at once, nothing queued.
  uint32_t again = 0;
  uint32_t *again_indices = nullptr;
  ASSERT_EQ(dbd_mon_get_types_and_reps(0, ++token, xrp_language, &again, &again_indices), 0);
  EXPECT_EQ(again, type_count);
  EXPECT_EQ(again_indices, indices);

  ASSERT_EQ(cma_close(0, 4), 0);
  WPARAM w = 0;
  EXPECT_TRUE(wait_message(connect_message, &w, nullptr, 20000));
}

} // namespace
