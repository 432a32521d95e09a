// File services of the driver: streams, input records and the clock, over the
// platform layer.
#pragma once

#include "driver/fe_driver.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace orx {
class OutputFile;
}

// Opens PATH (either separator, with or without a drive) with a 16384-byte
// buffer.
FILE *feOpen(FeDriver &driver, const char *path, const char *mode);
// Opens PATH as feOpen does for writing, through OUTPUT: the stream writes
// the output, which OUTPUT then puts in place or drops.
FILE *feOpenOutput(FeDriver &driver, const char *path, orx::OutputFile &output);
size_t feRead(FeDriver &driver, void *buffer, size_t size, size_t count, FILE *stream);
char *feReadLine(FeDriver &driver, char *buffer, int size, FILE *stream);
int feSeek(FeDriver &driver, FILE *stream, long offset, int origin);
// Writes LENGTH bytes of TEXT.
int feWrite(FeDriver &driver, const char *text, int length, FILE *stream);
int fePuts(FeDriver &driver, const char *text, FILE *stream);
int feClose(FeDriver &driver, FILE *stream);
int feError(FeDriver &driver, FILE *stream);
void feClearError(FeDriver &driver, FILE *stream);
int feRemove(FeDriver &driver, const char *path);
// Writes COUNT items of SIZE bytes; answers the items written.
size_t feWriteItems(FeDriver &driver, const void *data, size_t size, size_t count, FILE *stream);
int feGetPosition(FeDriver &driver, FILE *stream, fpos_t *position);
int feSetPosition(FeDriver &driver, FILE *stream, const fpos_t *position);

// An input file opened for "rb".
struct FeInputRecord {
  std::string path;
  FILE *stream = nullptr;
  bool opened = false;
  bool failed = false;
};
void feInputOpen(FeDriver &driver, FeInputRecord &record, const char *path);
// Reads N bytes unless the record failed; answers the bytes read.
size_t feInputRead(FeDriver &driver, FeInputRecord &record, size_t n, void *buffer);
void feInputDestroy(FeDriver &driver, FeInputRecord &record);

int feStderr(FeDriver &driver, const char *format, ...) __attribute__((format(printf, 2, 3)));

struct FeTimeOfDay {
  uint32_t milliseconds = 0;
  uint32_t seconds = 0; // since midnight
};
// The system time from the platform's clock.
void feTimeOfDay(FeDriver &driver, FeTimeOfDay &out);
void feDupText(FeDriver &driver, std::optional<std::string> &out, const char *text);
