// The storage binding: one toolkit function per operation, each with its
// own location in the fatal message.
#include "bindings/storage_tk.hpp"

#include "binding_support.hpp"
#include "bindings/monitor_tk.hpp"

#include <orxdftk1.h>

namespace {

// A null context gives an all-zero location. The column is not put into the location, because the
// toolkit calls take it as a separate argument.
tk_location locationOf(const StorageContext *context) {
  tk_location at{};
  if (context != nullptr) {
    at.part = context->partId;
    at.line = context->line;
    at.view = context->view;
  }
  return at;
}

} // namespace

// ---- Requests ----

bool StorageTK::open(const OpenRequest &request) {
  // A pending request ends the open before anything is sent. The recursive call at the end passes
  // through this check again.
  if (refusedWhilePending(services_))
    return false;
  const StorageContext &at = request.context;
  const tk_storage_range range{request.range.first, request.range.last};
  if (dba_storage_open2(services_.toolkitHandle(), openToken, range, request.unit, request.style,
                        request.unitsPerLine, 0, request.fixedAddress, request.expression.c_str(),
                        locationOf(&at), at.column, at.thread, at.entry) != 0) {
    services_.reportToolkitFailure("STGTK.9");
    return false;
  }
  // The message is held back because an ambiguous reply leads to a choice of context and not to a
  // message. For the other replies it is shown afterwards, if the request has an owner.
  const uint16_t rc =
      services_.waitForEngineReply(openToken, request.target, {.showMessage = false});
  if (rc != ambiguousCode) {
    if (request.owner != nullptr)
      services_.showPendingMessage();
    return rc == 0;
  }
  uint32_t chosen = 0;
  const unsigned long answer =
      chooseContextAt(services_, request.owner, at.partId, at.line, at.view, at.column, chosen);
  // Answer 2 ends the open quietly. Of the remaining answers only 16010 goes on with the chosen
  // entry, and others are reported.
  if (answer == 2)
    return false;
  if (answer != 16010) {
    services_.reportToolkitFailure(".STGTK.32");
    return false;
  }
  // The retry works on a copy that differs only in context.entry, so the caller's request stays as
  // it was. If the reply is ambiguous once more, the choice is offered again.
  OpenRequest again = request;
  again.context.entry = chosen;
  return open(again);
}

void StorageTK::close(uint16_t id) {
  if (refusedWhilePending(services_))
    return;
  sendAndWait(
      services_, closeToken,
      [id](int16_t handle, uint16_t token) { return dba_storage_close(handle, token, id); },
      "STGTK.1", "STGTK.2");
}

// Returns true only if the engine took the new range. With a null context the column, thread and
// entry are sent as 0, in line with the zero location from locationOf.
bool StorageTK::setRange(uint16_t id, const std::string &expression, uint8_t enablementA,
                         uint8_t fixedAddress, const StorageContext *context, int32_t first,
                         int32_t last) {
  if (refusedWhilePending(services_))
    return false;
  // The signed line numbers travel as unsigned with their bits unchanged: first = -16 is sent as
  // 4294967280.
  if (dba_storage_set_range(
          services_.toolkitHandle(), setRangeToken, id, static_cast<uint32_t>(first),
          static_cast<uint32_t>(last), enablementA, fixedAddress, expression.c_str(),
          locationOf(context), context != nullptr ? context->column : 0,
          context != nullptr ? context->thread : 0, context != nullptr ? context->entry : 0) != 0) {
    services_.reportToolkitFailure("STGTK.16");
    return false;
  }
  switch (services_.waitForEngineReply(setRangeToken, nullptr, {})) {
  case 0:
    return true;
  // These two codes mean the range was not taken but are no toolkit failure, so the caller gets
  // false without a report.
  case 266:
  case 271:
    return false;
  default:
    services_.reportToolkitFailure("STGTK.17");
    return false;
  }
}

// The result runs opposite to setRange and update: false means the engine accepted the style, true
// means it did not, be it through a pending request, a failed send or a refusal.
bool StorageTK::setStyle(const StoragePosition &position, uint16_t id, uint8_t unit, uint8_t style,
                         uint32_t unitsPerLine) {
  if (refusedWhilePending(services_))
    return true;
  // The toolkit keeps only the pointer until the reply: the copy outlives it.
  const std::string text = position.text;
  if (dba_storage_set_style2(services_.toolkitHandle(), setStyleToken, id, unit, style,
                             unitsPerLine, text.c_str(), position.line, position.offset) != 0) {
    services_.reportToolkitFailure("STGTK.20");
    return true;
  }
  switch (services_.waitForEngineReply(setStyleToken, nullptr, {})) {
  case 0:
    return false;
  case styleRefused:
    return true;
  default:
    services_.reportToolkitFailure("STGTK.21");
    return true;
  }
}

