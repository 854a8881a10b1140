// The grammar of "shaders/shaders.all": a sequence of materials, each a name,
// "{", material keywords and stage blocks "{ ... }", and "}". Keywords and
// values compare without regard to case; unknown keywords are skipped (their
// arguments are then read as keywords).

#include "game/render3d/MaterialTable.h"

#include "game/render3d/TokenParser.h"
#include "game/render3d/ToolkitTextures.h"

#include <algorithm>

namespace {


// Keeps constant colour and alpha values in range: 1.5 becomes 1 and -0.2 becomes 0.
float clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Reads a type word and then four numbers, in the order base, amplitude, phase, frequency. An
// unknown type word leaves the wave's type as it was, and the four numbers are still read after
// it.
void readWave(TokenCursor& tokens, MaterialWave& wave)
{
    static const struct {
        const char* name;
        int32_t type;
    } kTypes[] = {
        {"sin", MaterialWave::kSin},
        {"triangle", MaterialWave::kTriangle},
        {"sawtooth", MaterialWave::kSawtooth},
        {"invsawtooth", MaterialWave::kInverseSawtooth},
        {"inversesawtooth", MaterialWave::kInverseSawtooth},
        {"square", MaterialWave::kSquare},
    };
    const std::string type = tokens.Next();
    for (const auto& known : kTypes) {
        if (IsWord(type, known.name))
            wave.type = known.type;
    }
    wave.base = tokens.NextNumber();
    wave.amplitude = tokens.NextNumber();
    wave.phase = tokens.NextNumber();
    wave.frequency = tokens.NextNumber();
}

struct Factor {
    const char* name;
    GLenum value;
};

// Destination factors leave out the two destination-colour ones.
const Factor kSourceFactors[] = {
    {"gl_one", GL_ONE},
    {"gl_zero", GL_ZERO},
    {"gl_dst_color", GL_DST_COLOR},
    {"gl_src_color", GL_SRC_COLOR},
    {"gl_src_alpha", GL_SRC_ALPHA},
    {"gl_dst_alpha", GL_DST_ALPHA},
    {"gl_one_minus_src_alpha", GL_ONE_MINUS_SRC_ALPHA},
    {"gl_one_minus_dst_alpha", GL_ONE_MINUS_DST_ALPHA},
    {"gl_one_minus_dst_color", GL_ONE_MINUS_DST_COLOR},
    {"gl_one_minus_src_color", GL_ONE_MINUS_SRC_COLOR},
};
const Factor kDestinationFactors[] = {
    {"gl_one", GL_ONE},
    {"gl_zero", GL_ZERO},
    {"gl_src_color", GL_SRC_COLOR},
    {"gl_src_alpha", GL_SRC_ALPHA},
    {"gl_dst_alpha", GL_DST_ALPHA},
    {"gl_one_minus_src_alpha", GL_ONE_MINUS_SRC_ALPHA},
    {"gl_one_minus_dst_alpha", GL_ONE_MINUS_DST_ALPHA},
    {"gl_one_minus_src_color", GL_ONE_MINUS_SRC_COLOR},
};

// Sets out only when the token names a factor in the list. Otherwise out keeps its value, which
// readBlend has already set to the alpha-blend default.
template <size_t N>
void readFactor(const std::string& token, const Factor (&factors)[N], GLenum& out)
{
    for (const Factor& factor : factors) {
        if (IsWord(token, factor.name))
            out = factor.value;
    }
}

// Handles one sub-keyword per call. An unknown sub-keyword consumes only itself, so whatever
// follows it is read as a stage keyword.
void readTexture(TokenCursor& tokens, MaterialStage& stage)
{
    const std::string word = tokens.Next();
    if (IsWord(word, "map")) {
        stage.textureNames.push_back(tokens.Next());
    } else if (IsWord(word, "clamp")) {
        stage.textureFlags |= kTextureClamp;
    } else if (IsWord(word, "repeat")) {
        stage.textureFlags &= ~kTextureClamp;
    } else if (IsWord(word, "no_mipmap")) {
        stage.textureFlags |= kTextureNoMipmaps;
    } else if (IsWord(word, "frames")) {
        // Frame names are appended after any names from earlier "map" keywords in the same stage.
        stage.flags |= MaterialStage::kAnimated;
        // A negative frame rate becomes 0.
        stage.frameRate = std::max(tokens.NextNumber(), 0.0f);
        // The count is used uncapped in the loop below, so the names beyond the cap are consumed
        // too and the next keyword starts after the list.
        const int32_t count = tokens.NextInteger();
        stage.frameCount = std::min(count, MaterialStage::kMaxFrames);
        // Every named frame is read; only the first 31 are kept.
        for (int32_t i = 0; i < count && !tokens.AtEnd(); ++i) {
            std::string name = tokens.Next();
            if (i < MaterialStage::kMaxFrames)
                stage.textureNames.push_back(std::move(name));
        }
    }
}

// Any blendfunc marks the stage as blending. If the word is not a shorthand, it is read as a
// source factor and the next token as a destination factor. For example, "gl_one gl_zero" gives
// ONE, ZERO. "gl_dst_color gl_one_minus_dst_color" gives DST_COLOR and keeps ONE_MINUS_SRC_ALPHA,
// because that destination name is not in the destination list.
void readBlend(TokenCursor& tokens, MaterialStage& stage)
{
    stage.flags |= MaterialStage::kBlend;
    const std::string word = tokens.Next();
    if (IsWord(word, "add")) {
        stage.blendSrc = GL_ONE;
        stage.blendDst = GL_ONE;
    } else if (IsWord(word, "blend")) {
        stage.blendSrc = GL_SRC_ALPHA;
        stage.blendDst = GL_ONE_MINUS_SRC_ALPHA;
    } else if (IsWord(word, "lightmap")) {
        stage.blendSrc = GL_DST_COLOR;
        stage.blendDst = GL_ZERO;
    } else {
        stage.blendSrc = GL_SRC_ALPHA;
        stage.blendDst = GL_ONE_MINUS_SRC_ALPHA;
        readFactor(word, kSourceFactors, stage.blendSrc);
        readFactor(tokens.Next(), kDestinationFactors, stage.blendDst);
    }
}

// The constant form keeps its three clamped values in colorWave's base, amplitude and phase rather
// than in a colour of its own. An unknown word sets no colour source and consumes only itself.
void readColorSource(TokenCursor& tokens, MaterialStage& stage)
{
    const std::string word = tokens.Next();
    if (IsWord(word, "wave")) {
        stage.colorSource = MaterialStage::kColorWave;
        readWave(tokens, stage.colorWave);
    } else if (IsWord(word, "white")) {
        stage.colorSource = MaterialStage::kColorWhite;
    } else if (IsWord(word, "lighting")) {
        stage.colorSource = MaterialStage::kColorLighting;
    } else if (IsWord(word, "constant")) {
        stage.colorSource = MaterialStage::kColorConstant;
        stage.colorWave.base = clamp01(tokens.NextNumber());
        stage.colorWave.amplitude = clamp01(tokens.NextNumber());
        stage.colorWave.phase = clamp01(tokens.NextNumber());
    } else {
        stage.colorSource = MaterialStage::kColorNone;
    }
}

// The constant form keeps its one clamped value in alphaWave.base. Any other word turns the alpha
// source off.
void readAlphaSource(TokenCursor& tokens, MaterialStage& stage)
{
    const std::string word = tokens.Next();
    if (IsWord(word, "wave")) {
        stage.alphaSource = MaterialStage::kAlphaWave;
        readWave(tokens, stage.alphaWave);
    } else if (IsWord(word, "white")) {
        stage.alphaSource = MaterialStage::kAlphaWhite;
    } else if (IsWord(word, "constant")) {
        stage.alphaSource = MaterialStage::kAlphaConstant;
        stage.alphaWave.base = clamp01(tokens.NextNumber());
    } else {
        stage.alphaSource = MaterialStage::kAlphaNone;
    }
}

// The values field gives how many numbers each modifier type reads. An unknown modifier name is
// consumed, but its numbers are left to be skipped as stage keywords.
void readModifier(TokenCursor& tokens, MaterialStage& stage)
{
    static const struct {
        const char* name;
        int32_t type;
        int values;
    } kModifiers[] = {
        {"rotate", TextureModifier::kRotate, 3},       {"scroll", TextureModifier::kScroll, 2},
        {"stepscroll", TextureModifier::kStepScroll, 3}, {"turb", TextureModifier::kTurb, 3},
        {"scale", TextureModifier::kScale, 2},         {"translate", TextureModifier::kTranslate, 2},
        {"angle", TextureModifier::kAngle, 3},         {"magn", TextureModifier::kMagn, 3},
    };
    // When the stage is already full, not even the modifier's name is consumed, so the name and
    // its numbers are skipped one by one by readStage's loop.
    if (stage.modifierCount >= MaterialStage::kMaxModifiers)
        return;
    const std::string word = tokens.Next();
    for (const auto& known : kModifiers) {
        if (!IsWord(word, known.name))
            continue;
        // The slot is reset first, so the values a type does not read keep their defaults.
        TextureModifier& modifier = stage.modifiers[static_cast<size_t>(stage.modifierCount++)];
        modifier = TextureModifier{};
        modifier.type = known.type;
        for (int i = 0; i < known.values; ++i)
            modifier.values[i] = tokens.NextNumber();
        stage.flags |= MaterialStage::kModifiers;
        return;
    }
}

// A stage block after its "{", up to its "}".
void readStage(TokenCursor& tokens, MaterialStage& stage, bool first)
{
    // Defaults set before any keyword is read: depth is written, there is no alpha source, and
    // only a material's first stage gets lighting colour.
    stage.flags |= MaterialStage::kDepthWrite;
    stage.alphaSource = MaterialStage::kAlphaNone;
    stage.colorSource = first ? MaterialStage::kColorLighting : MaterialStage::kColorNone;
    std::string word;
    // The stage ends at an exact "}" or at the end of the text. Unknown keywords are dropped one
    // token at a time.
    while (tokens.Next(word) && word != "}") {
        if (IsWord(word, "tex") || IsWord(word, "texture"))
            readTexture(tokens, stage);
        else if (IsWord(word, "blendfunc"))
            readBlend(tokens, stage);
        else if (IsWord(word, "depthwrite")) {
            const std::string value = tokens.Next();
            if (IsWord(value, "on"))
                stage.flags |= MaterialStage::kDepthWrite;
            else if (IsWord(value, "off"))
                stage.flags &= ~MaterialStage::kDepthWrite;
        } else if (IsWord(word, "rgbsrc"))
            readColorSource(tokens, stage);
        else if (IsWord(word, "alphasrc"))
            readAlphaSource(tokens, stage);
        else if (IsWord(word, "texmod"))
            readModifier(tokens, stage);
    }
    // This runs after all keywords are read, so lighting colour overrides any alphasrc given in
    // the stage. That holds whether the lighting came from the first-stage default or from rgbsrc.
    if (stage.colorSource == MaterialStage::kColorLighting)
        stage.alphaSource = MaterialStage::kAlphaWhite;
}

// "cull none" clears culling and resets the side to back. An unknown cull side consumes its token
// and changes nothing. A sort value is clamped to the range 0 to kMaxSort.
void readMaterialKeyword(TokenCursor& tokens, const std::string& word, Material& material)
{
    if (IsWord(word, "cull")) {
        const std::string side = tokens.Next();
        if (IsWord(side, "front")) {
            material.flags |= Material::kCulling;
            material.culledSide = GL_FRONT;
        } else if (IsWord(side, "back")) {
            material.flags |= Material::kCulling;
            material.culledSide = GL_BACK;
        } else if (IsWord(side, "none")) {
            material.flags &= ~Material::kCulling;
            material.culledSide = GL_BACK;
        }
    } else if (IsWord(word, "sort")) {
        material.sortValue = std::clamp(tokens.NextInteger(), 0, Material::kMaxSort);
    } else if (IsWord(word, "sky")) {
        material.flags |= Material::kSky;
    } else if (IsWord(word, "glprogramm")) {
        material.programName = tokens.Next();
        material.flags |= Material::kOwnProgram;
    }
}

// A stage whose colour is none or white adds no colour of its own, which ComputeMergeNext requires
// of the next stage before merging.
bool noneOrWhiteColor(int32_t source)
{
    return source == MaterialStage::kColorNone || source == MaterialStage::kColorWhite;
}

bool noneOrWhiteAlpha(int32_t source)
{
    return source == MaterialStage::kAlphaNone || source == MaterialStage::kAlphaWhite;
}

} // namespace

