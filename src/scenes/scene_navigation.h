// How a scene moves on to another without naming it: the application registers a maker for each
// scene, and a scene asks for the next one by name. So no scene folder includes another, and the
// scenes stay in a line however they lead to each other.
#pragma once

#include "engine/core/engine.h"

namespace tl {

enum class SceneName { Title, StageSelect, Game };

/// Makes a new engine scene holding the scene of that name (its createScene).
using SceneMaker = engine::Scene* (*)();

/// Registers (or replaces) the maker of a scene; the application does so before its first scene.
void registerSceneMaker(SceneName name, SceneMaker make);
/// Forgets every maker (tests that check what happens without one).
void clearSceneMakers();
/// A new scene of that name, or nullptr (and a log line) when no maker is registered.
engine::Scene* makeScene(SceneName name);
/// Replaces the running scene by a new one of that name with the transition; without a maker the
/// running scene stays and a log line says why.
void goToScene(SceneName name, engine::Transition transition);

}  // namespace tl
