// Shared helpers of the toolkit tests: the fake transport's controls, the
// notification window, and big-endian packet builders written apart from
// the toolkit's own.
#pragma once

#include "orxdftk1.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pthread.h>
#include <string>
#include <string_view>
#include <vector>

namespace tk_test {

using Bytes = std::vector<uint8_t>;

// A packet built field by field, big-endian.
class Packet {
public:
  Packet &u8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Packet &u16(uint16_t v) {
    bytes.push_back(uint8_t(v >> 8));
    bytes.push_back(uint8_t(v));
    return *this;
  }
  Packet &u32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(uint8_t(v >> shift));
    return *this;
  }
  Packet &text(std::string_view t) {
    u16(uint16_t(t.size()));
    bytes.insert(bytes.end(), t.begin(), t.end());
    return *this;
  }
  Packet &raw(std::string_view t) {
    bytes.insert(bytes.end(), t.begin(), t.end());
    return *this;
  }
  void set_u32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = uint8_t(v >> (24 - 8 * i));
  }
  uint32_t size() const { return uint32_t(bytes.size()); }
  Bytes bytes;
};

inline uint32_t get_u32(const Bytes &b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// A reply with the standard header (length word = size) and BODY after it.
inline Bytes reply(uint32_t code, uint32_t rc, uint32_t changed, const Bytes &body = {},
                   std::string_view message = {}) {
  Packet p;
  p.u32(code).u32(rc).u32(changed).u32(0).u32(0).u32(0);
  p.bytes.insert(p.bytes.end(), body.begin(), body.end());
  if (!message.empty()) {
    p.set_u32(12, p.size());
    p.text(message);
  }
  p.set_u32(20, p.size());
  return p.bytes;
}

// A change packet of KIND holding ITEMS (each item's bytes), with the
// offset table when there is more than one.
inline Bytes change_packet(uint32_t kind, uint32_t total, const std::vector<Bytes> &items) {
  Packet p;
  const uint32_t count = uint32_t(items.size());
  p.u32(0).u32(kind).u32(0).u32(total).u32(count);
  uint32_t at = 20 + (count > 1 ? 4 * count : 0);
  if (count > 1)
    for (const Bytes &item : items) {
      p.u32(at);
      at += uint32_t(item.size());
    }
  for (const Bytes &item : items)
    p.bytes.insert(p.bytes.end(), item.begin(), item.end());
  p.set_u32(8, p.size());
  return p.bytes;
}

inline Bytes fct_packet(const uint32_t (&words)[10]) {
  Packet item;
  for (uint32_t w : words)
    item.u32(w);
  return change_packet(17, 1, {item.bytes});
}

inline std::string hex(const Bytes &b) {
  std::string out;
  char buf[4];
  for (uint8_t v : b) {
    std::snprintf(buf, sizeof buf, "%02X ", v);
    out += buf;
  }
  if (!out.empty())
    out.pop_back();
  return out;
}

inline Bytes read_bytes(const std::string &name) {
  std::FILE *file = std::fopen(name.c_str(), "rb");
  Bytes out;
  if (file == nullptr)
    return out;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    out.insert(out.end(), buffer, buffer + n);
  std::fclose(file);
  return out;
}

inline void write_bytes(const std::string &name, const Bytes &b) {
  std::FILE *file = std::fopen(name.c_str(), "wb");
  if (file == nullptr)
    return;
  std::fwrite(b.data(), 1, b.size(), file);
  std::fclose(file);
}

// The exit status of the EPDC checker on FILE.
inline int run_checker(const std::string &file, const std::string &options = "") {
  const std::string command = std::string("python3 '") + std::getenv("ORX_SOURCE_DIR") +
                              "/tools/epdc/epdc_check.py' " + options + " '" + file + "' >&2";
  return std::system(command.c_str());
}

// The fake transport library, loaded by the same name the toolkit uses.
struct Fake {
  void (*queue)(const uint8_t *, uint32_t);
  void (*queue_null)();
  void (*queue_failure)();
  uint32_t (*queued)();
  void (*clear_queue)();
  uint32_t (*request_count)();
  uint32_t (*request)(uint32_t, uint8_t *, uint32_t);
  int (*counts)(int);
  void (*connect_args)(const char **, const char **, uint32_t *, void ***);
  void (*set_results)(int32_t, int32_t);
  void (*gate)(int);
  int (*wait_held)();
  uint64_t (*thread_of)(int, uint32_t, uint32_t *);

  void push(const Bytes &b) { queue(b.data(), uint32_t(b.size())); }
  Bytes request_at(uint32_t index) {
    Bytes out(1 << 16);
    out.resize(request(index, out.data(), uint32_t(out.size())));
    return out;
  }
  Bytes last_request() { return request_at(request_count() - 1); }
  int connects() { return counts(0); }
  int receives() { return counts(1); }
  int disconnects() { return counts(2); }
};

template <typename T> void bind(HMODULE module, T &slot, const char *name) {
  slot = reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  ASSERT_NE(slot, nullptr) << name;
}

inline void load_fake(Fake &fake, const char *library = "TKFAKE") {
  HMODULE module = LoadLibraryA(library);
  ASSERT_NE(module, nullptr) << library;
  bind(module, fake.queue, "fake_queue");
  bind(module, fake.queue_null, "fake_queue_null");
  bind(module, fake.queue_failure, "fake_queue_failure");
  bind(module, fake.queued, "fake_queued");
  bind(module, fake.clear_queue, "fake_clear_queue");
  bind(module, fake.request_count, "fake_request_count");
  bind(module, fake.request, "fake_request");
  bind(module, fake.counts, "fake_counts");
  bind(module, fake.connect_args, "fake_connect_args");
  bind(module, fake.set_results, "fake_set_results");
  bind(module, fake.gate, "fake_gate");
  bind(module, fake.wait_held, "fake_wait_held");
  bind(module, fake.thread_of, "fake_thread_of");
}

// An item (or reply body) whose counted texts are placed after all fixed
// parts of the packet: each text's offset word is patched in.
struct Item {
  Packet fixed;
  std::vector<std::pair<size_t, std::optional<std::string>>> texts;
  // A u32 offset word for TEXT (none: 0) at the current end of the fixed part.
  Item &text(std::optional<std::string> t) {
    texts.emplace_back(fixed.size(), std::move(t));
    fixed.u32(0);
    return *this;
  }
};

// Appends ITEMS' texts to P, patching each offset word (item I starts at BASES[I]).
inline void place_texts(Packet &p, const std::vector<Item> &items,
                        const std::vector<size_t> &bases) {
  for (size_t i = 0; i < items.size(); ++i)
    for (const auto &[at, t] : items[i].texts)
      if (t) {
        p.set_u32(bases[i] + at, p.size());
        p.text(*t);
      }
}

// Appends ITEMS at the end of P (through an offset table when there is more
// than one), then their texts.
inline void append_items(Packet &p, const std::vector<Item> &items) {
  const uint32_t count = uint32_t(items.size());
  std::vector<size_t> bases;
  size_t at = p.size() + (count > 1 ? 4 * count : 0);
  for (const Item &item : items) {
    if (count > 1)
      p.u32(uint32_t(at));
    bases.push_back(at);
    at += item.fixed.size();
  }
  for (const Item &item : items)
    p.bytes.insert(p.bytes.end(), item.fixed.bytes.begin(), item.fixed.bytes.end());
  place_texts(p, items, bases);
}

// A change packet of KIND with ITEMS, their texts after the items.
inline Bytes item_packet(uint32_t kind, uint32_t total, const std::vector<Item> &items) {
  Packet p;
  p.u32(0).u32(kind).u32(0).u32(total).u32(uint32_t(items.size()));
  append_items(p, items);
  p.set_u32(8, p.size());
  return p.bytes;
}

// A reply whose request-specific part (from 24) is BODY, its texts after it.
inline Bytes item_reply(uint32_t code, uint32_t rc, uint32_t changed, const Item &body,
                        std::string_view message = {}) {
  Packet p;
  p.u32(code).u32(rc).u32(changed).u32(0).u32(0).u32(0);
  p.bytes.insert(p.bytes.end(), body.fixed.bytes.begin(), body.fixed.bytes.end());
  place_texts(p, {body}, {24});
  if (!message.empty()) {
    p.set_u32(12, p.size());
    p.text(message);
  }
  p.set_u32(20, p.size());
  return p.bytes;
}

// A minimal initialize reply: the view kinds, the platform and the search path.
inline Bytes init_reply(const std::vector<std::string> &views, uint16_t platform = 6,
                        const std::vector<std::string> &path = {}) {
  Packet p;
  p.u32(29).u32(0).u32(0x00008000).u32(0).u32(0).u32(0).u32(0);
  p.u16(4).u16(platform).u32(0).u32(1).u32(2).u32(3).u32(0);
  p.u16(uint16_t(views.size())).u16(0).u32(0).u32(0).u32(0).u32(uint32_t(path.size()));
  for (int i = 0; i < 8; ++i)
    p.u32(0);
  std::vector<uint32_t> names;
  for (const std::string &v : views) {
    names.push_back(p.size());
    p.text(v);
  }
  const uint32_t path_at = p.size();
  for (const std::string &e : path)
    p.text(e);
  const uint32_t table = p.size();
  for (size_t i = 0; i < views.size(); ++i)
    p.u16(0).u16(uint16_t(i + 1)).u32(names[i]).u8(uint8_t(0x10 + i)).u8(0);
  p.set_u32(72, table);
  if (!path.empty())
    p.set_u32(92, path_at);
  p.set_u32(20, p.size());
  return p.bytes;
}

inline HWND make_window() {
  static const char *class_name = "TkTestWindow";
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = class_name;
  RegisterClassA(&wc);
  return CreateWindowExA(0, class_name, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// Waits for MESSAGE with a deadline; false when it did not come.
inline bool wait_message(UINT message, WPARAM *wparam, LPARAM *lparam = nullptr,
                         int milliseconds = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  MSG msg{};
  for (int spin = 0; std::chrono::steady_clock::now() < deadline; ++spin) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == message) {
        *wparam = msg.wParam;
        if (lparam != nullptr)
          *lparam = msg.lParam;
        return true;
      }
    }
    Sleep(spin < 2000 ? 0 : 1);
  }
  return false;
}

