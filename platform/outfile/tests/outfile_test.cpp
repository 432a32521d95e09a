/*
 * Runs the output files, work folders and FIFO waits against real files in a new folder for each
 * test, then compares the bytes, modes, inodes and names that are left. What would end or
 * lastingly change the test process, such as a signal, a kill or a change of user, happens in a
 * forked child that answers through its exit status. Where a child must be killed at a certain
 * point, it first sends one byte through a pipe. Some tests need root, for device nodes, foreign
 * owners or mounts, and a few of them skip themselves without it.
 */
#include "outfile.hpp"
#include "stop.hpp"
#include "workfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Each test has a folder to itself, so names() can be held against an exact list. Names that begin
// with a dot are listed too, and a temporary left behind therefore shows as one name too many.
class Output : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes over the six X in place, so it needs a string it can change; afterwards the
    // same string holds the name of the folder made.
    std::string pattern = (std::filesystem::temp_directory_path() / "outfileXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // The mount goes first, as rm cannot remove a folder that something is mounted on. MNT_DETACH
    // takes it away even if a file in it is still open.
    if (mounted)
      ::umount2(mounted_at.c_str(), MNT_DETACH);
    // The rights are given back before the removal: a folder left at 0555 by a test would not let
    // a user other than root delete what it holds.
    std::system(("chmod -R u+rwx '" + dir + "'; rm -rf '" + dir + "'").c_str());
  }

  std::string path(const std::string &name) const { return dir + "/" + name; }
  static std::string read(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void put(const std::string &file, const std::string &text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // The names in the folder, sorted.
  std::vector<std::string> names() const { return names_in(dir); }
  static std::vector<std::string> names_in(const std::string &folder) {
    std::vector<std::string> out;
    DIR *d = ::opendir(folder.c_str());
    // A folder that cannot be read gives a list with one odd name, which fails a comparison with
    // an empty list and says which folder it was.
    if (d == nullptr)
      return {"(" + folder + " unreadable)"};
    while (dirent *e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        out.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Gives the errno value of the first step that fails, or 0. After a failed write the object goes
  // out of scope without a commit, which drops the temporary.
  static int write_all(const std::string &file, const std::string &text) {
    orx::OutputFile out;
    if (int e = out.open(file))
      return e;
    if (int e = out.write(text.data(), text.size()))
      return e;
    return out.commit();
  }

  // Uses lstat, so a link is reported as itself and not as its target. A failure is only an
  // EXPECT, because the ASSERT macros return without a value and cannot stand in a function that
  // returns one.
  static struct stat status(const std::string &file) {
    struct stat st {};
    EXPECT_EQ(::lstat(file.c_str(), &st), 0) << file;
    return st;
  }

  std::string dir;
  std::string mounted_at;
  bool mounted = false;
};

TEST_F(Output, RegularAndMissingFilesAreReplacedWholeThroughATemporary) {
  put(path("old"), "old text that is longer");
  ::chmod(path("old").c_str(), 0640);
  orx::OutputFile out;
  ASSERT_EQ(out.open(path("old")), 0);
  EXPECT_FALSE(out.direct());
  ASSERT_EQ(out.write("new", 3), 0);
  EXPECT_EQ(read(path("old")), "old text that is longer") << "untouched until the commit";
  // Holds where the file system has unnamed files. Elsewhere open_temporary falls back to a named
  // one, and its name would be in this list.
  EXPECT_EQ(names(), (std::vector<std::string>{"old"})) << "the temporary has no name yet";
  ASSERT_EQ(out.commit(), 0);
  EXPECT_EQ(read(path("old")), "new");
  struct stat st {};
  ASSERT_EQ(::stat(path("old").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the old file's mode is kept";

  // A new file is made with 0666 less the umask: 0666 without 022 is 0644. The umask belongs to
  // the whole process, so the former one is put back right after the write.
  const mode_t mask = ::umask(022);
  EXPECT_EQ(write_all(path("fresh"), "made"), 0);
  ::umask(mask);
  ASSERT_EQ(::stat(path("fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(names(), (std::vector<std::string>{"fresh", "old"}));
}

// Each relative link is read against the folder it lies in, so "second" leads to "link" and then
// to "target", and the rename lands on that last name. For "dangling" stat gives ENOENT, and the
// output counts as a new file at the place the link names.
TEST_F(Output, ALinkStaysALinkAndItsTargetIsWritten) {
  put(path("target"), "before");
  ASSERT_EQ(::symlink("target", path("link").c_str()), 0);
  ASSERT_EQ(::symlink("link", path("second").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", path("dangling").c_str()), 0);
  ASSERT_EQ(write_all(path("second"), "after"), 0);
  EXPECT_EQ(read(path("target")), "after");
  struct stat st {};
  ASSERT_EQ(::lstat(path("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat(path("second").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(write_all(path("dangling"), "made"), 0);
  EXPECT_EQ(read(path("nowhere")), "made");
  ASSERT_EQ(::lstat(path("dangling").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::symlink("loop", path("loop").c_str()), 0);
  // The ELOOP comes from the stat at the start of open, before the links are followed one by one.
  EXPECT_EQ(write_all(path("loop"), "x"), ELOOP);
}

TEST_F(Output, DevicesAndFifosAreWrittenInPlace) {
  ASSERT_EQ(::mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0)
      << "mknod needs root, as the tests run";
  orx::OutputFile out;
  ASSERT_EQ(out.open(path("null")), 0);
  EXPECT_TRUE(out.direct());
  EXPECT_TRUE(out.temporary().empty());
  ASSERT_EQ(out.write("gone", 4), 0);
  ASSERT_EQ(out.commit(), 0);
  struct stat st {};
  ASSERT_EQ(::lstat(path("null").c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device stays a device";

  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  std::string got;
  // The reader needs a thread of its own, since opening a FIFO for writing waits until someone
  // reads it. The close within commit gives the reader its end of file, and without that the join
  // would not return.
  std::thread reader([&] { got = read(path("fifo")); });
  EXPECT_EQ(write_all(path("fifo"), "through the pipe"), 0);
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  ASSERT_EQ(::lstat(path("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(names(), (std::vector<std::string>{"fifo", "null"}));
}

TEST_F(Output, AHeaderIsFilledInOnceTheRestIsWritten) {
  put(path("linked"), "old");
  // The second link raises st_nlink to 2, which is what sends "linked" down the path that keeps
  // the inode.
  ASSERT_EQ(::link(path("linked").c_str(), path("other").c_str()), 0);
  // A fresh file is renamed into place, one with a second link is copied in place.
  for (const char *name : {"fresh", "linked"}) {
    orx::OutputFile out;
    ASSERT_EQ(out.open(path(name)), 0) << name;
    ASSERT_EQ(out.write("....body", 8), 0);
    // write_at uses pwrite, which leaves the file's position alone. The bytes go from "....body"
    // to "headbody", the next write adds " tail" at offset 8, and "DY" at offset 6 makes "headboDY
    // tail".
    ASSERT_EQ(out.write_at(0, "head", 4), 0) << name;
    ASSERT_EQ(out.write(" tail", 5), 0) << "the next write goes on at the end";
    ASSERT_EQ(out.write_at(6, "DY", 2), 0);
    ASSERT_EQ(out.commit(), 0) << name;
    EXPECT_EQ(read(path(name)), "headboDY tail") << name;
  }
  // Read through the other name, the new bytes show that both names still lead to one inode.
  EXPECT_EQ(read(path("other")), "headboDY tail");

  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = read(path("fifo")); });
  {
    orx::OutputFile out;
    ASSERT_EQ(out.open(path("fifo")), 0);
    ASSERT_EQ(out.write("only in order", 13), 0);
    // Refused by the direct_ test before any system call, so nothing of the "x" reaches the
    // reader.
    EXPECT_EQ(out.write_at(0, "x", 1), ESPIPE) << "a pipe cannot be written out of order";
    EXPECT_EQ(out.commit(), 0);
  }
  reader.join();
  EXPECT_EQ(got, "only in order");
  orx::OutputFile closed;
  EXPECT_EQ(closed.write_at(0, "x", 1), EBADF);
}

TEST_F(Output, ADiscardOrAFolderLeavesTheOldOutput) {
  put(path("kept"), "old bytes");
  {
    orx::OutputFile out;
    ASSERT_EQ(out.open(path("kept")), 0);
    ASSERT_EQ(out.write("half", 4), 0);
  } // dropped without a commit
  EXPECT_EQ(read(path("kept")), "old bytes");
  EXPECT_EQ(names(), (std::vector<std::string>{"kept"}));
  orx::OutputFile folder;
  EXPECT_EQ(folder.open(dir), EISDIR);
  // A missing folder is first taken for a new file, as stat gives ENOENT for both. The error
  // returned is the one from making the temporary in "no/such".
  EXPECT_EQ(folder.open(path("no/such/folder")), ENOENT);
  // The failed open has left no descriptor, so a caller that overlooks its error gets EBADF here
  // and writes nowhere.
  EXPECT_EQ(folder.write("x", 1), EBADF);
}

TEST_F(Output, ASignalRemovesTheTemporaryAndLeavesTheOldOutput) {
  put(path("out"), "old bytes");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The exit status tells how far the child came: 1 when the open failed, 3 when the handler
    // ran, 2 when raise came back without the process ending. _exit runs no destructors, so what
    // is cleared away is the work of the handler or of the system closing the descriptors.
    std::signal(SIGTERM, [](int) {
      orx::remove_pending_outputs();
      ::_exit(3);
    });
    orx::OutputFile out;
    if (out.open(path("out")) != 0)
      ::_exit(1);
    out.write("partial", 7);
    ::raise(SIGTERM);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(read(path("out")), "old bytes");
  EXPECT_EQ(names(), (std::vector<std::string>{"out"}));
}

TEST_F(Output, ADescriptorsPipeOrSocketIsWrittenAsItIs) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  // The pipe can be opened again through its /proc name. A socket cannot and gives ENXIO, upon
  // which open_direct reads the number out of the name and duplicates that descriptor.
  for (const int fd : {pipe_ends[1], sockets[0]}) {
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    orx::OutputFile out;
    ASSERT_EQ(out.open(name), 0) << name << ": the link's text is no file to replace";
    EXPECT_TRUE(out.direct());
    EXPECT_TRUE(out.temporary().empty());
    ASSERT_EQ(out.write("through", 7), 0);
    ASSERT_EQ(out.commit(), 0);
  }
  char got[16] = {};
  // Both ends are still open here, so this read returns because seven bytes are waiting, not
  // because the pipe has ended.
  EXPECT_EQ(::read(pipe_ends[0], got, sizeof got), 7);
  EXPECT_EQ(std::string(got, 7), "through");
  EXPECT_EQ(::read(sockets[1], got, sizeof got), 7);
  EXPECT_EQ(std::string(got, 7), "through");
  for (const int fd : {pipe_ends[0], pipe_ends[1], sockets[0], sockets[1]})
    ::close(fd);

  // /dev/stdout as a program is given it: a pipe to a reader.
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(pipe_ends[1], 1);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    ::_exit(write_all("/dev/stdout", "to standard output"));
  }
  ::close(pipe_ends[1]);
  std::string text;
  // Ends once no write end is open any more: the parent has closed its own above, and the child's
  // go with its exit. With the parent's still open the loop would wait without end.
  for (ssize_t n; (n = ::read(pipe_ends[0], got, sizeof got)) > 0;)
    text.append(got, static_cast<size_t>(n));
  ::close(pipe_ends[0]);
  int wait_status = 0;
  ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
  // The child exits with the errno value of write_all, which is why the status can be turned into
  // a message.
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0)
      << std::strerror(WEXITSTATUS(wait_status));
  EXPECT_EQ(text, "to standard output");
}

TEST_F(Output, ARegularFileThroughADescriptorIsWrittenInPlace) {
  put(path("log"), "the old text, longer than the new");
  const ino_t inode = status(path("log")).st_ino;
  // On Linux a pwrite through an O_APPEND descriptor appends whatever its offset. The output opens
  // the /proc name anew without that flag, so its bytes land at offset 0.
  const int fd = ::open(path("log").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  orx::OutputFile out;
  ASSERT_EQ(out.open("/proc/self/fd/" + std::to_string(fd)), 0);
  EXPECT_TRUE(out.in_place()) << "the descriptor's file is the one written";
  ASSERT_EQ(out.write("new", 3), 0);
  EXPECT_EQ(read(path("log")), "the old text, longer than the new");
  ASSERT_EQ(out.commit(), 0);
  ::close(fd);
  // The three bytes are copied over the start of the 33 old ones, and ftruncate then cuts the file
  // to 3.
  EXPECT_EQ(read(path("log")), "new");
  // The same inode shows that the file was written in place: a rename would have put the
  // temporary's inode here.
  EXPECT_EQ(status(path("log")).st_ino, inode);
  EXPECT_EQ(names(), std::vector<std::string>{"log"});
}

TEST_F(Output, AFileWithASecondLinkKeepsItsLinks) {
  put(path("first"), "old");
  ASSERT_EQ(::link(path("first").c_str(), path("second").c_str()), 0);
  ::chmod(path("first").c_str(), 0604);
  const ino_t inode = status(path("first")).st_ino;
  orx::OutputFile out;
  ASSERT_EQ(out.open(path("second")), 0);
  EXPECT_TRUE(out.in_place());
  // With 3 old bytes, copy_in writes bytes 3 to 100000 first and only then bytes 0 to 3.
  const std::string longer(100000, 'n'); // past the old end: written before the old bytes
  ASSERT_EQ(out.write(longer.data(), longer.size()), 0);
  EXPECT_EQ(read(path("first")), "old") << "untouched until the commit";
  ASSERT_EQ(out.commit(), 0);
  // Compared within EXPECT_TRUE, so that a failure does not print 100000 characters.
  EXPECT_TRUE(read(path("first")) == longer);
  const struct stat st = status(path("second"));
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  // Now the output is the shorter one: 5 bytes go over the first of 100000, and the rest is cut
  // off. The write goes to one name and the check reads the other.
  ASSERT_EQ(write_all(path("first"), "short"), 0);
  EXPECT_EQ(read(path("second")), "short") << "a shorter output leaves no old tail";
  EXPECT_EQ(names(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(Output, AnotherOwnersFileKeepsItsOwnerAndMode) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "giving a file to another owner needs root, as the tests run";
  put(path("theirs"), "old");
  ASSERT_EQ(::chown(path("theirs").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path("theirs").c_str(), 0640), 0);
  orx::OutputFile out;
  ASSERT_EQ(out.open(path("theirs")), 0);
  // Turns true if the fchown of the temporary to 65534 is refused, since a rename would then
  // change the owner.
  EXPECT_FALSE(out.in_place()) << "root gives the new file back: a rename keeps all";
  ASSERT_EQ(out.write("new", 3), 0);
  ASSERT_EQ(out.commit(), 0);
  EXPECT_EQ(read(path("theirs")), "new");
  const struct stat st = status(path("theirs"));
  EXPECT_EQ(st.st_uid, 65534u);
  // Owner and group are given to the temporary during open, the mode only at the commit; the
  // rename then carries all three to the name.
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A writable file in a folder the writer cannot write; as root the writer is another user.
TEST_F(Output, AFileInAClosedFolderIsWrittenInPlace) {
  const bool root = ::geteuid() == 0;
  // mkdtemp makes the folder with 0700, and the other user could not pass through it to reach
  // "closed" or "tmp".
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(path("closed").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(path("tmp").c_str(), 0777), 0);
  // mkdir takes the umask off its mode, chmod does not: without this call the other user might not
  // be able to write in "tmp".
  ASSERT_EQ(::chmod(path("tmp").c_str(), 0777), 0);
  put(path("closed/out"), "old output");
  ASSERT_EQ(::chmod(path("closed/out").c_str(), 0666), 0);
  // Closed only after the file has been put there, as a user other than root could not create it
  // afterwards.
  ASSERT_EQ(::chmod(path("closed").c_str(), 0555), 0);
  const ino_t inode = status(path("closed/out")).st_ino;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Root is not held back by a folder's mode, so the child has to become another user. The order
    // matters: once setuid has given up root, the groups can no longer be changed.
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(100);
    ::setenv("TMPDIR", path("tmp").c_str(), 1);
    orx::OutputFile out;
    if (const int e = out.open(path("closed/out")))
      ::_exit(e);
    // Making the temporary in "closed" fails with EACCES. That makes open keep the inode and try
    // again in TMPDIR, which is set above to a folder the child can write.
    if (!out.in_place())
      ::_exit(101);
    // Unnamed, or named in TMPDIR where the file system gives no unnamed files.
    if (!out.temporary().empty() && out.temporary().rfind(path("tmp") + "/", 0) != 0)
      ::_exit(102);
    if (out.write("new", 3) != 0)
      ::_exit(103);
    ::_exit(out.commit());
  }
  int wait_status = 0;
  ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
  ASSERT_TRUE(WIFEXITED(wait_status));
  EXPECT_EQ(WEXITSTATUS(wait_status), 0) << "100 no other user, 101 not in place, 102 a "
                                            "temporary outside TMPDIR, 103 write, else errno";
  EXPECT_EQ(read(path("closed/out")), "new");
  EXPECT_EQ(status(path("closed/out")).st_ino, inode);
  EXPECT_EQ(names_in(path("closed")), std::vector<std::string>{"out"});
  EXPECT_EQ(names_in(path("tmp")), std::vector<std::string>{});
}

// A small disk of its own, in a mount namespace of the test's process.
TEST_F(Output, AFullDiskLeavesTheOldOutputWhole) {
  mounted_at = path("disk");
  ASSERT_EQ(::mkdir(mounted_at.c_str(), 0755), 0);
  // A new namespace still shares its mount events with the old one where the mounts are marked
  // shared. Making them all private first keeps the small disk out of the rest of the system.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
    GTEST_SKIP() << "no mount namespace of its own (" << std::strerror(errno)
                 << "): the tests run as root where there is";
  if (::mount("tmpfs", mounted_at.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs could be mounted (" << std::strerror(errno) << ")";
  // Set only after the mount has succeeded, so that TearDown does not try to unmount a plain
  // folder after a skip.
  mounted = true;
  const std::string old(20000, 'o'), linked = mounted_at + "/linked", other = mounted_at + "/other";
  put(linked, old);
  ASSERT_EQ(::link(linked.c_str(), other.c_str()), 0);
  // 40000 bytes fit beside the old 20000; copying them in would need 20000 more.
  const std::string longer(40000, 'n');
  // In pages of 4096 bytes the disk has 16. The old file takes 5 and the temporary 10, which
  // leaves 1, while the bytes from 20000 to 40000 need 5 more. The copy fails before it reaches
  // the old bytes, and ftruncate brings the file back to 20000.
  EXPECT_EQ(write_all(other, longer), ENOSPC);
  EXPECT_TRUE(read(linked) == old) << "the room past the old end is taken before the old bytes";
  EXPECT_EQ(status(linked).st_nlink, 2u);
  EXPECT_EQ(names_in(mounted_at), (std::vector<std::string>{"linked", "other"}));

  // The temporary itself finds no room.
  ASSERT_EQ(::unlink(other.c_str()), 0);
  // 80000 bytes are more than the whole disk of 65536, so the write to the temporary fails and
  // commit is never called.
  EXPECT_EQ(write_all(linked, longer + longer), ENOSPC);
  EXPECT_TRUE(read(linked) == old);
  EXPECT_EQ(names_in(mounted_at), std::vector<std::string>{"linked"});
  // With a single link left the temporary is renamed and not copied, so old and new need room side
  // by side only once: 15 of the 16 pages.
  EXPECT_EQ(write_all(linked, longer), 0) << "with room it is written";
  EXPECT_TRUE(read(linked) == longer);
}

TEST_F(Output, TheSignalHandlingRemovesTheTemporaryAndEndsByTheSignal) {
  put(path("out"), "old bytes");
  // The handler is set only where the action is still the default. In the first round SIGTERM ends
  // the child; in the second it is ignored beforehand, raise returns, and the child goes on to
  // exit with 2.
  for (const bool ignored : {false, true}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (ignored)
        std::signal(SIGTERM, SIG_IGN);
      orx::remove_pending_outputs_on_signals();
      orx::OutputFile out;
      if (out.open(path("out")) != 0)
        ::_exit(1);
      out.write("partial", 7);
      ::raise(SIGTERM);
      // _exit skips the destructor, so a temporary that has a name would stay in the folder
      // without this call.
      out.discard();
      ::_exit(2);
    }
    int wait_status = 0;
    ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
    if (ignored) {
      EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 2)
          << "a signal ignored at the start stays ignored";
    } else {
      ASSERT_TRUE(WIFSIGNALED(wait_status));
      // The child ends by the signal itself and not with an exit code, so whoever waits for it
      // sees the true cause.
      EXPECT_EQ(WTERMSIG(wait_status), SIGTERM);
    }
    EXPECT_EQ(read(path("out")), "old bytes");
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"out"}));
}

// A writer killed outright (SIGKILL, no handler runs) leaves the old output and no file of its
// own: the temporary it wrote has no name.
TEST_F(Output, AKilledWriterLeavesNothingBehind) {
  put(path("out"), "old bytes");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    orx::OutputFile out;
    if (out.open(path("out")) != 0 || out.write("partial", 7) != 0)
      ::_exit(1);
    (void)!::write(ready[1], "w", 1);
    // The child stays here with the output open, so neither a commit nor a destructor can run
    // before the kill.
    for (;;)
      ::pause();
  }
  ::close(ready[1]);
  char c = 0;
  // The parent has closed its own write end, so a child that failed early gives 0 here and not an
  // endless wait.
  ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the writer failed";
  ::close(ready[0]);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(read(path("out")), "old bytes");
  EXPECT_EQ(names(), (std::vector<std::string>{"out"}));
}

// A process number no process has now: a child that has ended and been reaped.
pid_t deadProcess() {
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // The child has to be reaped first: kill with signal 0 still finds a process that has ended but
  // was not waited for, and its files would count as those of a live writer.
  return child;
}

// What a writer killed outright between naming its temporary and renaming it leaves is taken
// away by the next output written in that folder; what a live writer holds, or a file of another
// form, stays.
TEST_F(Output, TheNextOutputRemovesTheTemporariesOfKilledWriters) {
  put(path("out"), "old bytes");
  const std::string dead = std::to_string(deadProcess());
  const std::string left = ".out.orx" + dead + "_a1B2c3";
  const std::string other_output = ".other.orx" + dead + "_zzzzzz";
  // Eight characters follow the underscore where exactly six are asked for, so the name has no
  // owner and stays.
  const std::string not_ours = ".out.orx" + dead + "_toolong7";
  // Without the ".orx" tag no process number is looked for, even though the number in it is that
  // of a dead process.
  const std::string a_users = ".out." + dead + "_abcdef";
  for (const std::string &name : {left, other_output, not_ours, a_users})
    put(path(name), "whole new output");
  // One whose writer lives: its lock is held.
  const std::string held = ".out.orx" + std::to_string(deadProcess()) + "_heldxx";
  put(path(held), "being written");
  // The number in this name is dead as well, so only the lock keeps the file. flock locks belong
  // to the opened file and not to the process, so the attempt through a second descriptor fails
  // even within this one process.
  const int lock = ::open(path(held).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);

  EXPECT_EQ(write_all(path("out"), "new"), 0);
  EXPECT_EQ(read(path("out")), "new");
  std::vector<std::string> kept = {a_users, held, not_ours, "out"};
  // The order of the two names with the tag depends on their process numbers, so the expected list
  // is sorted just as names() is.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names(), kept);
  ::close(lock);
  // With the lock gone, the next output in the folder removes the held file as well, although that
  // output has another name.
  EXPECT_EQ(write_all(path("new"), "n"), 0);
  kept = {a_users, not_ours, "new", "out"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names(), kept);
}

// A new output is given its own name at the commit: no temporary's name shows at any moment.
TEST_F(Output, ANewOutputNeverShowsATemporaryName) {
  orx::OutputFile out;
  ASSERT_EQ(out.open(path("fresh")), 0);
  ASSERT_EQ(out.write("bytes", 5), 0);
  EXPECT_TRUE(out.temporary().empty());
  EXPECT_EQ(names(), std::vector<std::string>{});
  // The open file is linked straight to "fresh". Only if that name has come into being in the
  // meantime does commit go through a temporary name and a rename.
  ASSERT_EQ(out.commit(), 0);
  EXPECT_EQ(read(path("fresh")), "bytes");
  EXPECT_EQ(names(), std::vector<std::string>{"fresh"});
}

// A handler that ends the process on another thread while a commit is under way waits for it:
// the output is then whole, new or old, and no commit begins after the handler.
TEST_F(Output, NoCommitBeginsOnceTheProcessIsBeingEnded) {
  put(path("out"), "old bytes");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    orx::OutputFile out;
    if (out.open(path("out")) != 0 || out.write("new bytes", 9) != 0)
      ::_exit(1);
    // The call runs to its end before the commit starts, so the commit finds the ending flag set
    // and gives up. Nothing clears that flag again, which is why this happens in a child: every
    // later commit in the test process would be refused too.
    std::thread([] { orx::remove_pending_outputs(); }).join();
    ::_exit(out.commit() == ECANCELED ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read(path("out")), "old bytes");
  EXPECT_EQ(names(), std::vector<std::string>{"out"});
}

// Has the same set-up and clean-up, under a suite name of its own.
class Folder : public Output {};

// A work folder lies in TMPDIR, goes with the object, with a signal's handler, and, left by a
// run killed outright, with the next run that makes one of its prefix.
TEST_F(Folder, AWorkFolderEndsWithItsRunHoweverItEnds) {
  // Puts the work folders where names() can see them. It is unset at the end, since SetUp asks for
  // the temporary folder too and a later test would look for this one, which is gone by then.
  ASSERT_EQ(::setenv("TMPDIR", dir.c_str(), 1), 0);
  {
    orx::WorkFolder work;
    ASSERT_EQ(work.make("tool_"), 0);
    EXPECT_EQ(work.path().rfind(dir + "/tool_" + std::to_string(::getpid()) + "_", 0), 0u);
    ::mkdir((work.path() + "/sub").c_str(), 0700);
    // A file in a folder below makes the removal go down a level, as a folder can only be removed
    // once it is empty.
    put(work.path() + "/sub/file", "x");
    put(work.path() + "/file", "x");
  }
  EXPECT_EQ(names(), std::vector<std::string>{});

  // Ended by a signal: the handler takes the folder away.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    orx::remove_pending_outputs_on_signals();
    orx::WorkFolder work;
    if (work.make("tool_") != 0)
      ::_exit(1);
    put(work.path() + "/file", "x");
    (void)!::write(ready[1], "w", 1);
    for (;;)
      ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // Checks that the folder is there while the child lives; otherwise the empty list after the
  // signal would prove nothing.
  EXPECT_EQ(names().size(), 1u);
  ASSERT_EQ(::kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(names(), std::vector<std::string>{});

  // Killed outright: the folder stays until the next run of that prefix.
  child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    orx::WorkFolder work;
    if (work.make("tool_") != 0)
      ::_exit(1);
    put(work.path() + "/file", "x");
    (void)!::write(ready[1], "w", 1);
    for (;;)
      ::pause();
  }
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const std::vector<std::string> left = names();
  ASSERT_EQ(left.size(), 1u);
  ::mkdir(path("other_" + std::to_string(child) + "_abcdef").c_str(), 0700);
  {
    orx::WorkFolder work;
    // Clears the folders of dead "tool_" runs before making its own. The "other_" folder carries
    // the same dead number but not the prefix, so it is passed over.
    ASSERT_EQ(work.make("tool_"), 0);
    const std::vector<std::string> now = names();
    EXPECT_EQ(now.size(), 2u) << "the killed run's folder is gone, the new one there";
    EXPECT_EQ(std::count(now.begin(), now.end(), left[0]), 0);
  }
  EXPECT_EQ(names(), std::vector<std::string>{"other_" + std::to_string(child) + "_abcdef"});
  ::close(ready[0]);
  ::close(ready[1]);
  ::unsetenv("TMPDIR");
}

// A wait on a FIFO that no one writes ends once the run is stopped and the waits are woken; one
// whose writer writes goes on.
TEST_F(Output, AWaitOnAFifoEndsWhenTheRunIsStopped) {
  ASSERT_EQ(::mkfifo(path("in").c_str(), 0600), 0);
  std::atomic<bool> stopped{false};
  const orx::Stopped check = [&] { return stopped.load(); };
  std::thread stopper([&] {
    // Stopped once the wait has the FIFO open (a writer's open then finds a reader).
    int fd;
    while ((fd = ::open(path("in").c_str(), O_WRONLY | O_NONBLOCK)) < 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The flag is set before the wake, because a woken wait looks at it at once; the other way
    // round it could go back to sleep until its next look. The descriptor is closed last, as a
    // hang-up seen before the stop would let the open succeed.
    stopped = true;
    orx::wake_waits();
    ::close(fd);
  });
  // Cleared so that an EINTR from an earlier call cannot pass for the one expected here.
  errno = 0;
  EXPECT_EQ(orx::open_waiting(path("in"), O_RDONLY, 0, check), -1);
  EXPECT_EQ(errno, EINTR);
  stopper.join();

  stopped = false;
  std::thread writer([&] {
    int fd;
    while ((fd = ::open(path("in").c_str(), O_WRONLY | O_NONBLOCK)) < 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    (void)!::write(fd, "abc", 3);
    ::close(fd);
  });
  const int fd = orx::open_waiting(path("in"), O_RDONLY, 0, check);
  ASSERT_GE(fd, 0);
  // Once the writer has closed its end, the second read below gives 0. The descriptor is back in
  // blocking mode, so with the writer still there that read would wait.
  writer.join();
  char bytes[8] = {};
  EXPECT_EQ(::read(fd, bytes, sizeof bytes), 3);
  EXPECT_EQ(::read(fd, bytes, sizeof bytes), 0) << "the writer's end";
  ::close(fd);

  // A FIFO with no reader, as an output: the open ends with the stop too.
  std::thread later([&] {
    // Gives the open time to start trying again and again for a reader. Should the stop come
    // first, the open sees it at its first look and ends with the same error.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stopped = true;
    orx::wake_waits();
  });
  orx::OutputFile out;
  EXPECT_EQ(out.open(path("in"), check), EINTR);
  later.join();
}

} // namespace
