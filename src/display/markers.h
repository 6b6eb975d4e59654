#pragma once

#include "board/board.h"
#include "platform/screen.h"

namespace pw {

// Marks every square of the TargetList: halo ring (10), outer and inner
// rings (2) and the two diagonals (2), in list order.
void DrawTargets(Screen& screen, const TargetList& targets);

// The cursor marker: the outer ring (7) only where the square holds Empty
// at the moment of the call, then always the inner ring (15).
void DrawCursorMarker(Screen& screen, const Board& board, float x, float y);

// Draws over the marker in `colour` by the same rule, laying the colour on
// exactly the pixels the marker covers.
void EraseCursorMarker(Screen& screen, const Board& board, float x, float y, float colour);

// Both rings whatever the square holds; drawn at the start square of a load.
void DrawFullCursorMarker(Screen& screen, float x, float y);

}  // namespace pw
