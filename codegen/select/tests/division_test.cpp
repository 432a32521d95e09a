// Division, remainder and modulus as the listing shows them.
#include "listing_lines.h"

namespace {

using namespace listing_lines;

// Builds the unit body as text: load `x`, push the divisor line, apply `op`, store into `to`.
// `divisor` is a whole instruction line without its newline, so it can be a constant or another
// load such as "load/sym sym=$y". Callers pass `.c_str()` of the returned temporary, which lives
// only until the end of the full `check_cases` call; a case table kept in a variable would need to
// own the strings.
std::string divide(const char *x, const char *divisor, const char *op, const char *to = "y") {
  return std::string("load/sym sym=$") + x + "\n" + divisor + "\n" + op +
         "/plain\nstore/sym sym=$" + to + "\n";
}

// The two constants differ only in dtype: 5 selects the signed sequences (`imul`, `idiv`, `sar`),
// 6 the unsigned ones (`mul`, `div`, `shr`).
const char *const kSigned7 = "const/value v1=7 dtype=5 size=4";
const char *const kUnsigned7 = "const/value v1=7 dtype=6 size=4";

// An arithmetic shift rounds down while division truncates towards zero, so negative dividends are
// biased first. `sar edx,01fh` makes a mask of 0 or -1, and masking it with 7 gives the bias: -9
// becomes -2, then -1 after the shift, where a bare shift would give -2. For -2 the bias is 1,
// which subtracting the mask adds directly. The remainder works on the absolute value and puts the
// sign back: -13 gives 13, 13 and 7 is 5, then -5. `divrem` shares that absolute value, and the
// first store after it takes the remainder.
TEST(Division, SignedPowersOfTwo) {
  check_cases("division_shifts",
              {
                  {"x / 8",
                   divide("x", "const/value v1=8 dtype=5 size=4", "div").c_str(),
                   {"\tmov\teax,dword ptr x", "\tmov\tedx,eax", "\tsar\tedx,01fh", "\tand\tedx,07h",
                    "\tadd\teax,edx", "\tsar\teax,03h", "\tmov\tdword ptr y,eax"}},
                  {"x / -2 subtracts the mask and shifts by one",
                   divide("x", "const/value v1=-2 dtype=5 size=4", "div").c_str(),
                   {"\tmov\teax,dword ptr x", "\tmov\tedx,eax", "\tsar\tedx,01fh", "\tsub\teax,edx",
                    "\tsar\teax", "\tneg\teax", "\tmov\tdword ptr y,eax"}},
                  {"x % 8",
                   divide("x", "const/value v1=8 dtype=5 size=4", "rem").c_str(),
                   {"\tmov\teax,dword ptr x", "\tmov\tedx,eax", "\tsar\tedx,01fh", "\txor\teax,edx",
                    "\tsub\teax,edx", "\tand\teax,07h", "\txor\teax,edx", "\tsub\teax,edx",
                    "\tmov\tdword ptr y,eax"}},
                  {"x / 8 and x % 8 at once",
                   "load/sym sym=$x\nconst/value v1=8 dtype=5 size=4\ndivrem/plain\nstore/sym "
                   "sym=$y\nstore/sym sym=$x\n",
                   {"\tmov\teax,dword ptr x", "\tmov\tedx,eax", "\tsar\tedx,01fh", "\txor\teax,edx",
                    "\tsub\teax,edx", "\tmov\tecx,eax", "\tshr\teax,03h", "\txor\teax,edx",
                    "\tsub\teax,edx", "\tand\tecx,07h", "\txor\tecx,edx", "\tsub\tecx,edx",
                    "\tmov\tdword ptr y,ecx", "\tmov\tdword ptr x,eax"}},
              });
}

// The quotient is the high half of a multiplication, shifted. As a signed operand 0x92492493 is
// negative, so the dividend is added back; adding the sign bit then rounds towards zero. For x =
// -7 the high half is 2, plus -7 is -5, shifted -2, plus 1 is -1. Unsigned 7 needs a 33-bit
// multiplier: the addition supplies its top bit and `rcr` shifts the carry in while halving. In `u
// % 7` the two `lea` form q*3, then q + q*3*2 = q*7.
TEST(Division, ReciprocalsWhenOptimising) {
  check_cases(
      "division_reciprocals",
      {
          {"signed x / 7: M = 0x92492493, s = 2",
           divide("x", kSigned7, "div").c_str(),
           {"\tmov\tecx,dword ptr x", "\tmov\teax,092492493h", "\timul\tecx", "\tadd\tedx,ecx",
            "\tsar\tedx,02h", "\tmov\teax,edx", "\tshr\teax,01fh", "\tadd\tedx,eax",
            "\tmov\tdword ptr y,edx"}},
          {"unsigned u / 7 adds the dividend and rotates the carry back",
           divide("u", kUnsigned7, "div", "u").c_str(),
           {"\tmov\tecx,dword ptr u", "\tmov\teax,024924925h", "\tmul\tecx", "\tadd\tedx,ecx",
            "\trcr\tedx", "\tshr\tedx,02h", "\tmov\tdword ptr u,edx"}},
          {"unsigned u / 10 multiplies the variable in memory",
           divide("u", "const/value v1=10 dtype=6 size=4", "div", "u").c_str(),
           {"\tmov\teax,0cccccccdh", "\tmul\tdword ptr u", "\tshr\tedx,03h",
            "\tmov\tdword ptr u,edx"}},
          {"unsigned u % 7 subtracts the quotient times 7",
           divide("u", kUnsigned7, "rem", "u").c_str(),
           {"\tmov\tecx,dword ptr u", "\tmov\teax,024924925h", "\tmul\tecx", "\tadd\tedx,ecx",
            "\trcr\tedx", "\tshr\tedx,02h", "\tmov\teax,edx", "\tmov\tedx,eax",
            "\tlea\teax,dword ptr [eax+eax*02h]", "\tlea\teax,dword ptr [edx+eax*02h]",
            "\tsub\tecx,eax", "\tmov\tdword ptr u,ecx"}},
      },
      unit_text(5, "", 2));
}

// The dividend is the pair edx:eax, so edx must be set first: `cdq` extends the sign for `idiv`,
// and zero serves for `div`. Neither instruction takes an immediate, hence the constant in ecx.
// The quotient comes back in eax, the remainder in edx.
TEST(Division, DivAndIdiv) {
  check_cases("division_inline", {
                                     {"signed x / 7 without optimising",
                                      divide("x", kSigned7, "div").c_str(),
                                      {"\tmov\tecx,07h", "\tmov\teax,dword ptr x", "\tcdq\t",
                                       "\tidiv\tecx", "\tmov\tdword ptr y,eax"}},
                                     {"unsigned u % 7 clears edx",
                                      divide("u", kUnsigned7, "rem", "u").c_str(),
                                      {"\tmov\tecx,07h", "\tmov\teax,dword ptr u", "\txor\tedx,edx",
                                       "\tdiv\tecx", "\tmov\tdword ptr u,edx"}},
                                     {"a divisor in memory is divided by directly",
                                      divide("x", "load/sym sym=$y", "div").c_str(),
                                      {"\tmov\teax,dword ptr x", "\tcdq\t", "\tidiv\tdword ptr y",
                                       "\tmov\tdword ptr y,eax"}},
                                 });
}

// A constant divisor of 0 is not folded away: the division is left to fault
// at run time, and the back end warns (message 22 for a division, 23 for a
// remainder; return code 4).
TEST(Division, ConstantZeroDivisorIsLeftToFaultWithAWarning) {
  // Both operations expect the same code up to the store, which takes eax for the quotient and edx
  // for the remainder.
  const struct {
    const char *op;
    const char *message;
    std::vector<std::string> lines;
  } cases[] = {
      {"div",
       "4022",
       {"\tmov\tecx,0h", "\tmov\teax,dword ptr x", "\tcdq\t", "\tidiv\tecx",
        "\tmov\tdword ptr y,eax"}},
      {"rem",
       "4023",
       {"\tmov\tecx,0h", "\tmov\teax,dword ptr x", "\tcdq\t", "\tidiv\tecx",
        "\tmov\tdword ptr y,edx"}},
  };
  std::string dir = cgtest::temp_dir() + "/division_zero";
  std::filesystem::create_directories(dir);
  for (const auto &c : cases) {
    wcb::UnitFiles files;
    std::string error;
    // The back end reads the files written here, so a failure ends the test instead of running it
    // on missing input.
    ASSERT_TRUE(wcb::assemble(kUnit + divide("x", "const/value v1=0 dtype=5 size=4", c.op) +
                                  "ret/plain\nexit/plain\n",
                              files, error))
        << error;
    ASSERT_TRUE(wcb::write_files(dir + "/u", files));
    auto r = cgtest::run_program({cgtest::bin_dir() + "/backend", "-F", "u", "-S", "u.pli", "-T",
                                  "S", "-I", "0", "-A", "u.asm"},
                                 dir);
    EXPECT_EQ(r.exit_code, 4) << c.op << ": " << r.out;
    EXPECT_NE(r.out.find(std::string("warning VUX") + c.message), std::string::npos)
        << c.op << ": " << r.out;
    std::ifstream in(dir + "/u.asm", std::ios::binary);
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
      // The file is opened in binary mode, so a carriage return may end the line; without it the
      // comparison is the same for either line ending.
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      if (line == "\tpop\tebp")
        break;
      if (inside)
        lines.push_back(line);
      // Set after the line has been handled, so the frame set-up itself stays out of `lines`. Only
      // what lies between it and `pop ebp` is compared; if the set-up is never found, `lines`
      // stays empty and the comparison fails.
      inside = inside || line == "\tmov\tebp,esp";
    }
    EXPECT_EQ(lines, c.lines) << c.op;
  }
}

