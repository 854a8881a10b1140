/*
 * Builds the event that each update step dispatches, carrying its code, the manager, both
 * percentages, the asset id, a message and the two curl error codes.
 */
#include "engine/extensions/EventAssetsManagerEx.h"

namespace engine::extension {

// The name goes to EventCustom; every other value is stored as given, without checks.
EventAssetsManagerEx::EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code,
                                           float percent, float percentByFile, const std::string& assetId,
                                           const std::string& message, int curleCode, int curlmCode)
    : EventCustom(eventName)
    , _code(code)
    , _manager(manager)
    , _message(message)
    , _assetId(assetId)
    , _curleCode(curleCode)
    , _curlmCode(curlmCode)
    , _percent(percent)
    , _percentByFile(percentByFile)
{
}

} // namespace engine::extension
