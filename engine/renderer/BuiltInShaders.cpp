/*
 * Holds the GLSL text of the built-in vertex and fragment stages as constant strings. Sources that
 * share declarations are built during static initialization by join, which concatenates the pieces
 * into strings that live for the rest of the process. The light functions and the normal varying
 * sit inside #if blocks on kAnyLight, so with all light counts zero the lit stages compile to
 * their unlit colour. Vertex stages use the ENG_ matrices and fragment stages sample ENG_Texture0;
 * neither is declared here, both come from the preamble described in the header.
 */
#include "engine/renderer/BuiltInShaders.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine::shaders {

namespace {

// Splices pieces shared by several sources into one text kept for the
// process's life (sources are read only after start-up).
const char* join(std::initializer_list<std::string_view> pieces)
{
    // A function-local static is built on its first call, so the constants below can call join
    // during their own dynamic initialization. A deque never moves its elements on emplace_back,
    // so every c_str pointer handed out earlier stays valid.
    static std::deque<std::string> texts;
    std::string& text = texts.emplace_back();
    for (std::string_view piece : pieces)
        text += piece;
    // Valid until the deque is destroyed at process exit.
    return text.c_str();
}

// Precision is only a word on GL ES; desktop GL takes the plain declarations.
const char* const kLowpFloatPrecision = "\n#ifdef GL_ES\n precision lowp float; \n#endif\n";

// Texture-coloured 2D stages: colour and coordinates from the vertex.
const char* const kColorTexCoordVaryings = R"(
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif
)";

// Three rows of the blended bone matrix: the first joint always counts, each
// further one only while the weights before it were used.
const char* const kSkinningRows = R"(
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;

const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

void skinningRows(out vec4 row1, out vec4 row2, out vec4 row3)
{
    int joint = int(a_blendIndex.x) * 3;
    float weight = a_blendWeight.x;
    row1 = u_matrixPalette[joint] * weight;
    row2 = u_matrixPalette[joint + 1] * weight;
    row3 = u_matrixPalette[joint + 2] * weight;

    weight = a_blendWeight.y;
    if (weight > 0.0) {
        joint = int(a_blendIndex.y) * 3;
        row1 += u_matrixPalette[joint] * weight;
        row2 += u_matrixPalette[joint + 1] * weight;
        row3 += u_matrixPalette[joint + 2] * weight;

        weight = a_blendWeight.z;
        if (weight > 0.0) {
            joint = int(a_blendIndex.z) * 3;
            row1 += u_matrixPalette[joint] * weight;
            row2 += u_matrixPalette[joint + 1] * weight;
            row3 += u_matrixPalette[joint + 2] * weight;

            weight = a_blendWeight.w;
            if (weight > 0.0) {
                joint = int(a_blendIndex.w) * 3;
                row1 += u_matrixPalette[joint] * weight;
                row2 += u_matrixPalette[joint + 1] * weight;
                row3 += u_matrixPalette[joint + 2] * weight;
            }
        }
    }
}
)";

// Text, not a value: it is spliced after "#if " and evaluates the light-count macros in front of
// each source. It is true when any of the three counts is above zero.
const char* const kAnyLight = "((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))";

// What the lit vertex stages hand to the lit fragment stages.
const char* const kLightVaryings = join({R"(
varying vec2 TextureCoordOut;
#if (MAX_POINT_LIGHT_NUM > 0)
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#if )", kAnyLight, R"(
varying vec3 v_normal;
#endif
)"});

// Light positions are in eye space, like the vertex after the model-view.
const char* const kLightVertexSetup = R"(
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
#endif

void passLightDirections(vec4 eyePosition)
{
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - eyePosition.xyz;
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - eyePosition.xyz;
#endif
}
)";

// Ambient plus diffuse light from every directional, point and spot light.
const char* const kLightFragmentLighting = join({R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
#endif
uniform vec3 u_AmbientLightSourceColor;

#if )", kAnyLight, R"(
vec3 diffuseLight(vec3 normal, vec3 towardsLight, vec3 lightColor, float attenuation)
{
    return lightColor * max(dot(normal, towardsLight), 0.0) * attenuation;
}

vec4 lighting()
{
    vec3 normal = normalize(v_normal);
    vec4 combined = vec4(u_AmbientLightSourceColor, 1.0);

#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        vec3 direction = normalize(u_DirLightSourceDirection[i] * 2.0);
        combined.rgb += diffuseLight(normal, -direction, u_DirLightSourceColor[i], 1.0);
    }
#endif

#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 scaled = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        combined.rgb += diffuseLight(normal, normalize(v_vertexToPointLightDirection[i]),
                                     u_PointLightSourceColor[i], attenuation);
    }
