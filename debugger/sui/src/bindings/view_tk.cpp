// The view binding: queries of a view's source files, the two requests that
// change them, and the conduit's line fetches and searches.
#include "bindings/view_tk.hpp"

#include "services/session_services.hpp"

#include <orxdftk1.h>

#include <algorithm>

namespace {

// Shared by all ViewTK objects, so one line fetch at a time runs across all views. FetchGuard sets
// and clears it.
bool fetching = false;

// A query's answer; a failure is reported with LOCATION through SERVICES.
template <typename T, typename Query>
T asked(SessionServices &services, const char *location, Query query) {
  // The value starts at zero, so a failed query that writes nothing reads as 0, or as false in the
  // yes/no queries.
  T value{};
  if (query(&value) != 0)
    services.reportToolkitFailure(location);
  return value;
}

// Clears the line-fetch flag and restores the view's ready flag on every way
// out of the wait.
class FetchGuard {
public:
  // Saves the caller's flag and sets it to 0 for the length of the wait. ready may be null;
  // otherwise it must stay valid until the guard is destroyed.
  explicit FetchGuard(int *ready) : ready_(ready), saved_(ready != nullptr ? *ready : 0) {
    fetching = true;
    if (ready_ != nullptr)
      *ready_ = 0;
  }
  ~FetchGuard() {
    fetching = false;
    if (ready_ != nullptr)
      *ready_ = saved_;
  }
  // A copy would clear the fetch flag a second time, possibly while another fetch is running.
  FetchGuard(const FetchGuard &) = delete;
  FetchGuard &operator=(const FetchGuard &) = delete;

private:
  int *ready_;
  int saved_;
};

} // namespace

ViewTK::~ViewTK() {
  // A session that has ended (handle -1) has no conduit left to close.
  if (conduit_ != 0 && handle() >= 0 && dbs_view_close_conduit(handle(), conduit_) != 0)
    services_->reportToolkitFailure("CV1.1");
}

bool ViewTK::lineFetchInProgress() { return fetching; }

int16_t ViewTK::handle() const { return services_->toolkitHandle(); }

// Looser than a bare isRequestPending test: a request pending while a reply dialog is up does not
// block line fetches. verifyView, setFileName and search use the stricter test.
bool ViewTK::refused() const {
  return services_->isRequestPending() && !services_->isInReplyDialog();
}

bool ViewTK::isVerified(const ViewKey &key) {
  return asked<uint8_t>(*services_, "CV1.9.1.1", [&](uint8_t *out) {
           return dbs_view_is_verified(handle(), key.partId, key.fileIndex, key.viewNumber, out);
         }) != 0;
}

// Tries level 0, then level 1, and stops as soon as the view is verified. Levels already attempted
// are not requested again, so a view that failed both costs only toolkit queries on later calls.
bool ViewTK::verifyView(const ViewKey &key) {
  if (isVerified(key))
    return true;
  const auto attempted = [&](uint32_t level, const char *location) {
    return asked<uint8_t>(*services_, location, [&](uint8_t *out) {
             return dbs_view_verify_attempted(handle(), key.partId, key.fileIndex, key.viewNumber,
                                              level, out);
           }) != 0;
  };
  // True means only that the engine answered with 0. Whether the view is now verified has to be
  // asked separately through isVerified.
  const auto verify = [&](uint8_t level, const char *queueId, const char *replyId) {
    if (dba_view_get_info(handle(), infoToken, key.partId, key.fileIndex, level) != 0) {
      services_->reportToolkitFailure(queueId);
      return false;
    }
    if (services_->waitForEngineReply(infoToken, nullptr) != 0) {
      services_->reportToolkitFailure(replyId);
      return false;
    }
    return true;
  };
  if (!attempted(0, "CV1.9.1")) {
    if (services_->isRequestPending() || !verify(0, "CV1.9.2", "CV1.9.3"))
      return false;
    if (isVerified(key))
      return true;
  }
  // The last level was already tried and the view is still unverified, so another request is
  // pointless.
  if (attempted(1, "CV1.9.4"))
    return false;
  if (services_->isRequestPending() || !verify(1, "CV1.9.5", "CV1.9.6"))
    return false;
  return isVerified(key);
}

bool ViewTK::canChangeText(const ViewKey &key) {
  return asked<uint8_t>(*services_, "CV1.9.5", [&](uint8_t *out) {
           return dbs_view_change_text_valid(handle(), key.partId, key.fileIndex, key.viewNumber,
                                             out);
         }) != 0;
}

