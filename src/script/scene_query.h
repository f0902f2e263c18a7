// Looking at the running scene from outside the game, on top of the engine's inspection API.
#pragma once

#include <functional>
#include <string>

#include "engine/core/geometry.h"

namespace tl::engine {
class Node;
}

namespace tl::script {

/// The game's own layer: the running scene's first child (nullptr when there is none).
engine::Node* runningLayer();
/// The front-most visible node under root that matches and draws something; nullptr if none.
engine::Node* findDrawn(engine::Node* root, const std::function<bool(engine::Node*)>& match);
/// A point of the course that no visible button covers, for a finger held by the keyboard.
engine::Vec2 emptyCourseSpot();

}  // namespace tl::script
