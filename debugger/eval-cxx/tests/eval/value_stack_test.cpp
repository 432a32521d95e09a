// The value stack and its error codes.
#include "eval_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orx::cx {
namespace {

// Exercises the evaluator's value stack: creating, pushing, popping and clearing items, the error
// left by an empty pop, and the trace text these operations write.
class CxValueStack : public EvalTest {};

TEST_F(CxValueStack, NewItemsAreZeroFilled) {
  ItemPtr empty = stackItemNew(0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->value, nullptr);
  EXPECT_EQ(empty->valueClass, 0u);
  ItemPtr sized = stackItemNew(16);
  ASSERT_TRUE(sized && sized->value);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(sized->value[i], 0);
  EXPECT_EQ(evalError(), 0u);
}

TEST_F(CxValueStack, PopsInReverseOrderThenFailsWithFourteen) {
  for (uint32_t i = 1; i <= 3; ++i) {
    ItemPtr item = stackItemNew(0);
    item->address = i;
    stackPush(std::move(item));
  }
  for (uint32_t i = 3; i >= 1; --i) {
    ItemPtr item = stackPop();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->address, i);
    EXPECT_EQ(item->next, nullptr);
  }
  // A value other than 14 beforehand proves that the failing pop sets the code itself.
  evalError() = 7; // overwritten by the empty pop
  EXPECT_EQ(stackPop(), nullptr);
  EXPECT_EQ(evalError(), 14u);
}

TEST_F(CxValueStack, ClearFreesADeepStack) {
  // Deep enough that freeing the chain by one nested call per item could exhaust the call stack.
  for (int i = 0; i < 200000; ++i)
    stackPush(stackItemNew(4));
  stackClear();
  EXPECT_EQ(evalState().stackTop, nullptr);
}

TEST_F(CxValueStack, TraceLinesOfEachOperation) {
  std::string pattern = (std::filesystem::temp_directory_path() / "cxstackXXXXXX").string();
  const std::filesystem::path folder = mkdtemp(pattern.data());
  const auto file = folder / "t";
  setenv("DEBUGCX", "MEMORY", 1);
  setenv("DEBUGCX_FILE", file.c_str(), 1);
  readTraceOptions();
  // readTraceOptions() has already taken the settings, so the variables can go before they reach
  // other tests.
  unsetenv("DEBUGCX");
  unsetenv("DEBUGCX_FILE");
  stackClear();
  stackPush(stackItemNew(2));
  stackItemFree(nullptr);
  stackItemFree(stackPop());
  stackPush(stackItemNew(0));
  stackClear();
  // The file must be closed before it is read, so that buffered lines are in it.
  closeTraceFile();
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  // The "Done" line is missing when there was nothing to do: the first clear finds an empty stack
  // and the first free gets a null item.
  EXPECT_EQ(s.str(), "Clearing Stack\n"
                     "Getting Stack Item\nDone Getting Stack Item\n"
                     "Freeing Stack\n"
                     "Freeing Stack\nDone Freeing Stack\n"
                     "Getting Stack Item\nDone Getting Stack Item\n"
                     "Clearing Stack\nDone Clearing Stack\n");
  std::filesystem::remove_all(folder);
}

} // namespace
} // namespace orx::cx
