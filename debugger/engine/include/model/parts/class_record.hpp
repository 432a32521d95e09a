// A class of a part as the class queries know it. Nothing makes these yet:
// a part's list of them stays empty.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Part;
class Symbol_Node;

class Class_Record {
public:
  Class_Record(const Symbol_Node *key, EPDC_Part *part, uint32_t identifier)
      : key_(key), part_(part), identifier_(identifier) {}
  Class_Record(const Class_Record &) = delete;
  Class_Record &operator=(const Class_Record &) = delete;

  const Symbol_Node *key() const { return key_; }
  EPDC_Part *part() const { return part_; }
  uint32_t identifier() const { return identifier_; }
  // The two lists of related classes (0 or 1); the records are not owned.
  std::vector<Class_Record *> &related(size_t which) { return related_[which == 0 ? 0 : 1]; }

private:
  const Symbol_Node *key_;
  EPDC_Part *part_;
  uint32_t identifier_;
  std::vector<Class_Record *> related_[2];
};

// The first of the first COUNT records whose key is KEY; none when COUNT is
// not positive.
Class_Record *find_class_record(const std::vector<std::unique_ptr<Class_Record>> &records,
                                int32_t count, const Symbol_Node *key);
