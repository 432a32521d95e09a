// File constants and record statements built as compiled code builds them.
#include "pli_file_builder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace plitest {

PliFile::PliFile(const std::string &name, uint32_t attributes, uint32_t excluded)
    : PliFile(name, attributes, PliEnvironment{}, excluded) {}

// The name is stored as a 2-byte length followed by its bytes, with no terminator, so "ABC" takes
// 5 bytes. dcl_ keeps raw addresses of cell_, name_ and env_, so neither vector may be resized
// once this constructor has run.
PliFile::PliFile(const std::string &name, uint32_t attributes, const PliEnvironment &environment,
                 uint32_t excluded) {
  const auto length = static_cast<int16_t>(name.size());
  name_.resize(2 + name.size());
  std::memcpy(name_.data(), &length, 2);
  std::memcpy(name_.data() + 2, name.data(), name.size());
  const size_t entries = environment.entries.size();
  // One entry more than count is allocated and stays zero, so even an empty environment has room
  // for an entry behind its header.
  env_.assign(offsetof(PLI_ENV_BLOCK, entries) + sizeof(PLI_ENV_ENTRY) * (entries + 1), 0);
  auto *env = reinterpret_cast<PLI_ENV_BLOCK *>(env_.data());
  env->organization = environment.organization;
  std::memcpy(env->flags, environment.flags, 7);
  env->count = static_cast<uint32_t>(entries);
  for (size_t i = 0; i < entries; ++i)
    env->entries[i] = environment.entries[i];
  // kDerive is a marker and not a set of attributes; another value, 0 included, goes into the
  // declaration unchanged.
  dcl_ = {&cell_,       attributes, excluded == kDerive ? excludedBy(attributes) : excluded,
          name_.data(), env,        0};
}

uint32_t excludedBy(uint32_t a) {
  uint32_t excluded = 0;
  if (a & PLI_ATTR_RECORD)
    excluded |= PLI_ATTR_STREAM | PLI_ATTR_PRINT_DECLARED | PLI_ATTR_PRINT;
  if (a & PLI_ATTR_STREAM)
    excluded |= PLI_ATTR_RECORD | PLI_ATTR_DIRECT | PLI_ATTR_UPDATE | PLI_ATTR_KEYED |
                PLI_ATTR_UNBUFFERED | PLI_ATTR_EXCLUSIVE;
  if (a & PLI_ATTR_INPUT)
    excluded |= PLI_ATTR_OUTPUT | PLI_ATTR_UPDATE;
  if (a & PLI_ATTR_OUTPUT)
    excluded |= PLI_ATTR_INPUT | PLI_ATTR_UPDATE;
  if (a & PLI_ATTR_UPDATE)
    excluded |= PLI_ATTR_INPUT | PLI_ATTR_OUTPUT;
  if (a & PLI_ATTR_DIRECT)
    excluded |= PLI_ATTR_SEQUENTIAL;
  if (a & PLI_ATTR_SEQUENTIAL)
    excluded |= PLI_ATTR_DIRECT;
  if (a & PLI_ATTR_BUFFERED)
    excluded |= PLI_ATTR_UNBUFFERED;
  if (a & PLI_ATTR_UNBUFFERED)
    excluded |= PLI_ATTR_BUFFERED;
  // Attributes in the argument are taken out again, so the result never overlaps it. INPUT alone
  // rules out OUTPUT and UPDATE; INPUT with OUTPUT collects all three and leaves just UPDATE.
  return excluded & ~a;
}

// The block may be read as a PLI_FCB only when self and owner differ; equal words mean the file is
// not open.
PLI_FCB *PliFile::fcb() {
  PLI_FILE_BLOCK *b = block();
  return b->self != b->owner ? reinterpret_cast<PLI_FCB *>(b) : nullptr;
}

