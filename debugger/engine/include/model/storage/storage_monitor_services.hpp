// What a storage monitor asks of the debuggee, the model and the session:
// the watched memory, writes, address forms, the address expression and the
// change reports.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EPDC_Module;
class EPDC_Storage;
class Storage_Change_Source;
struct EPDC_View_Location;

// The owner of a memory watch hears when the bytes changed after a stop and
// when the watch ends.
class Memory_Watch_Client {
public:
  virtual ~Memory_Watch_Client() = default;
  virtual void contents_changed() = 0;
  virtual void watch_ended() = 0;
};

// One stretch of a watched range; status 0: could not be read (zero bytes).
struct Memory_Watch_Block {
  const uint8_t *bytes = nullptr;
  uint32_t length = 0;
  uint32_t status = 0;
};

// The debuggee's snapshot of a range, read again at every stop.
class Memory_Watch {
public:
  virtual ~Memory_Watch() = default;
  virtual void add_client(Memory_Watch_Client *client) = 0;
  // In address order, covering the whole range.
  virtual std::vector<Memory_Watch_Block> blocks() const = 0;
};

// The context an address expression was evaluated in, kept to evaluate it
// again after each stop.
class Storage_Expression {
public:
  virtual ~Storage_Expression() = default;
  virtual bool depends_on(EPDC_Module *module) const = 0;
  // 0 with "0x" and eight hexadecimal digits, else a return code.
  virtual uint32_t address_text(IString &text, uint32_t thread) = 0;
};

class Storage_Monitor_Services {
public:
  virtual ~Storage_Monitor_Services() = default;

  // A watch of LENGTH bytes from START; null without a debuggee.
  virtual Memory_Watch *watch(uint32_t start, uint32_t length) = 0;
  // Ends the watch, whose clients hear watch_ended; the watch is gone.
  virtual void drop(Memory_Watch *watch) = 0;
  virtual bool in_code(uint32_t address) = 0;
  // The count written, 0 when the write failed.
  virtual uint32_t write(uint32_t address, const uint8_t *bytes, uint32_t count) = 0;
  virtual std::optional<std::string> segmented_address(uint32_t address) = 0;
  // The flat address of a selector:offset text in radix 16.
  virtual std::optional<uint32_t> parse_address(const IString &text) = 0;

  // The thread, or the current thread when 0; 0 when there is none.
  virtual uint32_t find_thread(uint32_t identifier) = 0;
  // 0 with the address text and the context, else a return code and maybe
  // the evaluator's message. LOCATION and ENTRY may be rewritten.
  virtual uint32_t evaluate_address(IString &address, const IString &text,
                                    EPDC_View_Location &location, uint32_t &entry, uint32_t thread,
                                    IString &error_text,
                                    std::unique_ptr<Storage_Expression> &context) = 0;
  // The list of storage monitors refreshed after each stop.
  virtual void follow(EPDC_Storage *storage) = 0;
  virtual void unfollow(EPDC_Storage *storage) = 0;
  // After a write: every monitor and thread view refreshes.
  virtual void refresh_views() = 0;

  virtual void report(Storage_Change_Source *monitor) = 0;
  // A monitor that goes leaves the change list it was reported to.
  virtual void withdraw(Storage_Change_Source *monitor) = 0;
  virtual char replacement_char() = 0;
  // The session's rules for styles and for writes into code.
  virtual bool accepts_address_style(uint32_t style) = 0;
  virtual bool accepts_display_style(uint32_t style) = 0;
  virtual bool allows_code_writes() = 0;
  virtual bool dbcs_enabled() = 0;
  virtual bool is_dbcs_lead_byte(uint8_t byte) = 0;
};
