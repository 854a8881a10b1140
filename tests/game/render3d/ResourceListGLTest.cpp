/*
 * Builds resource lists from XML under the model GL fixture and checks how Load treats an entry
 * whose resource is not there yet. A missing model keeps handle 0, counts as success and is tried
 * again on the next Load. An undefined effect records −1 and is not looked up again until
 * ResetHandles.
 */
#include "tests/game/render3d/ModelGLFixture.h"

#include "game/render3d/ParticleEffectTable.h"
#include "game/render3d/ResourceList.h"

#include <tinyxml2.h>

#include <string>

using namespace toolkit_testing;
using namespace model_fixtures;

namespace {

using ResourceListGL = ModelGLTest;

// Wraps the entries in a List element and reads them into a list of the given kind.
ResourceList ListOf(int32_t kind, const std::string& names)
{
    tinyxml2::XMLDocument document;
    document.Parse(("<List>" + names + "</List>").c_str());
    ResourceList list(kind);
    list.ReadXml(document.FirstChildElement("List"));
    return list;
}

TEST_F(ResourceListGL, AModelThatDoesNotLoadIsAskedForAgainOnTheNextUse)
{
    ResourceList models = ListOf(ResourceList::kModels, R"(<Resource Name="late"/>)");
    EXPECT_TRUE(models.Load(1));
    // Load answers true even though the model file is missing; handle 0 marks the model as not
    // loaded yet.
    EXPECT_EQ(models.GetEntries()[0].handle, 0);

    // Once its file is there, the next use finds it.
    writeModel("late", cubeWithStrip());
    ASSERT_TRUE(models.Load(1));
    const int32_t handle = models.GetEntries()[0].handle;
    EXPECT_NE(handle, 0);
    // Keeps pumping until the model reports kReady, since a handle alone does not mean the model
    // is loaded.
    EXPECT_TRUE(pumpUntil([handle] { return ModelState(handle) == Model::kReady; }));
}

TEST_F(ResourceListGL, AnUndefinedEffectFailsForGoodUntilTheHandlesAreReset)
{
    ResourceList effects = ListOf(ResourceList::kEffects, R"(<Resource Name="later"/>)");
    EXPECT_FALSE(effects.Load(1));
    // −1 records the failed lookup; from then on, Load fails without searching again.
    EXPECT_EQ(effects.GetEntries()[0].handle, -1);

    // Defined afterwards, it is not looked up again...
    ParticleScriptLoad("later { size 1 }");
    ASSERT_NE(ParticleEffectGet("later"), 0);
    EXPECT_FALSE(effects.Load(1));
    EXPECT_EQ(effects.Get(1), nullptr);
    // ...until the handles are reset.
    effects.ResetHandles();
    ASSERT_TRUE(effects.Load(1));
    EXPECT_EQ(effects.GetEntries()[0].handle, ParticleEffectGet("later"));
}

} // namespace
