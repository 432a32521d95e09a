#include "model/parts/part_rules.hpp"

#include <orxdunf1.h>

#include <cctype>
#include <string>

namespace part_rules {

namespace {

constexpr uint8_t changed = 0x08;
constexpr uint8_t unreported = 0x20;
constexpr uint8_t is_loaded = 0x40;

// The first position of each name, walking until all are found.
std::array<size_t, 4> first_of_each(const std::vector<IString> &names,
                                    const std::array<const char *, 4> &wanted) {
  std::array<size_t, 4> out;
  out.fill(no_entry);
  size_t found = 0;
  for (size_t i = 0; i < names.size() && found < wanted.size(); ++i)
    for (size_t w = 0; w < wanted.size(); ++w)
      if (out[w] == no_entry && names[i] == wanted[w]) {
        out[w] = i;
        ++found;
        break;
      }
  return out;
}

std::string folded(const IString &text, bool case_sensitive) {
  std::string out = text.str();
  if (!case_sensitive)
    for (char &c : out)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

} // namespace

uint8_t with_flags(uint8_t flags, uint8_t bits, bool &note) {
  note = false;
  if (bits == 0)
    return static_cast<uint8_t>(flags & ~(changed | unreported));
  if ((flags & changed) != 0)
    return flags;
  note = (bits & changed) != 0;
  return static_cast<uint8_t>(flags | bits);
}

uint8_t loaded(uint8_t flags, bool &note) {
  note = (flags & changed) == 0;
  return static_cast<uint8_t>(flags | is_loaded | changed);
}

uint8_t language_of(uint32_t code) {
  switch (code) {
  case 2:
    return 1;
  case 3:
    return 2;
  case 5:
    return 5;
  case 6:
    return 6;
  case 7:
    return 3;
  case 9:
    return 4;
  case 10:
    return 7;
  case 11:
    return 11;
  default:
    return 0;
  }
}

bool keeps_source(uint8_t language, size_t index, bool source_test, bool named_like_base) {
  if (source_test || language == pli_language)
    return true;
  if (language != cobol_language)
    return false;
  return index > 0 || !named_like_base;
}

std::vector<size_t> entries_named(const std::vector<Entry_Names> &entries, const IString &name,
                                  bool case_sensitive) {
  const std::string wanted = folded(name, case_sensitive);
  std::vector<size_t> out;
  for (size_t i = 0; i < entries.size(); ++i)
    if (folded(entries[i].short_name, case_sensitive) == wanted)
      out.push_back(i);
  if (!out.empty())
    return out;
  const size_t open = wanted.find('(');
  const std::string base = open == std::string::npos ? std::string() : wanted.substr(0, open);
  const std::string arguments = open == std::string::npos ? std::string() : wanted.substr(open);
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string full = folded(entries[i].full_name, case_sensitive);
    if (full == wanted) {
      out.push_back(i);
      continue;
    }
    const size_t own_open = full.find('(');
    if (own_open == std::string::npos)
      continue;
    if (full.compare(0, own_open, wanted) == 0)
      out.push_back(i);
    else if (open != std::string::npos && folded(entries[i].short_name, case_sensitive) == base &&
             full.compare(own_open, std::string::npos, arguments) == 0)
      out.push_back(i);
  }
  if (!out.empty() || wanted.empty())
    return out;
  // A C++ function named without the namespaces and classes its name begins with
  // ("FindAttribute", "XMLElement::FindAttribute" for tinyxml2::XMLElement::FindAttribute).
  const std::string tail = "::" + (open == std::string::npos ? wanted : base);
  auto ends_with = [](const std::string &text, const std::string &end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!ends_with(folded(entries[i].short_name, case_sensitive), tail))
      continue;
    const std::string full = folded(entries[i].full_name, case_sensitive);
    const size_t own_open = full.find('(');
    if (open == std::string::npos || (own_open != std::string::npos &&
                                      full.compare(own_open, std::string::npos, arguments) == 0))
      out.push_back(i);
  }
  return out;
}

size_t entry_holding(const std::vector<Entry_Extent> &entries, uint32_t section, uint32_t offset) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry_Extent &e = entries[i];
    const uint64_t end = static_cast<uint64_t>(e.start) + e.size;
    const bool holds = e.start == offset || (e.start < offset && offset < end);
    if (holds && e.section == section)
      return i;
  }
  return no_entry;
}

IString dmle_module_name() {
  const char *prefix = getFilenamePrefix(0);
  return IString::upperCase(IString(prefix != nullptr ? prefix : "") + "dmle");
}

size_t dmle_entry(const std::vector<IString> &function_names) {
  for (size_t i = 0; i < function_names.size(); ++i)
    if (function_names[i] == "_ORXDMLE")
      return i;
  return no_entry;
}

std::array<size_t, 4> hook_functions(const std::vector<IString> &function_names) {
  return first_of_each(function_names,
                       {"debug_begin", "debug_end", "debug_suspend", "debug_resume"});
}

std::array<size_t, 4> hook_variables(const std::vector<IString> &data_names) {
  return first_of_each(data_names,
                       {"debug_attached", "debug_started", "debug_call_depth", "debug_flow_value"});
}

} // namespace part_rules
