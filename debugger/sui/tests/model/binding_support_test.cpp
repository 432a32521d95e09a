// What the bindings share: their requests while another request is
// outstanding (one beep, nothing sent to the toolkit, the refusal's answer),
// and the failures of the texts and values they copy, reported through the
// services the binding is made with.
#include "bindings/engine_option_tks.hpp"
#include "bindings/info_tk.hpp"
#include "bindings/process_tk.hpp"
#include "bindings/reg_tk.hpp"
#include "bindings/storage_tk.hpp"
#include "bindings/thread_tk.hpp"
#include "recording_session_services.hpp"
#include "sui_fixture.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Shared by two table-driven tests that call several bindings with recording services, so that
// beeps and failure reports are read from the services' list instead of the screen.
class BindingSupport : public ControlTest {
protected:
  // The requests the toolkit was sent (queries are not requests).
  static size_t requestsSent() { return callCount("dba_") + callCount("dbd_"); }
};

// Each row makes one request while the services say another is pending. A binding may still query
// the toolkit before it checks this, as environmentNames does, so only requests are counted and
// not all calls.
TEST_F(BindingSupport, EachRequestBeepsOnceSendsNothingAndAnswersItsRefusal) {
  struct Case {
    const char *request;
    // The toolkit's answers the binding reads before its guard.
    const char *script;
    // The request's answer, as a number.
    std::function<int64_t(SessionServices &)> call;
    // What the row's call must give, either the binding's own answer or a number the lambda builds
    // from its output arguments.
    int64_t refusal;
  };
  const StoragePosition position{"00401000", 7, 8};
  const std::vector<Case> cases = {
      {"ProcessTK::processList", "",
       [](SessionServices &s) {
         // The results come back through the arguments, so the row folds them into one number: 1
         // only if count, selection and the text list are all as they were before the call.
         uint32_t count = 77, selection = 5;
         std::vector<std::string> texts{"kept"};
         ProcessTK(s).processList(count, selection, texts);
         return int64_t(count == 77 && selection == 5 && texts.size() == 1);
       },
       1},
      {"ProcessTK::processDetails", "",
       [](SessionServices &s) {
         uint32_t count = 5;
         tk_details_record **details = nullptr;
         // The count must keep its 5, since a refused request leaves the caller's variable alone.
         ProcessTK(s).processDetails(count, details);
         return int64_t(count);
       },
       5},
      {"ProcessTK::refreshActiveList", "",
       [](SessionServices &s) {
         uint32_t count = 5;
         uint32_t *ids = nullptr;
         ProcessTK(s).refreshActiveList(count, ids);
         return int64_t(count);
       },
       5},
      {"ThreadTK::runToLocation", "",
       [](SessionServices &s) { return int64_t(ThreadTK(s).runToLocation(1, 12, 0, 3, 9, 0)); }, 0},
      {"ThreadTK::setEnablement", "",
       [](SessionServices &s) {
         // The 0 returned is fixed, so this row tests just the beep and the absence of a request;
         // detailsGet below does the same.
         ThreadTK(s).setEnablement(1, 1);
         return int64_t(0);
       },
       0},
      {"RegTK::setValue", "",
       [](SessionServices &s) { return int64_t(RegTK(s).setValue(1, 2, 3, "FF")); }, 0},
      {"RegTK::detailsGet", "",
       [](SessionServices &s) {
         RegTK(s).detailsGet();
         return int64_t(0);
       },
       0},
      {"StorageTK::setRange", "",
       [](SessionServices &s) {
         return int64_t(StorageTK(s).setRange(9, "p", 0, 0, nullptr, 0, 1));
       },
       0},
      {"StorageTK::setStyle", "",
       [&position](SessionServices &s) {
         // This refusal is 1, while the other StorageTK requests here answer 0.
         return int64_t(StorageTK(s).setStyle(position, 9, 1, 8, 4));
       },
       1},
      {"StorageTK::update", "",
       [&position](SessionServices &s) {
         return int64_t(StorageTK(s).update(9, position, "FF", 1, 4));
       },
       0},
      {"EnvironmentTK::environmentNames", "answer dbs_environment_details_intk 0 0\n",
       [](SessionServices &s) { return int64_t(EnvironmentTK(s).environmentNames().size()); }, 0},
      {"EnvironmentTK::setEnvironment", "",
       [](SessionServices &s) {
         const IString texts[] = {IString("A=1")};
         return int64_t(EnvironmentTK(s).setEnvironment(1, texts, 1));
       },
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.request);
    ASSERT_TRUE(tkfake::loadScript(c.script));
    // New services for each row, so the list checked below holds this row's beep alone.
    RecordingSessionServices services;
    services.handle = 4;
    services.pending = true;
    // Taken anew for each row, so the check compares the count just before and just after this
    // call.
    const size_t sent = requestsSent();
    EXPECT_EQ(c.call(services), c.refusal);
    EXPECT_EQ(services.calls(), std::vector<std::string>{"beep()"});
    EXPECT_EQ(requestsSent(), sent);
  }
  EXPECT_TRUE(boxes().empty());
}

// The first two rows fail by a return code of 30. The third returns 0 but hands over no list,
// which must be reported as a failure too.
TEST_F(BindingSupport, ACopyThatFailsIsReportedThroughTheBindingsServices) {
  struct Case {
    const char *script;
    std::function<void(SessionServices &)> call;
    const char *reported;
  };
  const std::vector<Case> cases = {
      // A text copied at once.
      {"answer dbs_get_program_name 30\n", [](SessionServices &s) { InfoTK(s).programName(); },
       "reportToolkitFailure(T1.12)"},
      // One value.
      {"answer dbs_view_query_number 30\n", [](SessionServices &s) { InfoTK(s).viewCount(); },
       "reportToolkitFailure(T1.7)"},
      // A list of no texts.
      {"answer dbs_environment_get_currents 0\n",
       [](SessionServices &s) { EnvironmentTK(s).currentEnvironment(); },
       "reportToolkitFailure(ENVTK1.9)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reported);
    ASSERT_TRUE(tkfake::loadScript(c.script));
    RecordingSessionServices services;
    c.call(services);
    // Comparing the whole list also proves that each failure is reported once, with its own
    // location.
    EXPECT_EQ(services.calls(), std::vector<std::string>{c.reported});
  }
  EXPECT_TRUE(boxes().empty()) << "nothing went past the services";
  // With the control object's own services a fatal failure shows a box and requests the program's
  // end; neither may happen when other services are given.
  EXPECT_FALSE(programEndRequested());
}

} // namespace
