// The PL/I text that replaces one compiled EXEC SQL statement, task by task.
#include "sqlpp_state.hpp"

namespace sqlpp {

namespace {

class Generator {
public:
  explicit Generator(SQLPP_STATE &s) : s_(s), w_(s.work) {}

  void run() {
    const VYN_TASK_ARRAY &tasks = w_.tasks;
    const bool first_is_section = tasks.used > 0 && tasks.tasks[0].code == 1;
    if (s_.declare_section && !first_is_section) {
      w_.tasks.used = 0;
      issueCode(s_, -317);
      return;
    }
    write(std::string(s_.indentation, ' '));
    const bool frame = tasks.used > 0 && !first_is_section;
    if (frame) {
      write("%PUSH;\r\n");
      if (!s_.options.print)
        write("%NOPRINT;\r\n");
      write("%Option Langlvl(KUB2);\r\n");
    }
    for (int i = 0; i < tasks.used && i < 8; ++i) {
      const VYN_TASK &task = tasks.tasks[i];
      switch (task.code) {
      case 0:
        write("Do;\r\n  sql_rc = Sqlgstrt(SQL_PID_STR,\r\n                    Null(),\r\n"
              "                    addr(" +
              sqlca() + "));\r\n");
        break;
      case 1:
        if (task.value == 0) {
          if (s_.declare_section)
            issueCode(s_, -317);
          s_.declare_section = true;
        } else {
          if (!s_.declare_section)
            issueCode(s_, -318);
          s_.declare_section = false;
        }
        break;
      case 3:
        s_.last_id = s_.input_id = '1';
        allocate(task.value, true);
        break;
      case 4:
        s_.last_id = s_.output_id = '2';
        allocate(task.value, false);
        break;
      case 8:
        call(task.value);
        break;
      case 9:
        for (const char id : {s_.input_id, s_.output_id})
          write(std::string("  sql_rc = Sqlgdloc(") + id + ",\r\n                    0);\r\n");
        break;
      case 10:
        if (s_.stop_done)
          s_.stop_done = false;
        else
          write("  sql_rc = Sqlgstop(Null());\r\n");
        write("End;\r\n");
        break;
      case 2:
        if (task.value == 10) {
          if (s_.options.stdsql != 1)
            writeSqlcaDeclaration(s_, "sqlca", "sqlcode");
        } else {
          writeSqldaDeclaration(s_);
        }
        break;
      case 11:
      case 12:
      case 13:
        writeWhenever(s_, task.code - 11);
        break;
      case 15:
        write("  sql_rc = SQLESTPD_API(addr(" + sqlca() + "));\r\n");
        writeSqlcaFollowUp(s_);
        break;
      default:
        break; // user SQLDAs, statement-text registration and connect are not generated here
      }
    }
    if (frame)
      write("%POP;\r\n");
  }

private:
  void write(const std::string &text) { writeText(s_, text); }

  std::string sqlca() const { return s_.sqlca_name; }

  // Digits behind the conversion's leading blanks, then one blank.
  std::string padded(int32_t value) { return numberText(s_, value) + " "; }
  std::string trimmed(int32_t value) {
    const std::string text = numberText(s_, value);
    return text.substr(text.find_first_not_of(' ')) + " ";
  }

  std::string reference(const Reference &r) const { return r.locator + r.name + r.subscript; }

  void allocate(int32_t count, bool input) {
    write(std::string("  sql_rc = Sqlgaloc(") + s_.last_id + ",\r\n                    " +
          trimmed(count) + ",\r\n                    " + trimmed(s_.statement_number) +
          ",\r\n                    Null());\r\n");
    if (input)
      convertInputs(s_);
    const bool optimize = s_.options.optimize;
    if (optimize)
      write("  If " + sqlca() + "." + s_.sqlcode_name + " = 0 then\r\n    Do;\r\n");
    const VYN_TOKEN_LIST &list = *w_.token_list;
    int32_t index = 0;
    for (int i = 0; i < list.used && index < count; ++i) {
      const int32_t use = list.tokens[i].use;
      const bool wanted = input ? (use == 0 || use == 1 || use == 8) : (use == 2 || use == 3);
      if (!wanted || i >= static_cast<int>(w_.references.size()))
        continue;
      const Reference &r = w_.references[i];
      const HostVariable *v = r.variable;
      const int16_t base = v ? v->sql_type : 0;
      const bool indicator = use == 1 || use == 3;
      const Registration prepared = prepareRegistration(s_, i, input);
      std::string length;
      if (base == 480 || base == 481)
        length = "        8";
      else if (base == 500 || base == 501)
        length = "   2";
      else if (!prepared.length.empty())
        length = prepared.length;
      else
        length = padded(v ? v->length : 0);
      const std::string value = prepared.value.empty() ? reference(r) : prepared.value;
      std::string text = std::string("      sql_rc = Sqlgstlv(") + s_.last_id +
                         ",\r\n                        " + padded(index) +
                         ",\r\n                        " + padded(base + (indicator ? 1 : 0)) +
                         ",\r\n                        " + length +
                         ",\r\n                        addr(" + value + "),\r\n";
      if (indicator && i + 1 < static_cast<int>(w_.references.size())) {
        text += "                        addr(" + reference(w_.references[i + 1]) + "),\r\n";
        ++i;
      } else {
        text += "                        Null(),\r\n";
      }
      text += "                        Null());\r\n";
      write(text);
      ++index;
    }
    if (optimize)
      write("    End;\r\n  Else;\r\n");
  }

  void call(int32_t type) {
    const int32_t k = type == 29 || type == 40 ? w_.type : w_.section;
    write("  sql_rc = Sqlgcall(" + padded(type) + ",\r\n                    " + padded(k) +
          ",\r\n                    " + s_.input_id + ",\r\n                    " + s_.output_id +
          ",\r\n                    Null());\r\n");
    s_.stop_done = true;
    write("  sql_rc = Sqlgstop(Null());\r\n");
    restoreInputs(s_);
    convertOutputs(s_);
    releaseConversions(s_);
    writeSqlcaFollowUp(s_);
  }

  SQLPP_STATE &s_;
  SQL_STATEMENT_WORK &w_;
};

} // namespace

void generateStatement(SQLPP_STATE &s) { Generator(s).run(); }

} // namespace sqlpp
