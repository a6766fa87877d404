// The effect's controls in declaration order. A control's position in this
// list is its host parameter ID, its place in the saved state and its
// panel tag, so the list never changes after the effect is constructed.
#pragma once

#include "framework/ControlDescriptor.h"

#include <memory>

struct CControlListEntry
{
    CControlDescriptor descriptor;
    CControlListEntry* next = nullptr;
};

class CControlList
{
public:
    CControlList() = default;
    ~CControlList();
    CControlList(const CControlList&) = delete;
    CControlList& operator=(const CControlList&) = delete;

    // Copies the descriptor (texts included) into a new entry at the tail.
    CControlDescriptor* append(const CControlDescriptor& descriptor);
    int32_t count() const;
    // The entry at a position counted from 0, or null at or beyond the end
    // (and for negative positions).
    CControlDescriptor* at(int32_t position) const;
    // Unlinks and frees the first entry with this controlId, if any.
    void removeById(uint32_t controlId);
    void clear();

    CControlListEntry* head() const { return first; }

private:
    CControlListEntry* first = nullptr;
    CControlListEntry* last = nullptr;
    int32_t entries = 0;
};

// Position of the first entry with this controlId, or -1.
int32_t findControlPosition(const CControlList& list, uint32_t controlId);

// Item n (from 0) of a comma-separated enumeration text, or null when the
// text has fewer items. "SWITCH_OFF"/"SWITCH_ON" read as "OFF"/"ON".
std::unique_ptr<char[]> enumItem(const char* text, int32_t n);
