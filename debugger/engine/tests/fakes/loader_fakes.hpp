// Stand-ins for the program loader's tests: a starter that records its calls,
// processes with threads and modules, a program model that starts programs,
// and a session with a loader over them.
#pragma once

#include "model_fakes.hpp"

#include "codec/epdc_wire_stream.hpp"
#include "engine_fakes.hpp"
#include "idsl/address_space.hpp"
#include "idsl/debuggee_os.hpp"
#include "idsl/module.hpp"
#include "images/image_file.hpp"
#include "model/program/program_loader.hpp"
#include "program/program_model.hpp"

#include <memory>
#include <string>
#include <vector>

// Holds no memory: every read and write moves 0 bytes, while the page size is a fixed 4096.
class Fake_Address_Space : public Address_Space {
public:
  explicit Fake_Address_Space(Process *process)
      : Address_Space(process, IString("space"), CUL_Buffer(), nullptr) {}
  Watchpoint_Manager *watchpoint_manager() override { return nullptr; }
  Unsigned_Bits &os_page_size(Unsigned_Bits &out) override { return out = Unsigned_Bits(4096); }
  uint32_t read_raw(CUL_Buffer &, const Unsigned_Bits &, uint32_t) override { return 0; }
  uint32_t write_raw(const CUL_Buffer &, const Unsigned_Bits &, uint32_t) override { return 0; }
};

// A process with an identifier, one thread unless told otherwise, and
// modules of the given file names.
class Loader_Process : public Process {
public:
  // Builds the modules from the names in order, each over an image file kept in images_. All are
  // built with the same numbers, so the file name is what tells them apart.
  Loader_Process(const char *id, Call_Log *log, std::vector<std::string> module_names = {})
      : Process(nullptr, nullptr, IString(id), IString("0"), nullptr, IString()), log_(log),
        id_(id), space_(this) {
    // A null entry is enough for a thread count of one; there is no Thread behind it to call.
    thread_list_.append(nullptr);
    for (const std::string &name : module_names) {
      images_.push_back(std::make_unique<Image_File>(IString(name), IString(), nullptr, nullptr));
      modules_.push_back(std::make_unique<Module>(&space_, images_.back().get(), 0, 0x400000));
      space_.add_module(modules_.back().get());
    }
  }
  // The modules are the test's: the space lets them go without news.
  ~Loader_Process() override { space_.modules() = CUL_Pointer_List<Module>(); }
  Address_Space *address_space() override { return &space_; }
  // no_threads_ is never filled, so clearing has_threads makes the process look threadless without
  // losing the list.
  CUL_Pointer_List<Thread> &threads() override { return has_threads ? thread_list_ : no_threads_; }
  uint16_t run() override {
    note(log_, "let go " + id_);
    return 0;
  }
  void halt() override { note(log_, "halt " + id_); }
  // The log line carries the kind's code and then the action, as in "7 action 3 1" for process 7,
  // code 3, action 1.
  uint32_t set_exception_action(const Exception_Kind *kind, uint8_t action) override {
    note(log_, id_ + " action " + std::to_string(kind->code()) + " " + std::to_string(action));
    return 1;
  }
  bool has_threads = true;

private:
  Call_Log *log_;
  std::string id_;
  // Images come before the space and the modules so that they are destroyed last of the three; the
  // modules, declared after the space, go first.
  std::vector<std::unique_ptr<Image_File>> images_;
  Fake_Address_Space space_;
  std::vector<std::unique_ptr<Module>> modules_;
  CUL_Pointer_List<Thread> thread_list_;
  CUL_Pointer_List<Thread> no_threads_;
};

class Loader_Starter : public Fake_Debuggee_OS {
public:
  explicit Loader_Starter(Call_Log *log) : log_(log) {}
  // Logs text(0) of the entry and the flag, then answers attach_answer, which a test may set to
  // another result.
  uint16_t attach(const Process_Description &entry, uint8_t flag) override {
    note(log_, "attach " + entry.text(0).str() + " " + std::to_string(flag));
    return attach_answer;
  }
  // The extra "with" and text in the log line tell this call from attach().
  uint16_t attach_by_id(const Process_Description &entry, const IString &text,
                        uint8_t flag) override {
    note(log_,
         "attach " + entry.text(0).str() + " with " + text.str() + " " + std::to_string(flag));
    return attach_answer;
  }
  void terminate(Process *process) override {
    note(log_, "terminate " + process->description().text(0).str());
  }
  uint16_t attach_answer = 0;

private:
  Call_Log *log_;
};

class Loader_Program_Model : public Program_Model {
public:
  Loader_Program_Model(Engine_Host_Services *host, Debuggee_OS *system, Call_Log *log)
      : Program_Model(host, nullptr), system_(system), log_(log) {}
  Debuggee_OS *system() override { return system_; }
  // Starts nothing: logs the arguments, as in "start A.EXE (X) cookie 5 words 0 mode 1", and
  // answers started, which is null unless the test set it.
  Debuggee_Program *start_program(uint32_t cookie, const IString &name, const IString &arguments,
                                  uint32_t reserved, uint8_t mode) override {
    note(log_, "start " + name.str() + " (" + arguments.str() + ") cookie " +
                   std::to_string(cookie) + " words " + std::to_string(reserved) + " mode " +
                   std::to_string(mode));
    return started;
  }
  Debuggee_Program *current() override { return current_program; }
  // Logged only; current_program keeps its value until the test changes it.
  void clear_current_program() override { note(log_, "clear current"); }
  Debuggee_Program *started = nullptr;
  Debuggee_Program *current_program = nullptr;

private:
  Debuggee_OS *system_;
  Call_Log *log_;
};

class Loader_Session : public Test_Session {
public:
  // The loader is installed after the base constructor has set up the dispatcher and its change
  // lists.
  Loader_Session(Program_Model_Root *root, Request_Queue *queue) : Test_Session(root, queue) {
    set_program_loader(std::make_unique<Program_Loader>(this, root));
  }
  // Packets in the big-endian form of the wire.
  std::unique_ptr<EPDC_Stream> make_stream(uint8_t kind, uint32_t length,
                                           const void *source) override {
    return std::make_unique<EPDC_Wire_Stream>(kind, length, source, text_encoding());
  }
};
