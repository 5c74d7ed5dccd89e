/*
 * Builds each kind of listener, enabled but unregistered, so it hears nothing until added to an
 * EventDispatcher; callbacks left empty are skipped at dispatch.
 */
#include "scene/Event.h"

namespace orb {

RefPtr<EventListenerTouchAllAtOnce> EventListenerTouchAllAtOnce::create() {
    return makeRef<EventListenerTouchAllAtOnce>();
}
RefPtr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() {
    return makeRef<EventListenerTouchOneByOne>();
}
RefPtr<EventListenerKeyboard> EventListenerKeyboard::create() {
    return makeRef<EventListenerKeyboard>();
}
RefPtr<EventListenerCustom> EventListenerCustom::create(std::string name,
                                                        std::function<void(EventCustom*)> fn) {
    auto l = makeRef<EventListenerCustom>();
    // Only this member function sets the private name, which dispatch compares exactly with the
    // event's.
    l->name_ = std::move(name);
    l->onEvent = std::move(fn);
    return l;
}

} // namespace orb
