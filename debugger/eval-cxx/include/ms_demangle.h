// Decoder of the other vendor's decorated C++ names ("?f@@YAHH@Z") into symbol records.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The qualifying scope of a name.
class MS_Qualifier {
public:
  // One component: the full text (Foo<int>) and the bare name (Foo).
  struct Component {
    std::unique_ptr<char[]> full;
    std::unique_ptr<char[]> bare;
  };

  MS_Qualifier(std::unique_ptr<char[]> text, bool collect, std::vector<Component> components);
  virtual ~MS_Qualifier();

  // The scope as written in C++ (A::B::C); null when no scope was read.
  const char *text() const { return text_.get(); }
  // Components, innermost first; kept only when collecting.
  int32_t count() const { return static_cast<int32_t>(components_.size()); }
  bool collect() const { return collect_; }
  const char *full(int32_t i) const { return components_.at(static_cast<size_t>(i)).full.get(); }
  const char *bare(int32_t i) const { return components_.at(static_cast<size_t>(i)).bare.get(); }

private:
  std::unique_ptr<char[]> text_;
  bool collect_;
  std::vector<Component> components_;
};

// A decoded symbol. msDemangle makes it; the caller releases it with destroy(3).
class MS_Symbol {
public:
  static constexpr uint8_t Kind = 0;

  explicit MS_Symbol(std::unique_ptr<char[]> text);
  MS_Symbol(const MS_Symbol &) = delete;
  MS_Symbol &operator=(const MS_Symbol &) = delete;

  // Bit 0 of FLAGS frees the object; without it only the owned texts are released.
  virtual void destroy(int flags);
  virtual uint8_t kind() const;
  // The full declaration text.
  virtual const char *text() const;

protected:
  virtual ~MS_Symbol();
  virtual void release();

private:
  std::unique_ptr<char[]> text_;
};

// A special compiler symbol (A::virtual-fn-table-ptr).
class MS_Special : public MS_Symbol {
public:
  static constexpr uint8_t Kind = 5;
  using MS_Symbol::MS_Symbol;
  uint8_t kind() const override;
};

// A variable; its text holds the bare name without scope.
class MS_Variable : public MS_Symbol {
public:
  static constexpr uint8_t Kind = 7;
  MS_Variable(std::unique_ptr<char[]> text, std::unique_ptr<char[]> name);
  uint8_t kind() const override;
  const char *name() const { return name_ ? name_.get() : ""; }

protected:
  void release() override;

private:
  std::unique_ptr<char[]> name_;
};

// A data member of a class.
class MS_DataMember : public MS_Variable {
public:
  static constexpr uint8_t Kind = 1;
  enum Attribute : uint8_t { Const = 1, Static = 2, Volatile = 4 };
  MS_DataMember(std::unique_ptr<char[]> text, std::unique_ptr<char[]> name,
                std::unique_ptr<MS_Qualifier> qualifier, uint8_t attributes);
  uint8_t kind() const override;
  const MS_Qualifier *qualifier() const { return qualifier_.get(); }
  uint8_t attributes() const { return attributes_; }

protected:
  void release() override;

private:
  std::unique_ptr<MS_Qualifier> qualifier_;
  uint8_t attributes_;
};

// The pieces of a function declaration.
struct MS_FunctionParts {
  std::unique_ptr<char[]> name;
  std::unique_ptr<char[]> returnType; // the return type text, ending in its blank ("int ")
  std::unique_ptr<char[]> callingConvention;
  bool argumentsKept = false;
  std::unique_ptr<char[]> argumentText;           // "(int,char *)"
  std::vector<std::unique_ptr<char[]>> arguments; // only when kept
};

class MS_Function : public MS_Symbol {
public:
  static constexpr uint8_t Kind = 2;
  MS_Function(std::unique_ptr<char[]> text, MS_FunctionParts parts);
  uint8_t kind() const override;
  const char *name() const { return textOf(parts_.name); }
  const char *returnType() const { return textOf(parts_.returnType); }
  const char *callingConvention() const { return textOf(parts_.callingConvention); }
  bool argumentsKept() const { return parts_.argumentsKept; }
  int32_t argumentCount() const { return static_cast<int32_t>(parts_.arguments.size()); }
  const char *argumentText() const { return textOf(parts_.argumentText); }
  const char *argument(int32_t i) const {
    return parts_.arguments.at(static_cast<size_t>(i)).get();
  }

protected:
  void release() override;

private:
  static const char *textOf(const std::unique_ptr<char[]> &p) { return p ? p.get() : ""; }
  MS_FunctionParts parts_;
};

class MS_MemberFunction : public MS_Function {
public:
  static constexpr uint8_t Kind = 3;
  enum Attribute : uint8_t { Static = 2 };
  MS_MemberFunction(std::unique_ptr<char[]> text, MS_FunctionParts parts,
                    std::unique_ptr<MS_Qualifier> qualifier, uint8_t attributes);
  uint8_t kind() const override;
  const MS_Qualifier *qualifier() const { return qualifier_.get(); }
  uint8_t attributes() const { return attributes_; }

protected:
  void release() override;

private:
  std::unique_ptr<MS_Qualifier> qualifier_;
  uint8_t attributes_;
};

// The bare name of a data member, function or member function (kinds 1 to 3); null otherwise.
const char *msBareName(const MS_Symbol &symbol);

// Option bits of msDemangle.
enum : uint32_t { MS_KeepArguments = 8, MS_CollectScopes = 16 };

// Decodes NAME. REST receives the position just behind the last character read; on a
// refused name the result is null and REST is left alone (except for names that are
// not decorated at all, where it receives NAME).
MS_Symbol *msDemangle(const char *name, const char **rest, uint32_t options);

struct MS_SymbolDestroy {
  void operator()(MS_Symbol *symbol) const { symbol->destroy(3); }
};
using MS_SymbolPtr = std::unique_ptr<MS_Symbol, MS_SymbolDestroy>;
