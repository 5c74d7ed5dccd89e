/*
 * Ends an object's life when a release drops its count to zero.
 */
#include "base/Ref.h"

#include "base/ProgrammingError.h"

namespace orb {

Ref::~Ref() = default;

void Ref::release() {
    ORB_ASSERT(refCount_ > 0, "release of an object with no reference");
    if (--refCount_ == 0) delete this;
}

} // namespace orb