inline cma_connect_info connect_info(uint32_t type, const char *engine, uint8_t connect_mode = 2,
                                     const char *service = "8000", const char *partner = "host") {
  cma_connect_info info{};
  info.connection_type = type;
  std::strncpy(info.service, service, sizeof info.service - 1);
  std::strncpy(info.partner, partner, sizeof info.partner - 1);
  std::strncpy(info.engine_library, engine, sizeof info.engine_library - 1);
  info.connect_mode = connect_mode;
  return info;
}

constexpr UINT debug_message = 1025;
constexpr UINT connect_message = 1026;

// An open session on the fake: message numbers, cma_open, connect
// completion, dbs_start.
struct Session {
  Fake fake{};
  HWND window = nullptr;
  int16_t handle = -1;

  void open(bool start = true, uint8_t connect_mode = 2, uint32_t type = 8,
            const char *library = "TKFAKE", uint8_t remote = 0) {
    window = make_window();
    ASSERT_NE(window, nullptr);
    cms_msgnum(connect_message);
    dbs_msgnum(debug_message);
    cma_connect_info info = connect_info(type, type == 8 ? library : "", connect_mode);
    info.remote = remote;
    ASSERT_EQ(cma_open(&handle, 7, &info, 1, window), 0);
    ASSERT_EQ(handle, 0);
    load_fake(fake, library);
    WPARAM w = 0;
    ASSERT_TRUE(wait_message(connect_message, &w));
    ASSERT_EQ(w, 7u);
    if (start) {
      ASSERT_EQ(dbs_start(0), 0);
    }
  }

