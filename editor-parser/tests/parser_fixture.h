// Test fixtures: data files, documents and a parser instance in the editor stand-in.
#ifndef PLISCAN_TESTS_PARSER_FIXTURE_H
#define PLISCAN_TESTS_PARSER_FIXTURE_H

#include "lexer_state.h"
#include "ls_instance.h"
#include "parse_common.h"
#include "pliscan.h"
#include "tessel_driver.h"
#include "test_files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fixture {

// A temporary folder, removed at the end of the test.
class TempDir {
public:
  // The name joins the process id and a per-process counter, so test programs running side by side
  // and several folders within one test don't share a path.
  TempDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("pliscan_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor, which
  // would end the whole test program.
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path &path() const { return path_; }
  std::string file(const std::string &name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

// Replaces whatever the file held. Binary mode keeps the bytes as given, and the stream closes on
// return, so the parser can open the file right after.
inline void writeFile(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A file that can't be opened gives an empty string, just as an empty file does.
inline std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds parser data files line by line.
class DataFile {
public:
  // names help group indent second levels
  DataFile &entry(const std::string &names, const std::string &group,
                  const std::string &levels = "KUB,KUB2,OS", const std::string &help = "*",
                  const std::string &indent = "*", const std::string &second = "*") {
    // The order in the file differs from the order of the parameters: help comes before the group
    // and the levels come last. So entry("EXEC", "T0") appends "EXEC * T0 * * KUB,KUB2,OS". Fields
    // are parted by blanks, so no argument may hold one.
    text_ += names + " " + help + " " + group + " " + indent + " " + second + " " + levels + "\n";
    return *this;
  }
  // Nothing is added to RAW, not even a line end, so a whole file's text can be passed in one
  // call.
  DataFile &line(const std::string &raw) {
    text_ += raw;
    return *this;
  }
  const std::string &text() const { return text_; }
  void write(const std::string &path) const { writeFile(path, text_); }

private:
  std::string text_;
};

// The vocabulary the statement tests use.
inline DataFile testVocabulary() {
  // Some words are entered under more than one group on purpose of their use in several places,
  // such as SELECT under FLO and EXEC or HANDLE under ATQ and TYF. Tests compare exact style
  // letters, so moving a word to another group can change what they expect.
  DataFile d;
  d.entry("DCL,DECLARE,DO,IF,ELSE,ON,GET,PUT,FORMAT,OPEN,PROC,PROCEDURE,ENTRY,PACKAGE,DEFAULT,"
          "DFT,DEFINE,WHEN,OTHER,OTHERWISE,NOTE",
          "T0");
  d.entry("EXEC", "T0");
  // The levels are spelled out here only to reach the later parameters: the line gets indent 3 and
  // second 0.
  d.entry("CALL,RETURN,ALLOCATE,ALLOC,FREE,SIGNAL,REVERT,STOP,GO,SELECT,END,BEGIN,LEAVE,ITERATE",
          "FLO", "KUB,KUB2,OS", "*", "3", "0");
  d.entry("CLOSE", "T2");
  d.entry("READ,WRITE,REWRITE,DELETE,LOCATE", "T1");
  d.entry("TO,BY,WHILE,UNTIL,REPEAT,UPTHRU,DOWNTHRU,LOOP,FOREVER,THEN,FILE,STRING,LINE,FLOW,ALL,"
          "SKIP,COPY,SNAP,PAGE,LIST,DATA,EDIT,TITLE,LINESIZE,PAGESIZE,SYSTEM,RANGE,DESCRIPTORS,"
          "INTO,KEY,SET,NAME,FROM,KEYTO,IN,SQL",
          "SOP");
  d.entry("STATIC,AUTOMATIC,AUTO,BASED,POINTER,PTR,STREAM,"
          "RECORD,INPUT,OUTPUT,VARYING,VARYINGZ,NONVARYING,SIGNED,UNSIGNED,EXTERNAL,EXT,INTERNAL,"
          "ALIAS,STRUCTURE,PIC,PICTURE,PRINT",
          "ATU");
  d.entry("FIXED,FLOAT,BINARY,BIN,DECIMAL,DEC,EXTERNAL,ENTRY,WHEN,OTHER,OTHERWISE,CHAR,CHARACTER,"
          "BIT,AREA,GRAPHIC,REFER,ENVIRONMENT,ENV,OPTIONS,LIKE,DEFINED,DEF,"
          "ORDINAL,HANDLE,TYPE,RETURNS,VALUE,GENERIC,INITIAL,INIT,DIMENSION,PRECISION,PREC,"
          "EXPORTS,RESERVES",
          "ATQ");
  d.entry("ENDFILE,CONVERSION,CONDITION,ERROR,ZERODIVIDE,OVERFLOW", "CON");
  d.entry("MAIN,LINKAGE,SYSTEM,REENTRANT", "OPS");
  d.entry("RECSIZE,CONSECUTIVE", "ENV");
  d.entry("SUBSTR,LENGTH,INDEX,MOD,ADDR", "BIF", "KUB,KUB2,OS", "BIFHELP");
  d.entry("HANDLE", "TYF");
  d.entry("MARGINS,OR,NOT,NAMES,LANGLVL,SOURCE", "OPT");
  d.entry("SELECT,INSERT,UPDATE", "EXEC");
  d.entry("CONSTANT", "*", "*", "CONSTHELP");
  // THREAD and DISPLAY each belong to a single level, which lets the LANGLVL test see one become
  // an extension while the other stays a keyword.
  d.entry("THREAD", "T2", "KUB2");
  d.entry("DISPLAY", "T2", "KUB");
  return d;
}

// A document and a parser instance opened through LScompCall in this process.
// A sweep of many sessions passes one folder for all (FOLDER): making and
// removing a folder each time costs milliseconds on ext4; the data file is then
// written again in place.
class Session {
public:
  explicit Session(const std::vector<std::string> &lines, const DataFile &data = testVocabulary(),
                   const std::string &options = "langlvl(kub)", const TempDir *folder = nullptr) {
    tessel::reset();
    if (folder == nullptr) {
      own_.emplace();
      folder = &*own_;
    }
    dir_ = folder;
    // A folder of its own is new, so a plain write will do; a shared one may still hold the
    // previous session's file. EXPECT is used because ASSERT returns from the function, which a
    // constructor can't do with a value.
    if (own_)
      data.write(dir_->file("qzkpprs.dat"));
    else
      EXPECT_TRUE(rewrite_file(dir_->file("qzkpprs.dat"), data.text()));
    tessel::setSearchPath({dir_->path().string()});
    tessel::setParameter(nullptr, "GLOBAL.OPTIONS.PLI", options);
    // The order of these names matters to the tests: the first has the top bit of the class word
    // and each later one the next bit down.
    tessel::setParameter(&scope_, "CLASSES",
                         "SPACE COMMENT CODE ERROR FLOW COMMENTONLY PROC INCLUDE PERCENT "
                         "EXTENSION EXEC");
    h_ = tessel::openDocument(lines);
    // The result is stored, not asserted, so that a test with a damaged data file can accept more
    // than 0.
    initResult_ = LScompCall(h_, LS_CALL_INIT, &scope_, "", &instance_);
  }
  ~Session() {
    if (instance_)
      LScompCall(h_, LS_CALL_TERM, nullptr, "", &instance_);
    tessel::reset();
  }
  // A copy would end the same instance twice, and its dir_ could point into the other session's
  // folder.
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  int command(const std::string &text, int line = 0) {
    // LINE counts from 1; the default 0 passes a null line, for commands such as ALL that name no
    // line.
    return LScompCall(h_, 4, line ? tessel::lineAt(h_, line) : nullptr, text.c_str(), &instance_);
  }
  // Valid only once LS_CALL_INIT has filled instance_, as the pointer is not checked.
  LS_INSTANCE &inst() { return *static_cast<LS_INSTANCE *>(instance_); }
  EDIT_HANDLE *handle() { return h_; }
  EDIT_LINE *line(int n) { return tessel::lineAt(h_, n); }
  std::string styles(int n) { return tessel::lineStyles(line(n)); }
  uint32_t classWord(int n) { return tessel::lineClass(line(n)); }
  int initResult() const { return initResult_; }
  const TempDir &dir() const { return *dir_; }
  const void *scope() const { return &scope_; }

private:
  // Filled only when the caller passes no folder. dir_ points either here or at the caller's
  // folder, which must then outlive the session.
  std::optional<TempDir> own_;
  const TempDir *dir_ = nullptr;
  // Only the address counts: it identifies the scope in the setParameter and LS_CALL_INIT calls.
  int scope_ = 0;
  EDIT_HANDLE *h_ = nullptr;
  void *instance_ = nullptr;
  int initResult_ = -1;
};

// Log entries that start with a prefix.
inline std::vector<std::string> logged(const std::string &prefix) {
  // The entries are copied, so the result stays usable after the log is cleared. Only the start is
  // compared, so "LoadMessage(40" would also pick up a message 401.
  std::vector<std::string> out;
  for (const std::string &e : tessel::callLog())
    if (e.rfind(prefix, 0) == 0)
      out.push_back(e);
  return out;
}

inline bool messageReported(int number) {
  // The character after the number must end it: looking for 4, the entry "LoadMessage(40, 3, 1)"
  // matches the prefix, but the "0" that follows rules it out.
  std::string prefix = "LoadMessage(" + std::to_string(number);
  for (const std::string &e : tessel::callLog())
    if (e.rfind(prefix, 0) == 0 &&
        (e.size() == prefix.size() || e[prefix.size()] == ',' || e[prefix.size()] == ')'))
      return true;
  return false;
}

// The statement's tokens as the lexer cuts them (single line documents).
inline TokenArray tokenize(Session &s) {
  LexToken start;
  start.line = nullptr;
  start.column = 1;
  // The lexer keeps its position between calls, so it is started and given its cursor before the
  // first LEX_NEXT.
  lexer(LEX_START, s.inst(), s.handle(), start);
  lexer(LEX_CURSOR, s.inst(), s.handle(), start);
  TokenArray t;
  LexToken tok;
  while (lexer(LEX_NEXT, s.inst(), s.handle(), tok) != TOK_END) {
    LS_TOKEN st;
    st.kind = tok.kind;
    st.elementClass = tok.kind;
    st.line = tok.line;
    st.column = tok.column;
    // A token without text keeps an empty one, which makes find() compare its kind character
    // instead.
    if (tok.text)
      st.text = tok.text;
    st.atCursor = tok.atCursor;
    t.push_back(st);
  }
  // Flushes the styling once the last token has been read.
  styleChar(STYLE_FLUSH, s.inst(), s.handle(), nullptr, 0, 0);
  // An empty token closes the array; find() relies on it and never looks at the last element.
  t.push_back(LS_TOKEN{});
  return t;
}

// Index of the n-th (0-based) token whose text or kind character is `what`.
inline int find(const TokenArray &t, const std::string &what, int nth = 0) {
  // Writing i + 1 < size, not i < size - 1, also copes with an empty array, where the subtraction
  // would wrap.
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    bool hit = t[i].text ? *t[i].text == what
                         : (what.size() == 1 && t[i].kind == static_cast<unsigned char>(what[0]));
    // NTH drops only on a hit: with nth = 1 the first match lowers it to 0 and the second is
    // returned.
    if (hit && nth-- == 0)
      return static_cast<int>(i);
  }
  return -1;
}

} // namespace fixture

#endif
