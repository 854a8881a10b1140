#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

class DialogItem;

// One dialog by name, as a group file declares it: its base id, its layout
// file (loaded on first use and kept) and its open instance.
class DialogInfo {
public:
    static constexpr size_t kTextLimit = 511;

    DialogInfo();
    ~DialogInfo();

    DialogInfo(const DialogInfo&) = delete;
    DialogInfo& operator=(const DialogInfo&) = delete;

    // The layout's top-level element named after the dialog, loading the
    // layout on first use; null when the file is missing, malformed or has
    // no such element (a later call tries again).
    const tinyxml2::XMLElement* GetRoot(const std::string& dialogName);
    // The loaded layout document; null before GetRoot succeeded.
    const tinyxml2::XMLDocument* GetDocument() const { return document.get(); }

    // The dialog's base id; the layout's root element carries the same one.
    int32_t id = 0;
    // 0-based index in the manager's group list.
    int32_t group = 0;
    // The root directory the layout file lies under, and its name there.
    std::string rootDirectory;
    std::string layoutFile;
    std::string info;
    // The open instance's root; null while closed. A root marked deleted
    // counts as closed.
    DialogItem* openRoot = nullptr;
    std::unique_ptr<tinyxml2::XMLDocument> document;
    const tinyxml2::XMLElement* rootElement = nullptr;
    // The layout's "DialogData" element, looked up by the screens.
    const tinyxml2::XMLElement* dataElement = nullptr;
};
