// KivSubject: synchronous, reentrant delivery of one event to every observer in order.
//
// The walk is by index over the count taken at entry: an observer that emits (or, against
// the wiring rule, appends) while being notified cannot invalidate the walk or be called by
// this notification. Each call gets its own copy of the payload, destroyed as it returns.
#include "core/KivSubject.h"

#include "core/KivObserver.h"

void KivSubject::attach(KivObserver* observer) {
    if (observer) observers.push_back(observer);
}

void KivSubject::notify(GameEvent event, json98::Json payload) {
    const std::size_t count = observers.size();
    for (std::size_t i = 0; i < count; ++i) {
        // By value: the parameter is a fresh copy for this receiver alone.
        observers[i]->onNotify(event, payload);
    }
}
