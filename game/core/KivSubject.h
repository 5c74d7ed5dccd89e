// KivSubject: the sending end of the game's event bus; every sender derives from it.
//
// `notify` is synchronous and reentrant: it calls each observer in list order with a fresh
// copy of the payload, and everything those observers emit in turn runs before it returns.
// There is no queue, no removal and no ownership: whoever wires the objects appends plain
// pointers once during creation. Main thread only.
#pragma once

#include "core/GameEvents.h"
#include "json98/Json.h"

#include <vector>

class KivObserver;

class KivSubject {
public:
    // Appends `observer` at the end of the list (null is ignored).
    void attach(KivObserver* observer);

    // Calls every observer, first to last, each with its own copy of `payload`. Observers
    // appended while this runs are not called by this notification.
    void notify(GameEvent event, json98::Json payload);

    // The wiring, in notification order; exposed because the wiring code appends directly.
    std::vector<KivObserver*> observers;
};
