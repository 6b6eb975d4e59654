// The files of the programs around the game, tried as a tester would break
// them: the level tool's outputs on a full disk and after a killed write,
// its inputs that are FIFOs, devices, directories or far too large, and the
// replay runner's script and dumps. Every failure is one line on stderr and
// status 2; an earlier output file stays byte for byte, no temporary file
// is left, and nothing hangs (the programs run under `timeout`).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "fault_game.h"
#include "level_tool/commands/commands.h"
#include "os/replacement.h"
#include "support/unprivileged.h"
#include "tiny_disk.h"

namespace pw::test {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;  // 124 when `timeout` had to stop it
  std::string err;
};

// Runs a program under `timeout`, in `dir`, with `shellTail` (redirections)
// after its arguments.
ProgramRun RunProgram(const fs::path& dir, const std::string& program, const std::string& arguments,
                      const std::string& shellTail = "") {
  const std::string command = "cd " + dir.string() + " && timeout 20 " + program + " " + arguments +
                              " >/dev/null 2>" + (dir / "stderr.txt").string() + " " + shellTail;
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir / "stderr.txt")};
}

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Inputs every command reads: a level, a collection.
void WriteInputs(const fs::path& dir) {
  WriteLevel(dir, "line", {{"", "", "", "", "", "", "", "", "", "      @ $ ."}});
  WriteBytes(dir / "pack.txt", "#####\n#@$.#\n#####\n");
}

struct OutputCommand {
  const char* name;
  std::vector<std::string> args;  // "IN/" is the input directory, "OUT" the output
};

const OutputCommand kOutputCommands[] = {
    {"import", {"import", "IN/pack.txt", "OUT"}},
    {"export", {"export", "IN/line.brd", "OUT"}},
    {"solveScript", {"solve", "IN/line.brd", "--script", "OUT"}},
    {"render", {"render", "IN/line.brd", "OUT"}},
};

std::vector<std::string> Arguments(const OutputCommand& command, const fs::path& in, const fs::path& out) {
  std::vector<std::string> args;
  for (const std::string& arg : command.args) {
    if (arg == "OUT") {
      args.push_back(out.string());
    } else if (arg.rfind("IN/", 0) == 0) {
      args.push_back((in / arg.substr(3)).string());
    } else {
      args.push_back(arg);
    }
  }
  return args;
}

struct DiskCase {
  const char* name;
  const char* options;  // tmpfs mount options
  bool fillSpace;       // fill the disk to the last byte
};

class ToolOnAFullDisk : public testing::TestWithParam<std::tuple<OutputCommand, DiskCase>> {};

TEST_P(ToolOnAFullDisk, KeepsTheEarlierFileAndSaysSoInOneLine) {
  const auto& [command, disk] = GetParam();
  TempDir inputs;
  WriteInputs(inputs.path());
  TinyDisk tiny(disk.options);
  if (!tiny.mounted()) GTEST_SKIP() << "no private tmpfs here: " << tiny.why();
  const fs::path out = tiny.path() / "out";
  WriteBytes(out, "the earlier file, which must stay\n");
  if (disk.fillSpace) tiny.FillLeaving(0);
  const std::set<std::string> namesBefore = NamesIn(tiny.path());

  std::ostringstream results, problems;
  const int status = RunLevelTool(Arguments(command, inputs.path(), out), results, problems);
  EXPECT_EQ(status, kToolBadInput) << problems.str();
  EXPECT_EQ(problems.str(), "pushwright-level: cannot write " + out.string() + ": No space left on device\n");
  EXPECT_EQ(ReadBytes(out), "the earlier file, which must stay\n");
  EXPECT_EQ(NamesIn(tiny.path()), namesBefore) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Tmpfs, ToolOnAFullDisk,
                         testing::Combine(testing::ValuesIn(kOutputCommands),
                                          testing::Values(DiskCase{"NoSpace", "size=64k", true},
                                                          // the root and the output take every inode
                                                          DiskCase{"NoInode", "size=64k,nr_inodes=2",
                                                                   false})),
                         [](const auto& param) {
                           return std::string(std::get<0>(param.param).name) + std::get<1>(param.param).name;
                         });