  // Initialize with VIEWS (the engine description), capability words FCT.
  void initialize(const std::vector<std::string> &views, uint16_t platform = 6,
                  const std::vector<std::string> &path = {}, uint32_t file_options = 0) {
    uint32_t words[10] = {};
    words[2] = file_options;
    fake.push(init_reply(views, platform, path));
    fake.push(fct_packet(words));
    ASSERT_EQ(dba_initialize_debug_engine(0, 900, "", "", 3), 0);
    ASSERT_EQ(complete(900), 0);
  }

  // Stops the debug toolkit (a second dbs_start stops it and starts a fresh
  // one): it frees what it holds, which the sanitizer runs check.
  void stop_toolkit() { ASSERT_EQ(dbs_start(0), 0); }

  // Waits for the completion of TOKEN under the debug message; its code.
  uint16_t complete(uint16_t token) {
    WPARAM w = 0;
    EXPECT_TRUE(wait_message(debug_message, &w)) << "no completion for token " << token;
    EXPECT_EQ(w & 0xFFFF, token);
    return uint16_t(w >> 16);
  }
};

// A step reply (request CODE): the why word and reason, the stop text and
// the ids of the breakpoints the stop hit.
inline Bytes step_reply(uint32_t rc, uint32_t why, uint16_t reason, std::optional<std::string> stop,
                        std::vector<uint32_t> breakpoints, uint32_t code = 2) {
  Item body;
  body.fixed.u32(why).u16(reason);
  body.text(std::move(stop));
  body.fixed.u32(uint32_t(breakpoints.size()));
  for (uint32_t id : breakpoints)
    body.fixed.u32(id).u32(0xFFFFFFFF);
  return item_reply(code, rc, 0, body);
}

// The local engine (ORXDDLE1) after connect, version and initialize.
inline void start_engine(HWND window) {
  cms_msgnum(connect_message);
  dbs_msgnum(debug_message);
  cma_connect_info info = connect_info(8, "", 1, "", "");
  int16_t handle = -1;
  ASSERT_EQ(cma_open(&handle, 1, &info, 1, window), 0);
  WPARAM w = 0;
  ASSERT_TRUE(wait_message(connect_message, &w, nullptr, 20000));
  ASSERT_EQ(w, 1u);
  ASSERT_EQ(dbs_start(0), 0);
  ASSERT_EQ(dba_determine_EPDC_level(0, 2), 0);
  ASSERT_TRUE(wait_message(debug_message, &w, nullptr, 20000));
  ASSERT_EQ(w, 2u);
  ASSERT_EQ(dba_initialize_debug_engine(0, 3, "", "", 3), 0);
  ASSERT_TRUE(wait_message(debug_message, &w, nullptr, 20000));
  ASSERT_EQ(w, 3u);
}

inline uint16_t completion(uint16_t token) {
  WPARAM w = 0;
  EXPECT_TRUE(wait_message(debug_message, &w, nullptr, 20000)) << token;
  EXPECT_EQ(w & 0xFFFF, token);
  return uint16_t(w >> 16);
}

} // namespace tk_test
