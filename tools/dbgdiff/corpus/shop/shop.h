// A shop's stock: what C++ programmers write every day. Items reached
// through two bases that share a virtual one, static constants and a static
// reference to an object of the class, a bit-field structure and bools in
// a class, a map of shared pointers, lambdas with captures, an exception
// thrown and caught, range-for loops.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace shop {

enum class Kind { tool, part, food };

// Every item is counted once, however many of its bases lead here.
struct Counted {
  static int made;
  int serial_;
  Counted() : serial_(++made) {}
};

struct Named : virtual Counted {
  std::string name_;
  explicit Named(const std::string &name) : name_(name) {}
  virtual ~Named() = default;
};

struct Priced : virtual Counted {
  double price_;
  explicit Priced(double price) : price_(price) {}
  virtual ~Priced() = default;
  double with_tax() const;
};

class Item : public Named, public Priced {
public:
  static const int kMaxLabels = 4;
  static constexpr unsigned kNoShelf = 2047;
  static const bool kChecked = true;
  static constexpr char kMark = 'X';
  static const Item &none;

  Item(const std::string &name, Kind kind, double price, unsigned shelf);
  std::string describe() const;
  bool on_shelf() const { return place_.shelf != kNoShelf; }
  int label(int more);
  Kind kind() const { return kind_; }
  bool fragile() const { return fragile_; }

private:
  Kind kind_;
  struct {
    unsigned tag : 4;
    unsigned live : 1;
    unsigned shelf : 11;
    int delta : 5;
  } place_;
  bool fragile_;
  bool marks_[3];
  short labels_;
};

// Asked for an item the stock does not hold.
struct Missing {
  int id_;
  std::string wanted_;
};

class Inventory {
public:
  using Sink = std::ostream;
  void add(std::shared_ptr<Item> item);
  int count(Kind kind) const;
  double total() const;
  const Item &find(const std::string &name) const;
  int report(Sink *out) const;
  std::size_t size() const { return items_.size(); }

private:
  std::map<std::string, std::shared_ptr<Item>> items_;
  std::vector<std::string> order_;
  mutable int lookups_ = 0;
};

int parse_counts(const std::string &text, std::vector<int> &into);

} // namespace shop
