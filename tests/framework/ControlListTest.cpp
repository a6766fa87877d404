/*
 * Tests CControlList, a linked list of copied CControlDescriptor entries walked through head() and
 * each entry's next, along with findControlPosition and enumItem. Lists are built with control()
 * and read back with idsInOrder, so checks see the real link order and not just count(). The
 * removal cases append afterwards to show that the list's end also follows an unlinking.
 */
#include "framework/ControlList.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

CControlDescriptor control(uint32_t controlId, const char* name = "")
{
    CControlDescriptor descriptor;
    descriptor.controlId = controlId;
    descriptor.setName(name);
    return descriptor;
}

// Follows the links from head(), so a broken next chain shows up even when count() is right.
std::vector<uint32_t> idsInOrder(const CControlList& list)
{
    std::vector<uint32_t> ids;
    for (const CControlListEntry* entry = list.head(); entry != nullptr; entry = entry->next)
        ids.push_back(entry->descriptor.controlId);
    return ids;
}

TEST(ControlList, AppendCopiesTheDescriptorIntoANewEntryAtTheTail)
{
    CControlList list;
    CControlDescriptor temporary = control(7, "Gain");
    // append returns the stored copy, so later edits to temporary must not reach it.
    CControlDescriptor* first = list.append(temporary);
    temporary.controlId = 8;
    temporary.setName("Bass");
    CControlDescriptor* second = list.append(temporary);
    temporary.setName("changed afterwards");

    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0), first);
    EXPECT_EQ(list.at(1), second);
    EXPECT_EQ(first->controlId, 7u);
    EXPECT_STREQ(first->name, "Gain");
    EXPECT_STREQ(second->name, "Bass");
}

TEST(ControlList, AtGivesNullOutsideTheList)
{
    CControlList list;
    EXPECT_EQ(list.at(0), nullptr);
    list.append(control(1));
    list.append(control(2));
    // Position 2 already equals count() and lies outside the list; -1 and INT32_MIN cover negative
    // positions.
    for (int32_t position : {-1, 2, 3, INT32_MAX, INT32_MIN})
        EXPECT_EQ(list.at(position), nullptr) << "position " << position;
}

// From {1,2,2,3}, removing 2 drops only the first 2. From {1,2,3}, removing 3 must make 2 the last
// entry, so 99 lands after it.
TEST(ControlList, RemoveByIdUnlinksOnlyTheFirstMatchAndKeepsTheTail)
{
    const struct
    {
        std::vector<uint32_t> before;
        uint32_t removed;
        std::vector<uint32_t> after;
    } cases[] = {
        {{1, 2, 2, 3}, 2, {1, 2, 3}},
        {{1, 2, 3}, 1, {2, 3}},
        {{1, 2, 3}, 3, {1, 2}},
        {{1, 2, 3}, 9, {1, 2, 3}},
        {{5}, 5, {}},
        {{}, 5, {}},
    };
    for (const auto& c : cases)
    {
        CControlList list;
        for (uint32_t id : c.before)
            list.append(control(id));
        list.removeById(c.removed);
        EXPECT_EQ(idsInOrder(list), c.after) << "removing " << c.removed;
        EXPECT_EQ(list.count(), static_cast<int32_t>(c.after.size()));

        // The tail must still be right: a new entry goes after the survivors.
        list.append(control(99));
        std::vector<uint32_t> appended = c.after;
        appended.push_back(99);
        EXPECT_EQ(idsInOrder(list), appended) << "appending after removing " << c.removed;
    }
}

TEST(ControlList, RemoveByIdTakesTheEarlierOfTwoSharedIds)
{
    CControlList list;
    list.append(control(4, "first"));
    list.append(control(4, "second"));
    list.removeById(4);
    ASSERT_EQ(list.count(), 1);
    EXPECT_STREQ(list.at(0)->name, "second");
}

TEST(ControlList, ClearEmptiesTheListForReuse)
{
    CControlList list;
    for (uint32_t id = 0; id < 5; ++id)
        list.append(control(id));
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.at(0), nullptr);
    list.append(control(42));
    EXPECT_EQ(idsInOrder(list), std::vector<uint32_t>{42});
}

TEST(ControlList, FindControlPositionTakesTheFirstMatch)
{
    CControlList list;
    for (uint32_t id : {10u, 20u, 30u, 20u})
        list.append(control(id));
    EXPECT_EQ(findControlPosition(list, 10), 0);
    EXPECT_EQ(findControlPosition(list, 20), 1);
    EXPECT_EQ(findControlPosition(list, 30), 2);
    EXPECT_EQ(findControlPosition(list, 40), -1);
    // A temporary empty list gives -1 as well.
    EXPECT_EQ(findControlPosition(CControlList(), 10), -1);
}

struct EnumItemCase
{
    const char* text;
    int32_t n;
    const char* expected; // null: no such item
};

// GoogleTest prints a failing parameter through this function; a null text is shown as "(null)"
// instead of being streamed.
void PrintTo(const EnumItemCase& c, std::ostream* os)
{
    *os << "item " << c.n << " of \"" << (c.text != nullptr ? c.text : "(null)") << "\"";
}

class EnumItem : public testing::TestWithParam<EnumItemCase>
{
};

TEST_P(EnumItem, ReturnsTheItemOrNull)
{
    const EnumItemCase& c = GetParam();
    // Null means no such item; otherwise the result owns a buffer with the item's text.
    const std::unique_ptr<char[]> item = enumItem(c.text, c.n);
    if (c.expected == nullptr)
        EXPECT_EQ(item, nullptr);
    else
    {
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item.get(), c.expected);
    }
}

// Items are split at commas, so empty items count: "A,,B" has three items and "" has one, the
// empty text. Exact SWITCH_OFF and SWITCH_ON items read as OFF and ON, while other text, spaces
// included, is returned as written.
INSTANTIATE_TEST_SUITE_P(
    Items, EnumItem,
    testing::Values(EnumItemCase{"Stereo,Mono", 0, "Stereo"}, EnumItemCase{"Stereo,Mono", 1, "Mono"},
                    EnumItemCase{"Stereo,Mono", 2, nullptr},
                    // an empty item in the middle is an item
                    EnumItemCase{"A,,B", 0, "A"}, EnumItemCase{"A,,B", 1, ""}, EnumItemCase{"A,,B", 2, "B"},
                    EnumItemCase{"A,,B", 3, nullptr}, EnumItemCase{"A,", 1, ""}, EnumItemCase{"", 0, ""},
                    EnumItemCase{"", 1, nullptr},
                    // switch names read as OFF / ON, and only exact matches do
                    EnumItemCase{"SWITCH_OFF,SWITCH_ON", 0, "OFF"}, EnumItemCase{"SWITCH_OFF,SWITCH_ON", 1, "ON"},
                    EnumItemCase{"X,SWITCH_ON,Y", 1, "ON"}, EnumItemCase{"SWITCH_ONE,SWITCH_O", 0, "SWITCH_ONE"},
                    EnumItemCase{"SWITCH_ONE,SWITCH_O", 1, "SWITCH_O"}, EnumItemCase{" OFF ,ON", 0, " OFF "},
                    // no text, or no item before the first
                    EnumItemCase{nullptr, 0, nullptr}, EnumItemCase{"A,B", -1, nullptr}));

} // namespace
