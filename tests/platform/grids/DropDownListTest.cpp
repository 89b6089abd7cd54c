/*
 * Checks where a drop-down list opens, which item it starts on, and how keys and the mouse close
 * it. A subclass pins the screen to a fixed size so that the positions do not depend on the
 * machine. The fixture appends the accept flag of each close to one vector, and the second test
 * compares that whole history in order.
 */
#include "platform/grids/DropDownList.h"

#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// On a screen of 800 x 600.
class FixedScreenList : public TDropDownList {
public:
    explicit FixedScreenList(TComponent* owner) : TDropDownList(owner) {}

protected:
    TRect ScreenArea() const override { return Rect(0, 0, 800, 600); }
};

struct DropDownLists : ::testing::Test {
    DropDownLists() : list(NewComponent<FixedScreenList>(nullptr)) {
        list->OnCloseUp = [this](TObject*, bool accept) {
            closes.push_back(accept);
        };
    }
    void Fill(int count) {
        list->Items()->Clear();
        for (int i = 0; i < count; ++i)
            list->Items()->Add("item " + std::to_string(i));
    }
    std::unique_ptr<FixedScreenList> list;
    std::vector<bool> closes;
};

TEST_F(DropDownLists, OpensUnderTheAnchorOrOverItNearTheBottom) {
    Fill(3);
    list->DropDown(Rect(100, 200, 180, 220), "item 1");
    ASSERT_TRUE(list->DroppedDown());
    EXPECT_TRUE(list->Visible());
    EXPECT_EQ(list->BoundsRect(), Bounds(100, 220, 80, 3 * 14 + 4));
    EXPECT_EQ(list->SelectedText(), "item 1");
    list->CloseUp(false);

    Fill(20);
    list->DropDown(Rect(100, 560, 180, 580), "none");
    // Twenty items show as 8 rows, 8 * 14 + 4 = 116 high. Below the anchor the list would end at
    // 580 + 116 = 696, past 600, so it ends at the anchor's top instead and starts at 444.
    EXPECT_EQ(list->BoundsRect(), Bounds(100, 560 - (8 * 14 + 4), 80, 8 * 14 + 4));
    EXPECT_EQ(list->ItemIndex(), 0);
}

TEST_F(DropDownLists, KeysAndTheMouseCloseItAcceptingOrNot) {
    Fill(5);
    list->DropDown(Rect(0, 0, 50, 20), "item 0");
    EXPECT_TRUE(list->HandleListKey(VK_DOWN, {}));
    EXPECT_TRUE(list->HandleListKey(VK_END, {}));
    EXPECT_FALSE(list->HandleListKey('A', {}));
    EXPECT_TRUE(list->HandleListKey(VK_RETURN, {}));
    EXPECT_EQ(closes, std::vector<bool>{true});
    EXPECT_EQ(list->SelectedText(), "item 4");
    EXPECT_FALSE(list->Visible());

    list->DropDown(Rect(0, 0, 50, 20), "item 2");
    list->HandleListKey(VK_ESCAPE, {});
    list->DropDown(Rect(0, 0, 50, 20), "item 2");
    list->MouseUpAt(mbLeft, {}, 10, 10);
    list->DropDown(Rect(0, 0, 50, 20), "item 2");
    // The list is 5 * 14 + 4 = 74 high, so y = 500 lies outside it and the release closes it
    // without accepting.
    list->MouseUpAt(mbLeft, {}, 10, 500);
    EXPECT_EQ(closes, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(list->HandleListKey(VK_DOWN, {})) << "a closed list takes no keys";
}

} // namespace
