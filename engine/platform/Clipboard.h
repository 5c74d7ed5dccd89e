// Clipboard: puts text on the system clipboard through the window system.
//
// Needs a running video subsystem (a window or offscreen surface); headless runs have none and
// get false. Main thread only.
#pragma once

#include <string>

namespace orb {

// Copies `text` to the clipboard; false (one log line) when there is no clipboard.
bool setClipboardText(const std::string& text);

} // namespace orb
