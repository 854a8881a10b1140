/*
 * Builds the GLSL source of the game's programs by joining shared pieces: the vertex fog
 * functions, the fragment applyFog, optional blend and detail helpers, and a main for each
 * program. The vertex stage writes v_fog, a factor from 0 to 1, or 10 for no fog. The fragment
 * stage mixes toward u_fog_color only when v_fog is below 1. The ENG_ matrices, samplers and time
 * are used but never declared in these sources. RegisterFogShaders compiles each vertex and
 * fragment pair and adds the result to the engine's program cache under its key.
 */
#include "game/render3d/FogShaders.h"

#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"

#include <string>

namespace {

// The fog factor: 1 before the fog start, 0 past its end, a linear fall in
// the squared distance between; 10 (no fog) when the start is not positive.
// The terrain's fog is always on and uses the fall alone.
const char* const kFogFunction = R"(
uniform vec2 u_fog_distance_squared;
varying float v_fog;

float fogFalloff(float distanceSquared)
{
    if (distanceSquared <= u_fog_distance_squared.x)
        return 1.0;
    if (distanceSquared > u_fog_distance_squared.y)
        return 0.0;
    return 1.0 - clamp((distanceSquared - u_fog_distance_squared.x)
                       / (u_fog_distance_squared.y - u_fog_distance_squared.x), 0.0, 1.0);
}

float fogFactor(vec3 position, vec3 eye)
{
    if (u_fog_distance_squared.x <= 0.0)
        return 10.0;
    vec3 offset = position - eye;
    return fogFalloff(dot(offset, offset));
}
)";

// This piece comes first in every fogged fragment source, so it supplies their precision line and
// declares v_fog to match the vertex side. A v_fog of 10 fails the test and leaves the colour
// unchanged. A v_fog of 0.25 gives one quarter surface colour and three quarters fog colour.
const char* const kFragmentFog = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform vec3 u_fog_color;
varying float v_fog;

vec4 applyFog(vec4 colour)
{
    if (v_fog < 1.0)
        colour.rgb = colour.rgb * v_fog + u_fog_color * (1.0 - v_fog);
    return colour;
}
)";

// The texture coordinates go through u_texCoordMod only when u_useTexCoordMod is positive. Fog is
// measured in model-view space, from the point u_eye_mv.
const char* const kCommonVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_texCoordMod;
uniform int u_useTexCoordMod;
uniform vec3 u_eye_mv;
varying vec2 v_texCoord;

void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    vec3 viewPosition = (ENG_MVMatrix * a_position).xyz;
    if (u_useTexCoordMod > 0)
        v_texCoord = (u_texCoordMod * vec4(a_texCoord, 1.0, 1.0)).xy;
    else
        v_texCoord = a_texCoord;
    v_fog = fogFactor(viewPosition, u_eye_mv);
}
)";

// u_color tints the texel, alpha included, before fog is applied.
const char* const kCommonFragment = R"(
uniform vec4 u_color;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = applyFog(u_color * texture2D(ENG_Texture0, v_texCoord));
}
)";

// The blend texture laid over the base by its alpha.
const char* const kBlend = R"(
uniform sampler2D u_Blend;

vec4 blended(vec2 coordinate)
{
    vec4 base = texture2D(ENG_Texture0, coordinate);
    vec4 blend = texture2D(u_Blend, coordinate);
    return vec4(mix(base.rgb, blend.rgb, blend.a), 1.0);
}
)";

// blended returns an alpha of 1, so programs built on it ignore the base texture's alpha.
const char* const kCommonBlendFragment = R"(
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = applyFog(blended(v_texCoord));
}
)";

// The second, finer detail layer is left out on GL ES.
const char* const kDetail = R"(
uniform sampler2D u_Detail;
uniform float u_DetailUV;

vec4 detail(vec2 coordinate)
{
    vec4 result = texture2D(u_Detail, coordinate * u_DetailUV) - 0.5;
#ifndef GL_ES
    result += texture2D(u_Detail, coordinate * u_DetailUV * 10.0) - 0.5;
#endif
    return result;
}
)";

// detail returns offsets centred on zero, alpha included. A detail texel of 0.5 leaves the base
// unchanged, while 0.75 adds 0.25 to each channel.
const char* const kCommonDetailFragment = R"(
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = applyFog(texture2D(ENG_Texture0, v_texCoord) + detail(v_texCoord));
}
)";