// A failure gives 0 without a report, unlike the neighbouring queries.
uint8_t ViewTK::viewAttributes(const ViewKey &key) {
  uint8_t attributes = 0;
  if (dbs_get_view_attrs(handle(), key.partId, key.fileIndex, key.viewNumber, &attributes) != 0)
    return 0;
  return attributes;
}

bool ViewTK::isViewValid(uint16_t partId, uint16_t viewNumber) {
  return asked<uint8_t>(*services_, "CV1.8", [&](uint8_t *out) {
           return dbs_view_validity(handle(), partId, viewNumber, out);
         }) != 0;
}

ViewTK::FileNames ViewTK::fileName(const ViewKey &key) {
  const char *file = nullptr;
  const char *path = nullptr;
  FileNames names;
  if (dbs_view_get_filename(handle(), key.partId, key.fileIndex, key.viewNumber, &file, &path) !=
      0) {
    services_->reportToolkitFailure("CV1.7.1");
    return names;
  }
  names.pathName = path != nullptr ? path : "";
  names.fileName = file != nullptr ? file : "";
  return names;
}

uint16_t ViewTK::sourceFileIndices(uint16_t partId, uint16_t viewNumber) {
  return asked<uint16_t>(*services_, "CV1.1.1", [&](uint16_t *out) {
    return dbs_view_query_src_file_indices(handle(), partId, viewNumber, out);
  });
}

// The file index is not passed on: the toolkit answers per part and view.
uint8_t ViewTK::prefixLength(const ViewKey &key) {
  return asked<uint8_t>(*services_, "CV1.4", [&](uint8_t *out) {
    return dbs_view_get_preflen(handle(), key.partId, key.viewNumber, out);
  });
}

uint32_t ViewTK::recordLength(const ViewKey &key) {
  return asked<uint32_t>(*services_, "CV1.3", [&](uint32_t *out) {
    return dbs_view_get_lrecl(handle(), key.partId, key.fileIndex, key.viewNumber, out);
  });
}

uint32_t ViewTK::lineCount(const ViewKey &key) {
  return asked<uint32_t>(*services_, "CV1.2", [&](uint32_t *out) {
    return dbs_view_get_no_lines(handle(), key.partId, key.fileIndex, key.viewNumber, out);
  });
}

bool ViewTK::isLocalFile(const ViewKey &key) {
  return asked<uint8_t>(*services_, "CV1.9.1.2", [&](uint8_t *out) {
           return dbs_view_is_localfile(handle(), key.partId, key.fileIndex, key.viewNumber, out);
         }) != 0;
}

// Returns true only if the engine replies 0. Another reply gives false without a report from here;
// only a failed send is reported.
bool ViewTK::setFileName(const ViewKey &key, const std::string &name) {
  if (services_->isRequestPending())
    return false;
  if (dba_view_set_filename(handle(), fileNameToken, key.partId, key.fileIndex, key.viewNumber,
                            name.c_str()) != 0) {
    services_->reportToolkitFailure("CV1.10");
    return false;
  }
  return services_->waitForEngineReply(fileNameToken, nullptr) == 0;
}

// Opens the conduit on first use and keeps it until destruction. The key counts only for that
// first call, so the line and search calls of one object must stay with one view. After a failure
// the number is 0 again, and the next call retries.
uint16_t ViewTK::conduitOf(const ViewKey &key) {
  if (conduit_ == 0 &&
      dbs_view_open_conduit(handle(), key.partId, key.fileIndex, key.viewNumber, &conduit_) != 0) {
    services_->reportToolkitFailure("CV1.13");
    conduit_ = 0;
  }
  return conduit_;
}

// The caller must initialise first and last, as holdsLines does with 0, because a failed query may
// leave them unwritten.
void ViewTK::heldRange(const ViewKey &key, uint32_t &first, uint32_t &last) {
  if (dbs_view_get_text_info(handle(), conduitOf(key), &first, &last) != 0)
    services_->reportToolkitFailure("CV1.11.1");
}

bool ViewTK::holdsLines(const ViewKey &key, uint32_t first, uint32_t last) {
  uint32_t heldFirst = 0, heldLast = 0;
  heldRange(key, heldFirst, heldLast);
  return heldFirst != 0 && first >= heldFirst && last <= heldLast;
}

bool ViewTK::ensureLinesHeld(const ViewKey &key, Bounds bounds, uint32_t first, uint32_t last,
                             int *ready) {
  // Comes before the test for held lines, so during a running fetch even lines already held are
  // refused.
  if (fetching)
    return false;
  if (holdsLines(key, first, last))
    return true;
  if (refused())
    return false;
  return fetchLines(key, bounds, first, last, ready);
}

