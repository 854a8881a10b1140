// A process of its own for the renderer's upload mode, which the process's
// start decides: it draws one quad through the director's renderer and
// prints what the debugger flag said and how the batch reached its buffers,
// "debugger <0|1> sub-data <calls> data <calls> red <0-255>".

#include "engine/base/DebuggerFlag.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "tests/engine/renderer/RendererGLFixture.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TestGLView.h"

#include <cstdio>

using namespace engine;

int main()
{
    // Read before anything can change it.
    const bool debugger = isDebuggerPresent();
    // With a 16 x 16 target, the pixel read at (8, 8) is the centre, which the full-screen quad
    // covers.
    constexpr int kSide = 16;
    engine::testing::GLTestContext context(kSide, kSide);
    if (!context.ok()) {
        std::fprintf(stderr, "no GL context: %s\n", context.error().c_str());
        // Exit code 2 marks a setup failure, apart from 0 after a printed result.
        return 2;
    }
    Director* director = Director::getInstance();
    director->setOpenGLView(engine::testing::TestGLView::create(kSide, kSide));
    // Identity projection and modelview leave the quad's own coordinates as they are.
    director->loadIdentityMatrix(Director::MatrixStackType::PROJECTION);
    director->loadIdentityMatrix(Director::MatrixStackType::MODELVIEW);
    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR);
    if (!state) {
        std::fprintf(stderr, "no program\n");
        return 2;
    }
    // A red uniform times the white texel and the white vertex colour should read back as red 255.
    state->setUniformVec4("u_color", Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    GLuint white = 0;
    glcall::genTextures(1, &white);
    GL::bindTexture2D(white);
    const uint8_t texel[4] = {255, 255, 255, 255};
    // A 1 x 1 white texture, so sampling it leaves the uniform colour unchanged.
    glcall::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);

    V3F_C4B_T2F_Quad quad = engine::testing::fullScreenQuad(Color4B(255, 255, 255, 255));
    QuadCommand command;
    // One quad with the default BlendFunc (GL_ONE, GL_ZERO), so it overwrites the black clear
    // instead of mixing with it.
    command.init(0.0f, white, state, BlendFunc(), &quad, 1, Mat4::IDENTITY, 0);
    glcall::clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glcall::clear(GL_COLOR_BUFFER_BIT);
    // The reset comes after the texture upload and the clear, so the counts cover only the buffer
    // uploads that render() makes.
    glcall::resetCallCounts();
    Renderer* renderer = director->getRenderer();
    renderer->addCommand(&command);
    renderer->render();
    const unsigned long long subData = glcall::callCount(glcall::Fn::BufferSubData);
    const unsigned long long data = glcall::callCount(glcall::Fn::BufferData);
    // Channel 0 is red.
    const int red = context.readPixel(kSide / 2, kSide / 2).at(0);

    GL::deleteTexture(white);
    // Teardown runs before the result is printed, so the printed line comes after the director has
    // ended and the autorelease pool is emptied.
    director->end();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
    std::printf("debugger %d sub-data %llu data %llu red %d\n", debugger ? 1 : 0, subData, data, red);
    return 0;
}
