/*
 * Plays a stop script in gdb against a program held by qemu-i386's stub and gathers the answers
 * into one result. The actions go out as a text file, one a line; the emulator is started and
 * waited for, a relay is put between its socket and gdb's, and gdb runs to its end through the
 * shell with the helper script. The output file is then read back as one JSON record a line, where
 * the records after a stop add to that stop. A start that fails is told in the result's failures.
 */
#include "gdb_side.hpp"
#include "stub_relay.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char **environ;

namespace dbgdiff {

namespace {

// For the shell: a single quote inside closes the quoting, is written escaped and opens it again,
// so it's becomes 'it'\''s'.
std::string quoted(const std::string &text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

const char *action_word(Action::Kind kind) {
  switch (kind) {
  case Action::Kind::breakpoint:
    return "break";
  case Action::Kind::clear:
    return "clear";
  case Action::Kind::run:
    return "continue";
  case Action::Kind::step:
    return "step";
  case Action::Kind::next:
    return "next";
  case Action::Kind::finish:
    return "finish";
  case Action::Kind::stop:
    return "stop";
  case Action::Kind::locals:
    return "locals";
  case Action::Kind::print:
    return "print";
  case Action::Kind::backtrace:
    return "backtrace";
  case Action::Kind::frame:
    return "frame";
  case Action::Kind::hits:
    return "hits";
  }
  return "";
}

// A missing member reads as a null value, so its field becomes false, empty or 0. left_at is
// filled in by run_under_gdb, from an earlier record.
Place place_of(const Json &where) {
  Place place;
  place.exited = where["exited"].flag;
  place.function = where["function"].text;
  place.file = where["file"].text;
  place.line = uint32_t(where["line"].number);
  place.pc = uint32_t(where["pc"].number);
  place.depth = uint32_t(where["depth"].number);
  return place;
}

} // namespace

Socket_Folder::Socket_Folder(const std::filesystem::path &base) : folder(base) {
  // Strictly less, to leave room for the terminating null: Linux's sun_path of 108 bytes takes a
  // name of 107 characters.
  if ((base / "gdb.socket").string().size() < sizeof(sockaddr_un{}.sun_path))
    return;
  std::string pattern = "/tmp/dbgdiff-gdb-XXXXXX";
  made = ::mkdtemp(pattern.data()) != nullptr;
  if (made)
    folder = pattern;
}

// Removes the folder only when the constructor made it, never BASE. The error_code form keeps a
// failed removal from throwing out of the destructor.
Socket_Folder::~Socket_Folder() {
  std::error_code ignored;
  if (made)
    std::filesystem::remove_all(folder, ignored);
}

pid_t start_under_stub(const std::string &program, const std::vector<std::string> &arguments,
                       const std::string &folder, const std::string &socket,
                       const std::string &console, const std::vector<std::string> &environment,
                       std::string &error) {
  std::vector<std::string> words = {"qemu-i386", "-g", socket, program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // These pointers lead into the strings of words, so words must not change until the spawn is
  // done; the same holds for variables and envp.
  std::vector<char *> argv;
  for (std::string &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The child carries these out in the order added: 2 becomes a copy of 1 only after 1 is open on
  // CONSOLE, and the folder changes last, so a relative CONSOLE is opened from the caller's
  // folder.
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
  std::vector<std::string> variables = environment;
  std::vector<char *> envp;
  for (std::string &variable : variables)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  // A socket file left from an earlier run would end the wait below at once, before this emulator
  // has opened its own.
  std::filesystem::remove(socket);
  pid_t emulator = 0;
  const int spawned = posix_spawnp(&emulator, "qemu-i386", &files, nullptr, argv.data(),
                                   environment.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    error = "qemu-i386 does not start";
    return 0;
  }
  // Looked at often: the wait is part of what a session's benchmark times.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  struct stat info {};
  while (::stat(socket.c_str(), &info) != 0) {
    // WNOHANG makes this a look without waiting; when it gives the pid, the emulator is already
    // reaped and there is nothing left to kill.
    if (::waitpid(emulator, nullptr, WNOHANG) == emulator) {
      error = "qemu-i386 ended before its stub opened";
      return 0;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(emulator, SIGKILL);
      ::waitpid(emulator, nullptr, 0);
      error = "qemu-i386 opened no stub at " + socket;
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return emulator;
}

Session_Result<Gdb_Stop> run_under_gdb(const std::string &program, const Stop_Script &script,
                                       const std::string &folder,
                                       const std::vector<std::string> &environment,
                                       const std::string &helper) {
  Session_Result<Gdb_Stop> result;
  // gdb's own files beside the folder the program runs in.
  const std::filesystem::path base = std::filesystem::path(folder).parent_path() / "gdb";
  // Found from the name alone: /w/run gives /w/gdb, while /w/run/ with its last slash would give
  // /w/run/gdb.
  std::filesystem::create_directories(base);
  const Socket_Folder sockets(base);
  const std::string socket = (sockets.folder / "gdb.socket").string();
  const std::string stub = (sockets.folder / "qemu.socket").string();
  const std::string actions = (base / "gdb.actions").string();
  const std::string output = (base / "gdb.out").string();
  {
    // The block closes the file, and so writes it out whole, before gdb is started.
    std::ofstream out(actions);
    // A breakpoint with text f.c:10 and condition n > 3 becomes the line "break f.c:10 if n > 3".
    for (const Action &action : script.actions)
      out << action_word(action.kind) << (action.text.empty() ? "" : " ") << action.text
          << (action.condition.empty() ? "" : " if " + action.condition)
          << (action.until_end ? " if-running" : "") << "\n";
  }
  std::string error;
  const pid_t emulator = start_under_stub(program, script.arguments, folder, stub,
                                          (base / "gdb.console").string(), environment, error);
  if (emulator == 0) {
    result.failures.push_back("gdb: " + error);
    return result;
  }
  // gdb reads the stub's registers through the relay, which gives the x87
  // registers in the order gdb takes them.
  int status = 0;
  {
    Stub_Relay relay;
    // gdb connects to socket and the emulator listens at stub. Without a relay no gdb will come,
    // so the waiting emulator is ended here before returning.
    if (!relay.start(socket, stub, error)) {
      ::kill(emulator, SIGKILL);
      ::waitpid(emulator, nullptr, 0);
      result.failures.push_back("gdb: " + error);
      return result;
    }
    // The cd comes first, so a relative PROGRAM or HELPER is looked up from FOLDER; if it fails,
    // gdb is not run and the status is not 0.
    const std::string command = "cd " + quoted(folder) + " && DBGDIFF_SOCKET=" + quoted(socket) +
                                " DBGDIFF_ACTIONS=" + quoted(actions) +
                                " DBGDIFF_GDB_OUT=" + quoted(output) + " gdb -batch -nx -x " +
                                quoted(helper) + " " + quoted(program) + " </dev/null >" +
                                quoted((base / "gdb.log").string()) + " 2>&1";
    // This is the wait status as system() gives it, so an exit code of 1 shows as 256. The
    // emulator is killed and reaped however gdb ended.
    status = std::system(command.c_str());
    ::kill(emulator, SIGKILL);
    ::waitpid(emulator, nullptr, 0);
  }
  // No return here: the records written before gdb failed are still read.
  if (status != 0)
    result.failures.push_back("gdb: ended with status " + std::to_string(status) + ", see " +
                              (base / "gdb.log").string());

  std::ifstream in(output);
  // The stop that detail records are added to. It is null before the first stop and again after
  // each "ran" record, and details read then are dropped.
  Gdb_Stop *stop = nullptr;
  uint32_t left_at = 0;
  for (std::string line; std::getline(in, line);) {
    const Json record = parse_json(line);
    if (record.has("break") || record.has("ran") || record.has("frame")) {
      if (record["error"].kind == Json::Kind::text)
        result.failures.push_back("gdb: " + record["error"].text);
      if (record.has("ran")) {
        stop = nullptr;
        left_at = uint32_t(record["left"].number);
      }
    } else if (record.has("stop")) {
      stop = &result.stops[record["stop"].text];
      stop->place = place_of(record["where"]);
      stop->place.left_at = left_at;
    } else if (stop != nullptr && record.has("locals")) {
      // Set even for an empty list, which tells a stop without locals from one where they were not
      // asked for.
      stop->locals_asked = true;
      for (const Json &local : record["locals"].items)
        if (local.items.size() == 4)
          stop->locals.emplace_back(local.items[0].text,
                                    Gdb_Value{local.items[1], local.items[2].text});
    } else if (stop != nullptr && record.has("backtrace")) {
      stop->frames_asked = true;
      for (const Json &frame : record["backtrace"].items)
        if (frame.items.size() == 2)
          stop->frames.push_back({frame.items[0].text, uint32_t(frame.items[1].number)});
    } else if (stop != nullptr && record.has("hits")) {
      stop->hits.emplace_back(record["hits"].text, uint32_t(record["count"].number));
    } else if (stop != nullptr && record.has("print") && !stop->place.exited) {
      // Values printed once the program has exited are left out by the test above.
      stop->prints.emplace_back(record["print"].text,
                                Gdb_Value{record["value"], record["text"].text});
    }
  }
  return result;
}

} // namespace dbgdiff
