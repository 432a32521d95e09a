// The PL/I text that replaces one compiled EXEC SQL statement, task by task.
#include "sqlpp_state.hpp"

#include <cstdlib>

namespace sqlpp {

namespace {

// Works for one statement and holds nothing but references. What must outlast the statement, such
// as declare_section, is kept in SQLPP_STATE.
class Generator {
public:
  explicit Generator(SQLPP_STATE &s) : s_(s), w_(s.work) {}

  void run() {
    const VYN_TASK_ARRAY &tasks = w_.tasks;
    const bool first_is_section = tasks.used > 0 && tasks.tasks[0].code == 1;
    // Inside an open declare section the statement must start with a section task. Otherwise the
    // task list is emptied and no text is written.
    if (s_.declare_section && !first_is_section) {
      w_.tasks.used = 0;
      issueCode(s_, -317);
      return;
    }
    write(std::string(s_.indentation, ' '));
    // %PUSH saves the compiler's listing and language settings and the closing %POP brings them
    // back, so %NOPRINT and Langlvl(KUB2) do not reach the user's own code. Section tasks go
    // without this frame.
    const bool frame = tasks.used > 0 && !first_is_section;
    if (frame) {
      write("%PUSH;\r\n");
      if (!s_.options.print)
        write("%NOPRINT;\r\n");
      write("%Option Langlvl(KUB2);\r\n");
    }
    // At most 8 tasks are read, even if used is larger.
    for (int i = 0; i < tasks.used && i < 8; ++i) {
      const VYN_TASK &task = tasks.tasks[i];
      switch (task.code) {
      // Opens a Do group that stays open across the tasks that follow. Task 10 writes the matching
      // End, so a list with one of the two needs the other.
      case 0:
        write("Do;\r\n  sql_rc = Sqlgstrt(SQL_PID_STR,\r\n                    Null(),\r\n"
              "                    addr(" +
              sqlca() + "));\r\n");
        break;
      case 1:
        // Value 0 opens the section and any other value closes it. A second opening gives -317 and
        // a closing without an opening gives -318; the flag still ends up as the task asked.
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
        // The id has to be set before allocate, which writes last_id into its calls. input_id and
        // output_id keep the ids for the later Sqlgcall and Sqlgdloc.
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
        // call has already written Sqlgstop when stop_done is set, so a second one is left out and
        // the flag is reset for the next statement.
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
        // Maps tasks 11, 12 and 13 to the conditions 0, 1 and 2 of writeWhenever.
        writeWhenever(s_, task.code - 11);
        break;
      case 15:
        write("  sql_rc = SQLESTPD_API(addr(" + sqlca() + "));\r\n");
        writeSqlcaFollowUp(s_);
        break;
      case 5:
        statementText(task.value);
        break;
      case 6:
      case 7:
        // userSqlda sets last_id to '3' even when it finds no variable, and that id then replaces
        // the input or output id which call passes on.
        userSqlda(task.value);
        (task.code == 6 ? s_.input_id : s_.output_id) = s_.last_id;
        break;
      case 14:
      case 16:
        connect(task.value, task.code == 14 ? "88" : "83");
        break;
      case 17:
        nameField(task.value);
        break;
      default:
        break;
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
  // The same number without the leading blanks: 3 becomes the digit and one blank.
  std::string trimmed(int32_t value) {
    const std::string text = numberText(s_, value);
    return text.substr(text.find_first_not_of(' ')) + " ";
  }

  std::string reference(const Reference &r) const { return r.locator + r.name + r.subscript; }

  void allocate(int32_t count, bool input) {
    write(std::string("  sql_rc = Sqlgaloc(") + s_.last_id + ",\r\n                    " +
          trimmed(count) + ",\r\n                    " + trimmed(s_.statement_number) +
          ",\r\n                    Null());\r\n");
    // Input conversions are written before the values are registered, so that the Sqlgstlv calls
    // below can name the converted data.
    if (input)
      convertInputs(s_);
    const bool optimize = s_.options.optimize;
    // The registrations are put in a group that runs when the SQLCODE field is 0.
    if (optimize)
      write("  If " + sqlca() + "." + s_.sqlcode_name + " = 0 then\r\n    Do;\r\n");
    const VYN_TOKEN_LIST &list = *w_.token_list;
    int32_t index = 0;
    // i walks the token list while index numbers the registered variables, and the two drift
    // apart. With uses 0, 1 and an indicator entry and a count of 2, entry 0 gets index 0, entry 1
    // gets index 1, and entry 2 supplies the indicator address of entry 1.
    for (int i = 0; i < list.used && index < count; ++i) {
      const int32_t use = list.tokens[i].use;
      // Uses 0, 1 and 8 are inputs, 2 and 3 outputs. Uses 1 and 3 are followed by an indicator
      // entry, and 8 is a literal.
      const bool wanted = input ? (use == 0 || use == 1 || use == 8) : (use == 2 || use == 3);
      if (wanted && use == 8) {
        literal(i, index++);
        continue;
      }
      if (!wanted || i >= static_cast<int>(w_.references.size()))
        continue;
      const Reference &r = w_.references[i];
      const HostVariable *v = r.variable;
      // Without a variable the type and the fallback length are both 0.
      const int16_t base = v ? v->sql_type : 0;
      const bool indicator = use == 1 || use == 3;
      const Registration prepared = prepareRegistration(s_, i, input);
      std::string length;
      // Types 480 and 500 have fixed lengths of 8 and 2 here, in line with what hostNumber
      // registers. For other types a prepared length goes before the declared one.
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
      // The type is written one higher to announce an indicator, so 500 becomes 501. The next
      // entry is the indicator itself, and the extra step of i keeps it from being registered as a
      // value.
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

  // A literal input: registered as CHAR through the temporary that holds it.
  void literal(int i, int32_t index) {
    const Registration prepared = prepareLiteral(s_, i);
    write(std::string("      sql_rc = Sqlgstlv(") + s_.last_id + ",\r\n                        " +
          padded(index) + ",\r\n                        " + padded(452) +
          ",\r\n                        " + padded(std::atoi(prepared.length.c_str())) +
          ",\r\n                        addr(" + prepared.value +
          "),\r\n                        Null(),\r\n                        Null());\r\n");
  }

  void call(int32_t type) {
    // Types 29 and 40 pass the statement's type where the others pass its section number.
    const int32_t k = type == 29 || type == 40 ? w_.type : w_.section;
    write("  sql_rc = Sqlgcall(" + padded(type) + ",\r\n                    " + padded(k) +
          ",\r\n                    " + s_.input_id + ",\r\n                    " + s_.output_id +
          ",\r\n                    Null());\r\n");
    s_.stop_done = true;
    write("  sql_rc = Sqlgstop(Null());\r\n");
    // The order matters: the inputs may go back to their former state only after the call has used
    // them, and the conversion records must exist until both directions have been written.
    restoreInputs(s_);
    convertOutputs(s_);
    releaseConversions(s_);
    writeSqlcaFollowUp(s_);
  }

  // The reference of the token-list entry that holds host variable NUMBER.
  const Reference *byNumber(int32_t number) const {
    for (const Reference &r : w_.references)
      if (r.variable && r.variable->number == number)
        return &r;
    return nullptr;
  }

  void statementText(int32_t number) {
    const Reference *r = byNumber(number);
    if (!r)
      return;
    const HostVariable &v = *r->variable;
    const std::string ref = reference(*r);
    const bool varying = v.sql_type == 448 || v.sql_type == 456;
    std::string t;
    if (varying || v.sql_type == 452) {
      if (s_.options.ebcdic && !v.bit_data)
        t += translation(true, varying, ref);
      // The length is taken before the next assignment rewrites the two-byte prefix, because
      // length() of a varying string reads that prefix.
      t += "  orxsql_fixed = length(" + ref + ");\r\n";
      if (varying && s_.options.nonnative)
        t += "  ADDR(" + ref + ")->orxsql_emul.INT2_N=ADDR(" + ref + ")->orxsql_emul.INT2_NN;\r\n";
    } else {
      t += "  orxsql_fixed = storage(" + ref + ");\r\n";
    }
    write(t);
    // Restored after the call with the other input variables.
    if ((varying || v.sql_type == 452) && s_.options.ebcdic && !v.bit_data)
      recordInput(v, v.sql_type, ref);
    // recordInput inserts at the front, so a variable with both changes has its 101 record ahead
    // of the translation record, the reverse of the order in which the changes were made.
    if (varying && s_.options.nonnative)
      recordInput(v, 101, ref);
    write("  sql_rc = Sqlgstls(orxsql_fixed,\r\n                    " +
          (varying ? "pointeradd(addr(" + ref + "),2)" : "addr(" + ref + ")") +
          ",\r\n                    Null());\r\n");
  }

  void recordInput(const HostVariable &v, int16_t type, const std::string &ref) {
    void *block = getStorage(s_, kConversionRecordSize);
    if (!block) {
      // Without storage the error is issued and no record is added, so the list holds no entry
      // with a null block.
      issueCode(s_, -83);
      return;
    }
    SQL_CONVERSION_RECORD c;
    c.usage = 0;
    c.sql_type = type;
    c.length = v.length;
    c.bit_data = v.bit_data;
    c.reference = ref.substr(0, 255);
    c.block = block;
    w_.input_conversions.insert(w_.input_conversions.begin(), std::move(c));
  }

  // The id '3' matches the 3 in Sqlgusda below. With emulation on, the call gets a copy of the
  // SQLDA, so translating sqldaid and the sqlname entries leaves the user's structure unchanged.
  // The Begin written for the copy is still open on return; the three sqlda_ fields record what
  // was copied.
  void userSqlda(int32_t number) {
    s_.last_id = '3';
    const Reference *r = byNumber(number);
    if (!r)
      return;
    const std::string &p = r->locator, &q = r->subscript, &name = r->variable->name;
    // The structure the SQLDA belongs to, as the table names it.
    HostVariable *record = nullptr;
    const std::string qualified = qualifiedName(s_, number, record);
    const std::string whole = qualified.empty() ? reference(*r) : p + qualified + q;
    std::string t;
    if (s_.emulation) {
      const std::string twin = "orxsqldaptr->" + name;
      t += "  Begin options(inline);\r\n  dcl 1 " + name + " aligned native based like " + p +
           whole + ";\r\n  dcl orxsqldac char(cstg(" + whole +
           "));\r\n  orxsqldaptr = addr(orxsqldac);\r\n  " + twin + "=" + whole + ";\r\n";
      if (s_.options.ebcdic)
        t += translation(true, false, twin + ".sqldaid") + "  Do orxsqldactr = 1 to " + twin +
             ".sqln;\r\n" + translation(true, true, twin + ".sqlname(orxsqldactr)") + "  End;\r\n";
      s_.sqlda_copied = true;
      s_.sqlda_reference = whole;
      s_.sqlda_name = name;
    }
    t += "  sql_rc = Sqlgusda(3,\r\n                    addr(";
    if (s_.emulation)
      t += "orxsqldaptr->" + name;
    else
      t += (p.empty() ? "" : p + "\r\n                    ") + name +
           (q.empty() ? "" : "\r\n                    " + q);
    t += ")\r\n,\r\n                    Null());\r\n";
    write(t);
  }

  // The part of the statement text the value points at (offset low, length high).
  std::string statementPart(int32_t value) const {
    // A value of 0x00050010 means offset 16 and length 5. An offset at or past the end gives an
    // empty string, and substr shortens a length that runs over. The unsigned cast keeps a large
    // length from turning negative in the shift.
    const size_t at = static_cast<uint32_t>(value) & 0xFFFF;
    const size_t length = (static_cast<uint32_t>(value) >> 16) & 0xFFFF;
    return at < w_.text.size() ? w_.text.substr(at, length) : std::string();
  }

  void nameField(int32_t value) {
    w_.name_field = statementPart(value).substr(0, 256);
    // The field is exactly 256 characters here, blank-filled, while connect stores its name
    // without padding.
    w_.name_field.resize(256, ' ');
  }

  void connect(int32_t value, const char *kind) {
    std::string name = statementPart(value).substr(0, 256);
    w_.name_field = name;
    const Reference *d = nullptr;
    if (w_.token_list->used > 0 && !w_.references.empty() && w_.references[0].variable)
      d = &w_.references[0];
    const bool ebcdic = s_.options.ebcdic;
    std::string length, argument, t;
    bool varying = false;
    if (d) {
      const std::string ref = reference(*d);
      varying = d->variable->sql_type == 448 || d->variable->sql_type == 456;
      // The first blank ends the name: for a name of 6 characters in a field of 8, index gives 7
      // and the length is 6. With no blank, index gives 0, the result is -1 and the full length is
      // used. This runs before the translation, because it looks for the blank in the variable's
      // original code, '40'x for EBCDIC.
      t += "  orxsql_fixed=index(" + ref + (ebcdic ? ", '40'x) - 1;\r\n" : ", '20'x) - 1;\r\n") +
           "  If orxsql_fixed = -1 then\r\n    orxsql_fixed = length(" + ref + ");\r\n  Else;\r\n";
      if (ebcdic)
        t += translation(true, varying, ref);
      length = "orxsql_fixed";
      argument = ref;
    } else {
      length = std::to_string(name.size());
      // A hexadecimal constant keeps the exact bytes of the name, whatever character code the
      // compiler uses for quoted text. The bytes 0x41 and 0x42 become '4142'X.
      if (ebcdic) {
        static const char digits[] = "0123456789ABCDEF";
        argument = "'";
        for (size_t i = 0; i < name.size() && i < 14563; ++i) {
          const auto c = static_cast<unsigned char>(name[i]);
          argument += digits[c >> 4];
          argument += digits[c & 15];
        }
        argument += "'X";
      } else {
        argument = "'" + name + "'";
      }
    }
    t += "  sql_rc = SQLESTRD_API(0,\r\n                    " + length +
         ",\r\n                    " + kind + ",\r\n                    addr(" + sqlca() +
         "),\r\n                    Null(),\r\n                    " + argument + ");\r\n";
    // Translated back right after the call, since connect makes no input record from which the
    // variable could be restored later.
    if (d && ebcdic)
      t += translation(false, varying, reference(*d));
    write(t);
    writeSqlcaFollowUp(s_);
  }

  SQLPP_STATE &s_;
  SQL_STATEMENT_WORK &w_;
};

} // namespace

void generateStatement(SQLPP_STATE &s) { Generator(s).run(); }

} // namespace sqlpp
