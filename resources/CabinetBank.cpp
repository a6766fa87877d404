// Access to the compiled cabinet bank (CabinetBankData.S).
#include "resources/CabinetBank.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the cabinet bank is stored as little-endian doubles and read in place"
#endif

// The blob's first double, defined in the assembler section.
extern "C" const double zelvar_cabinet_bank_start[];

const double* cabinetTable(int table)
{
    // Out-of-range numbers fall back to the all-zero table 0.
    if (table < 0 || table >= kCabinetTableCount)
        table = 0;
    return zelvar_cabinet_bank_start + static_cast<long>(table) * kCabinetTableLength;
}
