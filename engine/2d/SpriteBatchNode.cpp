/*
 * Draws every sprite under this node, all of one texture, as quads in one texture atlas submitted
 * with a single batch command. Adding a child checks its whole subtree. appendChild then puts each
 * sprite's quad at the end of the atlas and records the sprite in _descendants, kept in step with
 * the quads. visit calls sortAllChildren, which walks the sorted children with updateAtlasIndex
 * and swaps quads and descendants together until atlas order is z order. draw refreshes the
 * children and submits the atlas.
 */
#include "engine/2d/SpriteBatchNode.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

#include <algorithm>

namespace engine {

namespace {

// Equal pointers match, two nulls included; otherwise both must be non-null with the same
// getName().
bool sameTexture(const Texture2D* a, const Texture2D* b)
{
    return a == b || (a && b && a->getName() == b->getName());
}

// The node and everything below it are sprites of the texture.
bool isSpriteTreeOf(const Node* node, const Texture2D* texture)
{
    // A null or non-sprite node fails the cast and is refused.
    const auto* sprite = dynamic_cast<const Sprite*>(node);
    if (!sprite || !sameTexture(sprite->getTexture(), texture))
        return false;
    for (const Node* child : node->getChildren()) {
        if (!isSpriteTreeOf(child, texture))
            return false;
    }
    return true;
}

} // namespace

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int32_t capacity)
{
    auto* batch = new SpriteBatchNode;
    batch->initWithTexture(texture, capacity);
    batch->autorelease();
    return batch;
}

SpriteBatchNode::~SpriteBatchNode()
{
    safeRelease(_textureAtlas);
}

std::string SpriteBatchNode::getDescription() const
{
    return StringUtils::format("<SpriteBatchNode | tag = %d>", _tag);
}

bool SpriteBatchNode::init()
{
    auto* texture = new Texture2D;
    texture->autorelease();
    return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, int32_t capacity)
{
    // Re-initialising drops the old atlas before making the new one.
    safeRelease(_textureAtlas);
    _textureAtlas = new TextureAtlas;
    // Zero or negative capacities, such as -5, become 29.
    if (capacity <= 0)
        capacity = DEFAULT_CAPACITY;
    _textureAtlas->initWithTexture(texture, capacity);
    // The blend function follows the texture the atlas ended up with.
    updateBlendFunc();

    _children.reserve(static_cast<size_t>(capacity));
    _descendants.reserve(static_cast<size_t>(capacity));

    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    // Without a cached position-texture-color program the node keeps a null program state, and
    // draw then gives the batch command a null program.
    setGLProgramState(program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr);
    return true;
}

Texture2D* SpriteBatchNode::getTexture() const
{
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas)
        return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc()
{
    Texture2D* texture = getTexture();
    // Premultiplied textures already carry alpha in their colours, so the source factor is ONE and
    // opacity modifies RGB; a null texture takes the straight-alpha branch.
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

// Children

bool SpriteBatchNode::acceptsChild(Node* child) const
{
    // The whole subtree is checked because appendChild casts every descendant to Sprite.
    if (isSpriteTreeOf(child, getTexture()))
        return true;
    log("SpriteBatchNode: only sprites of the batch's texture can join it; child refused");
    return false;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag)
{
    // The texture check runs only for a parentless child; appendChild runs only when
    // Node::addChild really made this node the parent, so a refused add leaves the atlas
    // unchanged.
    if (child && !child->getParent() && !acceptsChild(child))
        return;
    Node::addChild(child, localZOrder, tag);
    if (child && child->getParent() == this)
        appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (child && !child->getParent() && !acceptsChild(child))
        return;
    Node::addChild(child, localZOrder, name);
    if (child && child->getParent() == this)
        appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup)
{
    // Null and other nodes' children are ignored; the quads go first, while the subtree is still
    // read through this child.
    if (!child || child->getParent() != this)
        return;
    removeSpriteFromAtlas(static_cast<Sprite*>(child));
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Descendants are detached from the batch before the nodes go; the list and all quads are then
    // cleared together, keeping them in step.
    for (Sprite* sprite : _descendants)
        sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    if (_textureAtlas)
        _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder)
{
    if (child && localZOrder == child->getLocalZOrder())
        return;
    Node::reorderChild(child, localZOrder);
}

void SpriteBatchNode::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    std::sort(_children.begin(), _children.end(), nodeComparisonLess);
    if (!_children.empty()) {
        // Each child sorts its own children first, because updateAtlasIndex reads their order to
        // place the parent among them.
        for (size_t i = 0; i < _children.size(); ++i)
            _children.at(i)->sortAllChildren();
        // Indices are handed out from 0 in sorted order, so afterwards descendant i owns quad i in
        // drawing order.
        int32_t index = 0;
        for (size_t i = 0; i < _children.size(); ++i)
            updateAtlasIndex(static_cast<Sprite*>(_children.at(i)), &index);
    }
    _reorderChildDirty = false;
}

