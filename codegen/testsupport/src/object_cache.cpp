// Objects of C compiles kept by what they were made from.
//
// An entry is one file, CACHE_DIR/HASH.entry: a header line with the sizes
// of the key, the compiler's output and the object, then those bytes. It is
// written under a name of its own and renamed into place, so that test
// processes running at once see a whole entry or none; a hit compares the
// whole key, so two keys with the same hash only miss. The process that
// compiles holds HASH.lock meanwhile: sweeps that CTest runs side by side
// walk the same seeds, and the others wait for its entry.
#include "cgtest/object_cache.h"

#include "outfile.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cgtest {

namespace {

namespace fs = std::filesystem;

constexpr const char *entry_magic = "orx-cc-cache-entry";

// The parts of a compile command the cache needs.
struct CompileShape {
  size_t source = 0; // index of the source argument
  size_t object = 0; // index of the argument after "-o"
};

bool compile_shape(const std::vector<std::string> &command, CompileShape &shape) {
  bool compiles = false;
  size_t sources = 0, objects = 0;
  for (size_t i = 1; i < command.size(); ++i) {
    const std::string &arg = command[i];
    if (arg == "-c") {
      compiles = true;
    } else if (arg == "-o" && i + 1 < command.size()) {
      shape.object = ++i;
      ++objects;
    } else if (arg.size() > 2 && arg.compare(arg.size() - 2, 2, ".c") == 0 && arg[0] != '-') {
      shape.source = i;
      ++sources;
    }
  }
  return compiles && sources == 1 && objects == 1;
}

std::string in_dir(const std::string &cwd, const std::string &path) {
  return path.empty() || path[0] == '/' ? path : cwd + "/" + path;
}

bool read_file(const std::string &path, std::string &text) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

// The compiler program as found on PATH, with its size and time: an
// upgraded compiler keys its objects apart from the old one's.
std::string compiler_identity(const std::string &program) {
  static std::map<std::string, std::string> known;
  auto found = known.find(program);
  if (found != known.end())
    return found->second;
  std::string path = program;
  if (program.find('/') == std::string::npos) {
    const char *env = std::getenv("PATH");
    std::istringstream dirs(env ? env : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
      if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) {
        path = dir + "/" + program;
        break;
      }
  }
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  struct stat st {};
  std::string identity = program;
  if (!ec && ::stat(real.c_str(), &st) == 0)
    identity = real.string() + " " + std::to_string(st.st_size) + " " +
               std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  return known.emplace(program, identity).first->second;
}

// The key's text, or false when it cannot be had (the compile then runs
// uncached and reports what is wrong). The source is named by its file name
// only and the object not at all: the object holds neither their folders.
bool key_text(CacheKey key, const std::vector<std::string> &command, const CompileShape &shape,
              const std::string &cwd, int timeout_seconds, std::string &text) {
  std::string head = "cc-cache 1\ncompiler " + compiler_identity(command[0]) + "\n";
  for (size_t i = 1; i < command.size(); ++i) {
    if (i == shape.object || i + 1 == shape.object)
      continue;
    if (i == shape.source)
      head += "source " + fs::path(command[i]).filename().string() + "\n";
    else
      head += "arg " + command[i] + "\n";
  }
  std::string body;
  if (key == CacheKey::source) {
    head += "key source\n\n";
    if (!read_file(in_dir(cwd, command[shape.source]), body))
      return false;
  } else {
    // Without line markers, which name the folders the files were read from.
    head += "key preprocessed\n\n";
    std::string listing = command[shape.object] + ".cc-cache.i";
    std::vector<std::string> pre;
    for (size_t i = 0; i < command.size(); ++i) {
      if (command[i] == "-c") {
        pre.push_back("-E");
        pre.push_back("-P");
      } else {
        pre.push_back(i == shape.object ? listing : command[i]);
      }
    }
    RunResult r = run_program(pre, cwd, {}, true, timeout_seconds, true);
    bool read = r.exit_code == 0 && read_file(in_dir(cwd, listing), body);
    std::error_code ec;
    fs::remove(in_dir(cwd, listing), ec);
    if (!read)
      return false;
  }
  text = head + body;
  return true;
}

// FNV-1a: names the entry; the entry's key decides.
std::string key_hash(const std::string &text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  static const char hex[] = "0123456789abcdef";
  std::string name(16, '0');
  for (int i = 15; i >= 0; --i, h >>= 4)
    name[static_cast<size_t>(i)] = hex[h & 15];
  return name;
}

// The output and object of ENTRY when it was kept under KEY.
bool read_entry(const std::string &entry, const std::string &key, std::string &out,
                std::string &object) {
  std::string data;
  if (!read_file(entry, data))
    return false;
  size_t eol = data.find('\n');
  if (eol == std::string::npos)
    return false;
  std::istringstream header(data.substr(0, eol));
  std::string magic;
  size_t key_size = 0, out_size = 0, object_size = 0;
  if (!(header >> magic >> key_size >> out_size >> object_size) || magic != entry_magic)
    return false;
  size_t at = eol + 1;
  if (data.size() != at + key_size + out_size + object_size)
    return false;
  if (key_size != key.size() || data.compare(at, key_size, key) != 0)
    return false;
  out = data.substr(at + key_size, out_size);
  object = data.substr(at + key_size + out_size, object_size);
  return true;
}

bool write_file(const std::string &path, const std::string &data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << data;
  f.close();
  return !f.fail();
}

void keep_entry(const std::string &entry, const std::string &key, const std::string &out,
                const std::string &object) {
  std::error_code ec;
  static unsigned serial = 0;
  std::string part = entry + "." + std::to_string(::getpid()) + "_" + std::to_string(++serial);
  std::string data = std::string(entry_magic) + " " + std::to_string(key.size()) + " " +
                     std::to_string(out.size()) + " " + std::to_string(object.size()) + "\n" + key +
                     out + object;
  if (write_file(part, data)) {
    fs::rename(part, entry, ec);
    if (!ec)
      return;
  }
  fs::remove(part, ec);
}

// A lock older than this was left by a process that ended while compiling.
constexpr int stale_lock_seconds = 60;

// Waits while another process compiles KEY (holds LOCK); true with the
// output and object of the entry it kept. False when it failed or its lock
// is stale, and the caller compiles.
bool wait_for_entry(const std::string &lock, const std::string &entry, const std::string &key,
                    std::string &out, std::string &object) {
  for (;;) {
    if (read_entry(entry, key, out, object))
      return true;
    struct stat st {};
    if (::stat(lock.c_str(), &st) != 0)
      return read_entry(entry, key, out, object);
    if (std::time(nullptr) - st.st_mtime > stale_lock_seconds) {
      ::unlink(lock.c_str());
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

} // namespace

RunResult compile_cached(const std::string &cache_dir, CacheKey key,
                         const std::vector<std::string> &command, const std::string &cwd,
                         int timeout_seconds) {
  CompileShape shape;
  std::string text;
  if (cache_dir.empty() || !compile_shape(command, shape) ||
      !key_text(key, command, shape, cwd, timeout_seconds, text))
    return run_program(command, cwd, {}, true, timeout_seconds, true);
  std::string base = cache_dir + "/" + key_hash(text);
  std::string entry = base + ".entry", lock_path = base + ".lock";
  std::string object_path = in_dir(cwd, command[shape.object]);
  RunResult kept;
  std::string object;
  bool found = read_entry(entry, text, kept.out, object);
  int lock = -1;
  if (!found) {
    std::error_code ec;
    fs::create_directories(cache_dir, ec);
    lock = ::open(lock_path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (lock < 0 && errno == EEXIST)
      found = wait_for_entry(lock_path, entry, text, kept.out, object);
  }
  // A hit puts the kept object in place whole; where it cannot, the compiler runs as on a miss.
  if (found && orx::write_file(object_path, object.data(), object.size()) == 0) {
    kept.exit_code = 0;
    return kept;
  }
  RunResult r = run_program(command, cwd, {}, true, timeout_seconds, true);
  if (r.exit_code == 0 && read_file(object_path, object))
    keep_entry(entry, text, r.out, object);
  if (lock >= 0) {
    ::close(lock);
    ::unlink(lock_path.c_str());
  }
  return r;
}

std::string cc_cache_dir() {
  const char *dir = std::getenv("ORX_CC_CACHE");
  return dir ? dir : "";
}

} // namespace cgtest