// Every output of the tool over a set-group-id file keeps the bit when the
// user is not root: a write by anyone but root clears it, so the mode is
// set once the bytes are in. Run as such a user (nobody, under root).
TEST(ToolFiles, EachOutputOverASetGroupIdFileKeepsItsMode) {
  TempDir dir;
  const UnprivilegedRun run = RunUnprivileged(dir.path(), [&]() -> std::string {
    WriteInputs(dir.path());
    std::string failures;
    for (const OutputCommand& command : kOutputCommands) {
      const fs::path out = dir.path() / (std::string(command.name) + ".out");
      WriteBytes(out, "the earlier file");
      // The file's group is the user's own, or chmod would not keep the bit.
      if (::chown(out.c_str(), static_cast<uid_t>(-1), ::getegid()) != 0 ||
          ::chmod(out.c_str(), 02755) != 0 ||
          (fs::status(out).permissions() & fs::perms::set_gid) == fs::perms::none)
        throw CannotRunHere{"no set-group-id file can be made here"};
      std::ostringstream results, problems;
      const int status = RunLevelTool(Arguments(command, dir.path(), out), results, problems);
      const auto mode = static_cast<unsigned>(fs::status(out).permissions() & fs::perms::mask);
      if (status != kToolFine || ReadBytes(out) == "the earlier file")
        failures += std::string(command.name) + ": not written: " + problems.str() + "\n";
      else if (mode != 02755)
        failures += std::string(command.name) + ": mode 0" + std::to_string(mode >> 9) +
                    std::to_string((mode >> 6) & 7) + std::to_string((mode >> 3) & 7) +
                    std::to_string(mode & 7) + "\n";
    }
    return failures;
  });
  if (run.skipped) GTEST_SKIP() << run.failure;
  EXPECT_EQ(run.failure, "");
}

// A write killed before its rename leaves the earlier file whole and a
// hidden temporary file, which the next write neither trips over nor
// touches.
TEST(ToolFiles, AKilledWriteLosesNothing) {
  TempDir dir;
  WriteInputs(dir.path());
  const fs::path out = dir.path() / "level.brd";
  WriteBytes(out, "earlier");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    os::FileReplacement file(out.string());
    file.Write("half of a new fi");
    ::kill(::getpid(), SIGKILL);
  }
  int raw = 0;
  ASSERT_EQ(::waitpid(child, &raw, 0), child);
  ASSERT_TRUE(WIFSIGNALED(raw));
  EXPECT_EQ(ReadBytes(out), "earlier");
  std::set<std::string> names = NamesIn(dir.path());
  ASSERT_EQ(names.size(), 4u) << "line.brd, pack.txt, level.brd and the leftover";
  names.erase("line.brd"), names.erase("pack.txt"), names.erase("level.brd");
  const fs::path leftover = dir.path() / *names.begin();
  EXPECT_EQ(ReadBytes(leftover), "half of a new fi");

  std::ostringstream results, problems;
  EXPECT_EQ(RunLevelTool({"import", (dir.path() / "pack.txt").string(), out.string()}, results, problems),
            kToolFine)
      << problems.str();
  EXPECT_EQ(ReadBytes(out).substr(0, 4), " 9  ") << "the imported level";
  EXPECT_EQ(ReadBytes(leftover), "half of a new fi");
}

// Inputs that once hung the tool, or read until memory ran out.
struct BadInput {
  const char* name;
  const char* file;
  const char* reason;
};

void MakeBadInputs(const fs::path& dir) {
  ASSERT_EQ(::mkfifo((dir / "fifo.brd").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "zero.brd");
  fs::create_directory(dir / "dir.brd");
  WriteBytes(dir / "big.brd", "");
  fs::resize_file(dir / "big.brd", 1024 * 1024 + 1);  // sparse
  WriteBytes(dir / "big.txt", "");
  fs::resize_file(dir / "big.txt", 16 * 1024 * 1024 + 1);
}

class ToolReads : public testing::TestWithParam<BadInput> {};

TEST_P(ToolReads, RefuseWhatIsNoLevelInOneLine) {
  const BadInput& input = GetParam();
  TempDir dir;
  MakeBadInputs(dir.path());
  const std::string level = input.file;
  const std::string collection = level == "big.brd" ? "big.txt" : level;
  for (const std::string& arguments :
       {"check " + level, "check --solve " + level, "solve " + level, "render " + level + " out.png",
        "export " + level, "export " + level + " out.txt", "import " + collection + " out.brd"}) {
    const ProgramRun run = RunProgram(dir.path(), PUSHWRIGHT_LEVEL, arguments);
    const std::string file = arguments.rfind("import", 0) == 0 ? collection : level;
    std::string reason = input.reason;
    if (file == "big.brd") reason += "1 MiB";
    if (file == "big.txt") reason += "16 MiB";
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.err, "pushwright-level: cannot read " + file + ": " + reason + "\n") << arguments;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "out.png"));
  EXPECT_FALSE(fs::exists(dir.path() / "out.brd"));
}

