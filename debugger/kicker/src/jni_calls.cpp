// Java mode: every call is forwarded to a static method of the Kicker class of
// the VM running in this process.
#include "kicker.hpp"

#include <jni.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace kicker {

namespace {

constexpr const char *kicker_class = "com/orx/debug/export/Kicker";

using GetCreatedVMs = jint(JNICALL *)(JavaVM **, jsize, jsize *);

// The calling thread's JNI environment for the length of one call. A thread
// this call had to attach is detached again at the end; one the VM already
// knew stays attached.
class ThreadEnv {
public:
  ThreadEnv() {
    // Looked up at each call: without a VM library in the process there is
    // simply no VM, and the library loads anywhere.
    auto created = reinterpret_cast<GetCreatedVMs>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
    if (!created)
      return;
    JavaVM *vm = nullptr;
    jsize count = 0;
    if (created(&vm, 1, &count) != JNI_OK || count < 1 || !vm)
      return;
    void *env = nullptr;
    jint state = vm->GetEnv(&env, JNI_VERSION_1_2);
    if (state == JNI_OK) {
      env_ = static_cast<JNIEnv *>(env);
      return;
    }
    if (state != JNI_EDETACHED || vm->AttachCurrentThread(&env, nullptr) != JNI_OK)
      return;
    vm_ = vm;
    env_ = static_cast<JNIEnv *>(env);
  }
  ~ThreadEnv() {
    if (vm_)
      vm_->DetachCurrentThread();
  }
  ThreadEnv(const ThreadEnv &) = delete;
  ThreadEnv &operator=(const ThreadEnv &) = delete;

  JNIEnv *get() const { return env_; }

private:
  JavaVM *vm_ = nullptr; // set when this call attached the thread
  JNIEnv *env_ = nullptr;
};

// The Kicker method NAME with SIGNATURE, or no method.
struct Method {
  jclass type = nullptr;
  jmethodID id = nullptr;
  explicit operator bool() const { return id != nullptr; }
};

// A failed lookup leaves an exception (NoClassDefFoundError,
// NoSuchMethodError) that must not reach the next JNI call.
bool cleared(JNIEnv *env) {
  if (!env->ExceptionCheck())
    return false;
  env->ExceptionClear();
  return true;
}

Method find_method(JNIEnv *env, const char *name, const char *signature) {
  Method method;
  method.type = env->FindClass(kicker_class);
  if (cleared(env) || !method.type)
    return {};
  method.id = env->GetStaticMethodID(method.type, name, signature);
  if (cleared(env) || !method.id) {
    env->DeleteLocalRef(method.type);
    return {};
  }
  return method;
}

// Calls an int method; FAILED when the environment, class or method cannot
// be had or the method throws.
template <typename... Args>
int call_int(const char *name, const char *signature, int failed, Args... args) {
  ThreadEnv env;
  if (!env.get())
    return failed;
  Method method = find_method(env.get(), name, signature);
  if (!method)
    return failed;
  jint result = env.get()->CallStaticIntMethod(method.type, method.id, args...);
  bool threw = cleared(env.get());
  env.get()->DeleteLocalRef(method.type);
  return threw ? failed : result;
}

// Calls a void method; false when it could not be called or threw.
template <typename... Args> bool call_void(const char *name, const char *signature, Args... args) {
  ThreadEnv env;
  if (!env.get())
    return false;
  Method method = find_method(env.get(), name, signature);
  if (!method)
    return false;
  env.get()->CallStaticVoidMethod(method.type, method.id, args...);
  bool threw = cleared(env.get());
  env.get()->DeleteLocalRef(method.type);
  return !threw;
}

jint java_depth(int depth) { return depth > 0 ? depth : -1; }

uint32_t jni_attach_address = 0;
uint32_t jni_attach_port = 0;

int jni_debug_attached(JNIEnv *env) {
  Method method = find_method(env, "_debug_attached", "()I");
  if (!method)
    return 0;
  jint answer = env->CallStaticIntMethod(method.type, method.id);
  return cleared(env) ? 0 : answer;
}

int jni_call_attach(JNIEnv *env, uint32_t address, uint32_t port) {
  Method method = find_method(env, "_debug_attach",
                              "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I");
  if (!method)
    return -8;
  std::string texts[3] = {addr_to_hostname(address), std::to_string(static_cast<int>(port)), "0"};
  jstring strings[3] = {};
  for (int i = 0; i < 3; ++i) {
    strings[i] = env->NewStringUTF(texts[i].c_str());
    if (cleared(env) || !strings[i])
      return -8;
  }
  jint result =
      env->CallStaticIntMethod(method.type, method.id, strings[0], strings[1], strings[2]);
  return cleared(env) ? -8 : result;
}

} // namespace

void jni_debug_start(int depth) { call_void("_debug_start", "(I)V", java_depth(depth)); }

int jni_debug_stop() { return call_int("_debug_stop", "(I)I", -1, jint{-1}); }

int jni_debug_suspend() { return call_int("_debug_suspend", "(I)I", -1, jint{-1}); }

void jni_debug_resume(int depth, int resumeKind, int resumeValue) {
  call_void("_debug_resume", "(III)V", java_depth(depth), jint{resumeKind}, jint{resumeValue});
}

int jni_debug_attach(uint32_t address, uint32_t port) {
  ThreadEnv env;
  if (!env.get())
    return -8;
  // Local references made here live until the thread returns to Java; a
  // native thread that stays attached keeps them, so free them per call.
  if (env.get()->PushLocalFrame(16) != JNI_OK) {
    cleared(env.get());
    return -8;
  }
  int result;
  if (jni_debug_attached(env.get()) != 0) {
    result = address == jni_attach_address && port == jni_attach_port ? 0 : -4;
  } else {
    jni_attach_address = address;
    jni_attach_port = port;
    result = jni_call_attach(env.get(), address, port);
  }
  env.get()->PopLocalFrame(nullptr);
  return result;
}

int jni_debug_detach() { return call_void("_debug_detach", "()V") ? 0 : -8; }

} // namespace kicker
