// IPHUtilSharedMemory: named or unnamed memory with an owner and use count.
#include "iphexcpt.hpp"
#include "iphsem.hpp"
#include "iphtrace.hpp"

#include <ierrinfo.hpp>
#include <windows.h>

#include <atomic>
#include <bit>
#include <unistd.h>

// The header words are used as native uint32_t values directly in the mapping, so their byte
// layout depends on the machine.
static_assert(std::endian::native == std::endian::little, "the header words are little-endian");

// These values go to MapViewOfFile unchanged. Access_All contains the write bit 2 and Access_Read
// (4) does not, which decides in get() whether a view can be counted.
const unsigned long IPHUtilSharedMemory::Access_All = 0xF001F;
const unsigned long IPHUtilSharedMemory::Access_Read = 4;
const unsigned long IPHUtilSharedMemory::Access_Write = 2;

namespace {

// Bytes 0 to 3 hold the creator's process id and bytes 4 to 7 the use count. Callers get the
// address after them, so a size of 64000 maps 64008 bytes.
constexpr IPH_ULONG kHeader = 8;

// Several processes may change a word at once, hence the atomic access. The offset must be a
// multiple of 4 to keep the word aligned.
std::atomic_ref<uint32_t> headerWord(unsigned char *view, unsigned offset) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t *>(view + offset));
}

// Reads the last error itself, so a caller must let nothing overwrite it between the failed call
// and this one.
[[noreturn]] void raise(const char *operation, const char *function, unsigned long line) {
  ISystemErrorInfo(GetLastError(), operation)
      .throwError(IExceptionLocation("utilsmem", function, line), IException::recoverable);
}

} // namespace

// Only records the request: allocate() creates the mapping and get() opens an existing one. A null
// name means unnamed memory.
IPHUtilSharedMemory::IPHUtilSharedMemory(IPH_ULONG size, IPH_CHAR *name)
    : size_(size), name_(name != nullptr ? name : ""),
      ownPid_(static_cast<unsigned long>(::getpid())) {
  IPHTrace trace("IPHUtilSharedMemory::IPHUtilSharedMemory(IPH_ULONG,IPH_CHAR*)", 3, "IPH3util");
  trace.write(name_);
}

IPHUtilSharedMemory::IPHUtilSharedMemory(IPH_HANDLE mapping)
    : mapping_(mapping), ownPid_(static_cast<unsigned long>(::getpid())) {
  IPHTrace trace("IPHUtilSharedMemory::IPHUtilSharedMemory(IPH_HANDLE)", 3, "IPH3util");
}

IPH_ULONG IPHUtilSharedMemory::useCount() const {
  return view_ == nullptr ? 0 : headerWord(view_, 4).load();
}

void *IPHUtilSharedMemory::allocate(const IPH_ULONG access) {
  IPHTrace trace("IPHUtilSharedMemory::allocate(const IPH_ULONG)", 3, "IPH3util");
  // A repeated call returns the same address; it neither applies the new access nor raises the
  // count.
  if (view_ != nullptr) {
    trace.write("Already allocated");
    return view_ + kHeader;
  }
  // Checked before the header is added, as a size of 0 would otherwise give a valid mapping of 8
  // bytes.
  if (size_ == 0)
    ITHROW(IPHInvalidSize("Memory size is zero.", 0, IException::unrecoverable));
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0,
                                      size_ + kHeader, name_.isEmpty() ? nullptr : name_.data());
  if (mapping == nullptr)
    raise("IPHUtilSharedMemory::allocate()", "IPHUtilSharedMemory::allocate(const IPH_ULONG)", 215);
  // Creating a name that exists succeeds and returns a handle to the existing mapping; only the
  // last error tells, so it is read before any other call. IPHTraceHolder relies on this exception
  // to switch to get().
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mapping);
    ITHROW(IPHAlreadyExists(name_.data(), 0, IException::unrecoverable));
  }
  // The creator writes the header, whatever access it asks for.
  void *view = MapViewOfFile(mapping, access | FILE_MAP_WRITE, 0, 0, size_ + kHeader);
  if (view == nullptr) {
    // CloseHandle may change the last error, so the code is kept and put back for raise().
    const DWORD code = GetLastError();
    CloseHandle(mapping);
    SetLastError(code);
    raise("IPHUtilSharedMemory::allocate()", "IPHUtilSharedMemory::allocate(const IPH_ULONG)", 215);
  }
  mapping_ = mapping;
  view_ = static_cast<unsigned char *>(view);
  headerWord(view_, 0).store(static_cast<uint32_t>(ownPid_));
  // A new mapping starts zero-filled, so this takes the count from 0 to 1.
  headerWord(view_, 4).fetch_add(1);
  counted_ = true;
  return view_ + kHeader;
}