#endif

#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 scaled = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        vec3 towardsLight = normalize(v_vertexToSpotLightDirection[i]);
        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);
        float cone = smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i],
                                dot(spotDirection, -towardsLight));
        attenuation = clamp(attenuation * cone, 0.0, 1.0);
        combined.rgb += diffuseLight(normal, towardsLight, u_SpotLightSourceColor[i], attenuation);
    }
#endif

    return combined;
}
#endif
)"});

} // namespace

// ---- Vertex stages ----

const char* const kPositionTextureColorVert = join({R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
)", kColorTexCoordVaryings, R"(
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)"});

// Same attributes and varyings as kPositionTextureColorVert, so any fragment stage built on
// kColorTexCoordVaryings fits either one.
const char* const kPositionTextureColorNoMVPVert = join({R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
)", kColorTexCoordVaryings, R"(
void main()
{
    gl_Position = ENG_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)"});

// Colour only. kPositionColorFrag declares the same varying without a qualifier and gets lowp from
// its precision line instead.
const char* const kPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// The first texture coordinate carries the point size.
const char* const kPositionColorTexAsPointsizeVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = a_color;
}
)";

// Coordinates only, with no vertex colour. v_texCoord is the varying that kPositionTextureFrag and
// kPositionTextureUColorFrag read.
const char* const kPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// One colour and point size for the whole primitive.
const char* const kPositionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Coordinates spelled a_texcoord on purpose: the name is not one of the
// engine's, so GL picks its location. The colour leaves premultiplied.
const char* const kPositionLengthTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_color;
varying lowp vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = ENG_MVPMatrix * a_position;
}
)";

// 3D texture coordinates run downwards: v is flipped.
const char* const k3DPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;

