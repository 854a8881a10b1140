/*
 * Declares the event an asset manager dispatches under its own event name. The event carries a
 * code for what happened, along with whichever progress figures, asset key, message and network
 * error codes fit that code. All fields are set at construction and read only through the getters.
 */
#pragma once

#include "engine/base/EventCustom.h"

#include <string>

namespace engine::extension {

class AssetsManagerEx;

// What an asset manager reports, under the manager's own event name. Built
// on the stack for one dispatch.
class EventAssetsManagerEx : public EventCustom {
public:
    // The numbers are written out so that a code cast to int or stored as one keeps the same
    // value.
    enum class EventCode : int {
        ERROR_NO_LOCAL_MANIFEST = 0,
        ERROR_DOWNLOAD_MANIFEST = 1,
        ERROR_PARSE_MANIFEST = 2,
        NEW_VERSION_FOUND = 3,
        ALREADY_UP_TO_DATE = 4,
        UPDATE_PROGRESSION = 5,
        ASSET_UPDATED = 6,
        ERROR_UPDATING = 7,
        UPDATE_FINISHED = 8,
        UPDATE_FAILED = 9,
        ERROR_DECOMPRESS = 10,
    };

    // Every argument after the code defaults to zero or empty, so a dispatch with no progress,
    // asset or error can pass just the name, manager and code.
    EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code, float percent = 0,
                         float percentByFile = 0, const std::string& assetId = {}, const std::string& message = {},
                         int curleCode = 0, int curlmCode = 0);

    EventCode getEventCode() const { return _code; }
    AssetsManagerEx* getAssetsManagerEx() const { return _manager; }
    const std::string& getMessage() const { return _message; }
    const std::string& getAssetId() const { return _assetId; }
    int getCURLECode() const { return _curleCode; }
    int getCURLMCode() const { return _curlmCode; }
    float getPercent() const { return _percent; }
    float getPercentByFile() const { return _percentByFile; }

private:
    EventCode _code;
    AssetsManagerEx* _manager;
    std::string _message;
    std::string _assetId;
    int _curleCode;
    int _curlmCode;
    float _percent;
    float _percentByFile;
};

} // namespace engine::extension
