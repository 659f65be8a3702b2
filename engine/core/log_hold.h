#pragma once
// Holding the log's standard error output for a moment (engine/core/log.h writes it).

namespace engine::log {

// While held, lines for standard error wait and are printed when the hold ends (for a moment
// when something else has pointed standard error away). Any thread may write meanwhile.
void HoldStderr(bool hold);

}  // namespace engine::log
