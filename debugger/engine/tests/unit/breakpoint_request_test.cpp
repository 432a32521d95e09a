#include "engine_model_factories.hpp"
#include "entry_breakpoint_request.hpp"
#include "model_fakes.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Entry_Breakpoint_Request, CodeBreakpointAtTheEntryCreatedEnabled) {
  Fake_Module module(4, nullptr);
  module.name_ = "PROG";
  Fake_Part *part = module.add_part(6);
  part->name_ = "MAINP";
  Fake_Entry *entry = part->add_entry(17, "main");
  std::unique_ptr<Engine_Breakpoint_Request> request = make_entry_request(entry);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->bkpt_type, 2);
  EXPECT_EQ(request->location.view, 1u);
  EXPECT_EQ(request->location.part_id, 6u);
  EXPECT_EQ(request->entry_id, 17u);
  EXPECT_EQ(request->text_1, IString("main"));
  EXPECT_EQ(request->text_2, IString("PROG"));
  EXPECT_EQ(request->text_3, IString("MAINP"));
  EXPECT_EQ(request->module_name(), IString("PROG"));
  EXPECT_EQ(request->entry(), entry);
  EXPECT_TRUE(request->engine_made());
  EXPECT_EQ(request->reserved_1, 1u);
  // The default request would be created disabled; the engine's own are not.
  EXPECT_EQ(Breakpoint_Request().attributes & Breakpoint_Request::create_disabled, 0x8000);
  EXPECT_EQ(request->attributes & Breakpoint_Request::create_disabled, 0);
  // The counters of a request the engine makes.
  EXPECT_EQ(request->hit_every, 1u);
  EXPECT_EQ(request->hit_to, 0u);
  EXPECT_EQ(request->hit_from, 1u);
}

} // namespace
