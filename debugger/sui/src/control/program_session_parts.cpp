// The control object's one Application: made after a prepare or attach
// reply, destroyed before the session starts again.
#include "application.hpp"

#include "control_object.hpp"

#include <memory>

namespace {
struct Holder {
  // The Application asks the services to its end: they go after it.
  std::shared_ptr<SessionServices> services;
  std::unique_ptr<DebuggeeApplication> application;
  // At the process's end the control object and its connection are gone:
  // the Application then neither stops the program nor deregisters.
  ~Holder() { theControlObject = nullptr; }
};
Holder &holder() {
  static Holder held;
  return held;
}
} // namespace

void createApplication() {
  destroyApplication();
  // The Application registers itself with the control object.
  holder().services = theControlObject->sharedServices();
  holder().application = std::make_unique<DebuggeeApplication>(*holder().services);
}

// The destructor stops the program (unless kept) and deregisters.
void destroyApplication() {
  holder().application.reset();
  holder().services.reset();
}
