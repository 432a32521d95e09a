// The front end's types. Only the members the naming layer needs are declared so far.
#pragma once

namespace orx::fe {

class FeType {
public:
  virtual ~FeType() = default;

  // The printable form of a name: encoded operator and special names read as in the source
  // ("__apl" is "operator+="); other names come back unchanged. Made texts live in the "OpText"
  // arena.
  static const char *fullName(const char *name);
};

} // namespace orx::fe