// Up to eight stages that only modulate or add a texture share one pass.
void ComputeMergeNext(Material& material)
{
    constexpr int32_t kMaxPassStages = 8;
    std::vector<MaterialStage>& stages = material.stages;
    if (stages.size() < 2)
        return;
    for (size_t i = 0; i + 1 < stages.size(); ++i) {
        const MaterialStage& stage = stages[i];
        const MaterialStage& next = stages[i + 1];
        // Counts the stages the pass would hold if stage i merged with i+1: 2, plus one for each
        // earlier stage chained by mergeNext. For example, with stages 0 and 1 both marked, i = 2
        // counts back over them and gets 4.
        int32_t inPass = 2;
        for (size_t j = i; j > 0 && stages[j - 1].mergeNext; --j)
            ++inPass;
        // Merging needs all of these: the next stage has no colour of its own, neither stage has a
        // varying alpha, and the next stage blends with DST_COLOR, ZERO or with ONE, ONE. In
        // addition, an additive stage may only be followed by another additive one.
        const bool merge = inPass <= kMaxPassStages && noneOrWhiteColor(next.colorSource)
            && noneOrWhiteAlpha(stage.alphaSource) && noneOrWhiteAlpha(next.alphaSource)
            && (next.Blends(GL_DST_COLOR, GL_ZERO) || next.Blends(GL_ONE, GL_ONE))
            && (!stage.Blends(GL_ONE, GL_ONE) || next.Blends(GL_ONE, GL_ONE));
        stages[i].mergeNext = merge ? 1 : 0;
    }
}

