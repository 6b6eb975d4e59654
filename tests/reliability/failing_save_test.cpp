// A save that meets a full disk or a device error, injected at a chosen
// byte of the file: the message, one key wait, the save given up, the
// earlier file unchanged byte for byte and no temporary file left.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>

#include "board/level_data.h"
#include "board/level_file.h"
#include "fault_game.h"

namespace pw::test {
namespace {

const LevelPicture kLevel{{"", " @ $ .", "", "   .  $"}};
const LevelPicture kOther{{"", "  $$$ ..."}};

enum class At { kFirstByte, kSecondByte, kMiddle, kLastByte, kCommit, kNever };

struct SaveFault {
  const char* name;
  int err;
  At at;
  const char* message;  // "" when the save must succeed
};

class SaveFaults : public testing::TestWithParam<SaveFault> {};

size_t ByteOf(At at, size_t size) {
  switch (at) {
    case At::kFirstByte: return 0;
    case At::kSecondByte: return 1;
    case At::kMiddle: return size / 2;
    case At::kLastByte: return size - 1;
    case At::kCommit: return size;
    case At::kNever: break;
  }
  return SIZE_MAX;
}

TEST_P(SaveFaults, NeverLeaveAHalfWrittenFile) {
  const SaveFault& fault = GetParam();
  TempDir dir;
  WriteLevel(dir.path(), "level1", kLevel);
  WriteLevel(dir.path(), "empty", {});
  WriteLevel(dir.path(), "keep", kOther);
  const std::string earlier = ReadBytes(dir.path() / "keep.brd");
  const std::set<std::string> namesBefore = NamesIn(dir.path());

  // Over an existing file, then under a new name; a snap while each
  // message is shown, before the key that ends its wait.
  FaultGame run("right\nkey s\nline keep\nsnap\nmodifier\nkey s\nline fresh\nsnap\nmodifier\n", dir.path());
  // The saved file is the level with the cursor moved one square on.
  Board marked = ReadLevelFile(run.files(), "level1").field;
  for (const auto& target : ReadLevelFile(run.files(), "level1").targets) marked.At(target.x, target.y) = 3;
  const size_t size = FormatLevelFile(3, 2, marked).size();
  run.files().FailWritesAt(ByteOf(fault.at, size), fault.err);
  EXPECT_EQ(run.Run(), std::nullopt);

  const Game& game = run.game();
  EXPECT_EQ(game.play.cursorX, 3);
  EXPECT_EQ(game.play.modeFlag, 0);
  if (std::string(fault.message).empty()) {
    EXPECT_EQ(run.waits(), 0);
    EXPECT_EQ(ReadBytes(dir.path() / "keep.brd"), FormatLevelFile(3, 2, marked));
    EXPECT_EQ(ReadBytes(dir.path() / "fresh.brd"), FormatLevelFile(3, 2, marked));
    return;
  }
  EXPECT_EQ(run.waits(), 2);
  ASSERT_EQ(run.snaps().size(), 2u);
  // The prompt ended its line on row 21, so each message stands on the
  // row below its prompt.
  EXPECT_EQ(CellText(run.snaps()[0], 22, 1, 19), fault.message);
  EXPECT_EQ(CellText(run.snaps()[1], 22, 1, 19), fault.message);
  EXPECT_TRUE(ReadBytes(dir.path() / "keep.brd") == earlier) << "keep.brd changed";
  EXPECT_EQ(NamesIn(dir.path()), namesBefore) << "no temporary file and no new file";
  // The save marks the targets on the Board before it writes, as always.
  EXPECT_EQ(game.board, marked);
}

INSTANTIATE_TEST_SUITE_P(
    InjectedFaults, SaveFaults,
    testing::Values(SaveFault{"DiskFullAtFirstByte", ENOSPC, At::kFirstByte, "unknown error:  61 "},
                    SaveFault{"DiskFullAtSecondByte", ENOSPC, At::kSecondByte, "unknown error:  61 "},
                    SaveFault{"DiskFullHalfWay", ENOSPC, At::kMiddle, "unknown error:  61 "},
                    SaveFault{"DiskFullAtLastByte", ENOSPC, At::kLastByte, "unknown error:  61 "},
                    SaveFault{"DiskFullAtCommit", ENOSPC, At::kCommit, "unknown error:  61 "},
                    SaveFault{"DeviceErrorAtFirstByte", EIO, At::kFirstByte, "unknown error:  57 "},
                    SaveFault{"DeviceErrorHalfWay", EIO, At::kMiddle, "unknown error:  57 "},
                    SaveFault{"DeviceErrorAtLastByte", EIO, At::kLastByte, "unknown error:  57 "},
                    SaveFault{"DeviceErrorAtCommit", EIO, At::kCommit, "unknown error:  57 "},
                    SaveFault{"NoFault", 0, At::kNever, ""}),
    [](const testing::TestParamInfo<SaveFault>& p) { return p.param.name; });

}  // namespace
}  // namespace pw::test