INSTANTIATE_TEST_SUITE_P(Files, ToolReads,
                         testing::Values(BadInput{"Fifo", "fifo.brd", "it is a FIFO"},
                                         BadInput{"LinkToDevZero", "zero.brd", "it is a device"},
                                         BadInput{"DevZero", "/dev/zero", "it is a device"},
                                         BadInput{"Directory", "dir.brd", "Is a directory"},
                                         BadInput{"TooLarge", "big.brd", "it holds more than "},
                                         BadInput{"Missing", "missing.brd", "No such file or directory"}),
                         [](const auto& param) { return param.param.name; });

// "-" is a stream: read with the same bound, written with its errors seen.
TEST(ToolFiles, StandardInputAndOutputAreBoundedAndChecked) {
  TempDir dir;
  WriteInputs(dir.path());
  const struct {
    const char* arguments;
    const char* shellTail;
    const char* error;
  } cases[] = {
      {"check -", "</dev/zero", "cannot read standard input: it holds more than 1 MiB"},
      {"import - out.brd", "</dev/zero", "cannot read standard input: it holds more than 16 MiB"},
      {"check -", "<&-", "cannot read standard input: Bad file descriptor"},
      {"import - out.brd", "</", "cannot read standard input: Is a directory"},
      {"export line.brd -", ">/dev/full", "cannot write standard output: No space left on device"},
      {"render line.brd -", ">/dev/full", "cannot write standard output: No space left on device"},
      {"import pack.txt -", ">/dev/full", "cannot write standard output: No space left on device"},
      {"export line.brd /dev/full", "", "cannot write /dev/full: it is a device"},
  };
  for (const auto& c : cases) {
    // The redirection of stdout must come after RunProgram's own.
    const ProgramRun run = RunProgram(dir.path(), PUSHWRIGHT_LEVEL, c.arguments, c.shellTail);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.err, std::string("pushwright-level: ") + c.error + "\n") << c.arguments;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "out.brd"));
}

// Two outputs of one run that are one file would leave only the last
// written, and an output that is the input loses it: the level tool's
// script and animation, the replay's dumps, its animation and its script.
// Refused before anything is written, however the names are spelt relative
// to where the program runs, for files that exist and files not made yet.
TEST(ToolFiles, OutputsThatAreOneFileAreRefusedHoweverTheirNamesAreSpelt) {
  TempDir dir;
  WriteInputs(dir.path());
  WriteLevel(dir.path(), "level1", {{"", " @ $ ."}});
  WriteLevel(dir.path(), "empty", {});
  fs::create_directory(dir.path() / "sub");
  const std::string script = "snap\nright\nsnap\n";
  WriteBytes(dir.path() / "script.txt", script);
  WriteBytes(dir.path() / "final.idx", script);
  const std::string level = PUSHWRIGHT_LEVEL;
  const std::string replay = PUSHWRIGHT_REPLAY;
  const struct {
    const std::string& program;
    const char* arguments;
    const char* error;
  } cases[] = {
      {level, "solve line.brd --script new.txt --animate ./new.txt",
       "--script and --animate name the same file"},
      {level, "solve line.brd --script new.txt --animate sub/../new.txt",
       "--script and --animate name the same file"},
      {level, "solve line.brd --script ./sub/new.txt --animate sub/new.txt",
       "--script and --animate name the same file"},
      {replay, "script.txt --out out --animate out/final.png",
       "cannot write out/final.png: it is the dump out/final.png"},
      {replay, "script.txt --out out --animate ./out/snap-002.idx",
       "cannot write ./out/snap-002.idx: it is the dump out/snap-002.idx"},
      {replay, "script.txt --out ./sub --animate sub/final.idx",
       "cannot write sub/final.idx: it is the dump ./sub/final.idx"},
      {replay, "final.idx --out .", "cannot write ./final.idx: it is the script"},
      {replay, "./final.idx --out sub/..", "cannot write sub/../final.idx: it is the script"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunProgram(dir.path(), c.program, c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << c.arguments << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir.path() / "new.txt")) << c.arguments;
    EXPECT_TRUE(fs::is_empty(dir.path() / "sub")) << c.arguments;
    EXPECT_FALSE(fs::exists(dir.path() / "out")) << c.arguments;
    EXPECT_FALSE(fs::exists(dir.path() / "final.png")) << c.arguments;
    EXPECT_EQ(ReadBytes(dir.path() / "final.idx"), script) << c.arguments;
  }
  // Files side by side are outputs of their own.
  EXPECT_EQ(RunProgram(dir.path(), replay, "script.txt --out out --animate out/session.gif").status, 0);
  EXPECT_EQ(ReadBytes(dir.path() / "out" / "session.gif").substr(0, 3), "GIF");
  EXPECT_EQ(fs::file_size(dir.path() / "out" / "final.idx"), 640u * 480u);
}

