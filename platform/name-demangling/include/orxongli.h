// orxongli: decoding of the compiler's own encoded C++ names (f__FiPc and the like).
#pragma once

#include <memory>

// A decoded name. Made by Demangle; the caller releases it with destroy(3).
class DemangledName {
public:
  enum Kind : unsigned char { DataMember = 1, Function = 2, MemberFunction = 3 };

  DemangledName(Kind kind, const char *text, const char *name);
  DemangledName(const DemangledName &) = delete;
  DemangledName &operator=(const DemangledName &) = delete;

  // Bit 0 of FLAGS frees the object; without it only the texts are released.
  virtual void destroy(int flags);
  virtual unsigned char kind() const;
  // The declaration as the front end prints it: A::f(int,char*) const.
  virtual const char *text() const;
  // The bare name: f, operator+, x.
  const char *name() const;

protected:
  virtual ~DemangledName();

private:
  std::unique_ptr<char[]> text_;
  std::unique_ptr<char[]> name_;
  Kind kind_;
};

// Decodes NAME. Null when it is not an encoded name; REST (when not null) then
// receives NAME, otherwise the position just behind the last character read.
// OPTIONS are accepted and not used.
extern "C" DemangledName *Demangle(const char *name, const char **rest, unsigned long options);
