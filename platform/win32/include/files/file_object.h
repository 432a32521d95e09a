// File handles: a descriptor in the handle table.
#pragma once

#include "processes/handle_table.h"

#include <string>

namespace win32 {

class FileObject : public KernelObject {
public:
  // What the descriptor is (a regular file, a pipe, a terminal ...) is asked once, here.
  FileObject(int fd, bool owns_fd);
  ~FileObject() override;
  ObjectKind kind() const override { return ObjectKind::File; }
  int fd() const { return fd_; }
  // A regular file answers every read in full up to its end; others answer what they have.
  bool regular() const { return regular_; }
  bool fifo() const { return fifo_; }
  // GetFileType's answer.
  DWORD type() const { return type_; }

private:
  int fd_;
  bool owns_fd_;
  bool regular_;
  bool fifo_;
  DWORD type_;
};

// Opens PATH (already resolved) as CreateFileA does; answers the descriptor,
// or -1 with the last error set. *EXISTED tells whether the file was there.
int open_file(const std::string &path, DWORD access, DWORD share_mode, DWORD disposition,
              DWORD flags_and_attributes, bool *existed);

// The share-mode protocol on an open, readable descriptor.
bool share_lock(int fd, DWORD access, DWORD share_mode);

} // namespace win32
