// The forms the fake toolkit's functions share: argument lists for the log,
// requests of the session and outputs filled from a query's answer. A new
// function is one line over these.
#pragma once

#include "fake_state.hpp"

#include <orxdftk1.h>

#include <cstdlib>
#include <type_traits>

namespace tkfake::detail {

// The scripted code of the query NAME, its answer in ANSWER; 99 (and the
// call marked) when it has none.
inline uint16_t ask(const char *name, const std::string &arguments, Answer &answer) {
  return query(name, arguments, answer) ? code(answer) : 99;
}

inline std::string arg(const char *value) { return text(value); }
template <typename T>
requires std::is_arithmetic_v<T> std::string arg(T value) {
  return number(static_cast<long long>(value));
}

// "name=value, ..." from alternating names and values.
inline std::string args() { return {}; }
template <typename V, typename... Rest> std::string args(const char *name, V value, Rest... rest) {
  if (!recording())
    return {};
  std::string out = std::string(name) + "=" + arg(value);
  if constexpr (sizeof...(Rest) > 0)
    out += ", " + args(rest...);
  return out;
}

// "handle=H, node=0x..." and the further name/value pairs; nothing when
// calls are not recorded.
template <typename... Rest>
std::string nodeArgs(int16_t handle, const tk_tree_node *node, Rest... rest) {
  if (!recording())
    return {};
  std::string out = args("handle", handle) + ", node=" + pointer(node);
  if constexpr (sizeof...(Rest) > 0)
    out += ", " + args(rest...);
  return out;
}

// A queued debug request: logged as "handle=H, token=T" and the further
// name/value pairs, completed under TOKEN.
template <typename... Rest>
uint16_t debugRequest(const char *name, int16_t handle, uint16_t token, Rest... rest) {
  return request(name, args("handle", handle, "token", token, rest...), Channel::debug, token);
}

// A synchronous call of the session with no answer of its own.
template <typename... Rest> uint16_t sessionAction(const char *name, int16_t handle, Rest... rest) {
  return action(name, args("handle", handle, rest...));
}

// A text the caller owns and frees (the toolkit hands some texts over).
inline char *ownedText(const std::string &value) {
  auto *copy = static_cast<char *>(std::malloc(value.size() + 1));
  if (copy != nullptr)
    std::memcpy(copy, value.c_str(), value.size() + 1);
  return copy;
}

// Field INDEX of ANSWER into OUT: numbers as given; a const text is kept by
// the toolkit until the next completion, a plain one is the caller's copy.
template <typename T> void put(const Answer &answer, size_t index, T *out) {
  if (out == nullptr)
    return;
  if constexpr (std::is_same_v<T, const char *>)
    *out = keepText(textAt(answer, index));
  else if constexpr (std::is_same_v<T, char *>)
    *out = ownedText(textAt(answer, index));
  else
    *out = static_cast<T>(numberAt(answer, index));
}

// A query with outputs OUTS, filled in order from the fields after the code
// when the code is 0.
template <typename... T>
uint16_t scalar(const char *name, const std::string &arguments, T *...outs) {
  uint16_t rc = 99;
  queryWith(name, arguments, [&](const Answer &answer) {
    rc = code(answer);
    if (rc != 0)
      return;
    size_t index = 1;
    (put(answer, index++, outs), ...);
  });
  return rc;
}

// The numbers after the code as an array: kept by the toolkit, or, OWNED,
// allocated for the caller to free.
template <typename T, typename Count>
uint16_t numberList(const char *name, const std::string &arguments, Count *count, T **out,
                    bool owned = false) {
  Answer answer;
  if (const uint16_t rc = ask(name, arguments, answer))
    return rc;
  using Item = std::remove_const_t<T>;
  const size_t n = answer.size() - 1;
  Item *list = owned ? static_cast<Item *>(std::malloc(sizeof(Item) * (n == 0 ? 1 : n)))
                     : keepArray<Item>(n);
  for (size_t i = 0; list != nullptr && i < n; ++i)
    list[i] = static_cast<Item>(answer[1 + i].number);
  if (count != nullptr)
    *count = static_cast<Count>(n);
  if (out != nullptr)
    *out = list;
  return 0;
}

// The texts after the code as a toolkit-owned array.
inline uint16_t textList(const char *name, const std::string &arguments, uint32_t *count,
                         char ***out) {
  Answer answer;
  if (const uint16_t rc = ask(name, arguments, answer))
    return rc;
  uint32_t n = 0;
  char **list = keepTextList(answer, 1, n);
  if (count != nullptr)
    *count = n;
  if (out != nullptr)
    *out = list;
  return 0;
}

// Four fields from INDEX: part, line, view and the fourth word.
inline tk_location locationAt(const Answer &answer, size_t index) {
  tk_location location{};
  location.part = static_cast<uint16_t>(numberAt(answer, index));
  location.line = static_cast<uint32_t>(numberAt(answer, index + 1));
  location.view = static_cast<uint16_t>(numberAt(answer, index + 2));
  location.word = static_cast<uint32_t>(numberAt(answer, index + 3));
  return location;
}

} // namespace tkfake::detail
