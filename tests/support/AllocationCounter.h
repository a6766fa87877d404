// Counts heap allocations and mutex locks made by the calling thread while
// a scope is armed, including those made inside a dlopen'ed plug-in.
#pragma once

#include <cstdint>

namespace alloccount {

struct Counts
{
    int64_t allocations = 0;
    int64_t locks = 0;
};

// True when this build can see the plug-in's allocations: every build where
// the allocator can be interposed, which a Windows library linked with its
// own run-time does not allow.
bool countsAllocations();

// True when this build can see the plug-in's allocations (every build) and
// its mutex locks (all but ThreadSanitizer builds, which own those calls).
bool countsLocks();

class Scope
{
public:
    Scope();
    ~Scope();
    Counts counts() const;

private:
    Counts start;
};

} // namespace alloccount
