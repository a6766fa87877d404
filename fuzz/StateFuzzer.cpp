// Feeds arbitrary bytes to both state entry points of the processor (with
// the pass-through effect) and checks that nothing leaves its range and
// that processing afterwards stays finite.
#include "StateFuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static StateFuzzHost* host = new StateFuzzHost();
    host->exercise(data, size);
    return 0;
}
