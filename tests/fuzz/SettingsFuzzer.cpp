// A damaged settings file: every getter on every key the seeds use, then a
// change and a removal, which write the file back when it could be read.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/base/Data.h"
#include "engine/base/UserDefault.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    fuzz::writeScratchFile("UserDefault.xml", data, size);
    UserDefault* settings = UserDefault::getInstance();
    if (!settings)
        return 0;
    for (const char* key : {"flag", "count", "scale", "ratio", "name", "blob", "unknown"}) {
        settings->getBoolForKey(key, true);
        settings->getIntegerForKey(key, -1);
        settings->getFloatForKey(key, 0.5f);
        settings->getDoubleForKey(key, 0.25);
        settings->getStringForKey(key, "default");
        settings->getDataForKey(key, Data());
    }
    settings->setIntegerForKey("count", 7);
    settings->setStringForKey("name", "<&>\"'");
    settings->deleteValueForKey("blob");
    settings->flush();
    settings->getIntegerForKey("count", 0);
    UserDefault::destroyInstance();
    return 0;
}
