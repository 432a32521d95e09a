// The host object of a local connection: makes the engine's service objects on
// first use.
#pragma once

#include "host/host_services.hpp"

#include <memory>

class Language_Handler;
class Request_Queue;

class Engine_Host_Services : public Host_Services_Base {
public:
  explicit Engine_Host_Services(Request_Queue *queue);
  ~Engine_Host_Services() override;

  uint32_t reserved1() override { return 0; }
  uint32_t reserved2() override { return 0; }
  void evaluator_suffix_for_language(CUL_Pointer_List<IString> &list,
                                     uint8_t language) override;
  Evaluator_Manager *evaluator_manager(void *owner) override;
  Image_Loader *image_loader() override;
  Debuggee_OS *debuggee_os() override;
  HSL_Machine *machine() override;
  void *evaluator_services() override;

  // The evaluator manager's list of name services, taken once: the
  // language handlers of the image files the loader makes.
  const CUL_Pointer_List<Language_Handler> *context_word();

  Request_Queue *request_queue() const { return queue_; }

  // The program model the evaluator manager is made for when its first
  // caller names none, so that the manager's services hear every thread and
  // process of the model. The model names itself when it is made.
  void set_program_model(void *model) { program_model_ = model; }
  void *program_model() const { return program_model_; }

private:
  Request_Queue *queue_;
  std::unique_ptr<CUL_OS_Services> os_;
  std::unique_ptr<Image_Loader> image_loader_;
  std::unique_ptr<Debuggee_OS> debuggee_os_;
  std::unique_ptr<HSL_Machine> machine_;
  bool machine_asked_ = false;
  std::unique_ptr<Evaluator_Manager> evaluator_manager_;
  void *evaluator_services_ = nullptr;
  void *program_model_ = nullptr;
  const CUL_Pointer_List<Language_Handler> *context_word_ = nullptr;
};
