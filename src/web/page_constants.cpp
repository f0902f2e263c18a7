/*
 * Writes the enum values out as named numbers in one JSON text, so renumbering an enumerator needs
 * no change in a script that looks it up by name.
 */
#include "web/page_constants.h"

#include "input/finger.h"
#include "script/state_dump.h"

namespace tl::web {

std::string pageConstantsJson() {
  using Finger = input::Finger;
  // Gives the enumerator's own number, sign included: PageSaving::None goes out as -1.
  auto n = [](auto value) { return static_cast<int>(value); };
  const script::Json out = {
      {"source", {{"Mouse", n(Finger::Source::Mouse)}, {"Touch", n(Finger::Source::Touch)}}},
      {"phase",
       {{"Down", n(Finger::Phase::Down)},
        {"Move", n(Finger::Phase::Move)},
        {"Up", n(Finger::Phase::Up)},
        {"Cancel", n(Finger::Phase::Cancel)}}},
      {"key",
       {{"Hold", n(PageKey::Hold)},
        {"Back", n(PageKey::Back)},
        {"Previous", n(PageKey::Previous)},
        {"Next", n(PageKey::Next)}}},
      {"saving",
       {{"Held", n(PageSaving::Held)},
        {"Elsewhere", n(PageSaving::Elsewhere)},
        {"None", n(PageSaving::None)}}},
  };
  return out.dump();
}

}  // namespace tl::web
