// The monitor tests' model: the real monitor table over a scripted
// evaluator, a module with parts, and two threads of which the first is
// current.
#pragma once

#include "codec/epdc_wire_stream.hpp"
#include "model/monitors/expression_monitor_table.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_program.hpp"
#include "model_fixture.hpp"
#include "monitor_fakes.hpp"

// A session whose packets are big-endian, as on the wire.
class Monitor_Fixture : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    session = std::make_unique<Wire_Session>(&root, &queue);
    model = session->create_model();
    model_fakes().monitor_table_maker = [this](EPDC_Model *owner) {
      auto scripted = std::make_unique<Scripted_Evaluation>(&log);
      evaluation = scripted.get();
      auto made = std::make_unique<Expression_Monitor_Table>(owner, std::move(scripted));
      table = made.get();
      return made;
    };
    model->monitor_table();
    auto made_module = std::make_unique<Fake_Module>(1, &log);
    module = made_module.get();
    module->name_ = "PROG.EXE";
    module->second_name_ = "prog";
    part = module->add_part(3);
    part->name_ = "main";
    other_part = module->add_part(4);
    plain_part = module->add_part(5, 0);
    model->part_table()->add_module(std::move(made_module));
    first_controller.address = 0x1010;
    second_controller.address = 0x2010;
    program()->thread_created(&first_controller);
    program()->thread_created(&second_controller);
    first = program()->find_thread(1);
    second = program()->find_thread(2);
    program()->thread_stopped(first);
    first->location().part = 3;
    first->location().file = 2;
    first->location().source_line = 40;
    first->location().disassembly_line = 50;
    first->location().mixed_line = 60;
    log.clear();
  }

  EPDC_Program *program() { return model->program(); }
  // A place of the scripted evaluator: (kind, file or view, line) resolving
  // to LINE in the functions of CANDIDATES.
  void script_line(uint32_t kind, uint32_t n, uint32_t line, uint32_t resolved,
                   std::vector<EPDC_Entry *> candidates = {}) {
    evaluation->lines[{kind, n, line}] = {resolved, std::move(candidates)};
  }

  Scripted_Evaluation *evaluation = nullptr;
  Expression_Monitor_Table *table = nullptr;
  Fake_Module *module = nullptr;
  Fake_Part *part = nullptr;
  Fake_Part *other_part = nullptr;
  Fake_Part *plain_part = nullptr;
  Fake_Program_Thread first_controller{nullptr, "first"};
  Fake_Program_Thread second_controller{nullptr, "second"};
  EPDC_Thread *first = nullptr;
  EPDC_Thread *second = nullptr;
};
