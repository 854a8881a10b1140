#pragma once

class DialogItem;
class DialogManager;

// The item factory's table from a layout element's name to its widget class
// ("Item", "Image", "Progress", "ProgressControl", "Text", "TextField",
// "Button", "Slider", "Model", "ToolTips", "List", compared exactly); "Item"
// is a plain item.

// A new item of the element's class; null for any other name.
DialogItem* CreateDialogItemOfClass(const char* elementName, DialogManager& manager);
