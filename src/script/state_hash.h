// The run's state in one number, at full precision: what two builds of the game must agree on
// frame by frame. A dump rounds to three decimals and would hide a difference of one rounding
// unit, which can one day flip a hit; this hashes every value's exact bits.
#pragma once

#include <cstdint>

namespace tl::script {

/// The frame number, the running scene, the record, the globals, the scene's fields and every
/// node of it (type, tag, z, image or text, position, scale, drawn box, visibility).
uint64_t stateHash(uint64_t frame);

}  // namespace tl::script
