#pragma once

#include "engine/2d/Node.h"
#include "engine/2d/TextureProtocol.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Sprite;
class Texture2D;
class TextureAtlas;

// Draws every sprite below it, all of one texture, with one batch command:
// each sprite keeps its quad in the batch's texture atlas, in z order, and
// recomputes it on the CPU only when it changed. Its children are never
// visited: they appear only through the atlas. Main thread only.
class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr int32_t DEFAULT_CAPACITY = 29;

    // Autoreleased.
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int32_t capacity = DEFAULT_CAPACITY);

    ~SpriteBatchNode() override;

    std::string getDescription() const override;

    using Node::addChild;
    // Only sprites of the batch's texture are taken; anything else is
    // refused with a log line.
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    // Sorts the children and moves the quads into z order.
    void sortAllChildren() override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // An empty texture and the default capacity.
    bool init() override;

    // A capacity of 0 becomes the default one.
    bool initWithTexture(Texture2D* texture, int32_t capacity = DEFAULT_CAPACITY);

    // The sprite and its sprite descendants join the batch at the end of
    // the atlas.
    void appendChild(Sprite* sprite);
    // Takes the sprite's quad (and its children's) out of the atlas and
    // makes them draw themselves again.
    void removeSpriteFromAtlas(Sprite* sprite);
    // Places the sprite's quad at index without making it a child.
    void insertQuadFromSprite(Sprite* sprite, int32_t index);
    // Appends a quad that no sprite owns, growing the atlas as
    // insertQuadFromSprite does; its index, or -1 when the atlas cannot grow.
    int32_t appendQuad(const V3F_C4B_T2F_Quad& quad);
    // Gives the sprite and its sprite descendants their places in z order
    // from *currentIndex on.
    void updateAtlasIndex(Sprite* sprite, int32_t* currentIndex);
    // Exchanges two quads and the descendants that own them.
    void swap(int32_t oldIndex, int32_t newIndex);
    void updateBlendFunc();

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // In atlas order: descendant i owns quad i.
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

protected:
    friend class Sprite;

    SpriteBatchNode() = default;

    // Grows the atlas by a third; false when it could not.
    bool increaseAtlasCapacity();
    // Whether the node may join: a sprite of the batch's texture.
    bool acceptsChild(Node* child) const;

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants; // not retained
};

} // namespace engine
