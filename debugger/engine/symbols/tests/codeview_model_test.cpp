// CodeView images as the program sees them: the host's image loader makes
// the file, the module image finds the units, each unit chooses the CodeView
// reader, and the program's module debug model answers units, functions and
// source lines at addresses.
#include "codeview_fixture.hpp"

#include "host/engine_host_services.hpp"
#include "idsl/module_address.hpp"
#include "program/debuggee_program.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_location.hpp"
#include "program/program_model.hpp"
#include "program/source_file_node.hpp"
#include "program/symbol_address.hpp"
#include "program/unit_debug_model.hpp"

namespace {

class CodeView_Model_Test : public CodeView_Fixture {
protected:
  // The sample unit (main at 1:0x10, 0x30 bytes; m at 1:0x50, 0x10 bytes)
  // with the sample lines, and a unit without symbols over the rest of .text.
  // The reader reads a module's symbols only in an image with global symbols.
  std::string image(const char *signature) {
    CV_Unit unit;
    unit.symbols = sample_symbols(types_.procedures.front(), types_.member_function);
    unit.lines = sample_lines();
    unit.segments = {{1, 0, 0x60}, {3, 0, 0x40}};
    CV_Unit rest;
    rest.name = "rest";
    rest.segments = {{1, 0x60, 0x20}};
    CV_Globals globals;
    globals.types = types_.types.bytes();
    cv::Records global_symbols(false);
    global_symbols.add(0x1003, cv::udt(0x74, "G"));
    globals.symbols = cv::global_table(global_symbols);
    EXPECT_NE(image_with(signature, {unit, rest}, globals), nullptr);
    std::string file = last_file()->name().str();
    files_.clear();
    return file;
  }
  static std::string function_at(Module_Debug_Model &model, const Module_Address &address) {
    Symbol_Address *symbol = model.symbol_at(address);
    return symbol == nullptr ? "-" : symbol->entry()->name.str();
  }
  static std::string lines_at(Module_Debug_Model &model, const Module_Address &address) {
    Location_List found;
    model.locations_at(found, address);
    std::string out;
    for (const std::unique_ptr<Program_Location> &location : found)
      out += (out.empty() ? "" : " ") + location->source()->name().str() + ":" +
             std::to_string(location->line());
    return out.empty() ? "-" : out;
  }

  Sample_Types types_;
  Engine_Host_Services host_{nullptr};
  Program_Model model_{&host_, nullptr};
};

TEST_F(CodeView_Model_Test, ProgramModuleOfACodeViewImage) {
  for (const char *signature : {"NB09", "NB11"}) {
    SCOPED_TRACE(signature);
    const std::string file = image(signature);
    Debuggee_Program *program = model_.new_program();
    Module_Debug_Model *module = program->module_by_name(IString(file));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(program->module_by_name(IString(file)), module) << "made once";
    ASSERT_GE(module->units().count(), 2u);
    EXPECT_EQ(module->units().at(0)->module_name().str(), "unit");
    EXPECT_NE(module->units().at(0)->choose_reader(), nullptr);

    // Module addresses name the image by the loader's name for the file.
    const IString name = module->image_file()->name();
    auto at = [&](uint32_t section, uint32_t offset) {
      return Module_Address(name, section, Unsigned_Bits(offset));
    };
    struct Case {
      uint32_t section, offset;
      const char *unit, *function, *lines;
    } cases[] = {
        {1, 0x10, "unit", "main", "a.c:12"},
        {1, 0x3F, "unit", "main", "c.c:30"},
        {1, 0x40, "unit", "-", "a.c:14"},
        {1, 0x4F, "unit", "-", "a.c:14"},
        {1, 0x50, "unit", "m", "a.c:14"},
        {1, 0x5F, "unit", "m", "a.c:14"},
        {1, 0x60, "rest", "-", "-"},
        {3, 0x10, "unit", "-", "a.c:20"},
        {2, 0x0, "-", "-", "-"},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(std::to_string(c.section) + ":" + std::to_string(c.offset));
      Unit_Debug_Model *unit = module->unit_at(at(c.section, c.offset));
      EXPECT_EQ(unit == nullptr ? "-" : unit->unit()->module_name().str(), c.unit);
      EXPECT_EQ(function_at(*module, at(c.section, c.offset)), c.function);
      EXPECT_EQ(lines_at(*module, at(c.section, c.offset)), c.lines);
    }
    EXPECT_EQ(function_at(*module, Module_Address(IString("other.exe"), 1, Unsigned_Bits(0x10u))),
              "-")
        << "another image";
    model_.remove_program(program);
  }
}

} // namespace
