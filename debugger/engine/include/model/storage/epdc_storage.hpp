// An open storage monitor, as the model and the storage requests keep it.
#pragma once

#include "codec/epdc_return_codes.hpp"

#include <cstdint>
#include <memory>

class EPDC_Module;
class EPDC_Stream;
class IString;

class EPDC_Storage {
public:
  explicit EPDC_Storage(uint32_t identifier) : identifier_(identifier) {}
  EPDC_Storage(const EPDC_Storage &) = delete;
  EPDC_Storage &operator=(const EPDC_Storage &) = delete;
  virtual ~EPDC_Storage() = default;

  uint32_t identifier() const { return identifier_; }
  virtual void start_collecting() = 0;
  virtual void stop_collecting() = 0;
  // Ends the memory watch.
  virtual void stop() = 0;

  // The request operations read their fields from the stream's position:
  // open from the first field of the body, the others from the field after
  // the storage identifier. Return codes: EPDC_RC_OK, EPDC_RC_BAD_DISPLAY_STYLE
  // (style or thread), EPDC_RC_REFUSED (empty expression), EPDC_RC_NOT_ACCEPTED
  // (address style, refused write), EPDC_RC_NOT_EVALUATED (address),
  // EPDC_RC_NOT_CHANGED (update refused), or the address evaluation's code.
  // ERROR_TEXT receives the evaluator's message when it has one.
  virtual uint32_t open(EPDC_Stream &request, IString &error_text) = 0;
  virtual void set_enablement(EPDC_Stream &request) = 0;
  virtual uint32_t set_range(EPDC_Stream &request, IString &error_text) = 0;
  virtual uint32_t change_style(EPDC_Stream &request) = 0;
  virtual uint32_t update(EPDC_Stream &request) = 0;
  // The front end closed it: the end of its watch reports it deleted.
  virtual void mark_closed() = 0;
  // A closed monitor whose deletion the storage change list is to report;
  // that list destroys it.
  virtual bool deletion_listed() const = 0;
  // After a stop, for a monitor that follows its address expression.
  virtual void refresh_address() = 0;
  // Drops the expression context when it depends on the module.
  virtual void forget_module(EPDC_Module *module) = 0;

private:
  uint32_t identifier_;
};

// Disposes of a monitor taken out of the model after it was closed: the
// change list destroys one whose deletion it reports, any other goes here.
inline void dispose_closed_storage(std::unique_ptr<EPDC_Storage> storage) {
  if (storage != nullptr && storage->deletion_listed())
    static_cast<void>(storage.release());
}
