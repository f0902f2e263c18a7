// The numbers that cross between the page's script (page.js) and the program's exported
// functions, declared once here. The page reads them by name from tl_web_page_constants and
// never spells a number of its own.
#pragma once

#include <string>

namespace tl::web {

/// tl_web_key's key.
enum class PageKey { Hold = 0, Back = 1, Previous = 2, Next = 3 };
/// tl_web_start's saving: whether this tab holds the save.
enum class PageSaving { Elsewhere = 0, Held = 1, None = -1 };

/// {"source":{"Mouse":..,"Touch":..},"phase":{"Down":..,...},"key":{...},"saving":{...}}: the
/// pointer's source and phase as the finger numbers them, and the two enums above.
std::string pageConstantsJson();

}  // namespace tl::web
