/*
 * Keeps the effect's control descriptors in a singly linked list with head and tail pointers and a
 * running count, so append is constant time and lookups walk from the head. Entries are allocated
 * one by one and never moved, so descriptor pointers stay valid until that entry is removed or the
 * list is cleared. enumItem reads one item out of a comma-separated enumeration text.
 */
#include "framework/ControlList.h"

#include <cstring>

CControlList::~CControlList()
{
    clear();
}

CControlDescriptor* CControlList::append(const CControlDescriptor& descriptor)
{
    // The copy constructor copies settings only, so the new entry's smoother state starts at zero.
    CControlListEntry* entry = new CControlListEntry{descriptor, nullptr};
    if (last != nullptr)
        last->next = entry;
    else
        first = entry;
    last = entry;
    ++entries;
    return &entry->descriptor;
}

int32_t CControlList::count() const
{
    return entries;
}

CControlDescriptor* CControlList::at(int32_t position) const
{
    if (position < 0)
        return nullptr;
    CControlListEntry* entry = first;
    // Linear walk: position n costs n steps from the head.
    for (int32_t i = 0; entry != nullptr && i < position; ++i)
        entry = entry->next;
    return entry != nullptr ? &entry->descriptor : nullptr;
}

void CControlList::removeById(uint32_t controlId)
{
    CControlListEntry* previous = nullptr;
    for (CControlListEntry* entry = first; entry != nullptr; previous = entry, entry = entry->next)
    {
        if (entry->descriptor.controlId != controlId)
            continue;
        if (previous != nullptr)
            previous->next = entry->next;
        else
            first = entry->next;
        // Removing the tail moves it back to the previous entry, which is null when the list
        // becomes empty.
        if (last == entry)
            last = previous;
        --entries;
        delete entry;
        return;
    }
}

void CControlList::clear()
{
    CControlListEntry* entry = first;
    while (entry != nullptr)
    {
        // Read next before the entry is freed.
        CControlListEntry* next = entry->next;
        delete entry;
        entry = next;
    }
    first = nullptr;
    last = nullptr;
    entries = 0;
}

int32_t findControlPosition(const CControlList& list, uint32_t controlId)
{
    int32_t position = 0;
    for (const CControlListEntry* entry = list.head(); entry != nullptr; entry = entry->next, ++position)
    {
        if (entry->descriptor.controlId == controlId)
            return position;
    }
    return -1;
}

std::unique_ptr<char[]> enumItem(const char* text, int32_t n)
{
    if (text == nullptr || n < 0)
        return nullptr;

    const char* item = text;
    // Skip n commas; for "LOW,MID,HIGH" and n = 1 the item starts at "MID,HIGH".
    for (int32_t i = 0; i < n; ++i)
    {
        const char* comma = std::strchr(item, ',');
        if (comma == nullptr)
            return nullptr;
        item = comma + 1;
    }
    const char* end = std::strchr(item, ',');
    // The last item has no trailing comma, so it runs to the terminator; "MID,HIGH" gives length
    // 3, "MID".
    size_t length = end != nullptr ? static_cast<size_t>(end - item) : std::strlen(item);

    // Switch controls are declared with these two names; the host and the
    // panel show them as plain OFF and ON.
    if (length == 10 && std::strncmp(item, "SWITCH_OFF", length) == 0)
    {
        item = "OFF";
        length = 3;
    }
    else if (length == 9 && std::strncmp(item, "SWITCH_ON", length) == 0)
    {
        item = "ON";
        length = 2;
    }

    // The caller owns the copy.
    std::unique_ptr<char[]> result(new char[length + 1]);
    std::memcpy(result.get(), item, length);
    result[length] = '\0';
    return result;
}
