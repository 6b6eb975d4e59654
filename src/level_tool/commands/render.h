#pragma once

#include "level_tool/core/level_input.h"
#include "platform/framebuffer.h"

namespace pw {

// The screen the game shows right after loading the level: the game's own
// LoadLevel, drawing on the headless platform. Raises PlatformError 62 when
// the file runs out of items.
Framebuffer RenderLevel(const LevelSource& source);

}  // namespace pw
