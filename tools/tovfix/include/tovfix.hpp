// Debuggee memory images of TOV objects and classes, and the interface
// repository's files, built from a short description of the classes:
//   class A { long a; }
//   class B : A { short b; } protected 4 version 2.1
//   class D : B, A { long x; double y; }
// Parents must be described first. Member types are the type-code names
// (short, long, ushort, ulong, float, double, boolean, char, octet).
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tovfix {

class Description_Error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct Member {
  std::string type;
  std::string name;
};

struct Class_Description {
  std::string name;
  std::vector<std::string> parents;
  std::vector<Member> members;
  uint32_t protected_offset = 0;
  uint16_t major = 1;
  uint16_t minor = 0;
};

// Throws Description_Error with the reason for a text that does not parse.
std::vector<Class_Description> parse_description(std::string_view text);

// Bytes of debuggee memory from a base address upward.
class Memory_Image {
public:
  explicit Memory_Image(uint32_t base) : base_(base) {}
  uint32_t base() const { return base_; }
  uint32_t end() const { return base_ + uint32_t(bytes_.size()); }
  // Zero-filled room, aligned.
  uint32_t allocate(uint32_t size, uint32_t alignment = 4);
  void put32(uint32_t address, uint32_t value);
  void put_bytes(uint32_t address, const void *bytes, uint32_t count);
  // A text with its terminating zero byte.
  uint32_t add_text(std::string_view text);
  // The count of bytes inside the image, copied to OUT.
  uint32_t read(uint32_t address, uint32_t length, void *out) const;
  uint32_t word(uint32_t address) const;
  std::vector<uint8_t> &bytes() { return bytes_; }
  const std::vector<uint8_t> &bytes() const { return bytes_; }

private:
  uint32_t base_;
  std::vector<uint8_t> bytes_;
};

class Fixture {
public:
  explicit Fixture(std::string_view description, uint32_t base = 0x00400000);

  const std::vector<Class_Description> &classes() const { return classes_; }
  // Throws Description_Error for a class not described.
  uint32_t class_object(const std::string &name) const;
  uint32_t instance_size(const std::string &name) const;
  // Where the data of class OF lies in an object of class NAME.
  uint32_t data_offset(const std::string &name, const std::string &of) const;
  // Offset of a member in the data of its own class.
  uint32_t member_offset(const std::string &name, const std::string &member) const;
  // A new object of the class, its data zero.
  uint32_t new_object(const std::string &name);
  // The class answers the token with the method address.
  void add_method(const std::string &name, uint32_t token, uint32_t method);
  // A dispatch stub for the token: where a call of the method goes first.
  uint32_t dispatch_stub(uint32_t token);
  // A declaration of the repository: a type declared in the class's interface.
  void add_typedef(const std::string &name, const std::string &type_name,
                   const std::string &type_text);

  Memory_Image &image() { return image_; }
  const Memory_Image &image() const { return image_; }
  // The repository's declaration file for the described classes.
  std::string repository_text() const;

private:
  struct Built_Class {
    uint32_t address = 0;
    uint32_t instance_size = 0;
    std::vector<std::pair<std::string, uint32_t>> offsets; // ancestors first, then own
    std::map<std::string, uint32_t> member_offsets;
    std::vector<std::pair<uint32_t, uint32_t>> methods;
    std::vector<std::pair<std::string, std::string>> typedefs;
  };
  const Built_Class &built(const std::string &name) const;

  std::vector<Class_Description> classes_;
  std::map<std::string, Built_Class> built_;
  Memory_Image image_;
};

// Size and alignment of a member type; false for a name not known.
bool type_layout(const std::string &type, uint32_t &size, uint32_t &alignment);

} // namespace tovfix