// The title, its descriptor and the options are members, so the addresses handed over here stay
// valid after the call returns. Resetting options_ drops the title and sizes of an earlier OPEN,
// and an empty title leaves both title pointers null.
void PliFile::open(uint32_t attributes, const std::string &title, int32_t line_size,
                   int32_t page_size) {
  title_ = title;
  options_ = {};
  options_.attributes = attributes;
  // The declared attributes count here, although options_.attributes carries just those of the
  // OPEN: a RECORD declaration opened with INPUT rules out STREAM as well as OUTPUT and UPDATE.
  options_.excluded = excludedBy(attributes | dcl_.attributes);
  options_.line_size = line_size;
  options_.page_size = page_size;
  if (!title.empty()) {
    title_descriptor_ = {};
    title_descriptor_.str.cls = 2;
    title_descriptor_.str.form = PLI_FORM_CHAR;
    title_descriptor_.str.length = static_cast<uint32_t>(title_.size());
    options_.title = title_.data();
    options_.title_descriptor = &title_descriptor_;
  }
  PLI_OPEN_REQUEST request{nullptr, &dcl_, &options_};
  pliFileCall(block(), PLI_OP_OPEN, &request);
  // The file may have a record again after a releasing close, so the destructor has to close it
  // once more.
  released_ = false;
}

// A constant that was never opened still points at its own cell, so it goes through the releasing
// close too.
PliFile::~PliFile() {
  if (!released_ && reachesALiveRecord())
    close(true);
}

// The declaration's cell word points at its own cell or into the record of
// the file of its name; another constant of the name may have released that
// record, which leaves the word pointing at freed memory.
bool PliFile::reachesALiveRecord() const {
  // The cell address is compared but not followed, so a stale one does no harm in this test.
  if (dcl_.cell == &cell_)
    return true;
  for (PLI_FILE_RECORD *r = pliFileRecords(); r != nullptr; r = r->head.link)
    if (dcl_.cell == &r->cell)
      return true;
  return false;
}

// Release is requested by the presence of an options block, whose fields are all zero; a plain
// CLOSE passes null instead. Once set, released_ survives later plain closes until open clears it.
void PliFile::close(bool release) {
  PLI_OPEN_OPTIONS none{};
  PLI_OPEN_REQUEST request{nullptr, &dcl_, release ? &none : nullptr};
  pliFileCall(block(), PLI_OP_CLOSE, &request);
  // A released record is gone: nothing of it may be reached again.
  released_ = released_ || release;
}

// Common path of the record statements. The statement, its request and the indicator byte live on
// this stack frame, so they are valid for the duration of the call only.
void PliFile::statement(int32_t op, uint32_t options, PLI_RECORD_OPERAND *record,
                        PLI_KEY_OPERAND *key) {
  uint8_t indicator = 0;
  PLI_RECORD_STATEMENT s{static_cast<uint32_t>(op), options, record, key, nullptr, &indicator};
  PLI_STATEMENT_REQUEST request{0, &dcl_, &s};
  pliFileCall(block(), op, &request);
}

// The count travels in the operand's address field itself: ignore(3) passes the pointer value 3,
// which must not be dereferenced.
void PliFile::ignore(intptr_t count, uint32_t options) {
  PLI_RECORD_OPERAND r{reinterpret_cast<void *>(count), 0, 0, {}, 0};
  statement(PLI_OP_READ, options, &r);
}

// The operand takes a writable address, hence the copy. The bytes go out as given: kind only
// labels them, and no length prefix is added for a VARYING kind.
void PliFile::write(const std::string &data, uint32_t options, uint8_t kind) {
  std::string copy = data;
  PLI_RECORD_OPERAND r{copy.data(), kind, 0, {}, static_cast<int32_t>(copy.size())};
  statement(PLI_OP_WRITE, options, &r);
}

std::string PliFile::read(int32_t length, uint32_t options, uint8_t kind) {
  // The spare byte and the 0x7F filler make bytes the statement did not store recognisable in the
  // result.
  std::string variable(static_cast<size_t>(length) + 1, '\x7F');
  PLI_RECORD_OPERAND r{variable.data(), kind, 0, {}, length};
  statement(PLI_OP_READ, options, &r);
  // The first two bytes hold the current length, low byte first: 05 00 yields the 5 bytes from
  // offset 2. substr stops at the end of the buffer if the prefix claims more.
  if (kind >= 3) {
    const auto n = static_cast<size_t>(static_cast<uint8_t>(variable[0]) |
                                       (static_cast<uint8_t>(variable[1]) << 8));
    return variable.substr(2, n);
  }
  // The text ends at the first zero byte; without one, the filler shows up in the answer.
  if (kind == 2)
    return variable.c_str();
  // The variable carries no length of its own here, so the open block's last record length
  // decides: 80 gives 80 bytes, 300 is cut to a 200-byte variable, and a file that is not open
  // gives an empty string.
  const size_t last = fcb() != nullptr ? static_cast<size_t>(fcb()->last_length) : 0;
  return variable.substr(0, std::min(last, static_cast<size_t>(length)));
}

