// Front-end message retrieval from the run time's message file.
#pragma once

#include <functional>
#include <string>

// Where feGetMessage reads and what it keeps between calls.
struct FeMessageSource {
  std::string fileName = "zkpwmsg.dll";
  // The front end's report routine: message number and its first two inserts.
  std::function<void(int message, const std::string &insert1, const std::string &insert2)> report;
  bool levelChecked = false;
  char *buffer = nullptr;
  unsigned bufferSize = 0;

  FeMessageSource() = default;
  FeMessageSource(const FeMessageSource &) = delete;
  FeMessageSource &operator=(const FeMessageSource &) = delete;
  ~FeMessageSource();
};

// The text of message NUMBER of SET (1 or 2) with up to three inserts (only those before the
// first null one are passed). Answers a malloc'ed text that the caller frees; an empty text
// when the message cannot be had.
extern "C" char *feGetMessage(FeMessageSource *source, int set, int number, void *reserved,
                              const char *insert1, const char *insert2, const char *insert3);

// Makes the front end's diagnostics take their texts from the first message set of the message
// file (a missing text is empty, never an error).
void feUseCatalogMessages();

// The front end's message for storage that ran out (3088), as the diagnostics' texts come (its
// own words when no text can be had, or none can be fetched in the memory left).
std::string feStorageMessageText();
