#pragma once

#include <string>
#include <vector>

#include "level_tool/core/level_input.h"
#include "level_tool/solver/solution.h"
#include "platform/framebuffer.h"
#include "platform/headless/animation.h"

namespace pw {

// The screen the game shows right after loading the level: the game's own
// LoadLevel, drawing on the headless platform. Raises PlatformError 62 when
// the file runs out of items.
Framebuffer RenderLevel(const LevelSource& source);

// The animated GIF of the game playing `arrows` and space from the level's
// loaded screen (the game mode switched on first for "empty", which loads
// in build mode), up to the report that the level is solved.
std::string AnimateSolution(const LevelSource& source, const std::vector<Arrow>& arrows, AnimationPace pace);

}  // namespace pw
