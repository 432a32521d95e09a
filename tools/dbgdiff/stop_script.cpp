/*
 * Turns a stop script into a flat list of actions in the order written, beside the program's
 * arguments, files and folders. Each line is cut into a first word and the trimmed rest, and the
 * two together pick the branch that reads it. The first bad line sets the error and ends the
 * reading, yet what was gathered before it is still returned. A caller must therefore judge by the
 * error, which success leaves untouched, and so pass it in empty.
 */
#include "stop_script.hpp"
#include "text.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace dbgdiff {

namespace {} // namespace

Stop_Script read_stop_script(const std::string &path, std::string &error) {
  Stop_Script script;
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return script;
  }
  script.folder = std::filesystem::path(path).parent_path().string();
  // Shared by "stop" and "steps", since the results are kept by label and two stops of one name
  // would fall together.
  std::set<std::string> labels;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = trimmed(line);
    if (line.empty() || line[0] == '#')
      continue;
    const size_t space = line.find_first_of(" \t");
    const std::string word = line.substr(0, space);
    // A word alone leaves space at npos: substr(0, npos) above takes the whole line, but
    // substr(npos) would throw, so it is not called.
    const std::string rest = space == std::string::npos ? "" : trimmed(line.substr(space));
    // Only records the message; the branch that calls it must then break out of the line loop
    // itself.
    auto fail = [&](const std::string &what) {
      error = path + ":" + std::to_string(number) + ": " + what;
    };
    if (word == "args") {
      std::istringstream words(rest);
      for (std::string each; words >> each;)
        script.arguments.push_back(each);
    } else if (word == "file") {
      std::istringstream words(rest);
      std::string name, source;
      if (!(words >> name >> source)) {
        fail("file NAME SOURCE");
        break;
      }
      script.files.emplace_back(name, source);
    } else if (word == "folder" && !rest.empty()) {
      script.folders.push_back(rest);
    } else if (word == "break" && !rest.empty()) {
      // Padded, so that an "if" or "in" at either end is found too.
      const std::string padded = " " + rest + " ";
      // From "main if x > 1" the place becomes "main" and the condition "x > 1". Without an "if"
      // this is npos, and the substr below takes the whole text as the place.
      const size_t when = padded.find(" if ");
      std::string where = trimmed(padded.substr(0, when));
      std::string condition;
      if (when != std::string::npos) {
        condition = trimmed(padded.substr(when + 4));
        if (where.empty() || condition.empty()) {
          fail("break WHERE if CONDITION");
          break;
        }
      }
      std::string library;
      const std::string place = " " + where + " ";
      // Searched in the place alone, so an " in " inside the condition is left as it is.
      if (const size_t in = place.find(" in "); in != std::string::npos) {
        library = trimmed(place.substr(in + 4));
        where = trimmed(place.substr(0, in));
        if (where.empty() || library.empty() || library.find(' ') != std::string::npos) {
          fail("break WHERE in LIBRARY");
          break;
        }
      }
      script.actions.push_back({Action::Kind::breakpoint, where, "", condition, false, library});
    } else if (word == "delete" && !rest.empty()) {
      script.actions.push_back({Action::Kind::clear, rest});
    } else if (word == "continue" || word == "step" || word == "next" || word == "finish") {
      const int times = rest.empty() ? 1 : std::atoi(rest.c_str());
      // atoi gives 0 for text that starts with no number, so "step main" ends here just as "step
      // 0" does.
      if (times <= 0) {
        fail("a count of at least 1");
        break;
      }
      const Action::Kind kind = word == "continue" ? Action::Kind::run
                                : word == "step"   ? Action::Kind::step
                                : word == "next"   ? Action::Kind::next
                                                   : Action::Kind::finish;
      // A count is unrolled: "continue 3" becomes three run actions, and no action carries a
      // count.
      for (int i = 0; i < times; ++i)
        script.actions.push_back({kind, ""});
    } else if (word == "stop" && !rest.empty()) {
      std::string label = rest, function;
      if (const size_t in = rest.find(" in "); in != std::string::npos) {
        label = trimmed(rest.substr(0, in));
        function = trimmed(rest.substr(in + 4));
      }
      if (!labels.insert(label).second) {
        fail("a second stop named " + label);
        break;
      }
      script.actions.push_back({Action::Kind::stop, label, function});
    } else if (word == "steps") {
      std::istringstream words(rest);
      std::string how, label, more;
      int times = 0;
      // The last read must fail: a fourth word makes the line an error.
      if (!(words >> how >> times >> label) || (how != "next" && how != "step") || times <= 0 ||
          (words >> more)) {
        fail("steps next|step N LABEL");
        break;
      }
      bool unique = true;
      // The numbered labels go into the same set, so "steps next 3 loop" clashes with an earlier
      // "stop loop.2".
      for (int i = 1; i <= times && unique; ++i)
        unique = labels.insert(label + "." + std::to_string(i)).second;
      if (!unique) {
        fail("a second stop named " + label + ".N");
        break;
      }
      const Action::Kind kind = how == "next" ? Action::Kind::next : Action::Kind::step;
      // Each step becomes four actions, so "steps next 2 loop" adds eight: next, stop loop.1,
      // backtrace, locals, then the same with loop.2. The true is until_end.
      for (int i = 1; i <= times; ++i) {
        script.actions.push_back({kind, "", "", "", true});
        script.actions.push_back({Action::Kind::stop, label + "." + std::to_string(i)});
        script.actions.push_back({Action::Kind::backtrace, ""});
        script.actions.push_back({Action::Kind::locals, ""});
      }
    } else if (word == "backtrace" && rest.empty()) {
      script.actions.push_back({Action::Kind::backtrace, ""});
    } else if (word == "frame" && !rest.empty()) {
      // Digits only and at most four of them, so N lies between 0 and 9999; it is kept as text.
      if (rest.find_first_not_of("0123456789") != std::string::npos || rest.size() > 4) {
        fail("frame N");
        break;
      }
      script.actions.push_back({Action::Kind::frame, rest});
    } else if (word == "hits" && !rest.empty()) {
      script.actions.push_back({Action::Kind::hits, rest});
    } else if (word == "locals" && rest.empty()) {
      script.actions.push_back({Action::Kind::locals, ""});
    } else if (word == "print" && !rest.empty()) {
      script.actions.push_back({Action::Kind::print, rest});
    } else {
      // Also reached by a known word with the wrong operands, such as "break" alone or "backtrace
      // 3".
      fail("not a command: " + line);
      break;
    }
  }
  return script;
}

} // namespace dbgdiff
