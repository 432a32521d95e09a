// The engine's file, library and message services.
#pragma once

#include "cul/cul_list.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Engine_Host_Services;
struct HINSTANCE__;

class CUL_OS_Services {
public:
  CUL_OS_Services() = default;
  CUL_OS_Services(const CUL_OS_Services &) = delete;
  CUL_OS_Services &operator=(const CUL_OS_Services &) = delete;
  virtual ~CUL_OS_Services();

  virtual IString &file_name(IString &result, const IString &path) = 0;
  virtual IString &canonical_name(IString &text) = 0;
  virtual IString &directory_of(IString &result, const IString &path) = 0;
  virtual IString &extension_of(IString &result, const IString &path) = 0;
  virtual IString &stem_of(IString &result, const IString &path) = 0;
  virtual IString &search_file(IString &result, const IString &name,
                               const IString &list) = 0;
  virtual IString &find_module(IString &result, const IString &name) = 0;
  virtual IString &find_executable(IString &result, const IString &name) = 0;
  virtual IString &find_library(IString &result, const IString &name) = 0;
  virtual IString &library_file_name(IString &result, const IString &name) = 0;
  virtual IString &find_source_file(IString &result, const IString &name,
                                    const IString &directory) = 0;
  virtual IString &find_program(IString &result, const IString &name);
  // The second folder hint for a source file of a part: the folder of the
  // part's second name.
  virtual IString &substitute_source_hint(IString &result, const IString &part_name) {
    return directory_of(result, part_name);
  }
  virtual bool make_canonical(IString &text) = 0;
  virtual void *load_library(const IString &name, const IString &list) = 0;
  virtual void *find_entry_point(void *module, const IString &name) = 0;
  virtual uint32_t reserved16() = 0;
  virtual uint32_t is_dbcs_enabled() { return 0; }
  virtual bool is_dbcs_lead_byte(uint8_t) { return false; }
  // 0 with the bytes (NUL after them), their length and the line count; 1 when
  // the file cannot be opened.
  virtual uint32_t read_file(const IString &name,
                             std::unique_ptr<char[]> &bytes, uint32_t &length,
                             uint32_t &lines);
  virtual void set_program(const IString &program) = 0;
  virtual void add_search_directory(const IString &) {}
  virtual void set_user_path(const IString &path) { user_path_ = path; }
  virtual const IString &user_path() const { return user_path_; }
  virtual IString &message_text(IString &result, uint32_t number) = 0;
  virtual IString &
  message_text_with_inserts(IString &result, uint32_t number,
                            const std::vector<IString> &inserts) = 0;
  virtual void reload_message_library() = 0;
  virtual Engine_Host_Services *host_services() = 0;

  const std::vector<IString> &directory_list() const { return directories_; }
  // A directory the front end found a source file in, last in the list.
  void append_directory(const IString &directory) { directories_.push_back(directory); }
  IString &last_name_not_found() { return last_name_not_found_; }

protected:
  std::vector<IString> directories_;

private:
  IString user_path_;
  IString last_name_not_found_;
};

class Win32_OS_Services : public CUL_OS_Services {
public:
  // Without a host: no message library and no DBCS.
  Win32_OS_Services(Engine_Host_Services *host, const IString &module_search);
  ~Win32_OS_Services() override;

  IString &file_name(IString &result, const IString &path) override;
  IString &canonical_name(IString &text) override;
  IString &directory_of(IString &result, const IString &path) override;
  IString &extension_of(IString &result, const IString &path) override;
  IString &stem_of(IString &result, const IString &path) override;
  IString &search_file(IString &result, const IString &name,
                       const IString &list) override;
  IString &find_module(IString &result, const IString &) override {
    return result;
  }
  IString &find_executable(IString &result, const IString &) override {
    return result;
  }
  IString &find_library(IString &result, const IString &) override {
    return result;
  }
  IString &library_file_name(IString &result, const IString &name) override;
  IString &find_source_file(IString &result, const IString &name,
                            const IString &directory) override;
  IString &find_program(IString &result, const IString &name) override;
  bool make_canonical(IString &text) override;
  void *load_library(const IString &name, const IString &list) override;
  void *find_entry_point(void *module, const IString &name) override;
  uint32_t reserved16() override { return 0; }
  uint32_t is_dbcs_enabled() override { return dbcs_enabled_; }
  bool is_dbcs_lead_byte(uint8_t byte) override;
  void set_program(const IString &program) override;
  void add_search_directory(const IString &directory) override;
  IString &message_text(IString &result, uint32_t number) override;
  IString &
  message_text_with_inserts(IString &result, uint32_t number,
                            const std::vector<IString> &inserts) override;
  void reload_message_library() override;
  Engine_Host_Services *host_services() override { return host_; }

  const IString &program_path() const { return program_path_; }

private:
  // The message library's file name for a code ("mg" + language, or "mg").
  IString message_library_name(const IString &code);
  void *find_message_library(const IString &file);

  IString program_path_;
  void *message_library_ = nullptr;
  IString module_search_;
  std::vector<void *> library_handles_;
  std::vector<IString> library_names_;
  Engine_Host_Services *host_;
  uint32_t dbcs_enabled_ = 0;
};

// The host's variant: module and source searches along the environment's lists.
class Host_OS_Services : public Win32_OS_Services {
public:
  Host_OS_Services(Engine_Host_Services *host, const IString &module_search);
  ~Host_OS_Services() override;

  IString &find_module(IString &result, const IString &name) override;
  IString &find_executable(IString &result, const IString &name) override;
  IString &find_library(IString &result, const IString &name) override;
  IString &find_source_file(IString &result, const IString &name,
                            const IString &directory) override;

private:
  IString &module_search(IString &result, const IString &name);

  IString path_;
  IString cobpath_;
  IString override_;
  IString prefixed_path_;
  IString include_;
  IString orx_syslib_;
  IString syslib_;
  IString local_path_;
};

// The folder of the engine library itself ("" when unknown), with a trailing
// separator.
IString engine_library_folder();
