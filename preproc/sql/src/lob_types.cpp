// LOB types: one structure per BLOB, CLOB or DBCLOB type in the LOB include file, and the
// locator aliases and file structures in the output, each at most once per run. The include
// file is written through the output routine and put in place at the end of the run, so a
// reader never sees half of it and a run that fails or is stopped leaves the old one.
#include "sqlpp_state.hpp"

#include "outfile.hpp"

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace sqlpp {

namespace {

std::string trimmed(const std::string &text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The include file's lines; a failing write spoils the file, which is then never put in place.
void writeInclude(SQLPP_STATE &s, const std::string &line) {
  if (!s.lob_file || s.lob_failed)
    return;
  const std::string text = std::string(s.left_less_one, ' ') + line + "\n";
  if (std::fwrite(text.data(), 1, text.size(), s.lob_file) != text.size())
    s.lob_failed = true;
}

bool openInclude(SQLPP_STATE &s) {
  auto output = std::make_shared<orx::OutputFile>();
  const int fd = output->open(kLobInclude) == 0 ? ::fcntl(output->fd(), F_DUPFD_CLOEXEC, 0) : -1;
  s.lob_file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
  if (!s.lob_file) {
    if (fd >= 0)
      ::close(fd);
    issueCode(s, -32);
    return false;
  }
  s.lob_output = std::move(output);
  s.lob_failed = false;
  return true;
}

// The text of each alias, with the blanks that put it inside the margins.
void writeAlias(SQLPP_STATE &s, int alias) {
  static const char *const kNames[] = {"BLOB", "CLOB", "DBCLOB"};
  const std::string indent(s.left_less_one > 1 ? s.left_less_one - 1 : 0, ' ');
  const char *name = kNames[alias % 3];
  if (alias < LOB_BLOB_FILE) {
    writeText(s, indent + " Define alias " + name + "_Locator fixed bin(32) unsigned;\r\n\r\n");
    return;
  }
  const std::string member = indent + "               2 ";
  writeText(s, indent + " Define structure 1 " + name + "_File,\r\n");
  writeText(s, member + "Name_Length unsigned fixed bin(32),\r\n");
  writeText(s, member + "Data_Length unsigned fixed bin(32),\r\n");
  writeText(s, member + "File_Options unsigned fixed bin(32),\r\n");
  writeText(s, member + "Name Char(255);\r\n\r\n");
}

} // namespace

void generateLobTypes(SQLPP_STATE &s, int kind, const std::string &type_name,
                      const std::string &variable, const std::string &length) {
  if (kind >= 0) {
    bool known = false;
    for (const LobType &t : s.lob_types)
      known = known || t.name == type_name;
    if (!known) {
      if (s.lob_types.empty() && !s.lob_file) {
        if (!openInclude(s))
          return;
        writeText(s, std::string(s.left_less_one, ' ') + "%include orxsqlob;\r\n");
      }
      void *block = getStorage(s, kLobTypeSize);
      if (!block) {
        issueCode(s, -83);
        return;
      }
      s.lob_types.push_back(
          {type_name.substr(0, 32), variable.substr(0, 30), length.substr(0, 10), block});
      writeInclude(s, "Define structure ");
      writeInclude(s, " 1 " + trimmed(type_name) + ",");
      writeInclude(s, "   2 Length unsigned fixed bin(32),");
      writeInclude(s, "   2 data(" + length + (kind == 2 ? ") type wchar_t;" : ") char(1);"));
    }
  }
  for (int alias = 0; alias < LOB_ALIASES; ++alias) {
    if (!s.lob_pending[alias])
      continue;
    writeAlias(s, alias);
    s.lob_pending[alias] = false;
    s.lob_done[alias] = true;
  }
}

void finishLobTypes(SQLPP_STATE &s) {
  if (s.lob_file) {
    const bool closed = std::fclose(s.lob_file) == 0;
    s.lob_file = nullptr;
    const std::shared_ptr<orx::OutputFile> output = std::move(s.lob_output);
    if (!closed || s.lob_failed || output->commit() != 0) {
      output->discard();
      issueCode(s, -32);
    }
  }
  for (const LobType &t : s.lob_types)
    freeStorage(s, t.block, kLobTypeSize);
  s.lob_types.clear();
}

} // namespace sqlpp
