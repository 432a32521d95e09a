// orxgoto: opens the file a compiler's message names at the message's line,
// through the project's edit action. A console of the project manager runs
// it with the line a person chose (Shift+click); the project is the one
// the console's action ran for (IPH.PROJECT), a relative file name is taken
// from the console's folder, where the action ran.
// Usage: orxgoto MESSAGE...
#include <orxwtrw.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Place {
  std::string file;
  unsigned long line = 0, column = 0;
};

// Digits at TEXT[AT...], their value and where they end.
std::optional<std::pair<unsigned long, size_t>> number(const std::string &text, size_t at) {
  size_t end = at;
  while (end < text.size() && end - at < 9 && text[end] >= '0' && text[end] <= '9')
    ++end;
  if (end == at)
    return std::nullopt;
  return std::make_pair(std::stoul(text.substr(at, end - at)), end);
}

// The first "FILE:LINE[:COLUMN]" of TEXT that ends in ":", "," or the text's
// end (gcc's "main.c:4:3: error: ...", "In file included from x.h:2,").
std::optional<Place> placeOf(std::string text) {
  const char *lead = "In file included from ";
  if (text.rfind(lead, 0) == 0)
    text.erase(0, std::strlen(lead));
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.erase(0, 1);
  for (size_t colon = text.find(':'); colon != std::string::npos;
       colon = text.find(':', colon + 1)) {
    if (colon == 0)
      continue;
    const auto line = number(text, colon + 1);
    if (!line)
      continue;
    size_t end = line->second;
    Place place{text.substr(0, colon), line->first, 0};
    if (end < text.size() && text[end] == ':')
      if (const auto column = number(text, end + 1)) {
        place.column = column->first;
        end = column->second;
      }
    if (end == text.size() || text[end] == ':' || text[end] == ',')
      return place;
  }
  return std::nullopt;
}

// Whether a process this one started still runs (its console's window
// among them, which lives until the person dismisses it).
bool childrenLeft() {
  const std::string me = std::to_string(::getpid());
  DIR *processes = ::opendir("/proc");
  if (processes == nullptr)
    return false;
  bool found = false;
  while (const dirent *entry = ::readdir(processes)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
      continue;
    FILE *stat = std::fopen(("/proc/" + std::string(entry->d_name) + "/stat").c_str(), "r");
    if (stat == nullptr)
      continue;
    char line[512];
    const size_t got = std::fread(line, 1, sizeof line - 1, stat);
    std::fclose(stat);
    line[got] = '\0';
    // "PID (NAME) STATE PPID ...": the name may hold blanks and parentheses.
    const char *close = std::strrchr(line, ')');
    char state = 0;
    long parent = 0;
    if (close != nullptr && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2 &&
        std::to_string(parent) == me && state != 'Z') {
      found = true;
      break;
    }
  }
  ::closedir(processes);
  return found;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: orxgoto MESSAGE...\n"
                "Opens the file a compiler's message names (\"main.c:4:3: error: ...\") at its\n"
                "line, with the edit action of the project IPH.PROJECT names.\n");
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: orxgoto MESSAGE...\n");
    return 2;
  }
  std::string message = argv[1];
  for (int i = 2; i < argc; ++i)
    message += std::string(" ") + argv[i];
  const std::optional<Place> place = placeOf(message);
  if (!place) {
    std::fprintf(stderr, "orxgoto: the line names no file and line: %s\n", message.c_str());
    return 1;
  }
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(place->file, error);
  struct stat seen {};
  if (error || ::stat(file.c_str(), &seen) != 0) {
    std::fprintf(stderr, "orxgoto: %s: %s\n", place->file.c_str(),
                 std::strerror(error ? error.value() : errno));
    return 1;
  }
  if (!S_ISREG(seen.st_mode)) {
    std::fprintf(stderr, "orxgoto: %s is not a file\n", place->file.c_str());
    return 1;
  }
  std::string name = file.lexically_normal().string();
  if (PrjEditFile(nullptr, name.data(), static_cast<uint32_t>(place->line),
                  static_cast<uint32_t>(place->column), nullptr) == 0) {
    std::fprintf(stderr, "orxgoto: no editor was started for %s\n", name.c_str());
    return 1;
  }
  // The editor's console is watched from this process: it tells the
  // editor's end and closes when dismissed, as long as this one lives.
  while (childrenLeft())
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return 0;
}
