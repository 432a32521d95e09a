// Method resolution and the object life cycle of the object model's core.
#include "tov.h"

#include <string>

namespace {

std::string call_log;

void note(const char *name, const char *detail) {
  call_log += name;
  call_log += ' ';
  call_log += detail == nullptr ? "-" : detail;
  call_log += '\n';
}

const char *class_name(void *object) {
  auto *tov_object = static_cast<TovObject *>(object);
  return tov_object == nullptr || tov_object->tov_class == nullptr ? nullptr
                                                                   : tov_object->tov_class->name;
}

void release_object(void *object) {
  note("release", class_name(object));
  auto *tov_object = static_cast<TovObject *>(object);
  if (tov_object != nullptr && tov_object->tov_class != nullptr &&
      tov_object->tov_class->destroy != nullptr)
    tov_object->tov_class->destroy(object);
}

void *create_instance(void *class_object) {
  auto *tov_class = static_cast<const TovClass *>(class_object);
  note("createInstance", tov_class == nullptr ? nullptr : tov_class->name);
  return tov_class == nullptr || tov_class->make == nullptr ? nullptr : tov_class->make(tov_class);
}

// Classes deeper than this are taken as a loop.
constexpr int deepest_class = 64;

} // namespace

extern "C" {

TovClassDataRecord TOVObjectClassData = {
    nullptr, {nullptr, nullptr, reinterpret_cast<void *>(&release_object)}};
TovClassDataRecord TOVClassClassData = {nullptr, {reinterpret_cast<void *>(&create_instance)}};

TovMethod tovResolve(void *object, const void *token) {
  note("tovResolve", class_name(object));
  auto *tov_object = static_cast<TovObject *>(object);
  if (tov_object == nullptr || token == nullptr)
    return nullptr;
  const TovClass *tov_class = tov_object->tov_class;
  for (int depth = 0; tov_class != nullptr && depth < deepest_class; ++depth) {
    for (uint32_t i = 0; i < tov_class->method_count; ++i)
      if (tov_class->methods[i].token == token)
        return tov_class->methods[i].method;
    tov_class = tov_class->parent;
  }
  return nullptr;
}

TovEnvironment *tovEnvironmentNew(void) {
  note("tovEnvironmentNew", nullptr);
  static TovEnvironment environment{0};
  return &environment;
}

const char *tovCallLog(void) { return call_log.c_str(); }

void tovClearCallLog(void) { call_log.clear(); }

} // extern "C"
