// The engine's host: naming, national language and prefixed environment.
#pragma once

#include "cul/cul_list.hpp"

#include <istring.hpp>

#include <cstdint>
#include <optional>

// Splits the host into an interface and a partial base. The interface holds the owner and
// OS-services pointers; the base takes on naming, client type, locale and prefixed environment,
// and leaves the service objects, the evaluator suffixes and the two reserved calls to a further
// derived class. File-name calls take the caller's result string and return a reference.
class CUL_OS_Services;
class Debuggee_OS;
class Evaluator_Manager;
class HSL_Machine;
class Image_Loader;

class Host_Services {
public:
  explicit Host_Services(void *owner) : owner_(owner) {}
  Host_Services(const Host_Services &) = delete;
  Host_Services &operator=(const Host_Services &) = delete;
  virtual ~Host_Services() = default;

  virtual uint32_t reserved1() = 0;
  virtual uint32_t reserved2() = 0;
  virtual IString client_letter(int32_t client_type) = 0;
  virtual void evaluator_suffix_for_language(CUL_Pointer_List<IString> &list,
                                             uint8_t language) = 0;
  virtual Evaluator_Manager *evaluator_manager(void *owner) = 0;
  virtual IString &help_file_name(IString &result, const IString &base,
                                  int32_t client_type) = 0;
  virtual IString &information_file_name(IString &result, const IString &base,
                                         int32_t client_type) = 0;
  virtual Image_Loader *image_loader() = 0;
  virtual IString *national_language() = 0;
  virtual Debuggee_OS *debuggee_os() = 0;
  virtual HSL_Machine *machine() = 0;
  virtual IString &library_file_name(IString &result, const IString &code,
                                     const IString &extension) = 0;
  virtual void set_client_type(int32_t client_type) = 0;
  virtual void set_locale(const IString &locale) = 0;
  // Unless overridden, the answer is 0 both in OUT and as the return value. OUT is written
  // unconditionally, so it must not be null.
  virtual uint32_t query(uint32_t *out) {
    *out = 0;
    return 0;
  }
  virtual std::optional<IString> prefixed_environment(const IString &name) = 0;
  virtual void *evaluator_services() = 0;

  void *owner() const { return owner_; }
  CUL_OS_Services *os_services() const { return os_services_; }

protected:
  // Stores a bare pointer that nothing here deletes: the derived class keeps the object alive for
  // as long as os_services() may be used, which answers null before this call.
  void set_os_services(CUL_OS_Services *os) { os_services_ = os; }

private:
  void *owner_;
  CUL_OS_Services *os_services_ = nullptr;
};

class Host_Services_Base : public Host_Services {
public:
  using Host_Services::Host_Services;

  IString client_letter(int32_t client_type) override;
  IString &help_file_name(IString &result, const IString &base,
                          int32_t client_type) override;
  IString &information_file_name(IString &result, const IString &base,
                                 int32_t client_type) override;
  // Hands out the member itself, so the pointer is not null, lasts only as long as this object,
  // and lets the caller change the stored string.
  IString *national_language() override { return &national_language_; }
  IString &library_file_name(IString &result, const IString &code,
                             const IString &extension) override;
  void set_client_type(int32_t client_type) override {
    client_type_ = client_type;
  }
  void set_locale(const IString &locale) override;
  std::optional<IString> prefixed_environment(const IString &name) override;
  // Null stands for no evaluator services; a derived host that has them overrides this.
  void *evaluator_services() override { return nullptr; }

  int32_t client_type() const { return client_type_; }

private:
  // Stays -1 until set_client_type() stores another value.
  int32_t client_type_ = -1;
  IString national_language_;
};
