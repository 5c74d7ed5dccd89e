/*
 * Lets a counted object delete itself when its last reference is released.
 */
#include "base/Ref.h"

namespace orb {

Ref::~Ref() = default;

void Ref::release() {
    assert(refCount_ > 0 && "release of an object with no reference");
    if (--refCount_ == 0) delete this;
}

} // namespace orb
