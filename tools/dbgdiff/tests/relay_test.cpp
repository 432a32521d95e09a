// The relay between gdb and qemu-i386's stub puts the x87 registers of each
// register block in stack order, where the layout comes from the stub's
// target description.
#include "stub_relay.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// Ten bytes of hexadecimal digits: the register's number repeated.
std::string x87_register(unsigned number) { return std::string(20, char('0' + number)); }

// Two words, st0 to st7, then fctrl and fstat, as a stub describes and sends them.
const std::map<std::string, std::string> described = {
    {"target.xml", "<target><xi:include href=\"core.xml\"/></target>"},
    {"core.xml",
     "<feature><reg name=\"eax\" bitsize=\"32\"/><!-- <reg name=\"old\" bitsize=\"32\"/> -->"
     "<reg name=\"ecx\" bitsize=\"32\"/>"
     "<reg name=\"st0\" bitsize=\"80\"/><reg name=\"st1\" bitsize=\"80\"/>"
     "<reg name=\"st2\" bitsize=\"80\"/><reg name=\"st3\" bitsize=\"80\"/>"
     "<reg name=\"st4\" bitsize=\"80\"/><reg name=\"st5\" bitsize=\"80\"/>"
     "<reg name=\"st6\" bitsize=\"80\"/><reg name=\"st7\" bitsize=\"80\"/>"
     "<reg name=\"fctrl\" bitsize=\"32\"/><reg name=\"fstat\" bitsize=\"32\"/>"
     "</feature>"}};

std::string block(unsigned top) {
  std::string out = "1111111122222222";
  for (unsigned i = 0; i < 8; ++i)
    out += x87_register(i);
  const uint32_t fstat = top << 11;
  char status[9];
  std::snprintf(status, sizeof status, "%02x%02x%02x%02x", fstat & 0xFF, (fstat >> 8) & 0xFF,
                (fstat >> 16) & 0xFF, fstat >> 24);
  return out + "7f030000" + status;
}

TEST(StubRelay, TheLayoutComesFromTheDescriptionWithoutItsComments) {
  const dbgdiff::X87_Layout layout = dbgdiff::x87_layout(described);
  ASSERT_TRUE(layout.known);
  EXPECT_EQ(layout.st0, 8u);
  EXPECT_EQ(layout.fstat, 8u + 80 + 4);
  EXPECT_FALSE(dbgdiff::x87_layout({}).known);
}

TEST(StubRelay, StZeroIsTheRegisterTopPointsAt) {
  const dbgdiff::X87_Layout layout = dbgdiff::x87_layout(described);
  for (unsigned top : {0u, 3u, 7u}) {
    const std::string ordered = dbgdiff::stack_ordered_registers(block(top), layout);
    ASSERT_EQ(ordered.size(), block(top).size());
    EXPECT_EQ(ordered.substr(0, 16), "1111111122222222");
    for (unsigned i = 0; i < 8; ++i)
      EXPECT_EQ(ordered.substr(16 + 20 * i, 20), x87_register((top + i) & 7)) << top << " " << i;
    EXPECT_EQ(ordered.substr(16 + 160), block(top).substr(16 + 160));
  }
}

TEST(StubRelay, ABlockTooShortForTheLayoutIsLeftAsItIs) {
  const dbgdiff::X87_Layout layout = dbgdiff::x87_layout(described);
  const std::string short_block = block(5).substr(0, 100);
  EXPECT_EQ(dbgdiff::stack_ordered_registers(short_block, layout), short_block);
}

int unix_socket(const std::string &path, bool listen_there) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const auto *where = reinterpret_cast<const sockaddr *>(&address);
  const bool ready = listen_there ? ::bind(fd, where, sizeof address) == 0 && ::listen(fd, 1) == 0
                                  : ::connect(fd, where, sizeof address) == 0;
  if (!ready)
    ::close(fd);
  return ready ? fd : -1;
}

// gdb stops reading (it ended) while the stub still answers: the relay's write fails, it ends
// and closes the stub's side, and the process it runs in lives on (no SIGPIPE).
TEST(StubRelay, ASideThatStoppedReadingEndsTheRelayAndNotTheProcess) {
  const char *base = std::getenv("ORX_TEST_TMPDIR");
  std::string folder = std::string(base != nullptr ? base : "/tmp") + "/relay-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string stub_path = folder + "/stub", relay_path = folder + "/relay";
  const int stub = unix_socket(stub_path, true);
  ASSERT_GE(stub, 0);
  {
    dbgdiff::Stub_Relay relay;
    std::string error;
    ASSERT_TRUE(relay.start(relay_path, stub_path, error)) << error;
    const int gdb = unix_socket(relay_path, false);
    ASSERT_GE(gdb, 0);
    const int relayed = ::accept(stub, nullptr, nullptr);
    ASSERT_GE(relayed, 0);
    ASSERT_EQ(::shutdown(gdb, SHUT_RD), 0);
    const std::string answer = "$OK#9a";
    ASSERT_EQ(::write(relayed, answer.data(), answer.size()), ssize_t(answer.size()));
    char byte = 0;
    EXPECT_EQ(::read(relayed, &byte, 1), 0) << "the relay closes the stub's side";
    ::close(relayed);
    ::close(gdb);
  }
  ::close(stub);
  ::unlink(stub_path.c_str());
  ::unlink(relay_path.c_str());
  ::rmdir(folder.c_str());
}

} // namespace