void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, int32_t* currentIndex)
{
    // Gives the sprite the next index and, if its quad sits elsewhere, swaps it here. Example:
    // descendants [A, B, C] with C placed first: swap(2, 0) exchanges quads 0 and 2, gives A index
    // 2 and leaves [C, B, A].
    const auto takePlace = [this, sprite, currentIndex] {
        const int32_t oldIndex = sprite->getAtlasIndex();
        sprite->setAtlasIndex(*currentIndex);
        if (oldIndex != *currentIndex)
            swap(oldIndex, *currentIndex);
        ++*currentIndex;
    };

    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        takePlace();
        return;
    }

    // A parent goes after its children below z 0 and before the others.
    bool placed = false;
    // Children are sorted by z, so a first child at z 0 or more puts the parent first. Example
    // from index 0, X at z -1, Y at z 2: X takes 0, the parent 1 on reaching Y, Y 2.
    if (children.at(0)->getLocalZOrder() >= 0) {
        takePlace();
        placed = true;
    }
    for (size_t i = 0; i < children.size(); ++i) {
        auto* child = static_cast<Sprite*>(children.at(i));
        if (!placed && child->getLocalZOrder() >= 0) {
            takePlace();
            placed = true;
        }
        updateAtlasIndex(child, currentIndex);
    }
    if (!placed)
        takePlace();
}

void SpriteBatchNode::swap(int32_t oldIndex, int32_t newIndex)
{
    const auto count = static_cast<int32_t>(_descendants.size());
    // Both indices must lie within the descendants and the atlas's quads; otherwise the call only
    // logs and nothing moves.
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count
        || oldIndex >= _textureAtlas->getTotalQuads() || newIndex >= _textureAtlas->getTotalQuads()) {
        log("SpriteBatchNode: cannot swap quads %d and %d", static_cast<int>(oldIndex), static_cast<int>(newIndex));
        return;
    }
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    _textureAtlas->setDirty(true);
    // The sprite at oldIndex was already given newIndex by the caller, so only the one moving to
    // oldIndex needs its index set here.
    _descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
}

// Atlas membership

bool SpriteBatchNode::increaseAtlasCapacity()
{
    const int32_t capacity = _textureAtlas->getCapacity();
    // Growth by about a third: 29 becomes (116 + 4) / 3 = 40, and 0 becomes 1, so an empty atlas
    // can still grow.
    const int32_t newCapacity = (capacity * 4 + 4) / 3;
    if (!_textureAtlas->resizeCapacity(newCapacity)) {
        log("SpriteBatchNode: the atlas cannot grow to %d quads", static_cast<int>(newCapacity));
        return false;
    }
    return true;
}

void SpriteBatchNode::appendChild(Sprite* sprite)
{
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);

    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity())
        increaseAtlasCapacity();

    _descendants.push_back(sprite);
    // The index is the sprite's place at the end of _descendants, so descendant i keeps quad i.
    const auto index = static_cast<int32_t>(_descendants.size() - 1);
    sprite->setAtlasIndex(index);
    const V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);

    // Children follow their parent in the atlas until the next sort puts them in z order, as the
    // dirty flag set above requests.
    const Vector<Node*>& children = sprite->getChildren();
    for (size_t i = 0; i < children.size(); ++i)
        appendChild(static_cast<Sprite*>(children.at(i)));
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite)
{
    _textureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    sprite->setBatchNode(nullptr);

    // Each later descendant's index drops by one: removing B from [A, B, C] leaves [A, C] with C
    // at 1.
    const auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (it != _descendants.end()) {
        for (auto later = it + 1; later != _descendants.end(); ++later)
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        _descendants.erase(it);
    }

    // Children placed after the sprite had their indices lowered by the loop above, so each
    // recursive call removes the quad they now hold.
    const Vector<Node*>& children = sprite->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        if (auto* child = dynamic_cast<Sprite*>(children.at(i)))
            removeSpriteFromAtlas(child);
    }
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, int32_t index)
{
    if (!sprite || index < 0) {
        log("SpriteBatchNode: no quad to insert at %d", static_cast<int>(index));
        return;
    }
    // The atlas grows until the index is within capacity and a slot is free; if it cannot grow,
    // nothing is inserted.
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        if (!increaseAtlasCapacity())
            return;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    const V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

int32_t SpriteBatchNode::appendQuad(const V3F_C4B_T2F_Quad& quad)
{
    const int32_t index = _textureAtlas->getTotalQuads();
    while (index >= _textureAtlas->getCapacity()) {
        if (!increaseAtlasCapacity())
            return -1;
    }
    _textureAtlas->insertQuad(&quad, index);
    return index;
}

// Drawing

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    // Sorting comes first so the quads are in z order before this frame's command is built.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera())
        return;

    _director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    _director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    _director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!_textureAtlas || _textureAtlas->getTotalQuads() == 0)
        return;
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->updateTransform();

    GLProgramState* state = getGLProgramState();
    _batchCommand.init(_globalZOrder, state ? state->getGLProgram() : nullptr, _blendFunc, _textureAtlas, transform,
                       flags);
    // The command is a member, so the address given to the renderer stays valid after this call
    // returns.
    renderer->addCommand(&_batchCommand);
}

} // namespace engine