// The detail offsets are added after the blend texture has been laid over the base, so they shift
// the blended colour.
const char* const kCommonBlendDetailFragment = R"(
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = applyFog(blended(v_texCoord) + detail(v_texCoord));
}
)";

// The sky vertex stage passes the coordinates through unchanged and writes no fog factor.
const char* const kSkyVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;

void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// The previous sky (unit 1) fades into the new one (unit 0) while the
// transition factor runs from 0 to 1.
const char* const kSkyFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform float u_start_time_s;
varying vec2 v_texCoord;

void main()
{
    vec2 coordinate = v_texCoord + vec2(0.0003, 0.0) * ENG_Time.y;
    vec4 colour = texture2D(ENG_Texture0, coordinate);
    if (u_start_time_s < 1.0)
        colour = colour * u_start_time_s + texture2D(ENG_Texture1, coordinate) * (1.0 - u_start_time_s);
    gl_FragColor = colour;
}
)";

// Draws the fog colour alone, using the texture's alpha as coverage. The coordinates are halved in
// u and scroll 50 times faster than the sky's, at 0.015 against 0.0003 per unit of ENG_Time.y.
const char* const kSkyFogFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform vec3 u_fog_color;
varying vec2 v_texCoord;

void main()
{
    float alpha = texture2D(ENG_Texture0, v_texCoord * vec2(0.5, 1.0) + vec2(0.015, 0.0) * ENG_Time.y).a;
    gl_FragColor = vec4(u_fog_color, alpha);
}
)";

// Uses the same fog as the common vertex stage but applies no texture coordinate modifier.
const char* const kGrassVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform vec3 u_eye_mv;
varying vec2 v_texCoord;

void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_fog = fogFactor((ENG_MVMatrix * a_position).xyz, u_eye_mv);
}
)";

// Texels with an alpha of 0.1 or less are discarded, so their fragments write neither colour nor
// depth.
const char* const kGrassFragment = R"(
varying vec2 v_texCoord;

void main()
{
    vec4 colour = texture2D(ENG_Texture0, v_texCoord);
    if (colour.a > 0.1)
        gl_FragColor = applyFog(colour);
    else
        discard;
}
)";

// The terrain is drawn in world space: fog is measured from the player's
// robot (u_eye) and always on; up to four weapon-range rings are projected
// onto it from the robot's position.
const char* const kTerrainVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute float a_light;
uniform float u_uv_scale;
uniform vec4 u_weapon_range;
uniform vec3 u_eye;
uniform vec3 u_camera;
varying vec2 v_texCoord;
varying vec2 v_detailCoord;
varying float v_light;
varying float v_cameraDistanceSquared;
varying vec2 v_maxRange1;
varying vec2 v_minRange1;
varying vec2 v_maxRange2;
varying vec2 v_minRange2;

vec2 rangeCoordinate(float range)
{
    vec2 offset = a_position.xy - u_eye.xy;
    float limit = range * range + 512.0 * 512.0;
    if (offset.x * offset.x < limit && offset.y * offset.y < limit)
        return offset / (2.0 * range) + 0.5;
    return vec2(2000.0, 2000.0);
}

void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_detailCoord = a_texCoord * u_uv_scale;
    v_light = a_light;
    vec3 toCamera = a_position.xyz - u_camera;
    v_cameraDistanceSquared = dot(toCamera, toCamera);

    vec3 toEye = a_position.xyz - u_eye;
    v_fog = fogFalloff(dot(toEye, toEye));

    v_maxRange1 = vec2(2000.0, 2000.0);
    v_minRange1 = vec2(2000.0, 2000.0);
    v_maxRange2 = vec2(2000.0, 2000.0);
    v_minRange2 = vec2(2000.0, 2000.0);
    if (u_weapon_range.x > 0.0)
        v_maxRange1 = rangeCoordinate(u_weapon_range.x);
    if (u_weapon_range.y > 200.0)
        v_minRange1 = rangeCoordinate(u_weapon_range.y);
    if (u_weapon_range.z > 0.0)
        v_maxRange2 = rangeCoordinate(u_weapon_range.z);
    if (u_weapon_range.w > 200.0)
        v_minRange2 = rangeCoordinate(u_weapon_range.w);
}
)";

