/*
 * Defines the factory functions that hand out the program model root, evaluator manager, image
 * loader, machine and debuggee system, so that tests get fakes. Everything runs through the single
 * Fake_Layers object: a test sets it before the engine asks, and the factories read it and count
 * what they make. The language and representation lists are copied when a manager is made, so
 * later changes to them do not reach that manager.
 */
#include "engine_fakes.hpp"

#include "epdc/session/program_model_root.hpp"
#include "host/engine_host_factories.hpp"
#include "host/engine_host_services.hpp"
#include "host/image_loader.hpp"
#include "idsl/intel_instruction_set.hpp"

namespace {

class Fake_Root : public Program_Model_Root {
public:
  using Program_Model_Root::Program_Model_Root;
  Debuggee_OS *system() override { return fake_layers().system; }
};

class Fake_Image_Loader : public Image_Loader {
public:
  using Image_Loader::Image_Loader;
  void *load_image(const IString &) override { return nullptr; }
  // Clears result as well, so a caller's old text cannot pass for a file that was found.
  IString &find_image_file(IString &result, const IString &) override {
    return result = IString();
  }
};

} // namespace

Fake_Layers &fake_layers() {
  static Fake_Layers layers;
  return layers;
}

std::unique_ptr<Program_Model_Root>
make_program_model_root(Engine_Host_Services *host, Request_Queue *queue) {
  return std::make_unique<Fake_Root>(host, queue);
}

std::unique_ptr<Evaluator_Manager>
make_evaluator_manager(CUL_OS_Services *, const IString &, void *, int32_t) {
  auto manager = std::make_unique<Fake_Evaluator_Manager>();
  manager->language_codes = fake_layers().manager_languages;
  manager->representations = fake_layers().manager_representations;
  // Borrowed: the pointer is good only while the caller keeps the returned manager.
  fake_layers().last_manager = manager.get();
  ++fake_layers().managers_made;
  return manager;
}

std::unique_ptr<Image_Loader> make_image_loader(const IString &search_path, CUL_OS_Services *os,
                                                const CUL_Pointer_List<Language_Handler> *) {
  ++fake_layers().loaders_made;
  return std::make_unique<Fake_Image_Loader>(search_path, os);
}

const HSL_Machine_Description &fake_machine_description() {
  // Declared before the description, which takes its address, and so also destroyed after it.
  static const Intel_Instruction_Set instruction_set;
  static const HSL_Machine_Description description("fake", nullptr, 0, nullptr, 0, 0,
                                                   &instruction_set);
  return description;
}

const HSL_Machine_Description *target_machine_description(CUL_OS_Services *) {
  return fake_layers().has_machine ? &fake_machine_description() : nullptr;
}

std::unique_ptr<HSL_Machine> make_hsl_machine(const HSL_Machine_Description *description) {
  ++fake_layers().machines_made;
  return std::make_unique<HSL_Machine>(description);
}

// The object made here is not the one Fake_Root::system() answers; that one is
// fake_layers().system, set by the test.
std::unique_ptr<Debuggee_OS> make_debuggee_os(Request_Queue *, HSL_Machine *,
                                              Image_Loader *, bool) {
  ++fake_layers().debuggee_os_made;
  return std::make_unique<Fake_Debuggee_OS>();
}
