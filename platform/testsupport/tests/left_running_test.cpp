// A test that leaves a process behind which writes into the test's folders for as long as it
// runs (as a program's note to another may outlive the program): the test main ends it before
// it removes the folders (left_running_check.sh judges that).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(LeftRunning, AnOrphanWritesIntoTheConfigurationFolder) {
  const std::string marker = std::getenv("ORX_LEFT_RUNNING_MARKER")
                                 ? std::getenv("ORX_LEFT_RUNNING_MARKER")
                                 : "left-running";
  const std::string command = "sh -c 'while :; do mkdir -p \"$ORX_CONFIG_DIR/late\"; sleep 0.05; "
                              "done' " +
                              marker + " </dev/null >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(command.c_str()), 0);
}