void PliFile::rewrite(const std::string &data, uint32_t options) {
  std::string copy = data;
  PLI_RECORD_OPERAND r{copy.data(), 0, 0, {}, static_cast<int32_t>(copy.size())};
  statement(PLI_OP_REWRITE, options, &r);
}

// The operand addresses the local pointer, which the statement fills in; the answer is null if the
// statement leaves it alone.
char *PliFile::readSet(uint32_t options) {
  char *pointer = nullptr;
  PLI_RECORD_OPERAND r{&pointer, 0, 0, {}, 0};
  statement(PLI_OP_READ, options, &r);
  return pointer;
}

char *PliFile::locate(int32_t length, uint32_t options) {
  char *pointer = nullptr;
  PLI_RECORD_OPERAND r{&pointer, 0, 0, {}, length};
  statement(PLI_OP_LOCATE, options, &r);
  return pointer;
}

// Key and data are passed in place, so a KEYTO or INTO result lands in the caller's strings, whose
// sizes stay as they were and must be large enough beforehand. Without data, a record operand with
// a null address and length 0 is still passed.
void PliFile::keyed(int32_t op, std::string &key, std::string *data, uint32_t options) {
  // The key length sits in the upper 16 bits, so a 4-byte key gives 0x00040000 and a key must stay
  // below 65536 bytes.
  PLI_KEY_OPERAND keyOperand{key.data(), static_cast<uint32_t>(key.size()) << 16};
  PLI_RECORD_OPERAND r{data != nullptr ? data->data() : nullptr,
                       0,
                       0,
                       {},
                       data != nullptr ? static_cast<int32_t>(data->size()) : 0};
  statement(op, options, &r, &keyOperand);
}

// The item refers to the text without copying it; the string must live, and keep its size, until
// the statement has run.
StreamItem characterItem(std::string &text) {
  StreamItem item{text.data(), {}, {}};
  item.type.bytes[0] = 8;
  item.string.str.cls = 2;
  item.string.str.form = PLI_FORM_CHAR;
  item.string.str.length = static_cast<uint32_t>(text.size());
  return item;
}

StreamItem arithmeticItem(void *address, const PLI_DESCRIPTOR &descriptor) {
  return StreamItem{address, descriptor, {}};
}

// The length counts bits and not bytes: 12 covers one byte and half of the next.
StreamItem bitItem(void *bytes, uint32_t bits) {
  StreamItem item{bytes, {}, {}};
  item.type.bytes[0] = 9;
  item.string.str.cls = 2;
  item.string.str.form = PLI_FORM_BIT;
  item.string.str.length = bits;
  return item;
}

// The start call fills in the request, and its fcb and active fields steer what follows. The items
// are held by value, so the descriptors whose addresses go into the slots last until the ending
// call.
void runStream(PLI_FILE_DCL *file, PLI_STREAM_REQUEST &request, std::vector<StreamItem> items) {
  PLI_STREAM_ARGUMENTS args{0, file, &request};
  const bool get = (request.flags & PLI_STREAM_GET) != 0;
  pliFileCall(file != nullptr ? pliFileBlock(file) : &ORXBOFC1, PLI_OP_STREAM, &args);
  // Items go to the block that serves the statement.
  auto item_call = [&] {
    if (request.fcb != nullptr)
      pliFileCall(&request.fcb->head, get ? PLI_OP_GET_ITEM : PLI_OP_PUT_ITEM, &args);
  };
  for (StreamItem &item : items) {
    // The statement can end early, at the start or during an item; the remaining items and the
    // ending call are then left out.
    if (request.active == 0)
      return;
    PLI_STREAM_SLOT &slot = get ? request.target : request.source;
    slot = {item.address, &item.type, &item.string};
    item_call();
  }
  // The ending call uses the same operation as the items and differs by this bit alone.
  request.call_flags |= 0x01;
  item_call();
}