// The terrain colour is built in this order: the base texture, then snow mixed in by its alpha
// when u_is_snow is positive, then detail offsets, then the vertex light, then the rings, then
// fog. Off GL ES, fragments closer to the camera than 20000 units get two finer detail layers, and
// farther ones get one coarser layer. A ring coordinate of 2000 marks the ring as off, because
// ring samples only inside 0 to 1. A vertex offset by (r, 0) from the robot maps to (1, 0.5). The
// min rings are drawn first and the max rings over them.
const char* const kTerrainFragment = R"(
uniform sampler2D u_texture;
uniform sampler2D u_detail;
uniform sampler2D u_snow;
uniform sampler2D u_weapon_max;
uniform sampler2D u_weapon_min;
uniform int u_is_snow;
varying vec2 v_texCoord;
varying vec2 v_detailCoord;
varying float v_light;
varying float v_cameraDistanceSquared;
varying vec2 v_maxRange1;
varying vec2 v_minRange1;
varying vec2 v_maxRange2;
varying vec2 v_minRange2;

vec3 ring(vec3 colour, sampler2D rings, vec2 coordinate)
{
    if (coordinate.x >= 0.0 && coordinate.x <= 1.0 && coordinate.y >= 0.0 && coordinate.y <= 1.0) {
        vec4 w = texture2D(rings, coordinate);
        colour = mix(colour, w.rgb, w.a);
    }
    return colour;
}

void main()
{
    vec4 colour = texture2D(u_texture, v_texCoord);
    if (u_is_snow > 0) {
        vec4 snow = texture2D(u_snow, v_texCoord);
        colour = vec4(mix(colour.rgb, snow.rgb, snow.a), 1.0);
    }
    colour += texture2D(u_detail, v_detailCoord) - 0.5;
#ifndef GL_ES
    if (v_cameraDistanceSquared < 20000.0 * 20000.0) {
        colour += texture2D(u_detail, v_detailCoord * 3.0) - 0.5;
        colour += texture2D(u_detail, v_detailCoord * 10.0) - 0.5;
    } else {
        colour += texture2D(u_detail, v_detailCoord / 2.0) - 0.5;
    }
#endif
    vec3 lit = v_light * colour.rgb;
    lit = ring(lit, u_weapon_min, v_minRange1);
    lit = ring(lit, u_weapon_min, v_minRange2);
    lit = ring(lit, u_weapon_max, v_maxRange1);
    lit = ring(lit, u_weapon_max, v_maxRange2);
    gl_FragColor = applyFog(vec4(lit, 1.0));
}
)";

// The sources are held as strings so that their c_str pointers stay valid until the program is
// built.
struct ProgramSource {
    const char* key;
    std::string vertex;
    std::string fragment;
};

} // namespace

void RegisterFogShaders()
{
    // Each fogged source begins with these pieces, so fogFactor, fogFalloff and applyFog are
    // declared before the main that calls them, as GLSL requires.
    const std::string fogVertex = kFogFunction;
    const std::string fogFragment = kFragmentFog;
    // The two sky programs take no fog piece, so their fragment sources declare their own
    // precision and, for the sky fog, their own u_fog_color.
    const ProgramSource programs[] = {
        {kShaderCommon, fogVertex + kCommonVertex, fogFragment + kCommonFragment},
        {kShaderTerrain, fogVertex + kTerrainVertex, fogFragment + kTerrainFragment},
        {kShaderCommonBlend, fogVertex + kCommonVertex, fogFragment + kBlend + kCommonBlendFragment},
        {kShaderCommonDetail, fogVertex + kCommonVertex, fogFragment + kDetail + kCommonDetailFragment},
        {kShaderCommonBlendDetail, fogVertex + kCommonVertex,
         fogFragment + kBlend + kDetail + kCommonBlendDetailFragment},
        {kShaderSkyBox, kSkyVertex, kSkyFragment},
        {kShaderSkyBoxFog, kSkyVertex, kSkyFogFragment},
        {kShaderGrass, fogVertex + kGrassVertex, fogFragment + kGrassFragment},
    };
    engine::GLProgramCache* cache = engine::GLProgramCache::getInstance();
    for (const ProgramSource& source : programs) {
        engine::GLProgram* program = engine::GLProgram::createWithByteArrays(source.vertex.c_str(), source.fragment.c_str());
        // A program that fails to build is skipped without stopping the loop, so the remaining
        // programs still register.
        if (!program) {
            engine::log("Toolkit: shader program %s did not build", source.key);
            continue;
        }
        cache->addGLProgram(program, source.key);
    }
}
