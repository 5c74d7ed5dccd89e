// Clipboard: puts text on the system clipboard through the window system, or hands it to the
// system's share sheet where there is one.
//
// Needs a running video subsystem (a window or offscreen surface); headless runs have none and
// get false. In a browser the page's clipboard (or its share sheet) is used, asynchronously:
// true means the text was handed over, and the page says "COPIED" once the copy is done.
// Main thread only.
#pragma once

#include <string>

namespace orb {

// Copies `text` to the clipboard; false (one log line) when there is no clipboard.
bool setClipboardText(const std::string& text);
// Shares `text`: the system's share sheet where there is one (a phone's browser), else the
// clipboard as `setClipboardText`.
bool shareText(const std::string& text);

} // namespace orb