// An output given as "-" is whatever file the shell opened for standard
// output: when that is another output of the run, the one written last
// would be all that is left of the two (a dump is even put in place over
// it). Refused before anything is written; the file stays as the shell
// left it, empty.
TEST(ToolFiles, AnOutputThatIsTheFileOfStandardOutputIsRefused) {
  TempDir dir;
  WriteLevel(dir.path(), "level1", {{"", " @ $ ."}});
  WriteLevel(dir.path(), "empty", {});
  const std::string level = PUSHWRIGHT_LEVEL;
  const std::string replay = PUSHWRIGHT_REPLAY;
  const std::string sameFile = "pushwright-level: --script and --animate name the same file\n";
  const struct {
    const std::string& program;
    const char* arguments;
    const char* standardOutput;  // the file the shell opens for it
    std::string error;
  } cases[] = {
      {level, "solve level1.brd --script - --animate solution.gif", "solution.gif", sameFile},
      {level, "solve level1.brd --script solution.txt --animate -", "solution.txt", sameFile},
      {level, "solve level1.brd --script - --animate ./out/../solution.gif", "solution.gif", sameFile},
      {level, "solve level1.brd --script - --animate /dev/stdout", "both.bin", sameFile},
      {replay, "script.txt --out out --animate -", "out/final.png",
       "pushwright-replay: cannot write standard output: it is the dump out/final.png\n"},
      {replay, "script.txt --out out --animate -", "out/snap-001.idx",
       "pushwright-replay: cannot write standard output: it is the dump out/snap-001.idx\n"},
      {replay, "script.txt --out out --animate -", "script.txt",
       "pushwright-replay: cannot write standard output: it is the script\n"},
  };
  for (const auto& c : cases) {
    for (const char* made : {"out", "solution.gif", "solution.txt", "both.bin"})
      fs::remove_all(dir.path() / made);
    fs::create_directory(dir.path() / "out");
    WriteBytes(dir.path() / "script.txt", "snap\nright\n");
    const ProgramRun run =
        RunProgram(dir.path(), c.program, c.arguments, std::string(">") + c.standardOutput);
    EXPECT_EQ(run.status, 2) << c.arguments << " >" << c.standardOutput;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.error) << c.arguments << " >" << c.standardOutput;
    EXPECT_EQ(fs::file_size(dir.path() / c.standardOutput), 0u) << c.arguments << " >" << c.standardOutput;
    for (const char* other : {"solution.gif", "solution.txt", "out/final.idx", "out/snap-001.png"}) {
      EXPECT_TRUE(other == std::string(c.standardOutput) || !fs::exists(dir.path() / other))
          << c.arguments << " >" << c.standardOutput << " wrote " << other;
    }
  }
  // Standard output on a file of its own is an output like any other.
  fs::remove_all(dir.path() / "out");
  WriteBytes(dir.path() / "script.txt", "snap\nright\n");
  EXPECT_EQ(RunProgram(dir.path(), replay, "script.txt --out out --animate -", ">session.gif").status, 0);
  EXPECT_EQ(ReadBytes(dir.path() / "session.gif").substr(0, 3), "GIF");
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "final.png"));
  EXPECT_EQ(RunProgram(dir.path(), level, "solve level1.brd --script - --animate s.gif", ">s.txt").status, 0);
  EXPECT_EQ(ReadBytes(dir.path() / "s.gif").substr(0, 3), "GIF");
  EXPECT_NE(ReadBytes(dir.path() / "s.txt").find("right"), std::string::npos);
}

// The replay runner never aborts: each failure names the file and the
// reason in one line, with status 2, and the run stops there.
class ReplayFailures : public testing::Test {
 protected:
  void SetUp() override {
    WriteLevel(work_.path(), "level1", {{"", " @ $ ."}});
    WriteLevel(work_.path(), "empty", {});
    WriteBytes(work_.path() / "script.txt", "snap\nright\nsnap\n");
    ASSERT_EQ(::mkfifo((work_.path() / "fifo.txt").c_str(), 0644), 0);
    fs::create_directory(work_.path() / "out");
    WriteBytes(work_.path() / "file", "");
  }
  ProgramRun Replay(const std::string& arguments, const std::string& shellTail = "") {
    return RunProgram(work_.path(), PUSHWRIGHT_REPLAY, arguments, shellTail);
  }
  TempDir work_;
};

