#pragma once

#include "game/ui/DialogText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DialogButton;

// A scrolling list of rows, each a button the list makes at run time and
// dresses after a prototype button placed inside it in the layout
// ("Prototype", or "Prototype_<n>"). Rows take ids from the negative range,
// sit just before the list in the draw order and are shown by the list's
// scroll position. Only rows made from a check prototype can be selected.
class DialogList : public DialogText {
public:
    static constexpr uint32_t kHookChanged = 0x72300001;

    struct Row {
        int32_t value = 0;
        bool selectable = false;
        // The row's button, looked up by id so that a row destroyed behind
        // the list's back is never touched.
        int32_t buttonId = 0;
        int32_t height = 0;
    };

    explicit DialogList(DialogManager& manager);
    ~DialogList() override;

    uint32_t GetType() const override;
    void Load(const tinyxml2::XMLElement* element) override;
    // Forgets the selection, places the rows for the scroll position,
    // recomputes the content height and reports 30 (and the hook).
    void Relayout() override;

    // Appends a row showing the text as it stands (names, chat lines and
    // server texts: no formatting, no menu) and returns its height. A height
    // of 0 takes the text's. The row shows at the next Relayout or SetScroll.
    int32_t AddRow(std::string_view text, int32_t value, bool selectable, int32_t prototypeNumber = 0,
                   int32_t height = 0);
    int32_t AddRowText(const char* text, int32_t value, bool selectable);
    // Destroys every row.
    void Clear();
    // Destroys one row; the rows after it move up at the next Relayout or
    // SetScroll. Nothing for an index out of range.
    void RemoveRow(int32_t index);
    // Clamps to 0..1, forgets the selection, places the rows and reports 31.
    void SetScroll(float newScroll);
    void ClearSelection();

    // Empty for an index out of range.
    std::string GetRowText(int32_t index) const;
    // Null for an index out of range or a row that is gone.
    DialogButton* GetRowButton(int32_t index) const;
    int32_t GetRowCount() const { return static_cast<int32_t>(rows.size()); }
    int32_t GetSelected() const { return selected; }
    float GetScroll() const { return scroll; }
    int32_t GetContentHeight() const { return contentHeight; }
    // The scroll position one wheel step (event 14 back, 15 forward) moves
    // to: one row's share, not below 0; an empty list stays where it is.
    float GetWheelPosition(uint32_t wheelEvent) const;
    // Handles the click a row reported: the selection follows the row's
    // check state and the parent hears 30. False when the id is no row.
    bool OnRowClicked(int32_t rowId);

    std::vector<Row> rows;
    int32_t selected = -1;
    // Space above every row, UI units.
    int32_t gap = 0;
    float scroll = 0.0f;
    int32_t contentHeight = 0;

private:
    // Dresses a new row after the prototype button, or after the list.
    void InitRow(DialogButton& row, bool selectable, int32_t prototypeNumber) const;
    DialogButton* FindPrototype(int32_t prototypeNumber) const;
    // Places the rows for the scroll position; the end of the last row.
    int32_t PlaceRows();
    int32_t FindRow(int32_t buttonId) const;
};

// The list's default event worker: a row's click (28) selects, a child
// slider's position (31) scrolls; then the text's worker.
int32_t DialogListWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
