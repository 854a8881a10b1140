/*
 * Writes Resources.xml files into a temporary directory and checks ResourceRegistry. The checks
 * cover: five sections read into lists of matching kinds with names numbered from 1; appending on
 * a second load; names cut to 511 characters; winter shader renames applied only when asked;
 * per-kind behaviour of Load and Get; the reset of failed handles; and the process-wide registry
 * pointer.
 */
#include "game/render3d/ResourceRegistry.h"

#include "engine/platform/FileUtils.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

using engine::testing::TempDir;

namespace {

// Prefixes the XML declaration; the sections follow as separate top-level elements.
std::string Resources(const std::string& sections)
{
    return "<?xml version=\"1.0\"?>\n" + sections;
}

TEST(ResourceRegistry, ReadsTheFiveSectionsIntoNumberedLists)
{
    TempDir dir;
    const std::string file = dir.write("Resources.xml", Resources(R"(
        <Models><Resource Name="robot"/><Resource Name="building"/><Other Name="skipped"/><Resource/></Models>
        <Shaders><Resource Name="ground"/></Shaders>
        <Flares><Resource Name="glow"/><Resource Name="spark"/></Flares>
        <Effects><Resource Name="smoke"/></Effects>
        <Sounds><Resource Name="shot"/><Resource Name="explosion"/><Resource Name="step"/></Sounds>
        <Models><Resource Name="crystal"/></Models>)"));
    ResourceRegistry registry;
    // false reads the summer names; true also applies the ShadersWinter renames.
    ASSERT_TRUE(registry.Load(file, false));

    struct Case {
        ResourceList& list;
        int32_t kind;
        int32_t count;
    };
    // Models has 3 entries: robot, building and the nameless Resource. The Other element and the
    // second Models section add nothing.
    const Case cases[] = {
        {registry.GetModels(), ResourceList::kModels, 3},  {registry.GetShaders(), ResourceList::kShaders, 1},
        {registry.GetFlares(), ResourceList::kFlares, 2},  {registry.GetEffects(), ResourceList::kEffects, 1},
        {registry.GetSounds(), ResourceList::kSounds, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.list.GetKind(), c.kind);
        EXPECT_EQ(c.list.Size(), c.count) << c.kind;
    }
    // Only the first "Models" section is read; an entry without a name is
    // empty; numbers start at 1.
    EXPECT_STREQ(registry.GetModels().GetName(1), "robot");
    EXPECT_STREQ(registry.GetModels().GetName(3), "");
    EXPECT_STREQ(registry.GetSounds().GetName(2), "explosion");
    // Numbers outside 1 to Size give nullptr rather than an empty string.
    EXPECT_EQ(registry.GetSounds().GetName(0), nullptr);
    EXPECT_EQ(registry.GetSounds().GetName(4), nullptr);

    // A second load appends.
    ASSERT_TRUE(registry.Load(file, false));
    // 3 + 3: the reload adds the same three models again.
    EXPECT_EQ(registry.GetModels().Size(), 6);
    // A file that is not there changes nothing.
    EXPECT_FALSE(registry.Load(dir.path() + "Missing.xml", false));
    EXPECT_EQ(registry.GetModels().Size(), 6);
}

TEST(ResourceRegistry, NamesKeepTheirFirst511Characters)
{
    TempDir dir;
    // 600 and 700 characters, both past the 511 that are kept: one in a summer name, one in a
    // winter rename.
    const std::string longName(600, 'n');
    const std::string winterName(700, 'w');
    const std::string file = dir.write(
        "Resources.xml", Resources("<Shaders><Resource Name=\"" + longName + "\"/></Shaders><ShadersWinter>"
                                   "<Resource Idx=\"1\" Name=\"" + winterName + "\"/></ShadersWinter>"));
    ResourceRegistry summer;
    ASSERT_TRUE(summer.Load(file, false));
    EXPECT_EQ(std::string(summer.GetShaders().GetName(1)), longName.substr(0, 511));
    ResourceRegistry winter;
    ASSERT_TRUE(winter.Load(file, true));
    EXPECT_EQ(std::string(winter.GetShaders().GetName(1)), winterName.substr(0, 511));
}

TEST(ResourceRegistry, WinterShadersRenameEntriesOnlyInTheSnowSeason)
{
    TempDir dir;
    // Only Idx 1 and Idx 3 with a Name rename anything. Idx 0, 4 and −1 fall outside the three
    // entries, Idx 2 has no name, one Resource has no index, and Other is not a Resource.
    const std::string file = dir.write("Resources.xml", Resources(R"(
        <Shaders><Resource Name="grass"/><Resource Name="road"/><Resource Name="rock"/></Shaders>
        <ShadersWinter>
          <Resource Idx="1" Name="grass_snow"/>
          <Resource Idx="0" Name="nothing"/>
          <Resource Idx="4" Name="beyond"/>
          <Resource Idx="-1" Name="negative"/>
          <Resource Idx="2"/>
          <Resource Name="no_index"/>
          <Other Idx="3" Name="not_a_resource"/>
          <Resource Idx="3" Name="rock_snow"/>
        </ShadersWinter>
        <Models><Resource Name="crystal"/></Models>)"));
    ResourceRegistry summer;
    ASSERT_TRUE(summer.Load(file, false));
    EXPECT_STREQ(summer.GetShaders().GetName(1), "grass");
    EXPECT_STREQ(summer.GetShaders().GetName(3), "rock");

    ResourceRegistry winter;
    ASSERT_TRUE(winter.Load(file, true));
    // The renames replace names in place; the list stays at three entries.
    ASSERT_EQ(winter.GetShaders().Size(), 3);
    EXPECT_STREQ(winter.GetShaders().GetName(1), "grass_snow");
    EXPECT_STREQ(winter.GetShaders().GetName(2), "road");
    EXPECT_STREQ(winter.GetShaders().GetName(3), "rock_snow");
    // The winter section renames; it adds nothing to the other lists.
    EXPECT_EQ(winter.GetModels().Size(), 1);
}

TEST(ResourceRegistry, LoadingOnFirstUseByKind)
{
    TempDir dir;
    const std::string file = dir.write("Resources.xml", Resources(R"(
        <Models><Resource Name="no_such_model"/></Models>
        <Flares><Resource Name="glow"/></Flares>
        <Effects><Resource Name="no_such_effect"/></Effects>
        <Sounds><Resource Name="shot"/></Sounds>)"));
    ResourceRegistry registry;
    ASSERT_TRUE(registry.Load(file, false));

    // Out of the list: nothing, both ways.
    for (ResourceList* list : {&registry.GetModels(), &registry.GetEffects()}) {
        EXPECT_FALSE(list->Load(0));
        EXPECT_FALSE(list->Load(2));
        EXPECT_EQ(list->Get(-1), nullptr);
    }

    // A model that does not load stays 0, answers true and is tried again.
    ResourceList& models = registry.GetModels();
    EXPECT_TRUE(models.Load(1));
    EXPECT_EQ(models.GetEntries()[0].handle, 0);
    ASSERT_NE(models.Get(1), nullptr);
    // Get returns the entry even though its handle is still 0.
    EXPECT_EQ(models.Get(1)->handle, 0);

    // An effect that does not exist fails for good.
    ResourceList& effects = registry.GetEffects();
    EXPECT_FALSE(effects.Load(1));
    EXPECT_EQ(effects.GetEntries()[0].handle, -1);
    EXPECT_FALSE(effects.Load(1));
    // Once the lookup has failed, Get returns nullptr instead of the entry.
    EXPECT_EQ(effects.Get(1), nullptr);

    // Flares and sounds have nothing to load and always succeed with 0.
    for (ResourceList* list : {&registry.GetFlares(), &registry.GetSounds()}) {
        // Asked twice to show that the answer does not change from one call to the next.
        for (int attempt = 0; attempt < 2; ++attempt) {
            ResourceEntry* entry = list->Get(1);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->handle, 0);
        }
    }

    // The reset makes the failed effect loadable again.
    registry.ResetHandles();
    // ResetHandles turns −1 back to 0, the state of an entry not loaded yet.
    EXPECT_EQ(effects.GetEntries()[0].handle, 0);
}

TEST(ResourceRegistry, TheProcessWideRegistryIsTheOneSet)
{
    // Expects no registry to be set yet; the test clears it again at the end so that other tests
    // also start from nullptr.
    EXPECT_EQ(GetResourceRegistry(), nullptr);
    ResourceRegistry registry;
    SetResourceRegistry(&registry);
    EXPECT_EQ(GetResourceRegistry(), &registry);
    SetResourceRegistry(nullptr);
}

} // namespace
