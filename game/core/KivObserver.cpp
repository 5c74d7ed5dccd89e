// KivObserver is a pure interface; this file only anchors it in the library so the build
// lists one file pair per class. Nothing here runs.
#include "core/KivObserver.h"
