/*
 * Opens dialog Box and exercises DialogList: adding rows cloned from a prototype button, laying
 * them out with Relayout, scrolling by SetScroll, a child slider or the wheel, selecting check
 * rows, and clearing. AddRow returns each row's height, and the heights add up to
 * GetContentHeight. The scroll range is the overflow, content height minus the list's height. Rows
 * are ordinary manager items with run-time ids, so their visibility depends both on the list's
 * window and on the dialog being shown.
 */
#include "game/ui/DialogButton.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogSlider.h"
#include "tests/game/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using game::testing::Received;
using game::testing::UiFixture;

namespace {

size_t countOf(const std::string& line)
{
    // Number of times the exact recorded line occurs.
    return static_cast<size_t>(std::count(Received().begin(), Received().end(), line));
}

// Lists in dialog "Box" (id 1000, worker "Recorder"). Without fonts texts
// measure 0, so a row is as high as its prototype's inner border: 20 for
// "Prototype", 30 for the check prototype "Prototype_2".
class DialogListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Line is the slider's track, 10 by 100, beside the list.
        ui.rects = R"(<Rectangles><Rect Name="All" X="0" Y="0" W="800" H="600"/>
<Rect Name="Line" X="310" Y="100" W="10" H="100"/></Rectangles>)";
        ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All" Worker="Recorder">
<List Name="L" Id="10" X="100" Y="100" W="200" H="100" Gap="5">
  <Button Name="Prototype" Id="11" InnerBorderH="20" ColorARGB="1 1 0 0"/>
  <Button Name="Prototype_2" Id="12" InnerBorderH="30" Check="1"/>
  <Slider Name="Slider" Id="13" X="310" Y="100" W="10" H="10" LineRect="Line" Vertical="1"/>
</List>
<List Name="Bare" Id="20" X="400" Y="100" W="200" H="100" InnerBorderH="7"/>
</Box>)");
        ASSERT_TRUE(ui.Load());
        ASSERT_TRUE(ui.manager.OpenDialog("Box"));
        // Layout ids count from the dialog's 1000, so Id 10 is item 1010.
        list = static_cast<DialogList*>(ui.Item(1010));
        bare = static_cast<DialogList*>(ui.Item(1020));
        ASSERT_EQ(list->GetType(), DialogItem::kKindList);
        ASSERT_EQ(bare->GetType(), DialogItem::kKindList);
        Received().clear();
    }

    static void Click(DialogButton* row)
    {
        // Sends a left-up straight to the row, skipping hit testing; a default PointerEvent is
        // enough.
        PointerEvent pointer;
        row->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer), 0);
    }

    UiFixture ui;
    DialogList* list = nullptr;
    DialogList* bare = nullptr;
};

} // namespace

TEST_F(DialogListTest, RowsStackWithTheGapAboveEachAndTakeRunTimeIds)
{
    // Each row is 20 high, taken from Prototype's inner border.
    EXPECT_EQ(list->AddRow("first", 1, true), 20);
    EXPECT_EQ(list->AddRow("second", 2, true), 20);
    DialogButton* first = list->GetRowButton(0);
    DialogButton* second = list->GetRowButton(1);
    ASSERT_TRUE(first && second);
    // Before layout each row has the 5 gap above it: 100 + 5 = 105, then 105 + 20 + 5 = 130. The
    // content is 2 × (20 + 5) = 50.
    EXPECT_EQ(first->y, 105);
    EXPECT_EQ(second->y, first->y + 20 + 5);
    EXPECT_EQ(list->GetContentHeight(), 50);
    EXPECT_EQ(first->x, 100);
    EXPECT_EQ(first->w, 200);
    EXPECT_EQ(first->parentId, list->id);
    EXPECT_EQ(list->GetRowText(1), "second");
    EXPECT_EQ(list->GetRowText(2), "");
    EXPECT_EQ(list->GetRowText(-1), "");
    // Hidden until the list is laid out.
    EXPECT_FALSE(first->IsVisible());

    // Run-time ids never meet the layout's, and the rows sit just before the
    // list in the draw order.
    EXPECT_EQ(first->id, -2147483647 - 1);
    EXPECT_EQ(second->id, -2147483647);
    const std::vector<DialogItem*>& order = ui.manager.GetDrawOrder();
    const auto at = [&order](const DialogItem* item) { return std::find(order.begin(), order.end(), item) - order.begin(); };
    EXPECT_EQ(at(second) + 1, at(list));
    EXPECT_EQ(at(first) + 1, at(second));

    // Relayout drops the leading gap, placing the rows at 100 and 125 with the same content
    // height, and notifies the root once.
    list->Relayout();
    EXPECT_TRUE(first->IsVisible() && first->IsEnabled());
    EXPECT_EQ(first->y, 100);
    EXPECT_EQ(second->y, 125);
    EXPECT_EQ(list->GetContentHeight(), 50);
    EXPECT_EQ(countOf("1000 22 30"), 1u);
}

