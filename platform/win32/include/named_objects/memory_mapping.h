// A file mapping: the descriptor of its memory and, for a named one, this
// process's hold on the shared entry.
#pragma once

#include "processes/handle_table.h"

#include <memory>

namespace win32 {

class NamedHold;

class MappingObject final : public KernelObject {
public:
  MappingObject(int fd, uint64_t size, bool writable,
                std::shared_ptr<NamedHold> hold)
      : fd(fd), size(size), writable(writable), hold_(std::move(hold)) {}
  ~MappingObject() override;
  ObjectKind kind() const override { return ObjectKind::Mapping; }

  const int fd;
  const uint64_t size;
  const bool writable; // views may be written through this handle

private:
  std::shared_ptr<NamedHold> hold_;
};

} // namespace win32