// A negative remainder gets |divisor| added, chosen by its sign mask.
TEST(Division, NonNegativeModulus) {
  // `idiv` gives a remainder with the dividend's sign. For -7 mod -3 it is -1; the divisor's
  // absolute value 3, masked by the remainder's sign, is added to give 2. A remainder of zero or
  // more has mask 0 and is unchanged. The divisor is held in ecx because it is needed again after
  // the division.
  check_cases("division_modulus",
              {
                  {"x mod y",
                   divide("x", "load/sym sym=$y", "mod").c_str(),
                   {"\tmov\tecx,dword ptr y", "\tmov\teax,dword ptr x", "\tcdq\t", "\tidiv\tecx",
                    "\tmov\teax,ecx", "\tsar\teax,01fh", "\txor\tecx,eax", "\tsub\tecx,eax",
                    "\tmov\teax,edx", "\tsar\teax,01fh", "\tand\teax,ecx", "\tadd\tedx,eax",
                    "\tmov\tdword ptr y,edx"}},
                  {"unsigned u mod 7 is the remainder",
                   divide("u", kUnsigned7, "mod", "u").c_str(),
                   {"\tmov\tecx,07h", "\tmov\teax,dword ptr u", "\txor\tedx,edx", "\tdiv\tecx",
                    "\tmov\tdword ptr u,edx"}},
              });
}

} // namespace
