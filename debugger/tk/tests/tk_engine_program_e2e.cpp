// The toolkit against the real engine on a program: m.exe (m.c compiled by
// clang, its PDB grafted in as HLL data) as a scripted debuggee whose pages
// are the image as mapped; sed and grep judge the source lines and entries.
#include "tk_test_support.hpp"

#include "m_image_oracles.hpp"

#include <win32/debug_script.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

using namespace tk_test;
using namespace m_image;

namespace {

// m.exe stopped at its first breakpoint, then at the address of
// BREAK_AT each time the engine lets it run.
void install_m_script(const std::string &image, const Mapped_Image &m,
                      const std::vector<uint32_t> &break_at) {
  win32::script::Script script;
  script.program = "m.exe";
  script.image_file = image;
  script.process_info.lpBaseOfImage = m.base;
  script.process_info.lpStartAddress = m.entry;
  constexpr uint32_t stack = 0x00200000;
  win32::script::Thread thread;
  thread.context.Eip = m.entry;
  thread.context.Esp = stack + 0xF00;
  thread.context.Ebp = stack + 0xF00;
  script.threads = {thread};
  for (size_t at = 0; at < m.bytes.size(); at += 4096) {
    win32::script::Page page;
    page.address = m.base + uint32_t(at);
    const size_t end = std::min(at + 4096, m.bytes.size());
    std::copy(m.bytes.begin() + long(at), m.bytes.begin() + long(end), page.bytes.begin());
    script.pages.push_back(std::move(page));
  }
  win32::script::Page stack_page;
  stack_page.address = stack;
  script.pages.push_back(std::move(stack_page));
  for (uint32_t address : break_at) {
    win32::script::Event breakpoint;
    breakpoint.event.dwDebugEventCode = EXCEPTION_DEBUG_EVENT;
    breakpoint.event.u.Exception.ExceptionRecord.ExceptionCode = EXCEPTION_BREAKPOINT;
    breakpoint.event.u.Exception.ExceptionRecord.ExceptionAddress = address;
    script.events.push_back(breakpoint);
  }
  win32::script::install(script);
}

uint32_t grep_line(const std::string &pattern) {
  const std::string out =
      tool_output("grep -n '" + pattern + "' '" + source_file + "' | head -1 | cut -d: -f1");
  return uint32_t(std::strtoul(out.c_str(), nullptr, 10));
}

std::string sed_line(uint32_t line) {
  std::string out = tool_output("sed -n '" + std::to_string(line) + "p' '" + source_file + "'");
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

TEST(TkEngineProgram, PreparePartsSourceEntriesAndConversions) {
  const std::string folder = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/m";
  std::filesystem::create_directories(folder);
  const std::string image = folder + "/m.exe";
  ASSERT_EQ(graft_hll(image), 0);
  const Mapped_Image mapped = map_image(image, folder);
  ASSERT_FALSE(mapped.bytes.empty());
  const uint32_t run_line = grep_line("return r - 12");
  const std::map<uint32_t, std::vector<uint32_t>> code = pdb_lines();
  ASSERT_EQ(code.count(run_line), 1u);
  const uint32_t run_address = mapped.section_address(1) + code.at(run_line).front();
  install_m_script(image, mapped, {mapped.entry, mapped.entry, run_address});

  start_engine(make_window());
  if (HasFatalFailure())
    return;
  uint16_t token = 10;
  ASSERT_EQ(dba_prepare_program(0, token, image.c_str(), "", "", "", "", "", "", 0, 0), 0);
  ASSERT_EQ(completion(token++), 0);

  // The module and the part of m.c.
  uint32_t module = 0, bit = 0;
  uint8_t flags = 0;
  std::vector<uint32_t> modules;
  while (dbs_mod_get_next_changed(0, module, &module, &flags, &bit) == 0 && module != 0)
    modules.push_back(module);
  ASSERT_EQ(modules.size(), 1u);
  const char *designation = nullptr;
  ASSERT_EQ(dbs_mod_get_module_designation(0, modules[0], &designation), 0);
  ASSERT_NE(designation, nullptr);
  uint16_t part = 0, source_part = 0;
  uint32_t debug = 0;
  while (dbs_part_get_next_changed(0, part, &part, &flags, &debug) == 0 && part != 0)
    if (debug != 0) {
      EXPECT_EQ(source_part, 0) << "one part with lines";
      source_part = part;
    }
  ASSERT_NE(source_part, 0);
  uint32_t owner = 0;
  ASSERT_EQ(dbs_mod_get_part_module(0, source_part, &owner), 0);
  EXPECT_EQ(owner, modules[0]);
  char *part_name = nullptr;
  ASSERT_EQ(dbs_part_name_from_id(0, source_part, &part_name), 0);
  uint16_t count = 0;
  ASSERT_EQ(dbs_part_num_id_from_partname(0, part_name, 0, &count), 0);
  EXPECT_EQ(count, 1) << part_name;
  std::free(part_name);

  // Its source lines are sed's lines after the prefix.
  const std::vector<std::string> lines = file_lines(source_file);
  ASSERT_GE(lines.size(), 10u);
  uint16_t conduit = 0;
  ASSERT_EQ(dbs_view_open_conduit(0, source_part, 0, 1, &conduit), 0);
  uint8_t prefix = 0;
  ASSERT_EQ(dbs_view_get_preflen(0, source_part, 1, &prefix), 0);
  ASSERT_EQ(dba_view_get_text(0, token, conduit, 1, uint32_t(lines.size())), 0);
  ASSERT_EQ(completion(token++), 0);
  ASSERT_EQ(dbs_view_get_changed(0, conduit), 0);
  for (uint32_t n = 1; n <= lines.size(); ++n) {
    uint8_t attribute = 0;
    const char *text = nullptr;
    ASSERT_EQ(dbs_view_get_line(0, conduit, n, &attribute, &text), 0) << n;
    std::string body = std::string(text).substr(std::min<size_t>(strlen(text), prefix + 1u));
    while (!body.empty() && body.back() == ' ')
      body.pop_back();
    std::string want = sed_line(n);
    while (!want.empty() && want.back() == ' ')
      want.pop_back();
    EXPECT_EQ(body, want) << n;
  }

  // The entry "main" and its view-1 line.
  ASSERT_EQ(dba_entry_search_for_entry(0, token, source_part, "main", 0), 0);
  ASSERT_EQ(completion(token++), 0);
  uint32_t search = 0, entry = 0;
  ASSERT_EQ(dbs_entry_get_search_handle(0, &search), 0);
  ASSERT_EQ(dbs_entry_get_next_search_entry(0, search, 0, &entry), 0);
  ASSERT_NE(entry, 0u);
  const char *name = nullptr;
  ASSERT_EQ(dbs_entry_get_name(0, entry, &name), 0);
  EXPECT_STREQ(name, "main");
  ASSERT_EQ(dba_entry_get_line_number(0, token, entry), 0);
  ASSERT_EQ(completion(token++), 0);
  uint32_t file_index = 9, line = 0;
  ASSERT_EQ(dbs_entry_get_line_info(0, entry, 1, &file_index, &line), 0);
  EXPECT_EQ(file_index, 0u);
  EXPECT_EQ(line, grep_line("^int main")) << "the engine's line word";

  // View 1 to 2 and back gives the line again.
  const uint32_t body_line = grep_line("sum(4)");
  ASSERT_EQ(dba_context_convert(0, token, source_part, 0, 1, body_line, 2), 0);
  ASSERT_EQ(completion(token++), 0);
  tk_location *converted = nullptr;
  ASSERT_EQ(dbs_context_query_convert(0, &converted), 0);
  EXPECT_EQ(converted->view, 2);
  const tk_location listing = *converted;
  ASSERT_EQ(
      dba_context_convert(0, token, listing.part, listing.line, listing.view, listing.word, 1), 0);
  ASSERT_EQ(completion(token++), 0);
  EXPECT_EQ(converted->view, 1);
  EXPECT_EQ(converted->word, body_line);

  // Start, then run to the last line of main.
  ASSERT_EQ(dba_start_program(0, token), 0);
  EXPECT_EQ(completion(token++), 0);
  uint32_t why = 0;
  uint8_t reason = 0;
  ASSERT_EQ(dbs_why(0, &why, &reason), 0);
  EXPECT_NE(why, 0u) << "the stopped thread";
  EXPECT_NE(reason, 0);
  ASSERT_EQ(dba_run_to_loc(0, token, why, source_part, 0, 1, run_line, 0), 0);
  EXPECT_EQ(completion(token++), 0);
  ASSERT_EQ(dbs_why(0, &why, &reason), 0);
  EXPECT_NE(why, 0u);
  EXPECT_NE(reason, 0) << "a failed run answers reason 0";

  ASSERT_EQ(dba_stop(0, token), 0);
  EXPECT_EQ(completion(token++), 0);
}

} // namespace
