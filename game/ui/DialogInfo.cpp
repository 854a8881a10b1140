/*
 * Lazily loads a dialog's layout file and caches the document and its named root element for later
 * calls.
 */
#include "game/ui/DialogInfo.h"

#include "game/base/XmlHelpers.h"

#include <tinyxml2.h>

DialogInfo::DialogInfo() = default;
DialogInfo::~DialogInfo() = default;

const tinyxml2::XMLElement* DialogInfo::GetRoot(const std::string& dialogName)
{
    if (rootElement)
        return rootElement;
    if (!document) {
        auto loaded = std::make_unique<tinyxml2::XMLDocument>();
        if (!LoadXmlDocument(*loaded, rootDirectory + layoutFile))
            return nullptr;
        // The document is kept only after a successful load, so a failed read is retried on the
        // next call.
        document = std::move(loaded);
    }
    rootElement = document->FirstChildElement(dialogName.c_str());
    return rootElement;
}
