#include "host/host_services.hpp"

#include <orxdunf1.h>

#include <cstdlib>
#include <string>

namespace {

std::string ascii_upper(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string ascii_lower(std::string text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

} // namespace

IString Host_Services_Base::client_letter(int32_t client_type) {
  switch (client_type) {
  case 1:
  case 2:
    return "x";
  case 4:
    return "p";
  case 6:
    return "b";
  case 10:
    return "j";
  case 11:
    return "f";
  default:
    return "g";
  }
}

IString &Host_Services_Base::help_file_name(IString &result,
                                            const IString &base,
                                            int32_t client_type) {
  std::string language = ascii_lower(national_language_.str());
  if (!language.empty()) {
    static const std::string from = "vwxyz";
    static const std::string to = "efgip";
    size_t at = from.find(language[0]);
    if (at != std::string::npos)
      language[0] = to[at];
  }
  result = IString(base.str() + "dh" + client_letter(client_type).str() +
                   language + "1.hlp");
  return result;
}

IString &Host_Services_Base::information_file_name(IString &result,
                                                   const IString &base,
                                                   int32_t client_type) {
  result = IString(base.str() + "di" + client_letter(client_type).str() +
                   national_language_.str() + "1.inf");
  return result;
}

IString &Host_Services_Base::library_file_name(IString &result,
                                               const IString &code,
                                               const IString &extension) {
  result = IString(std::string(getFilenamePrefix(0)) + "d" + code.str() + "1" +
                   extension.str());
  return result;
}

void Host_Services_Base::set_locale(const IString &locale) {
  std::string text = locale.str();
  auto at = [&](size_t i) { return i < text.size() ? text[i] : ' '; };
  std::string language = ascii_upper({at(0), at(1)});
  std::string country = ascii_upper({at(3), at(4)});
  const char *letter = "";
  if (language == "JA")
    letter = "j";
  else if (language == "ZH")
    letter = country == "TW" ? "t" : country == "CN" ? "c" : "";
  else if (language == "DE")
    letter = "g";
  else if (language == "FR")
    letter = "f";
  else if (language == "IT")
    letter = "i";
  else if (language == "ES")
    letter = "e";
  else if (language == "PT")
    letter = "p";
  else if (language == "KO")
    letter = "k";
  national_language_ = letter;
}

std::optional<IString>
Host_Services_Base::prefixed_environment(const IString &name) {
  std::string prefixed =
      ascii_upper(getFilenamePrefix(0)) + "_DBG_" + name.str();
  const char *value = std::getenv(prefixed.c_str());
  if (value != nullptr && *value != '\0')
    return IString(value);
  value = std::getenv(("DEBUG_" + name.str()).c_str());
  if (value != nullptr && *value != '\0')
    return IString(value);
  return std::nullopt;
}
