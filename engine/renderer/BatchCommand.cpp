/*
 * Records one draw of a whole texture atlas in init and replays it in execute, setting the
 * program, uniforms, texture and blend state before the atlas draws its quads.
 */
#include "engine/renderer/BatchCommand.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

namespace engine {

BatchCommand::BatchCommand()
{
    _type = Type::BATCH_COMMAND;
}

BatchCommand::~BatchCommand() = default;

void BatchCommand::init(float globalOrder, GLProgram* shader, const BlendFunc& blendType,
                        TextureAtlas* textureAtlas, const Mat4& modelViewTransform, uint32_t flags)
{
    RenderCommand::init(globalOrder, modelViewTransform, flags);
    // The texture name is read once here, and execute binds that name, not whatever texture the
    // atlas holds by then; with no atlas or no texture the name is 0.
    Texture2D* texture = textureAtlas ? textureAtlas->getTexture() : nullptr;
    _textureID = texture ? texture->getName() : 0;
    _blendType = blendType;
    _shader = shader;
    _textureAtlas = textureAtlas;
    _mv = modelViewTransform;
}

void BatchCommand::execute()
{
    if (_shader) {
        GL::useProgram(_shader->getProgram());
        _shader->setUniformsForBuiltins(_mv);
    }
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_textureAtlas)
        _textureAtlas->drawQuads();
}

} // namespace engine
