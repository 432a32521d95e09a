// The code listing's byte columns: eight bytes a line, however long the
// instruction or the alignment fill.
#include "cgtest/support.h"

#include "objout/listing.h"
#include "select/insn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Nineteen bytes split into lines of 8, 8 and 3. The address 0000000d stands on the first line
// alone, and the other lines start with nine spaces so their bytes stay in the same columns. The
// last line is padded to full width: its five missing bytes take three spaces each, after the one
// that follows 90.
TEST(ListingColumns, EightBytesALineForLongFill) {
  cgtest::reset_all();
  lst_reset();
  std::string dir = cgtest::temp_dir() + "/listing_columns";
  std::filesystem::create_directories(dir);
  std::string name = dir + "/u.cod";
  lst_open_primary(name.c_str());
  lst_select_writers();
  uint8_t bytes[19] = {0x8d, 0x80, 0,    0,    0, 0, 0x8d, 0x80, 0,   0,
                       0,    0,    0x8d, 0x80, 0, 0, 0,    0,    0x90};
  MachInsn m{};
  m.op = I_NOP;
  lst_code_columns(0x0d, 19, bytes, &m);
  lst_append_temp_primary();
  lst_reset();
  std::ifstream in(name, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("0000000d 8d 80 00 00 00 00 8d 80 \r\n"
                      "         00 00 00 00 8d 80 00 00 \r\n"
                      "         00 00 90                "),
            std::string::npos)
      << text;
  cgtest::reset_all();
}

} // namespace
