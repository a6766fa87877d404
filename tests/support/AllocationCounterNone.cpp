// Where the plug-in's allocator cannot be interposed (a Windows library
// carries its own run-time), nothing is counted and the tests say so.
#include "AllocationCounter.h"

namespace alloccount {

bool countsAllocations()
{
    return false;
}

bool countsLocks()
{
    return false;
}

Scope::Scope() = default;

Scope::~Scope() = default;

Counts Scope::counts() const
{
    return {};
}

} // namespace alloccount