// Returns true only on reply 0. The toolkit call takes count before kind, the reverse of this
// method's parameters, and a swap would compile unnoticed because both are uint32_t.
bool StorageTK::update(uint16_t id, const StoragePosition &position, const std::string &newText,
                       uint32_t kind, uint32_t count) {
  if (refusedWhilePending(services_))
    return false;
  if (dba_storage_update(services_.toolkitHandle(), updateToken, id, position.text.c_str(),
                         position.line, position.offset, newText.c_str(), count, kind) != 0) {
    services_.reportToolkitFailure("STGTK.26");
    return false;
  }
  switch (services_.waitForEngineReply(updateToken, nullptr, {})) {
  case 0:
    return true;
  // Replies that turn the update down without being toolkit failures. They give false with no
  // report.
  case 256:
  case 267:
  case 271:
  case 272:
    return false;
  default:
    services_.reportToolkitFailure("STGTK.27");
    return false;
  }
}

// ---- Queries ----

uint16_t StorageTK::getNextChanged(uint16_t afterId, uint16_t &flags) {
  uint16_t next = 0;
  flags = 0;
  if (dbs_storage_get_next_changed(services_.toolkitHandle(), afterId, &next, &flags) != 0) {
    services_.reportToolkitFailure("STGTK.7");
    return 0;
  }
  return next;
}

std::optional<StorageContext> StorageTK::queryContext(uint16_t id) {
  tk_location *at = nullptr;
  uint32_t thread = 0, entry = 0;
  if (dbs_storage_query_context(services_.toolkitHandle(), id, &at, &thread, &entry) != 0) {
    services_.reportToolkitFailure("STGTK.31");
    return std::nullopt;
  }
  // A location with part 0 counts as no context, just like a missing one, so callers need not test
  // partId themselves.
  if (at == nullptr || at->part == 0)
    return std::nullopt;
  // The values are positional and must follow the member order of StorageContext.
  return StorageContext{thread, at->part, at->line, at->view, at->word, entry};
}

StorageStyle StorageTK::queryStyle(uint16_t id) {
  StorageStyle style;
  if (dbs_storage_query_style(services_.toolkitHandle(), id, &style.style, &style.unit,
                              &style.unitsPerLine) != 0)
    services_.reportToolkitFailure("STGTK.31");
  return style;
}

// copyText runs the lambda to obtain the toolkit's pointer and fills text from it, so the caller
// receives a string of its own. The two line queries further down work the same way.
std::string StorageTK::queryExpression(uint16_t id) {
  std::string text;
  copyText(services_, text, "STGTK.23", [&](const char **out) {
    return dbs_storage_query_expression(services_.toolkitHandle(), id, out);
  });
  return text;
}

void StorageTK::queryEnablement(uint16_t id, uint8_t &enablementA, uint8_t &fixedAddress) {
  enablementA = fixedAddress = 0;
  if (dbs_storage_query_enablement(services_.toolkitHandle(), id, &enablementA, &fixedAddress) != 0)
    services_.reportToolkitFailure("STGTK.22");
}

// The lines are signed, so a range may start below zero. The array starts as {0, 0}, the result
// when a failed query writes nothing.
StorageLineRange StorageTK::queryRange(uint16_t id) {
  int32_t range[2] = {0, 0};
  if (dbs_storage_query_range(services_.toolkitHandle(), id, range) != 0)
    services_.reportToolkitFailure("STGTK.15");
  return {range[0], range[1]};
}

StorageLineRange StorageTK::queryChanged(uint16_t id) {
  int32_t range[2] = {0, 0};
  if (dbs_storage_query_changed(services_.toolkitHandle(), id, range) != 0)
    services_.reportToolkitFailure("STGTK.14");
  return {range[0], range[1]};
}

// Yields the base in the form that setStyle and update take as their position. A failed query or a
// missing base gives a default position, and a base without text gives an empty string.
StoragePosition StorageTK::queryBase(uint16_t id) {
  tk_storage_base *base = nullptr;
  if (dbs_storage_query_base(services_.toolkitHandle(), id, &base) != 0) {
    services_.reportToolkitFailure("STGTK.13");
    return {};
  }
  if (base == nullptr)
    return {};
  return {base->text != nullptr ? base->text : "", base->word1, base->word2};
}

// kind is passed to the toolkit ahead of line, the reverse of the order here. lineContents does
// the same.
std::string StorageTK::lineAddress(uint16_t id, int32_t line, uint32_t kind) {
  std::string text;
  copyText(services_, text, "STGTK.6", [&](const char **out) {
    return dbs_storage_get_line_address(services_.toolkitHandle(), id, kind, line, 0, 0, out);
  });
  return text;
}

std::string StorageTK::lineContents(uint16_t id, int32_t line, uint32_t kind) {
  std::string text;
  copyText(services_, text, "STGTK.4", [&](const char **out) {
    return dbs_storage_get_line_contents(services_.toolkitHandle(), id, kind, line, 0, 0, out);
  });
  return text;
}
