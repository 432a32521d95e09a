// What the toolkit bindings share: the refusal while a request is
// outstanding, a request sent and waited for, copying a toolkit text at once
// and reading one value, each reporting a failing call under its location.
#pragma once

#include "istring.hpp"
#include "services/session_services.hpp"

#include <cstdint>
#include <string>
#include <vector>

// Beeps and answers true while a request is outstanding: the caller then
// sends nothing.
inline bool refusedWhilePending(SessionServices &services) {
  if (!services.isRequestPending())
    return false;
  services.beep();
  return true;
}

// Sends with SEND (the toolkit handle and TOKEN) and waits for the reply with
// OPTIONS. A failed send is reported at QUEUELOCATION and waits for nothing;
// a reply code not 0 is reported at REPLYLOCATION. True when both went well.
template <typename Send>
bool sendAndWait(SessionServices &services, uint16_t token, Send send, const char *queueLocation,
                 const char *replyLocation, ReplyWaitOptions options = {}) {
  if (send(services.toolkitHandle(), token) != 0) {
    services.reportToolkitFailure(queueLocation);
    return false;
  }
  if (services.waitForEngineReply(token, nullptr, options) != 0) {
    services.reportToolkitFailure(replyLocation);
    return false;
  }
  return true;
}

// Copies the text that CALL answers into INTO at once: the toolkit's text
// lives only until its next reply. A failing call is reported at LOCATION
// through SERVICES.
template <typename Call>
void copyText(SessionServices &services, std::string &into, const char *location, Call call) {
  const char *text = nullptr;
  if (call(&text) != 0) {
    services.reportToolkitFailure(location);
    into.clear();
    return;
  }
  into = text != nullptr ? text : "";
}

// The value that CALL answers, or 0 after a failing call, reported at
// LOCATION through SERVICES.
template <typename T, typename Call>
T valueOf(SessionServices &services, const char *location, Call call) {
  T value{};
  if (call(&value) != 0) {
    services.reportToolkitFailure(location);
    return T{};
  }
  return value;
}

// Copies COUNT toolkit texts of a list the engine keeps one to ten entries
// of; a count of 0 or beyond ten is reported at LOCATION through SERVICES
// and gives none.
inline std::vector<IString> copyTextList(SessionServices &services, uint32_t count, char **texts,
                                         const char *location) {
  constexpr uint32_t maximumEntries = 10;
  std::vector<IString> copy;
  if (count == 0 || count > maximumEntries) {
    services.reportToolkitFailure(location);
    return copy;
  }
  for (uint32_t i = 0; i < count; ++i)
    copy.emplace_back(texts != nullptr && texts[i] != nullptr ? texts[i] : "");
  return copy;
}

// Sends COUNT texts with QUEUE (token TOKEN) and waits, through SERVICES;
// beeps and answers 0 while a request is outstanding. 0 when the engine took
// them, otherwise what ERROR_QUERY answers: the number (from 1) of the text
// it refused.
template <typename Queue, typename ErrorQuery>
uint32_t sendTextList(SessionServices &services, int token, uint32_t count, const IString *texts,
                      int showMessage, Queue queue, ErrorQuery errorQuery,
                      const char *queueLocation, const char *errorLocation) {
  if (refusedWhilePending(services))
    return 0;
  // The copies live until the wait is over.
  std::vector<std::string> buffers;
  std::vector<const char *> pointers;
  for (uint32_t i = 0; i < count; ++i)
    buffers.emplace_back(texts[i].data(), texts[i].length());
  for (const std::string &buffer : buffers)
    pointers.push_back(buffer.c_str());
  if (queue(count, pointers.data()) != 0)
    services.reportToolkitFailure(queueLocation);
  if (services.waitForEngineReply(token, nullptr,
                                  {.applyChanges = false, .showMessage = showMessage != 0}) == 0)
    return 0;
  uint32_t error = 0;
  if (errorQuery(&error) != 0)
    services.reportToolkitFailure(errorLocation);
  return error;
}
