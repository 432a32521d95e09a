// The conversions around one database call: character data to ASCII and back, integers to
// native byte order and back, floating point and one-byte integers through temporaries.
#include "sqlpp_state.hpp"

namespace sqlpp {

namespace {

bool isVarying(int16_t type) { return type == 448 || type == 456; }
bool isCharacter(int16_t type) { return type == 452 || isVarying(type); }

std::string referenceText(const Reference &r) { return r.locator + r.name + r.subscript; }

std::string swap(bool to_native, bool four_bytes, const std::string &r) {
  const std::string field = four_bytes ? "INT4_N" : "INT2_N";
  const std::string native = "orxsql_emul." + field, other = "orxsql_emul." + field + "N";
  return "  ADDR(" + r + ")->" + (to_native ? native : other) + "=ADDR(" + r + ")->" +
         (to_native ? other : native) + ";\r\n";
}

std::string newTemporary(SQLPP_STATE &s) { return std::to_string(++s.temporaries); }

// The last record of the list, in list order, with this reference text.
const SQL_CONVERSION_RECORD *lastWith(const std::vector<SQL_CONVERSION_RECORD> &list,
                                      const std::string &reference) {
  const SQL_CONVERSION_RECORD *found = nullptr;
  for (const SQL_CONVERSION_RECORD &r : list)
    if (r.reference == reference)
      found = &r;
  return found;
}

bool holds(const std::vector<SQL_CONVERSION_RECORD> &list, const std::string &reference,
           int16_t type) {
  for (const SQL_CONVERSION_RECORD &r : list)
    if (r.reference == reference && r.sql_type == type)
      return true;
  return false;
}

void record(SQLPP_STATE &s, std::vector<SQL_CONVERSION_RECORD> &list, int32_t usage, int16_t type,
            const HostVariable &v, const std::string &reference,
            const std::string &temporary = "0") {
  void *block = getStorage(s, kConversionRecordSize);
  if (!block) {
    issueCode(s, -83);
    return;
  }
  SQL_CONVERSION_RECORD r;
  r.usage = usage;
  r.sql_type = type;
  r.length = v.length;
  r.bit_data = v.bit_data;
  r.temporary = temporary;
  r.reference = reference.substr(0, 255);
  r.block = block;
  list.insert(list.begin(), std::move(r));
}

std::string floatDeclaration(SQLPP_STATE &s, const std::string &n) {
  return "      Dcl orxsql_float_" + n + " float bin(53)" + (s.options.nonieee ? " ieee" : "") +
         ";\r\n\r\n";
}
std::string fixedDeclaration(const std::string &n) {
  return "      Dcl orxsql_fixed_" + n + " fixed bin(15) native;\r\n\r\n";
}

bool floatNeedsTemporary(const SQLPP_STATE &s, const HostVariable &v) {
  return v.length != 8 || s.options.nonieee;
}

} // namespace

std::string translation(bool to_ascii, bool varying, const std::string &r) {
  const std::string call = to_ascii ? "  CALL ORXPBE2A (" : "  CALL ORXPBA2E (";
  if (varying)
    return call + "ADDR(" + r + ")+2,ADDR(" + r + ")+2,CURRENTSTORAGE(" + r + ")-2);\r\n";
  return call + "ADDR(" + r + "),ADDR(" + r + "),STORAGE(" + r + "));\r\n";
}

void convertInputs(SQLPP_STATE &s) {
  SQL_STATEMENT_WORK &w = s.work;
  const SQLPP_OPTIONS &o = s.options;
  const VYN_TOKEN_LIST &list = *w.token_list;
  const int count = std::min<int>(list.used, static_cast<int>(w.references.size()));
  for (int i = 0; i < count; ++i) {
    const int32_t use = list.tokens[i].use;
    if ((use != 0 && use != 1) || !w.references[i].variable)
      continue;
    const HostVariable &v = *w.references[i].variable;
    const std::string r = referenceText(w.references[i]);
    if (!lastWith(w.input_conversions, r)) {
      const int16_t type = v.sql_type;
      if (isCharacter(type) && o.ebcdic && !v.bit_data) {
        writeText(s, translation(true, isVarying(type), r));
        record(s, w.input_conversions, use, type, v, r);
      }
      if (isVarying(type) && o.nonnative) {
        writeText(s, swap(true, false, r));
        record(s, w.input_conversions, use, 101, v, r);
      }
      if (type == 480 && floatNeedsTemporary(s, v)) {
        const std::string n = newTemporary(s);
        writeText(s, floatDeclaration(s, n) + "      orxsql_float_" + n + " = " + r + ";\r\n");
        record(s, w.input_conversions, use, type, v, r, n);
      }
      if (type == 496 && o.nonnative) {
        writeText(s, swap(true, true, r));
        record(s, w.input_conversions, use, type, v, r);
      }
      if (type == 500 && v.length == 1) {
        const std::string n = newTemporary(s);
        writeText(s, fixedDeclaration(n) + "      orxsql_fixed_" + n + " = " + r + ";\r\n");
        record(s, w.input_conversions, use, type, v, r, n);
      } else if (type == 500 && o.nonnative) {
        writeText(s, swap(true, false, r));
        record(s, w.input_conversions, use, type, v, r);
      }
    }
    if (use == 1 && i + 1 < count) {
      // The indicator goes to native order once and is recorded with the variable's odd type,
      // which nothing restores.
      ++i;
      const std::string ind = referenceText(w.references[i]);
      const HostVariable *iv = w.references[i].variable;
      if (iv && !lastWith(w.input_conversions, ind) && o.nonnative) {
        writeText(s, swap(true, false, ind));
        record(s, w.input_conversions, use, static_cast<int16_t>(v.sql_type + 1), *iv, ind);
      }
    }
  }
}

Registration prepareLiteral(SQLPP_STATE &s, int i) {
  const SQL_STATEMENT_WORK &w = s.work;
  const auto number = static_cast<uint32_t>(w.token_list->tokens[i].token);
  const size_t offset = number & 0xFFFF, length = number >> 16;
  // A piece outside the text is taken as far as the text goes.
  const std::string text = offset < w.text.size() ? w.text.substr(offset, length) : std::string();
  const std::string n = newTemporary(s);
  const std::string name = "orxsql_char_" + n;
  writeText(s, "      Dcl " + name + " char(" + std::to_string(text.size()) + ");\r\n\r\n" +
                   "      " + name + " = '" + text + "';\r\n");
  if (s.options.ebcdic)
    writeText(s, translation(true, false, name));
  return {name, std::to_string(text.size())};
}

Registration prepareRegistration(SQLPP_STATE &s, int i, bool input) {
  SQL_STATEMENT_WORK &w = s.work;
  const SQLPP_OPTIONS &o = s.options;
  Registration out;
  const Reference &ref = w.references[i];
  if (!ref.variable)
    return out;
  const HostVariable &v = *ref.variable;
  const std::string r = referenceText(ref);
  const int16_t type = v.sql_type;
  const int32_t use = w.token_list->tokens[i].use;
  if (input) {
    const SQL_CONVERSION_RECORD *c = lastWith(w.input_conversions, r);
    if (c && c->temporary != "0")
      out.value = (c->sql_type == 480 ? "orxsql_float_" : "orxsql_fixed_") + c->temporary;
  } else {
    if (type == 480 && floatNeedsTemporary(s, v)) {
      const std::string n = newTemporary(s);
      writeText(s, floatDeclaration(s, n));
      record(s, w.output_conversions, use, type, v, r, n);
      out.value = "orxsql_float_" + n;
    } else if (type == 500 && v.length == 1) {
      const std::string n = newTemporary(s);
      writeText(s, fixedDeclaration(n));
      record(s, w.output_conversions, use, type, v, r, n);
      out.value = "orxsql_fixed_" + n;
    } else if (((type == 496 || type == 500) && o.nonnative) ||
               (isCharacter(type) && o.ebcdic && !v.bit_data)) {
      record(s, w.output_conversions, use, type, v, r);
    }
    if (isVarying(type) && o.nonnative)
      record(s, w.output_conversions, use, 101, v, r);
    // The indicator stands just before its variable in the list, so the variable's conversion
    // can test it; it gets no conversion of its own.
    if (use == 3 && i + 1 < static_cast<int>(w.references.size()) && w.references[i + 1].variable)
      record(s, w.output_conversions, 2, 501, *w.references[i + 1].variable,
             referenceText(w.references[i + 1]));
  }
  if (type == 452 && w.type <= 6) {
    // The length passed is that of the text before the first blank.
    const std::string n = newTemporary(s);
    writeText(s, fixedDeclaration(n) + "      if index(" + r + ", '20'x)-1=-1 then\r\n" +
                     "        orxsql_fixed_" + n + " = length(" + r + ");\r\n" + "      else\r\n" +
                     "        orxsql_fixed_" + n + " = index(" + r + ", '20'x)-1;\r\n");
    out.length = "orxsql_fixed_" + n;
  }
  return out;
}

void restoreInputs(SQLPP_STATE &s) {
  const SQLPP_OPTIONS &o = s.options;
  for (const SQL_CONVERSION_RECORD &c : s.work.input_conversions) {
    const int16_t type = c.sql_type;
    if ((type == 500 || type == 101) && c.length != 1 && o.nonnative)
      writeText(s, swap(false, false, c.reference));
    else if (type == 496 && o.nonnative)
      writeText(s, swap(false, true, c.reference));
    else if (isCharacter(type) && o.ebcdic && !c.bit_data)
      writeText(s, translation(false, isVarying(type), c.reference));
  }
}

void convertOutputs(SQLPP_STATE &s) {
  SQL_STATEMENT_WORK &w = s.work;
  const SQLPP_OPTIONS &o = s.options;
  if (w.output_conversions.empty())
    return;
  const std::string guard = "  If " + s.sqlca_name + "." + s.sqlcode_name + " = 0 then\r\n";
  writeText(s, guard + "    Do;\r\n");
  const SQL_CONVERSION_RECORD *previous = nullptr;
  for (const SQL_CONVERSION_RECORD &c : w.output_conversions) {
    const int16_t type = c.sql_type;
    const bool assigned = type == 480 || type == 481 || (type == 500 && c.length == 1);
    if (assigned || !holds(w.input_conversions, c.reference, type)) {
      std::string text;
      if (type == 480 || type == 481)
        text = c.reference + "=orxsql_float_" + c.temporary + ";\r\n";
      else if (type == 500 && c.length == 1)
        text = c.reference + "=orxsql_fixed_" + c.temporary + ";\r\n";
      else if ((type == 500 || type == 101) && o.nonnative)
        text = swap(false, false, c.reference);
      else if (type == 496 && o.nonnative)
        text = swap(false, true, c.reference);
      else if (isCharacter(type) && o.ebcdic && !c.bit_data)
        text = translation(false, isVarying(type), c.reference);
      // A NULL result leaves the variable as it was.
      if (c.usage == 3 && previous && !text.empty())
        text = "  If " + previous->reference + " >= 0 then\r\n    Do;\r\n" + text +
               "    End;\r\n  Else;\r\n";
      if (!text.empty())
        writeText(s, text);
    }
    if (type != 101)
      previous = &c;
  }
  writeText(s, "    End;\r\n  Else;\r\n");
}

void releaseConversions(SQLPP_STATE &s) {
  for (auto *list : {&s.work.input_conversions, &s.work.output_conversions}) {
    for (const SQL_CONVERSION_RECORD &c : *list)
      freeStorage(s, c.block, kConversionRecordSize);
    list->clear();
  }
}

} // namespace sqlpp