void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// Skinned 3D position: the three blended rows form a 3 x 4 matrix, and each dot with (x, y, z, 1)
// gives one coordinate before the usual MVP. With a_blendWeight (1, 0, 0, 0) only the rows of
// joint a_blendIndex.x count. With weights (0.5, 0.5, 0, 0) each row is the even mix of two
// joints' rows. A zero weight stops the chain, so later joints are ignored even if their weights
// are non-zero.
const char* const k3DSkinPositionTextureVert = join({R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;
)", kSkinningRows, R"(
varying vec2 TextureCoordOut;

void main()
{
    vec4 row1;
    vec4 row2;
    vec4 row3;
    skinningRows(row1, row2, row3);
    vec4 position = vec4(a_position, 1.0);
    vec4 skinned = vec4(dot(position, row1), dot(position, row2), dot(position, row3), 1.0);

    gl_Position = ENG_MVPMatrix * skinned;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)"});

// Lit 3D mesh: the position goes to eye space first, because the light positions are in eye space
// too. That same eye position then goes through ENG_PMatrix. v_normal is only declared when a
// light exists, so its assignment sits under the same condition.
const char* const k3DPositionNormalTextureVert = join({R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
)", kLightVaryings, kLightVertexSetup, R"(
void main()
{
    vec4 eyePosition = ENG_MVMatrix * a_position;
    passLightDirections(eyePosition);
#if )", kAnyLight, R"(
    v_normal = ENG_NormalMatrix * a_normal;
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = ENG_PMatrix * eyePosition;
}
)"});

// Skinned and lit: position and normal use the same three blended rows. The normal is blended with
// w = 0, so the fourth column of each row, the translation, drops out before the normal matrix.
// The position is blended with w = 1.
const char* const k3DSkinPositionNormalTextureVert = join({R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
)", kSkinningRows, kLightVaryings, kLightVertexSetup, R"(
void main()
{
    vec4 row1;
    vec4 row2;
    vec4 row3;
    skinningRows(row1, row2, row3);
    vec4 position = vec4(a_position, 1.0);
    vec4 skinned = vec4(dot(position, row1), dot(position, row2), dot(position, row3), 1.0);

    vec4 eyePosition = ENG_MVMatrix * skinned;
    passLightDirections(eyePosition);
#if )", kAnyLight, R"(
    vec4 normal = vec4(a_normal, 0.0);
    vec3 skinnedNormal = vec3(dot(normal, row1), dot(normal, row2), dot(normal, row3));
    v_normal = ENG_NormalMatrix * skinnedNormal;
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = ENG_PMatrix * eyePosition;
}
)"});

// Particles arrive in eye space already.
const char* const k3DParticleVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec4 ColorOut;
varying vec2 TextureCoordOut;

void main()
{
    ColorOut = a_color;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = ENG_PMatrix * a_position;
}
)";

// A screen-filling quad at the far plane; the camera's rotation turns its
// corners into the directions looked up in the cube map.
const char* const k3DSkyboxVert = R"(
uniform mat4 u_cameraRot;
attribute vec3 a_position;
varying vec3 v_reflect;

void main()
{
    vec4 direction = u_cameraRot * vec4(a_position, 1.0);
    v_reflect = direction.xyz;
    gl_Position = vec4(a_position.x, a_position.y, 1.0, 1.0);
}
)";

// Terrain: the normal passes through untransformed, and k3DTerrainFrag dots it directly with
// u_lightDir. The coordinates are not flipped, unlike in the other 3D stages.
const char* const k3DTerrainVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef GL_ES
varying mediump vec2 v_texCoord;
varying mediump vec3 v_normal;
#else
varying vec2 v_texCoord;
varying vec3 v_normal;
#endif

void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

// Clip-space quad written at the depth the camera clears to.
const char* const kCameraClearVert = R"(
uniform float depth;
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_color;
#ifdef GL_ES
varying mediump vec2 v_texCoord;
varying mediump vec3 v_color;
#else
varying vec2 v_texCoord;
varying vec3 v_color;
#endif

void main()
{
    gl_Position = vec4(a_position.x, a_position.y, depth, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// ---- Fragment stages ----

const char* const kPositionTextureColorFrag = join({kLowpFloatPrecision, kColorTexCoordVaryings, R"(
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(ENG_Texture0, v_texCoord);
}
)"});

// Texels at or below the threshold leave no trace.
const char* const kPositionTextureColorAlphaTestFrag = join({kLowpFloatPrecision, kColorTexCoordVaryings, R"(
uniform float ENG_alpha_value;

void main()
{
    vec4 texColor = texture2D(ENG_Texture0, v_texCoord);
    if ( texColor.a <= ENG_alpha_value ) discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)"});

// The interpolated vertex colour, unchanged.
const char* const kPositionColorFrag = join({kLowpFloatPrecision, R"(
varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)"});

// The texel as it is; there is no colour varying to multiply by.
const char* const kPositionTextureFrag = join({kLowpFloatPrecision, R"(
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(ENG_Texture0, v_texCoord);
}
)"});

// Texel tinted by one uniform colour: u_color (1, 1, 1, 0.5) keeps the colour and halves the
// alpha.
const char* const kPositionTextureUColorFrag = join({kLowpFloatPrecision, R"(
uniform vec4 u_color;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(ENG_Texture0, v_texCoord) * u_color;
}
)"});

// Alpha-only textures: the vertex colour, its alpha scaled by the texel's.
const char* const kPositionTextureA8ColorFrag = join({kLowpFloatPrecision, kColorTexCoordVaryings, R"(
void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(ENG_Texture0, v_texCoord).a);
}
)"});

// The colour inside the unit circle of the coordinates, nothing outside.
const char* const kPositionLengthTextureColorFrag = join({kLowpFloatPrecision, R"(
varying vec4 v_color;
varying vec2 v_texcoord;

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)"});

// Distance-field glyphs: the edge sits at 0.5, smoothed over 0.04 each way.
const char* const kLabelDistanceFieldNormalFrag = join({kLowpFloatPrecision, kColorTexCoordVaryings, R"(
uniform vec4 u_textColor;

void main()
{
    float distance = texture2D(ENG_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.5 - 0.04, 0.5 + 0.04, distance) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)"});

// Glow: the effect colour fades out beyond the edge of the glyph.
const char* const kLabelDistanceFieldGlowFrag = join({kLowpFloatPrecision, kColorTexCoordVaryings, R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float distance = texture2D(ENG_Texture0, v_texCoord).a;
    float edgeWidth = 0.04;
    float alpha = smoothstep(0.5 - edgeWidth, 0.5 + edgeWidth, distance);
    float glow = smoothstep(0.5, 1.0, sqrt(distance));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, glow) * color.a);
}
)"});

// Luminance with the Rec. 709 weights; the vertex colour is not used.
const char* const kUIGrayScaleFrag = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;

void main()
{
    vec4 c = texture2D(ENG_Texture0, v_texCoord);
    gl_FragColor.xyz = vec3(0.2126*c.r + 0.7152*c.g + 0.0722*c.b);
    gl_FragColor.w = c.a;
}
)";

// The atlas alpha is the glyph coverage, scaled by the text alpha. The RGB is u_textColor times
// the vertex colour, so a white vertex colour leaves the text colour unchanged.
const char* const kLabelNormalFrag = join({kLowpFloatPrecision, kColorTexCoordVaryings, R"(
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(ENG_Texture0, v_texCoord).a);
}
)"});

// Outline atlases keep the glyph in alpha and the outline in red.
const char* const kLabelOutlineFrag = join({kLowpFloatPrecision, kColorTexCoordVaryings, R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    vec4 texel = texture2D(ENG_Texture0, v_texCoord);
    float font = texel.a;
    float outline = texel.r;
    if (font + outline > 0.0) {
        vec4 color = u_textColor * font + u_effectColor * (1.0 - font);
        gl_FragColor = v_fragmentColor * vec4(color.rgb, max(font, outline) * color.a);
    } else {
        discard;
    }
}
)"});

// Flat colour from the uniform alone, with no varyings.
const char* const k3DColorFrag = join({kLowpFloatPrecision, R"(
uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)"});

// Texel times u_color, at the flipped coordinates written by the unlit 3D vertex stages.
const char* const k3DColorTextureFrag = join({kLowpFloatPrecision, R"(
uniform vec4 u_color;
varying vec2 TextureCoordOut;

void main()
{
    gl_FragColor = texture2D(ENG_Texture0, TextureCoordOut) * u_color;
}
)"});

// Lit flat colour: lighting() starts from the ambient colour with alpha 1, so u_color's alpha
// passes unchanged. Each light adds its diffuse term and the sum is not clamped in the shader.
// Point and spot attenuation is 1 minus the squared distance times the range inverse, clamped: at
// half the range, 1 - 0.25 = 0.75. With no lights, u_color alone.
const char* const k3DColorNormalFrag = join({kLowpFloatPrecision, kLightVaryings, kLightFragmentLighting, R"(
uniform vec4 u_color;

void main()
{
#if )", kAnyLight, R"(
    gl_FragColor = u_color * lighting();
#else
    gl_FragColor = u_color;
#endif
}
)"});

// Same lighting as k3DColorNormalFrag, times the texel at TextureCoordOut, which kLightVaryings
// declares. A spot light's attenuation is further scaled by smoothstep between the outer and inner
// cone cosines: 0 outside the outer cone, 1 inside the inner one.
const char* const k3DColorNormalTextureFrag = join({kLowpFloatPrecision, kLightVaryings, kLightFragmentLighting, R"(
uniform vec4 u_color;

void main()
{
#if )", kAnyLight, R"(
    gl_FragColor = texture2D(ENG_Texture0, TextureCoordOut) * u_color * lighting();
#else
    gl_FragColor = texture2D(ENG_Texture0, TextureCoordOut) * u_color;
#endif
}
)"});

// Texel times the per-particle colour and the uniform colour, in that order.
const char* const k3DParticleTextureFrag = join({kLowpFloatPrecision, R"(
uniform vec4 u_color;
varying vec4 ColorOut;
varying vec2 TextureCoordOut;

void main()
{
    gl_FragColor = texture2D(ENG_Texture0, TextureCoordOut) * ColorOut * u_color;
}
)"});

// Colour only. TextureCoordOut is declared to match k3DParticleVert but is not read.
const char* const k3DParticleColorFrag = join({kLowpFloatPrecision, R"(
uniform vec4 u_color;
varying vec4 ColorOut;
varying vec2 TextureCoordOut;

void main()
{
    gl_FragColor = ColorOut * u_color;
}
)"});

// Looks up the cube map in the direction from k3DSkyboxVert without normalising it; cube lookups
// depend on direction only, so the length does not matter.
const char* const k3DSkyboxFrag = join({kLowpFloatPrecision, R"(
uniform samplerCube u_Env;
uniform vec4 u_color;
varying vec3 v_reflect;

void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)"});

// Either one texture, or four detail textures mixed by the channels of the
// alpha map (the fourth by its inverted alpha); lit by one direction and an
// optional light map.
const char* const k3DTerrainFrag = join({kLowpFloatPrecision, R"(
uniform vec3 u_color;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];
uniform vec3 u_lightDir;
varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    vec4 light = vec4(1.0, 1.0, 1.0, 1.0);
    if (u_has_light_map > 0)
        light = texture2D(u_lightMap, v_texCoord);
    float facing = dot(-u_lightDir, v_normal);

    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * light * facing;
    } else {
        vec4 blend = texture2D(u_alphaMap, v_texCoord);
        vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blend.r
                   + texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blend.g
                   + texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blend.b
                   + texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - blend.a);
        gl_FragColor = vec4(color.rgb * light.rgb * facing, 1.0);
    }
}
)"});

// Opaque clear colour: alpha is always 1.
const char* const kCameraClearFrag = join({kLowpFloatPrecision, R"(
varying vec3 v_color;

void main()
{
    gl_FragColor = vec4(v_color, 1.0);
}
)"});

} // namespace engine::shaders