bool ViewTK::fetchLines(const ViewKey &key, Bounds bounds, uint32_t first, uint32_t last,
                        int *ready) {
  const uint16_t number = conduitOf(key);
  if (fetching || refused())
    return false;
  // Lines outside the view fall back on its ends, then the margins widen
  // the fetch within the view.
  if (first < bounds.first || first > bounds.last)
    first = bounds.first;
  if (last < bounds.first || last > bounds.last)
    last = bounds.last;
  // The comparison adds the margin to the lower bound rather than subtracting it from first, which
  // keeps the unsigned value from wrapping below zero when first is near the top.
  first = first > bounds.first + margin ? first - margin : bounds.first;
  // The sum is formed in 64 bits so that a last line near the 32-bit limit cannot wrap before it
  // is cut to the bounds.
  last = std::min<uint64_t>(bounds.last, uint64_t(last) + margin);
  if (first > last)
    return false;
  uint8_t verified = 0;
  // A failed query is not reported; verified stays 0 and the fetch is given up. Verification is
  // not started here, so verifyView has to succeed beforehand.
  dbs_view_is_verified(handle(), key.partId, key.fileIndex, key.viewNumber, &verified);
  if (verified == 0)
    return false;
  {
    // The inner block ends the guard before the changes are read, so the fetch flag and the ready
    // flag are already restored by then.
    FetchGuard guard(ready);
    if (dba_view_get_text(handle(), textToken, number, first, last - first + 1) != 0) {
      services_->reportToolkitFailure("CV1.11.2");
      return false;
    }
    if (services_->waitForEngineReply(textToken, nullptr, {.applyChanges = false}) != 0) {
      services_->reportToolkitFailure("CV1.11.3");
      return false;
    }
  }
  // The wait ran with applyChanges off, so the conduit's changes are picked up here.
  if (dbs_view_get_changed(handle(), number) != 0)
    services_->reportToolkitFailure("CV1.11.5");
  return true;
}

// The second holdsLines test is needed because a fetch can succeed without bringing the line: a
// number outside the bounds is moved to one of their ends. The outputs are written only on
// success.
bool ViewTK::line(const ViewKey &key, Bounds bounds, uint32_t lineNumber, uint8_t &attribute,
                  std::string &text, int *ready) {
  if (!ensureLinesHeld(key, bounds, lineNumber, lineNumber, ready) ||
      !holdsLines(key, lineNumber, lineNumber))
    return false;
  uint8_t flags = 0;
  const char *held = nullptr;
  if (dbs_view_get_line(handle(), conduit_, lineNumber, &flags, &held) != 0) {
    services_->reportToolkitFailure("CV1.5");
    return false;
  }
  attribute = flags;
  text = held != nullptr ? held : "";
  return true;
}

bool ViewTK::search(const ViewKey &key, const Search &request, uint32_t &foundLine,
                    uint32_t &foundColumn) {
  const uint16_t number = conduitOf(key);
  if (services_->isRequestPending())
    return false;
  // The record and the text it points to must live until the reply, since the found position is
  // read back from this same record after the wait.
  tk_search_record record{};
  record.start_line = request.cursorLine;
  record.start_column = 1;
  // The search starts at the selection only if that lies on the cursor line and past the prefix.
  // With a prefix of 6, a selection start of 10 gives column 5 and one of 6 gives column 1; inside
  // the prefix, column 1 stays. The test for -1 precedes the cast, which would turn it into a huge
  // line number.
  if (request.selectionLine != -1 && uint32_t(request.selectionLine) == request.cursorLine &&
      request.selectionStart + 1 > request.prefixLength)
    record.start_column = request.selectionStart - request.prefixLength + 1;
  record.last_line = request.lastLine;
  record.pattern = request.text.c_str();
  record.exact = request.matchCase ? 1 : 0;
  const uint32_t after = request.lastVisible - request.firstVisible + 51;
  if (dba_view_search_via_conduit(handle(), searchToken, number, &record, margin, after) != 0) {
    services_->reportToolkitFailure("CV1.12.1");
    return false;
  }
  if (services_->waitForEngineReply(searchToken, nullptr) != 0) {
    services_->reportToolkitFailure("CV1.12.2");
    return false;
  }
  foundLine = record.found_line;
  foundColumn = record.found_column;
  if (dbs_view_get_changed(handle(), number) != 0)
    services_->reportToolkitFailure("CV1.11.4");
  return true;
}