TEST_F(DialogListTest, ScrollingMovesTheRowsByTheOverflow)
{
    // Rows of 95 plus the 5 gap take 100 each: 300 of content in a 100-high list, so 200 of
    // overflow.
    for (int i = 0; i < 3; ++i)
        list->AddRow("row", i, true, 0, 95);
    list->Relayout();
    EXPECT_EQ(list->GetContentHeight(), 300);
    DialogButton* first = list->GetRowButton(0);
    DialogButton* last = list->GetRowButton(2);
    EXPECT_EQ(first->y, 100);
    EXPECT_FALSE(last->IsVisible());

    // Scroll 1 lifts every row by the whole 200 overflow, and values outside 0..1 are clamped.
    list->SetScroll(1.0f);
    EXPECT_EQ(first->y, 100 - 200);
    EXPECT_EQ(last->y, 300 - 200);
    EXPECT_FALSE(first->IsVisible());
    EXPECT_TRUE(last->IsVisible());
    EXPECT_EQ(countOf("1000 22 31"), 1u);
    list->SetScroll(7.0f);
    EXPECT_EQ(list->GetScroll(), 1.0f);

    // A child slider's position scrolls the list.
    auto* slider = static_cast<DialogSlider*>(ui.Item(1013));
    // Half of 200 lifts the first row from 100 to 0.
    slider->SetPosition(0.5f);
    EXPECT_FLOAT_EQ(list->GetScroll(), 0.5f);
    EXPECT_EQ(first->y, 0);

    // The wheel's step is one row's share; an empty list stays put.
    EXPECT_FLOAT_EQ(list->GetWheelPosition(kEventWheelBack), 0.5f - 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(list->GetWheelPosition(kEventWheelForward), 0.5f + 1.0f / 3.0f);
    list->SetScroll(0.0f);
    EXPECT_EQ(list->GetWheelPosition(kEventWheelBack), 0.0f);
    bare->SetScroll(0.25f);
    EXPECT_EQ(bare->GetWheelPosition(kEventWheelForward), 0.25f);
}

TEST_F(DialogListTest, ARowTallerThanTheListShowsOnlyAlone)
{
    // 500 is taller than the list's 100. A single such row still shows, but with two the first is
    // hidden.
    list->AddRow("tall", 0, true, 0, 500);
    list->Relayout();
    EXPECT_TRUE(list->GetRowButton(0)->IsVisible());
    list->AddRow("tall too", 0, true, 0, 500);
    list->Relayout();
    EXPECT_FALSE(list->GetRowButton(0)->IsVisible());
}

TEST_F(DialogListTest, OnlyRowsOfACheckPrototypeAreSelected)
{
    list->AddRow("plain", 1, true);
    // The fourth argument, 2, picks Prototype_2, the check prototype, which gives a 30-high row.
    list->AddRow("check", 2, true, 2);
    list->AddRow("fixed", 3, false);
    list->Relayout();
    DialogButton* plain = list->GetRowButton(0);
    DialogButton* check = list->GetRowButton(1);
    DialogButton* fixed = list->GetRowButton(2);
    EXPECT_EQ(check->h, 30);
    EXPECT_TRUE(check->IsCheck());
    EXPECT_FALSE(plain->IsCheck());
    // A row that cannot be chosen stays disabled, in the prototype's colour.
    EXPECT_TRUE(fixed->IsVisible());
    EXPECT_FALSE(fixed->IsEnabled());
    // ColorARGB "1 1 0 0" gives red 1 and green 0.
    EXPECT_EQ(fixed->GetTextColor().r, 1.0f);
    EXPECT_EQ(fixed->GetTextColor().g, 0.0f);
    Received().clear();

    // A click on a plain row selects nothing but still notifies the root. Each check click toggles
    // the selection and notifies as well, making three notifications in all.
    Click(plain);
    EXPECT_EQ(list->GetSelected(), -1);
    EXPECT_EQ(countOf("1000 22 30"), 1u);

    Click(check);
    EXPECT_EQ(list->GetSelected(), 1);
    EXPECT_EQ(check->GetState(), DialogButton::kChecked);
    Click(check);
    EXPECT_EQ(list->GetSelected(), -1);
    EXPECT_NE(check->GetState(), DialogButton::kChecked);
    EXPECT_EQ(countOf("1000 22 30"), 3u);

    // A new row or a relayout forgets the selection.
    Click(check);
    // AddRow clears the selection and returns the checked row to normal.
    list->AddRow("more", 4, true);
    EXPECT_EQ(list->GetSelected(), -1);
    EXPECT_EQ(check->GetState(), DialogButton::kNormal);
}

TEST_F(DialogListTest, ClearDestroysTheRows)
{
    list->AddRow("a", 1, true);
    list->AddRow("b", 2, true, 2);
    list->Relayout();
    Click(list->GetRowButton(1));
    const int32_t firstId = list->GetRowButton(0)->id;
    // Clear takes the rows out of FindItem at once. Update then purges them, and Relayout and
    // SetScroll run on the empty list.
    list->Clear();
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_EQ(list->GetContentHeight(), 0);
    EXPECT_EQ(list->GetSelected(), -1);
    EXPECT_EQ(ui.manager.FindItem(firstId), nullptr);
    ui.manager.Update();
    list->Relayout();
    list->SetScroll(0.5f);
    EXPECT_EQ(list->GetRowText(0), "");
    // The freed ids are handed out again.
    list->AddRow("c", 3, true);
    // The next row reuses the first row's id, INT32_MIN.
    EXPECT_EQ(list->GetRowButton(0)->id, firstId);
}

TEST_F(DialogListTest, AListWithoutPrototypeDressesRowsAfterItself)
{
    // Without a prototype, the row takes the list's own InnerBorderH of 7, its font, and the text
    // as given with the % untouched. A null text still adds a row.
    EXPECT_EQ(bare->AddRow("name with 100% in it", 1, true), 7);
    bare->Relayout();
    DialogButton* row = bare->GetRowButton(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetSourceText(), "name with 100% in it");
    EXPECT_EQ(row->fontIndex, bare->fontIndex);
    EXPECT_EQ(row->innerBorderH, 7);
    EXPECT_FALSE(row->IsCheck());
    EXPECT_EQ(bare->AddRowText(nullptr, 2, true), 7);
}

TEST_F(DialogListTest, RowsOfAHiddenListStayHiddenUntilItShows)
{
    list->AddRow("a", 1, true);
    list->Relayout();
    DialogButton* row = list->GetRowButton(0);
    // Hiding the root hides the row. Neither SetScroll nor Relayout brings it back; only Show
    // does.
    ui.Item(1000)->Hide();
    EXPECT_FALSE(row->IsVisible());
    list->SetScroll(0.0f);
    EXPECT_FALSE(row->IsVisible());
    list->Relayout();
    EXPECT_FALSE(row->IsVisible());
    ui.Item(1000)->Show();
    EXPECT_TRUE(row->IsVisible());
    EXPECT_TRUE(row->IsEnabled());
}