// The new view is mapped before the old one is released, so a failure leaves the object as it was.
void *IPHUtilSharedMemory::get(const IPH_ULONG access) {
  IPHTrace trace("IPHUtilSharedMemory::get(const IPH_ULONG)", 3, "IPH3util");
  HANDLE mapping = mapping_;
  if (!name_.isEmpty()) {
    mapping = OpenFileMappingA(FILE_MAP_WRITE, TRUE, name_.data());
    if (mapping == nullptr)
      raise("IPHUtilSharedMemory::get()", "IPHUtilSharedMemory::get(const IPH_ULONG)", 263);
  } else if (mapping == nullptr) {
    // Neither a name nor a handle: nothing to map.
    SetLastError(ERROR_INVALID_HANDLE);
    raise("IPHUtilSharedMemory::get()", "IPHUtilSharedMemory::get(const IPH_ULONG)", 263);
  }
  // Length 0 maps the whole object, so the size need not be known here.
  void *view = MapViewOfFile(mapping, access, 0, 0, 0);
  if (view == nullptr) {
    const DWORD code = GetLastError();
    // Only a handle opened in this call is closed; the one the object already holds stays.
    if (mapping != mapping_)
      CloseHandle(mapping);
    SetLastError(code);
    raise("IPHUtilSharedMemory::get()", "IPHUtilSharedMemory::get(const IPH_ULONG)", 263);
  }
  if (view_ != nullptr)
    UnmapViewOfFile(view_);
  // Unnamed memory maps the same handle again, which must then stay open.
  if (mapping_ != nullptr && mapping_ != mapping)
    CloseHandle(mapping_);
  mapping_ = mapping;
  view_ = static_cast<unsigned char *>(view);
  // A read-only view cannot change the count: it is not counted.
  counted_ = (access & FILE_MAP_WRITE) != 0 && headerWord(view_, 0).load() == ownPid_;
  // Views in a process other than the creator are not counted either, even with write access.
  if (counted_)
    headerWord(view_, 4).fetch_add(1);
  return view_ + kHeader;
}

IPH_BOOLEAN IPHUtilSharedMemory::give(IPH_ULONG) {
  IPHTrace trace("IPHUtilSharedMemory::give(IPH_ULONG)", 3, "IPH3util");
  return 1;
}

IPHUtilSharedMemory::~IPHUtilSharedMemory() {
  IPHTrace trace("IPHUtilSharedMemory::~IPHUtilSharedMemory()", 3, "IPH3util");
  if (view_ == nullptr) {
    trace.write("No memory to free");
    return;
  }
  if (!counted_) {
    UnmapViewOfFile(view_);
    CloseHandle(mapping_);
    trace.write("Memory freed");
    return;
  }
  // fetch_sub returns the old value, so 1 is taken off again: a count of 2 gives left = 1 and the
  // view stays, a count of 1 gives 0 and it is unmapped.
  const uint32_t left = headerWord(view_, 4).fetch_sub(1) - 1;
  if (left == 0) {
    UnmapViewOfFile(view_);
    CloseHandle(mapping_);
    trace.write("Memory freed");
    return;
  }
  // The owner's other holders keep the view until the process ends.
  trace.write(IString(static_cast<unsigned long>(left)));
}
