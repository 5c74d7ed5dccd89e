// KivObserver: the receiving end of the game's event bus; every receiver derives from it.
//
// One operation, `onNotify`, called synchronously by a KivSubject with the event and the
// receiver's own copy of the payload (changing it never affects other receivers). Observers
// are not owned by the subjects that call them; lifetime is the game scene's. Main thread only;
// a receiver may emit further events from inside onNotify (the bus is reentrant).
#pragma once

#include "core/GameEvents.h"
#include "json98/Json.h"

class KivObserver {
public:
    // Reacts to `event`; receivers ignore events they do not handle.
    virtual void onNotify(GameEvent event, json98::Json payload) = 0;

protected:
    KivObserver() = default;
    KivObserver(const KivObserver&) = default;
    KivObserver& operator=(const KivObserver&) = default;
    // Never deleted through this interface: nodes own receivers through the engine's tree.
    ~KivObserver() = default;
};
