// Whether the run scene shows a run that has ended (the fish died or the stage was cleared), for
// the platform that keeps the player's last run.
#pragma once

namespace tl {

/// True while the running scene holds a run that is over.
bool runIsOver();

}  // namespace tl
