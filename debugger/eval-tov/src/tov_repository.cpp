/*
 * Holds one process-wide connection to the interface repository and wraps the repository's methods
 * as plain functions. Set-up decides whether the repository can be used and makes the environment;
 * later look-ups go through a cached repository object, which is made again on demand after a
 * release. The method wrappers resolve their method through a class-data token and cast it to its
 * signature. When that yields null they answer with null or an empty list, so callers test
 * results, not the binding.
 */
#include "tov_repository.hpp"

#include "repository_paths.hpp"
#include "tovir.h"

namespace tov {

namespace {

struct Binding {
  bool tried = false;
  bool available = false;
  TovEnvironment *environment = nullptr;
  void *repository = nullptr;
};

Binding binding;

void *repository() {
  if (!binding.available)
    return nullptr;
  if (binding.repository == nullptr) {
    void *repository_class = RepositoryClassData.classObject;
    if (repository_class == nullptr)
      repository_class = RepositoryNewClass(2, 1);
    auto create = reinterpret_cast<TovCreateInstance>(TOVClassClassData.tokens[0]);
    binding.repository = create == nullptr ? nullptr : create(repository_class);
  }
  return binding.repository;
}

} // namespace

void set_up_repository() {
  if (binding.tried)
    return;
  // Set before the path check, so a failed attempt is not repeated until retry_repository clears
  // it.
  binding.tried = true;
  if (!repository_paths())
    return;
  binding.environment = tovEnvironmentNew();
  binding.available = true;
  // The result can be ignored: when creation fails, the next look-up tries again.
  repository();
}

void retry_repository() {
  // Only a failed binding is reopened; after success the environment in use must not be replaced.
  if (!binding.available)
    binding.tried = false;
}

bool repository_available() { return binding.available; }

TovEnvironment *environment() { return binding.environment; }

void *lookup_interface(const std::string &name) {
  void *found_in = repository();
  if (found_in == nullptr)
    return nullptr;
  auto lookup =
      reinterpret_cast<TovIrLookupName>(tovResolve(found_in, RepositoryClassData.tokens[0]));
  return lookup == nullptr ? nullptr : lookup(found_in, binding.environment, name.c_str());
}

std::vector<void *> typedef_entries(void *interface_entry) {
  std::vector<void *> entries;
  auto contents =
      reinterpret_cast<TovIrContents>(tovResolve(interface_entry, ContainerClassData.tokens[0]));
  if (contents == nullptr)
    return entries;
  TovIrSequence sequence = contents(interface_entry, binding.environment, "TypeDef", 1);
  // The buffer is tested too, so a length with a null buffer gives an empty list.
  for (uint32_t i = 0; i < sequence.length && sequence.buffer != nullptr; ++i)
    entries.push_back(sequence.buffer[i]);
  return entries;
}

TypeCode typedef_type(void *typedef_entry) {
  auto type =
      reinterpret_cast<TovIrTypeDefType>(tovResolve(typedef_entry, TypeDefClassData.tokens[0]));
  return type == nullptr ? nullptr : type(typedef_entry, binding.environment);
}

TypeCode instance_data(void *interface_entry) {
  auto data = reinterpret_cast<TovIrInstanceData>(
      tovResolve(interface_entry, InterfaceDefClassData.tokens[3]));
  return data == nullptr ? nullptr : data(interface_entry, binding.environment);
}

void release_object(void *object) {
  auto release = reinterpret_cast<TovReleaseObject>(TOVObjectClassData.tokens[2]);
  if (object != nullptr && release != nullptr)
    release(object);
}

void release_repository() {
  if (binding.repository == nullptr)
    return;
  release_object(binding.repository);
  // Only the object is dropped; the environment and the available mark stay, which lets
  // repository() make a new one.
  binding.repository = nullptr;
}

} // namespace tov