void MaterialScriptLoad(const std::string& text)
{
    TokenCursor tokens(text);
    std::string name;
    // Once every slot is taken, the rest of the text is left unread, even materials that would
    // only replace existing ones.
    while (MaterialCount() < kMaterialSlots && tokens.Next(name)) {
        // A name not followed by "{" ends the whole parse rather than skipping to the next
        // material.
        if (tokens.Next() != "{")
            return;
        auto material = std::make_unique<Material>();
        material->name = name;
        std::string word;
        while (tokens.Next(word) && word != "}") {
            if (word == "{") {
                // A stage beyond the ninth is read and dropped.
                MaterialStage stage;
                // Stages is checked before the push, so only the material's first stage gets the
                // lighting default.
                readStage(tokens, stage, material->stages.empty());
                if (material->stages.size() < Material::kMaxStages)
                    material->stages.push_back(std::move(stage));
            } else {
                readMaterialKeyword(tokens, word, *material);
            }
        }
        // A material whose closing "}" is missing at the end of the text is still merged and
        // stored with what was read.
        ComputeMergeNext(*material);
        // When the replaced material had its textures looked up, they are looked up again at once
        // for the new stages.
        bool reload = false;
        if (MaterialStore(std::move(material), reload) && reload)
            MaterialLoadTextures(name, kTextureMipmaps);
    }
}