void putList(PLI_FILE_DCL *file, std::vector<StreamItem> items, uint16_t flags, int32_t count) {
  PLI_STREAM_REQUEST request{};
  request.flags = static_cast<uint16_t>(PLI_STREAM_LIST | flags);
  request.option_count = count;
  runStream(file, request, std::move(items));
}

void getList(PLI_FILE_DCL *file, std::vector<StreamItem> items, uint16_t flags) {
  PLI_STREAM_REQUEST request{};
  request.flags = static_cast<uint16_t>(PLI_STREAM_LIST | PLI_STREAM_GET | flags);
  runStream(file, request, std::move(items));
}

// A STRING statement has no file, so runStream sends its start call to ORXBOFC1.
void putString(void *string, const PLI_DESCRIPTOR &descriptor, std::vector<StreamItem> items) {
  PLI_STREAM_REQUEST request{};
  request.flags = PLI_STREAM_LIST | PLI_STREAM_STRING;
  request.string = string;
  request.string_descriptor = &descriptor;
  runStream(nullptr, request, std::move(items));
}

void getString(void *string, const PLI_DESCRIPTOR &descriptor, std::vector<StreamItem> items) {
  PLI_STREAM_REQUEST request{};
  request.flags = PLI_STREAM_LIST | PLI_STREAM_STRING | PLI_STREAM_GET;
  request.string = string;
  request.string_descriptor = &descriptor;
  runStream(nullptr, request, std::move(items));
}

std::string tempPath(const std::string &name) {
  const char *tmp = std::getenv("ORX_TEST_TMPDIR");
  return std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

CapturedStdout::CapturedStdout(const std::string &path) : path_(path), saved_(dup(1)) {
  // Text buffered before the capture must reach the old output first, or it would turn up in the
  // file.
  std::fflush(stdout);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(fd, 1);
  close(fd);
}

CapturedStdout::~CapturedStdout() {
  // The last buffered text belongs to the capture, so it is flushed before descriptor 1 is
  // switched back.
  std::fflush(stdout);
  dup2(saved_, 1);
  close(saved_);
}

std::string CapturedStdout::text() {
  std::fflush(stdout);
  return readFile(path_);
}

void writeFile(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The old value is copied because setenv may invalidate what getenv returned; had_ tells an unset
// variable from an empty one.
ScopedEnv::ScopedEnv(const std::string &name, const std::string &value) : name_(name) {
  if (const char *old = std::getenv(name.c_str())) {
    had_ = true;
    old_ = old;
  }
  setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

// The units capture this, so the object must stay at one address. Only the four conditions in the
// loop add to counts and onkeys: after ENDFILE and then ERROR, codes has two elements and counts
// one, so the vectors do not line up by index.
FileWatch::FileWatch(PliFile &file) {
  for (uint8_t code : {PLI_ENDFILE, PLI_RECORD, PLI_KEY, PLI_TRANSMIT})
    frame.onQualified(code, file.dcl(), [this] {
      codes.push_back(ORXPEOCD());
      counts.push_back(ORXPEOCT());
      void *address;
      PLI_DESCRIPTOR *d;
      uint8_t index = 4;
      ORXPEOST(&index, &address, &d);
      onkeys.emplace_back(static_cast<char *>(address), d->str.length);
    });
  frame.onQualified(PLI_UNDEFINEDFILE, file.dcl(), [this] {
    codes.push_back(ORXPEOCD());
    subcode_value = ORXPEOSC();
  });
  frame.on(PLI_ERROR, [this] {
    codes.push_back(ORXPEOCD());
    frame.goTo(9);
  });
}

// subcode_value is not reset and may date from an earlier run. The label passed by the ERROR unit
// is discarded here.
std::vector<int32_t> FileWatch::run(const std::function<void()> &body) {
  codes.clear();
  counts.clear();
  onkeys.clear();
  frame.run(body);
  return codes;
}

// The handle is fetched on first use; a failed attempt is repeated at the next call, so a library
// loaded in the meantime is found then.
void *FakeLibrary::symbol(const char *name) {
  if (handle_ == nullptr)
    handle_ = dlopen(path_, RTLD_NOW | (load_ ? 0 : RTLD_NOLOAD));
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

FakeLibrary::~FakeLibrary() {
  if (handle_ != nullptr)
    dlclose(handle_);
}

} // namespace plitest
