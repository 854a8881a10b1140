#pragma once

class DialogItem;
class DialogManager;

// The item factory's table from a layout element's name to its widget class
// ("Item", "Image", "Progress", "ProgressControl", "Text", "TextField",
// "Button", "Slider", "Model", "ToolTips", "List", compared exactly). A
// widget class not built yet is made as a plain item, so that the layouts
// that hold it still build; each widget brings its own class.

// A new item of the element's class; null for any other name.
DialogItem* CreateDialogItemOfClass(const char* elementName, DialogManager& manager);
