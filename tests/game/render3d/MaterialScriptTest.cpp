/*
 * Parses material scripts with MaterialScriptLoad and inspects the table through MaterialFind,
 * MaterialAt, MaterialCount and MaterialSortValue. TearDown frees every material, so each test
 * starts from an empty table. The material helper records a failure for an unknown name and
 * returns a static default, so later field checks never dereference null.
 */
#include "game/render3d/MaterialTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MaterialScript : public ::testing::Test {
protected:
    void TearDown() override { MaterialsFreeAll(); }

    static const Material& material(const char* name)
    {
        // MaterialFind gives 0 for an unknown name. The static default is returned instead, so
        // callers can keep reading fields after the failure is recorded.
        const Material* m = MaterialAt(MaterialFind(name));
        EXPECT_NE(m, nullptr) << name;
        static const Material none;
        return m ? *m : none;
    }
};

TEST_F(MaterialScript, MaterialKeywordsSetCullingSortSkyAndProgram)
{
    MaterialScriptLoad(R"(
        // comments and case do not matter
        plain { }
        noCull { CULL none { } }
        front { cull front sort 20 }
        low { sort -3 }
        sky { sky glprogramm shader_sky_box cull sideways }
    )");
    // Five materials give a count of six, and the first sits in slot 1, so slot 0 is counted
    // though it holds no material.
    EXPECT_EQ(MaterialCount(), 6);
    EXPECT_EQ(MaterialFind("PLAIN"), 1);
    const Material& plain = material("plain");
    EXPECT_EQ(plain.flags, Material::kCulling);
    // The sort value defaults to 1. Below, sort 20 is held at 16 and sort -3 at 0.
    EXPECT_EQ(plain.sortValue, 1);
    EXPECT_EQ(plain.culledSide, static_cast<GLenum>(GL_BACK));

    EXPECT_EQ(material("noCull").flags & Material::kCulling, 0);
    // cull none only clears the culling flag; the culled side keeps its default.
    EXPECT_EQ(material("noCull").culledSide, static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(material("front").culledSide, static_cast<GLenum>(GL_FRONT));
    EXPECT_EQ(material("front").sortValue, 16);
    EXPECT_EQ(material("low").sortValue, 0);
    const Material& sky = material("sky");
    EXPECT_EQ(sky.flags, Material::kCulling | Material::kSky | Material::kOwnProgram);
    EXPECT_EQ(sky.programName, "shader_sky_box");
    // An unknown side such as sideways leaves the default GL_BACK.
    EXPECT_EQ(sky.culledSide, static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(MaterialSortValue(MaterialFind("front")), 16);
    // Indices that hold no material give the default sort of 1.
    EXPECT_EQ(MaterialSortValue(0), 1);
    EXPECT_EQ(MaterialSortValue(3071), 1);
}

TEST_F(MaterialScript, StageKeywordsFillTheStage)
{
    MaterialScriptLoad(R"(
        m {
            { tex map base tex clamp tex no_mipmap rgbsrc lighting }
            { texture frames 10 40 f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 f11 f12 f13 f14 f15 f16 f17 f18 f19 f20
                f21 f22 f23 f24 f25 f26 f27 f28 f29 f30 f31 f32 f33 f34 f35 f36 f37 f38 f39 f40
              blendfunc gl_one gl_dst_color depthwrite off }
            { rgbsrc constant 0.5 2 -1 alphasrc wave square 0.5 0.5 0 1 blendfunc gl_src_color nonsense }
            { rgbsrc wave sin 0.5 0.5 0.25 2 alphasrc constant 0.75 tex repeat texmod scroll 1 2 texmod bogus 1 2
              texmod rotate 0.5 0.5 90 }
        }
        after { }
    )");
    const Material& m = material("m");
    ASSERT_EQ(m.stages.size(), 4u);
    const MaterialStage& first = m.stages[0];
    EXPECT_EQ(first.textureNames, std::vector<std::string>{"base"});
    EXPECT_EQ(first.textureFlags, 2 | 4);
    EXPECT_EQ(first.flags, MaterialStage::kDepthWrite);
    // Lighting counts as white, with white alpha.
    EXPECT_EQ(first.colorSource, MaterialStage::kColorLighting);
    EXPECT_EQ(first.alphaSource, MaterialStage::kAlphaWhite);

    // Forty frames are read, 31 kept; the next keyword is read after them.
    const MaterialStage& frames = m.stages[1];
    // All forty names are read so the parser stays in step with the script. Only the first 31 are
    // kept, and the frame count follows the kept ones.
    EXPECT_EQ(frames.frameCount, 31);
    EXPECT_EQ(frames.frameRate, 10.0f);
    ASSERT_EQ(frames.textureNames.size(), 31u);
    EXPECT_EQ(frames.textureNames.back(), "f31");
    EXPECT_EQ(frames.flags, MaterialStage::kAnimated | MaterialStage::kBlend);
    // The destination-colour factor is no destination: the default stays.
    EXPECT_EQ(frames.blendSrc, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(frames.blendDst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(frames.colorSource, MaterialStage::kColorNone);

    const MaterialStage& constant = m.stages[2];
    EXPECT_EQ(constant.colorSource, MaterialStage::kColorConstant);
    // rgbsrc constant 0.5 2 -1 stores its three values in base, amplitude and phase, each held
    // within 0 .. 1.
    EXPECT_EQ(constant.colorWave.base, 0.5f);
    EXPECT_EQ(constant.colorWave.amplitude, 1.0f);
    EXPECT_EQ(constant.colorWave.phase, 0.0f);
    EXPECT_EQ(constant.alphaSource, MaterialStage::kAlphaWave);
    EXPECT_EQ(constant.alphaWave.type, MaterialWave::kSquare);
    EXPECT_EQ(constant.blendSrc, static_cast<GLenum>(GL_SRC_COLOR));
    // A blendfunc with one factor keeps the default destination, and the unknown word nonsense is
    // skipped.
    EXPECT_EQ(constant.blendDst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));

    const MaterialStage& waves = m.stages[3];
    EXPECT_EQ(waves.colorWave.type, MaterialWave::kSin);
    EXPECT_EQ(waves.colorWave.frequency, 2.0f);
    EXPECT_EQ(waves.alphaSource, MaterialStage::kAlphaConstant);
    EXPECT_EQ(waves.alphaWave.base, 0.75f);
    // texmod bogus is not counted, so rotate lands in slot 1 rather than slot 2.
    ASSERT_EQ(waves.modifierCount, 2);
    EXPECT_EQ(waves.modifiers[0].type, TextureModifier::kScroll);
    EXPECT_EQ(waves.modifiers[1].type, TextureModifier::kRotate);
    EXPECT_EQ(waves.modifiers[1].values[2], 90.0f);
    EXPECT_TRUE(waves.flags & MaterialStage::kModifiers);
    // The unknown words did not end the script: the material after m was still read.
    EXPECT_NE(MaterialFind("after"), 0);
}

TEST_F(MaterialScript, TheSameNameReplacesInItsSlotAndATenthStageIsDropped)
{
    MaterialScriptLoad("a { sort 3 } b { }");
    MaterialAt(1)->texturesLoaded = 1;
    // Ten stages are given, and only nine are kept.
    MaterialScriptLoad("A { sort 5 { } { } { } { } { } { } { } { } { tex map ninth } { tex map tenth } }");
    // Slot 0, a and b make three: the replacement took a's slot and added nothing.
    EXPECT_EQ(MaterialCount(), 3);
    const Material& replaced = *MaterialAt(1);
    EXPECT_EQ(replaced.name, "A");
    EXPECT_EQ(replaced.sortValue, 5);
    ASSERT_EQ(replaced.stages.size(), 9u);
    EXPECT_EQ(replaced.stages[8].textureNames, std::vector<std::string>{"ninth"});
    // Replacing a material whose textures were loaded loads the new one's at
    // once; without a started toolkit there is nothing to load them from.
    EXPECT_EQ(replaced.texturesLoaded, 1);
    MaterialsClearTextureMarks();
    EXPECT_EQ(MaterialAt(1)->texturesLoaded, 0);
}

TEST_F(MaterialScript, ANameWithoutABraceEndsTheScript)
{
    // broken is not followed by a brace, so reading stops there, and never is not read although it
    // is well formed.
    MaterialScriptLoad("kept { sort 2 } broken sort 3 } never { }");
    EXPECT_NE(MaterialFind("kept"), 0);
    EXPECT_EQ(MaterialFind("broken"), 0);
    EXPECT_EQ(MaterialFind("never"), 0);
    // A script cut inside a material keeps what it read.
    MaterialScriptLoad("cut { sort 4 { tex map x");
    ASSERT_NE(MaterialFind("cut"), 0);
    // The stage cut off after tex map x is still kept.
    EXPECT_EQ(material("cut").stages.size(), 1u);
}

TEST_F(MaterialScript, StagesThatOnlyAddOrModulateMergeIntoOnePass)
{
    MaterialScriptLoad(R"(
        adds { { blendfunc add } { blendfunc add } }
        addThenBlend { { blendfunc add } { blendfunc blend } }
        lightmap { { } { blendfunc lightmap } { blendfunc add } }
        coloured { { } { blendfunc add rgbsrc constant 1 0 0 } }
        alpha { { } { blendfunc add alphasrc constant 0.5 } }
        addThenLightmap { { blendfunc add } { blendfunc lightmap } }
        long { { } { blendfunc add } { blendfunc add } { blendfunc add } { blendfunc add } { blendfunc add }
               { blendfunc add } { blendfunc add } { blendfunc add } }
    )");
    const auto merges = [](const char* name) {
        std::string flags;
        for (const MaterialStage& stage : material(name).stages)
            flags += stage.mergeNext ? '1' : '0';
        return flags;
    };
    // A stage merges into the next only when the next stage adds or is a lightmap, has no colour
    // or alpha source of its own, and is not a lightmap following an add. The last stage has
    // nothing to merge into, so its flag is 0.
    EXPECT_EQ(merges("adds"), "10");
    EXPECT_EQ(merges("addThenBlend"), "00");
    EXPECT_EQ(merges("lightmap"), "110");
    EXPECT_EQ(merges("coloured"), "00");
    EXPECT_EQ(merges("alpha"), "00");
    EXPECT_EQ(merges("addThenLightmap"), "00");
    // At most eight stages share a pass.
    EXPECT_EQ(merges("long"), "111111100");
}

TEST_F(MaterialScript, AFullTableStopsTheScript)
{
    std::string script;
    // The script declares five more materials than the table has slots.
    for (int i = 0; i < kMaterialSlots + 5; ++i)
        script += "m" + std::to_string(i) + " { } ";
    MaterialScriptLoad(script);
    EXPECT_EQ(MaterialCount(), kMaterialSlots);
    // The last name that fits is kept and the next one is not, so loading stops once the table is
    // full.
    EXPECT_NE(MaterialFind("m3070"), 0);
    EXPECT_EQ(MaterialFind("m3071"), 0);
}

} // namespace