TEST_F(ReplayFailures, EachIsOneLineNamingTheFile) {
  const struct {
    const char* arguments;
    const char* shellTail;
    const char* blocker;  // a directory made where this dump goes
    const char* error;
  } cases[] = {
      {"script.txt --out out", "", "out/snap-001.idx", "cannot write out/snap-001.idx: Is a directory"},
      {"script.txt --out out", "", "out/snap-002.png", "cannot write out/snap-002.png: Is a directory"},
      {"script.txt --out out", "", "out/final.idx", "cannot write out/final.idx: Is a directory"},
      {"/dev/zero", "", nullptr, "cannot read /dev/zero: it is a device"},
      {"fifo.txt", "", nullptr, "cannot read fifo.txt: it is a FIFO"},
      {"-", "</dev/zero", nullptr, "cannot read standard input: it holds more than 16 MiB"},
      {"script.txt --dir file", "", nullptr, "file is not a directory"},
      {"script.txt --out file", "", nullptr, "the dump directory file is not a directory"},
      {"script.txt --out file/sub", "", nullptr,
       "cannot create the dump directory file/sub: Not a directory"},
      // A completed name would replace the script with its animation.
      {"script.txt --animate ./script.txt", "", nullptr, "cannot write ./script.txt: it is the script"},
      // Two snaps asked for, one allowed: refused before the first dump.
      {"script.txt --max-dumps 1", "", nullptr,
       "script.txt: 2 snap lines, more dumps than --max-dumps allows (1)"},
  };
  for (const auto& c : cases) {
    fs::remove_all(work_.path() / "out");
    fs::create_directory(work_.path() / "out");
    if (c.blocker != nullptr) fs::create_directory(work_.path() / c.blocker);
    const ProgramRun run = Replay(c.arguments, c.shellTail);
    EXPECT_EQ(run.status, 2) << c.arguments << " " << (c.blocker ? c.blocker : "");
    EXPECT_EQ(run.err, std::string("pushwright-replay: ") + c.error + "\n") << c.arguments;
    EXPECT_FALSE(c.blocker != nullptr && std::string(c.blocker) != "out/final.idx" &&
                 fs::exists(work_.path() / "out" / "final.idx"))
        << "the run stops at the failed dump";
  }
  EXPECT_EQ(ReadBytes(work_.path() / "script.txt"), "snap\nright\nsnap\n");
}

// A short script of snap lines would fill the disk at 300 KB a dump: past
// the limit it is refused before anything is written, by default too.
TEST_F(ReplayFailures, ADumpLimitIsHeldBeforeAnyDumpIsWritten) {
  std::string snaps;
  for (int i = 0; i < 1001; ++i) snaps += "snap\n";
  WriteBytes(work_.path() / "many.txt", snaps);
  const ProgramRun refused = Replay("many.txt --out out");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "pushwright-replay: many.txt: 1001 snap lines, more dumps than --max-dumps allows (1000)\n");
  EXPECT_TRUE(fs::is_empty(work_.path() / "out"));
  // At the limit the run plays.
  EXPECT_EQ(Replay("script.txt --out out --max-dumps 2").status, 0);
  EXPECT_TRUE(fs::exists(work_.path() / "out" / "snap-002.idx"));
}

TEST_F(ReplayFailures, AScriptOnStandardInputPlays) {
  EXPECT_EQ(Replay("- --out out", "<script.txt").status, 0);
  for (const char* dump : {"snap-001.idx", "snap-002.png", "final.idx", "final.png"}) {
    EXPECT_TRUE(fs::exists(work_.path() / "out" / dump)) << dump;
  }
}

// Dumps go through the same atomic replace: on a full disk nothing half
// written stays behind.
TEST_F(ReplayFailures, DumpsOnAFullDiskLeaveNoPartOfAFile) {
  TinyDisk tiny("size=256k");
  if (!tiny.mounted()) GTEST_SKIP() << "no private tmpfs here: " << tiny.why();
  tiny.FillLeaving(4096 * 12);  // room for the first dump, not for every one
  const ProgramRun run = Replay("script.txt --out " + tiny.path().string());
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Has(run.err, ": No space left on device\n")) << run.err;
  EXPECT_EQ(Lines(run.err), 1) << run.err;
  for (const auto& entry : fs::directory_iterator(tiny.path())) {
    const std::string name = entry.path().filename();
    if (name == "filler") continue;
    EXPECT_NE(name.front(), '.') << "temporary file left: " << name;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".idx") {
      EXPECT_EQ(fs::file_size(entry.path()), 307200u) << name;
    }
  }
}

}  // namespace
}  // namespace pw::test
