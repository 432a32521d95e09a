// The default representation of one data type, and the ones it allows.
#pragma once

#include <cstdint>
#include <vector>

class Evaluator_Proxy;

class Type_Rep_Entry {
public:
  // Without a proxy the entry is the engine's own.
  Type_Rep_Entry(uint8_t type_code, const std::vector<uint8_t> &representations,
                 uint8_t default_rep, Evaluator_Proxy *proxy)
      : proxy_(proxy), type_code_(type_code), default_rep_(default_rep),
        representations_(representations) {}
  Type_Rep_Entry(const Type_Rep_Entry &) = delete;
  Type_Rep_Entry &operator=(const Type_Rep_Entry &) = delete;
  virtual ~Type_Rep_Entry() = default;

  virtual uint8_t type_code() const { return type_code_; }
  virtual uint8_t default_rep() const { return default_rep_; }
  virtual const std::vector<uint8_t> &representations() const { return representations_; }
  // Tells the evaluator first, when there is one; the default is kept either way.
  virtual void set_default_rep(uint8_t representation);
  virtual bool operator==(const Type_Rep_Entry &other) const { return this == &other; }
  virtual bool operator!=(const Type_Rep_Entry &other) const { return !(*this == other); }

  Evaluator_Proxy *proxy() const { return proxy_; }

private:
  Evaluator_Proxy *proxy_;
  uint8_t type_code_;
  uint8_t default_rep_;
  std::vector<uint8_t> representations_;
};
