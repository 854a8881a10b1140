/*
 * Checks a node's transform maths and its visit pass against expectations built independently of
 * the node. For the transform, a double-precision reference composes elementary matrices from a
 * TransformCase, nodeFor gives a node the same fields, and the two matrices are compared element
 * by element, with the affine form and the inverse checked alongside. DrawNode records each draw:
 * its label in a shared journal, the model-view it was given, the director's stack top and the
 * flags. Later tests use those records to check draw order, stack handling, visibility, camera
 * masks and normalized positions. Each test holds a DrainPoolAtExit for the autoreleased objects
 * it makes.
 */
#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "tests/support/DrainPoolAtExit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::DrainPoolAtExit;

namespace {

using Journal = std::vector<std::string>;
using Type = Director::MatrixStackType;

// A node that writes each of its draws into a journal, with the model-view
// it was given and the top of the director's model-view stack at the time.
class DrawNode : public Node {
public:
    // An empty label and a null journal are allowed; with no journal the draw is still counted and
    // its matrices kept. The node is returned autoreleased, so the caller holds no reference of
    // its own and the node lives until the pool is cleared.
    static DrawNode* create(const std::string& label = std::string(), Journal* journal = nullptr)
    {
        auto* node = new DrawNode;
        node->_label = label;
        node->_journal = journal;
        node->init();
        node->autorelease();
        return node;
    }

    void draw(Renderer*, const Mat4& transform, uint32_t flags) override
    {
        if (_journal)
            _journal->push_back(_label);
        drawnTransform = transform;
        // Read during the draw so the tests can compare what the node was handed with what the
        // director's model-view stack held at that moment.
        stackTop = _director->getMatrix(Type::MODELVIEW);
        drawnFlags = flags;
        ++draws;
    }

    // Exposes the protected flag so a test can see whether a visit consumed the pending transform
    // change.
    bool transformUpdated() const { return _transformUpdated; }

    Mat4 drawnTransform;
    Mat4 stackTop;
    uint32_t drawnFlags = 0;
    int draws = 0;

private:
    std::string _label;
    Journal* _journal = nullptr;
};

// A camera made without the factory, as a subclass might.
class BareCamera : public Camera {
public:
    // Unlike DrawNode::create this calls no init. The depth test relies on the camera keeping the
    // depth it has straight from construction.
    static BareCamera* create()
    {
        auto* camera = new BareCamera;
        camera->autorelease();
        return camera;
    }
};

// Resets the visiting camera whatever the test's outcome.
struct VisitingCameraScope {
    // The destructor clears the static again even when an expectation fails inside the scope, so
    // later visits see no camera.
    explicit VisitingCameraScope(Camera* camera) { Camera::visitingCamera = camera; }
    ~VisitingCameraScope() { Camera::visitingCamera = nullptr; }
};

// Column-major 4x4 in double precision, built from elementary matrices:
// the reference the node's float arithmetic is compared with.
using M = std::array<double, 16>;
constexpr double kPi = 3.14159265358979323846;

M identity()
{
    M m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// Element (row, column) lives at 4 * column + row, and r = a * b, so b acts on a vector first. For
// example, multiply(translation(1, 0, 0), scaling(2, 1, 1)) maps x to 2x + 1.
M multiply(const M& a, const M& b)
{
    M r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[4 * c + row] += a[4 * k + row] * b[4 * c + k];
    return r;
}

// The translation sits in the last column, elements 12 to 14, matching the m[12] and m[13] the
// tests read from Mat4.
M translation(double x, double y, double z)
{
    M m = identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

M scaling(double x, double y, double z)
{
    M m = identity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// Turns counter-clockwise for positive angles when the axis points at the viewer.
// expectedTransform negates the z angle to get the node's clockwise turn.
M rotationX(double degrees)
{
    M m = identity();
    const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
    return m;
}

M rotationY(double degrees)
{
    M m = identity();
    const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
    return m;
}

M rotationZ(double degrees)
{
    M m = identity();
    const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    return m;
}

// Brace initialisers in the first test fill these fields in declaration order, so reordering them
// changes every case. rotationSkewX also serves as the z angle when a 3D rotation is set.
struct TransformCase {
    const char* name;
    Vec2 position;
    float positionZ = 0.0f;
    Size contentSize;
    Vec2 anchor;
    bool ignoreAnchor = false;
    float scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
    float skewX = 0.0f, skewY = 0.0f;
    // Degrees: Euler x and y, and the rotation skews (equal for a plain rotation).
    float rotationX = 0.0f, rotationY = 0.0f;
    float rotationSkewX = 0.0f, rotationSkewY = 0.0f;
};

// Positive angles turn clockwise on screen; unequal rotation skews turn the
// two axes apart; skew shears after scaling; the anchor is the pivot.
M expectedTransform(const TransformCase& c)
{
    // The anchor in points: size 4 x 2 with anchor (0.5, 0.5) gives ax = 2, ay = 1.
    const double ax = static_cast<double>(c.contentSize.width) * c.anchor.x;
    const double ay = static_cast<double>(c.contentSize.height) * c.anchor.y;
    double px = c.position.x, py = c.position.y;
    // Here the position names the content's corner rather than the pivot, so the pivot moves out
    // by the anchor offset. The "anchor ignored" case, with size 4 x 8 and anchor (0.25, 0.75),
    // gets ax = 1, ay = 6 and a pivot at (2, 7).
    if (c.ignoreAnchor) {
        px += ax;
        py += ay;
    }
    const bool plain = c.rotationSkewX == c.rotationSkewY;
    M rotation = multiply(rotationZ(plain ? -c.rotationSkewX : 0.0),
                          multiply(rotationY(c.rotationY), rotationX(c.rotationX)));
    // Columns 0 and 1 are the images of the x and y axes, each turned clockwise by its own skew.
    // With skews 30 and 10 the x axis turns 10 degrees and the y axis 30. Here the z rotation
    // above was passed 0, so only the Euler x and y turns remain under it.
    if (!plain) {
        const double rx = -radians(c.rotationSkewX), ry = -radians(c.rotationSkewY);
        M apart = identity();
        apart[0] = std::cos(ry);
        apart[1] = std::sin(ry);
        apart[4] = -std::sin(rx);
        apart[5] = std::cos(rx);
        rotation = multiply(apart, rotation);
    }
    const M scale = scaling(c.scaleX, c.scaleY, c.scaleZ);

    if (c.skewX == 0.0f && c.skewY == 0.0f) {
        // The content is shifted so the anchor sits at the origin, then scaled, rotated and moved
        // to the pivot.
        return multiply(translation(px, py, c.positionZ),
                        multiply(rotation, multiply(scale, translation(-ax, -ay, 0))));
    }

    // With skew the pivot is taken out after the shear, in x and y only.
    const double sax = ax * c.scaleX, say = ay * c.scaleY;
    // m[1] feeds x into y, so skewY tilts the x axis. m[4] feeds y into x, so skewX tilts the y
    // axis. The shear acts before the scale.
    M shear = identity();
    shear[1] = std::tan(radians(c.skewY));
    shear[4] = std::tan(radians(c.skewX));
    // The pair of translations around the rotation turns the content about the scaled anchor
    // instead of the origin; without rotation the pair cancels.
    M m = multiply(translation(px + sax, py + say, c.positionZ),
                   multiply(rotation, multiply(translation(-sax, -say, 0), multiply(scale, shear))));
    // Subtracts the linear part applied to the unscaled anchor. For "skew x about the anchor" (ax
    // = 2, ay = 1, skewX = 20) m[12] becomes -(2 + tan 20°) ≈ -2.364 and m[13] becomes -1. The
    // anchor (2, 1) then lands on the position (0, 0).
    m[12] -= m[0] * ax + m[4] * ay;
    m[13] -= m[1] * ax + m[5] * ay;
    return m;
}

// Chooses one of three rotation setters to mirror how the case is built: setRotation3D when either
// Euler angle is non-zero, setRotation when the two skews agree, and the separate skew setters
// otherwise.
DrawNode* nodeFor(const TransformCase& c)
{
    DrawNode* node = DrawNode::create();
    node->setContentSize(c.contentSize);
    node->setAnchorPoint(c.anchor);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    node->setPosition(c.position);
    node->setPositionZ(c.positionZ);
    node->setScaleX(c.scaleX);
    node->setScaleY(c.scaleY);
    node->setScaleZ(c.scaleZ);
    node->setSkewX(c.skewX);
    node->setSkewY(c.skewY);
    if (c.rotationX != 0.0f || c.rotationY != 0.0f)
        node->setRotation3D(Vec3(c.rotationX, c.rotationY, c.rotationSkewX));
    else if (c.rotationSkewX == c.rotationSkewY)
        node->setRotation(c.rotationSkewX);
    else {
        node->setRotationSkewX(c.rotationSkewX);
        node->setRotationSkewY(c.rotationSkewY);
    }
    return node;
}

// Compares in double so each float element is checked against the reference with the case name in
// every failure message.
void expectMatrixNear(const Mat4& actual, const M& expected, double tolerance, const std::string& what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected[static_cast<size_t>(i)], tolerance) << what << " element " << i;
}

void expectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

} // namespace

TEST(Node, NodeToParentTransformMatchesTheComposedMatrices)
{
    DrainPoolAtExit drain;
    // For example, the trailing 30, 30 of "rotated and scaled" are rotationSkewX and
    // rotationSkewY, a plain 30-degree clockwise turn.
    const TransformCase cases[] = {
        {"default", Vec2(), 0.0f, Size(), Vec2()},
        {"position and centre anchor", Vec2(3.0f, -2.0f), 0.0f, Size(4.0f, 2.0f), Vec2(0.5f, 0.5f)},
        {"scaled about the anchor", Vec2(3.0f, -2.0f), 0.0f, Size(4.0f, 2.0f), Vec2(0.5f, 0.5f), false, 2.0f, 0.5f},
        {"rotated and scaled", Vec2(3.0f, -2.0f), 0.0f, Size(4.0f, 2.0f), Vec2(0.5f, 0.5f), false, 2.0f, 0.5f, 1.0f,
         0.0f, 0.0f, 0.0f, 0.0f, 30.0f, 30.0f},
        {"anchor ignored for the position", Vec2(1.0f, 1.0f), 0.0f, Size(4.0f, 8.0f), Vec2(0.25f, 0.75f), true, 1.5f,
         1.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -45.0f, -45.0f},
        {"skew x about the anchor", Vec2(0.0f, 0.0f), 0.0f, Size(4.0f, 2.0f), Vec2(0.5f, 0.5f), false, 1.0f, 1.0f,
         1.0f, 20.0f, 0.0f},
        {"skew both ways, scaled", Vec2(2.0f, 3.0f), 0.0f, Size(4.0f, 2.0f), Vec2(0.0f, 0.0f), false, 2.0f, 3.0f,
         1.0f, 10.0f, -15.0f},
        {"skew with rotation and anchor", Vec2(5.0f, 6.0f), 0.0f, Size(4.0f, 2.0f), Vec2(0.5f, 0.5f), false, 1.2f,
         0.8f, 1.0f, 15.0f, 5.0f, 0.0f, 0.0f, 30.0f, 30.0f},
        {"rotation skews apart", Vec2(1.0f, 2.0f), 0.0f, Size(4.0f, 2.0f), Vec2(0.5f, 0.5f), false, 1.0f, 2.0f, 1.0f,
         0.0f, 0.0f, 0.0f, 0.0f, 30.0f, 10.0f},
        {"3D rotation, depth and z scale", Vec2(1.0f, -1.0f), 5.0f, Size(2.0f, 2.0f), Vec2(0.5f, 0.5f), false, 1.0f,
         1.0f, 2.0f, 0.0f, 0.0f, 20.0f, 40.0f, 60.0f, 60.0f},
    };
    for (const TransformCase& c : cases) {
        DrawNode* node = nodeFor(c);
        // The tolerance of 1e-5 absorbs the node's float rounding of sines, cosines and tangents.
        expectMatrixNear(node->getNodeToParentTransform(), expectedTransform(c), 1e-5, c.name);

        // The affine forms are the 2D part of the same matrix.
        const Mat4& m = node->getNodeToParentTransform();
        // Exact equality: the affine fields must be copied from the very floats of the 4x4 matrix,
        // not recomputed.
        const AffineTransform affine = node->getNodeToParentAffineTransform();
        EXPECT_EQ(affine.a, m.m[0]) << c.name;
        EXPECT_EQ(affine.b, m.m[1]) << c.name;
        EXPECT_EQ(affine.c, m.m[4]) << c.name;
        EXPECT_EQ(affine.d, m.m[5]) << c.name;
        EXPECT_EQ(affine.tx, m.m[12]) << c.name;
        EXPECT_EQ(affine.ty, m.m[13]) << c.name;

        // The inverse undoes it.
        expectMatrixNear(node->getParentToNodeTransform() * m, Mat4::IDENTITY, 1e-5f);
    }
}

// Checks that the matrix is kept between reads, so a matrix set by hand stands until a property
// change recomputes it.
TEST(Node, TransformIsCachedUntilAChangeMarksItDirty)
{
    DrainPoolAtExit drain;
    DrawNode* node = DrawNode::create();
    node->setPosition(1.0f, 2.0f);
    EXPECT_EQ(node->getNodeToParentTransform().m[12], 1.0f);

    Mat4 custom;
    custom.m[12] = 42.0f;
    node->setNodeToParentTransform(custom);
    EXPECT_EQ(node->getNodeToParentTransform().m[12], 42.0f);
    // Setting the matrix by hand still raises the updated flag, so the next visit treats the node
    // as moved.
    EXPECT_TRUE(node->transformUpdated());

    node->setPosition(3.0f, 2.0f);
    // 3, not 42, shows the position change replaced the custom matrix with one computed from the
    // properties.
    EXPECT_EQ(node->getNodeToParentTransform().m[12], 3.0f);
    EXPECT_EQ(node->getParentToNodeTransform().m[12], -3.0f);
}

// Traces the leaf's origin through three levels. Its position puts it at (1, 0) in the middle
// node, the scale of 2 makes that (2, 0), the clockwise quarter turn makes it (0, -2), and the
// root adds (100, 0).
TEST(Node, TransformsUpTheTreeChainTheParents)
{
    DrainPoolAtExit drain;
    DrawNode* root = DrawNode::create();
    DrawNode* middle = DrawNode::create();
    DrawNode* leaf = DrawNode::create();
    root->addChild(middle);
    middle->addChild(leaf);
    root->setPosition(100.0f, 0.0f);
    middle->setRotation(90.0f); // clockwise: x becomes -y
    middle->setScale(2.0f);
    leaf->setPosition(1.0f, 0.0f);

    Vec3 origin;
    leaf->getNodeToWorldTransform().transformPoint(&origin);
    EXPECT_NEAR(origin.x, 100.0f, 1e-5f);
    EXPECT_NEAR(origin.y, -2.0f, 1e-5f);

    Vec3 inMiddle;
    // Passing root as the ancestor stops the chain below the root, so its (100, 0) translation is
    // left out.
    leaf->getNodeToParentTransform(root).transformPoint(&inMiddle);
    EXPECT_NEAR(inMiddle.x, 0.0f, 1e-5f);
    EXPECT_NEAR(inMiddle.y, -2.0f, 1e-5f);

    const Vec2 affineOrigin = leaf->getNodeToWorldAffineTransform().applyToPoint(Vec2::ZERO);
    EXPECT_NEAR(affineOrigin.x, 100.0f, 1e-5f);
    EXPECT_NEAR(affineOrigin.y, -2.0f, 1e-5f);
    // The world-to-node inverse must bring the world point back to the leaf's own origin.
    const Vec2 back = leaf->getWorldToNodeAffineTransform().applyToPoint(affineOrigin);
    EXPECT_NEAR(back.x, 0.0f, 1e-5f);
    EXPECT_NEAR(back.y, 0.0f, 1e-5f);
    expectMatrixNear(leaf->getWorldToNodeTransform() * leaf->getNodeToWorldTransform(), Mat4::IDENTITY, 1e-5f);
}

// With size 4 x 2, centre anchor and position (10, 20), the box starts at (10 - 2, 20 - 1).
TEST(Node, BoundingBoxIsTheContentMappedIntoTheParent)
{
    DrainPoolAtExit drain;
    DrawNode* node = DrawNode::create();
    node->setContentSize(Size(4.0f, 2.0f));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(10.0f, 20.0f);
    EXPECT_TRUE(node->getBoundingBox().equals(Rect(8.0f, 19.0f, 4.0f, 2.0f)));
    // A quarter turn about the centre swaps width and height while keeping the centre (10, 20):
    // origin (9, 18), size 2 x 4.
    node->setRotation(90.0f);
    const Rect turned = node->getBoundingBox();
    EXPECT_NEAR(turned.origin.x, 9.0f, 1e-5f);
    EXPECT_NEAR(turned.origin.y, 18.0f, 1e-5f);
    EXPECT_NEAR(turned.size.width, 2.0f, 1e-5f);
    EXPECT_NEAR(turned.size.height, 4.0f, 1e-5f);
}

// Expects children with negative z to draw before their parent and the rest after it, each subtree
// in full before its next sibling, with equal z kept in the order added.
TEST(Node, VisitDrawsNegativeZBeforeTheParentAndEqualZInOrderAdded)
{
    DrainPoolAtExit drain;
    Journal journal;
    DrawNode* parent = DrawNode::create("parent", &journal);
    DrawNode* first = DrawNode::create("z0 first", &journal);
    parent->addChild(first, 0);
    parent->addChild(DrawNode::create("z-1", &journal), -1);
    DrawNode* second = DrawNode::create("z0 second", &journal);
    parent->addChild(second, 0);
    DrawNode* back = DrawNode::create("z-2", &journal);
    parent->addChild(back, -2);
    back->addChild(DrawNode::create("under z-2", &journal), 1);

    parent->visit();
    EXPECT_EQ(journal, (Journal{"z-2", "under z-2", "z-1", "parent", "z0 first", "z0 second"}));

    // A reorder gives a new arrival: the first z-0 child now comes after the second.
    journal.clear();
    // Reordering to the same z still counts as a new arrival, which moves the child behind its
    // equal-z sibling.
    parent->reorderChild(first, 0);
    parent->visit();
    EXPECT_EQ(journal, (Journal{"z-2", "under z-2", "z-1", "parent", "z0 second", "z0 first"}));

    journal.clear();
    // At -5 the child sorts before every other negative-z sibling, so it now draws first of all.
    second->setLocalZOrder(-5);
    parent->visit();
    EXPECT_EQ(journal, (Journal{"z0 second", "z-2", "under z-2", "z-1", "parent", "z0 first"}));
}

// Checks that a visit multiplies onto the director's model-view, loads each node's result on the
// stack while it draws, and restores the stack afterwards.
TEST(Node, VisitLoadsEachModelViewOnTheStackAndLeavesTheStackAsFound)
{
    DrainPoolAtExit drain;
    Director* director = Director::getInstance();
    DrawNode* parent = DrawNode::create();
    DrawNode* child = DrawNode::create();
    parent->addChild(child);
    parent->setPosition(10.0f, 0.0f);
    child->setPosition(0.0f, 5.0f);

    Mat4 outside;
    // A depth offset of -7 that the node's own translations never touch, so it shows whether the
    // outside matrix was taken in.
    outside.m[14] = -7.0f;
    director->pushMatrix(Type::MODELVIEW);
    director->loadMatrix(Type::MODELVIEW, outside);
    parent->visit();

    // outside is a pure translation, so the parent's model-view is outside with x = 10, and the
    // child adds y = 5 on top of that.
    Mat4 expectedParent = outside;
    expectedParent.m[12] = 10.0f;
    Mat4 expectedChild = expectedParent;
    expectedChild.m[13] = 5.0f;
    EXPECT_EQ(std::vector<float>(std::begin(parent->stackTop.m), std::end(parent->stackTop.m)),
              std::vector<float>(std::begin(expectedParent.m), std::end(expectedParent.m)));
    EXPECT_EQ(std::vector<float>(std::begin(child->drawnTransform.m), std::end(child->drawnTransform.m)),
              std::vector<float>(std::begin(expectedChild.m), std::end(expectedChild.m)));
    // The first visit also reports the content size as changed, since nothing has consumed that
    // change yet.
    EXPECT_EQ(parent->drawnFlags, Node::FLAGS_TRANSFORM_DIRTY | Node::FLAGS_CONTENT_SIZE_DIRTY);
    // The stack top is back to the pushed matrix: whatever the visit pushed for the nodes it
    // popped again.
    EXPECT_EQ(director->getMatrix(Type::MODELVIEW).m[14], -7.0f);
    director->popMatrix(Type::MODELVIEW);

    // Outside a scene every argument-less visit rebuilds the model-view.
    director->pushMatrix(Type::MODELVIEW);
    director->loadIdentityMatrix(Type::MODELVIEW);
    parent->visit();
    // The depth 0 shows the model-view was rebuilt from the identity now on the stack rather than
    // reused from the -7 pass.
    EXPECT_EQ(parent->drawnTransform.m[14], 0.0f);
    // The content-size flag is not sent again; only the transform is reported dirty.
    EXPECT_EQ(parent->drawnFlags, Node::FLAGS_TRANSFORM_DIRTY);
    director->popMatrix(Type::MODELVIEW);

    // Flags 0 and nothing changed: the model-views stay as they were.
    parent->visit(director->getRenderer(), outside, 0);
    // With no flags and no pending change the node keeps its cached model-view, so the outside
    // matrix passed here (m[14] = -7) is not taken in.
    EXPECT_EQ(parent->drawnFlags, 0u);
    EXPECT_EQ(parent->drawnTransform.m[14], 0.0f);
}

// Checks that a hidden node stops the visit for itself and for its whole subtree.
TEST(Node, InvisibleNodeSkipsItsWholeSubtree)
{
    DrainPoolAtExit drain;
    Journal journal;
    DrawNode* root = DrawNode::create("root", &journal);
    DrawNode* hidden = DrawNode::create("hidden", &journal);
    DrawNode* under = DrawNode::create("under", &journal);
    root->addChild(hidden);
    hidden->addChild(under);
    hidden->setVisible(false);

    Director* director = Director::getInstance();
    const Mat4 before = director->getMatrix(Type::MODELVIEW);
    root->visit();
    EXPECT_EQ(journal, (Journal{"root"}));
    // Not even its flags were processed.
    EXPECT_TRUE(hidden->transformUpdated());
    EXPECT_TRUE(under->transformUpdated());
    // The root's draw matrix was also the stack top, and the stack comes back unchanged although a
    // child was skipped.
    EXPECT_EQ(std::vector<float>(std::begin(root->stackTop.m), std::end(root->stackTop.m)),
              std::vector<float>(std::begin(root->drawnTransform.m), std::end(root->drawnTransform.m)));
    const Mat4& after = director->getMatrix(Type::MODELVIEW);
    EXPECT_EQ(std::vector<float>(std::begin(after.m), std::end(after.m)),
              std::vector<float>(std::begin(before.m), std::end(before.m)));
}

// Checks that a camera mask hides a node's own draw from a non-matching camera while its children
// are still visited.
TEST(Node, CameraMaskGatesOnlyTheNodesOwnDraw)
{
    DrainPoolAtExit drain;
    Journal journal;
    DrawNode* parent = DrawNode::create("parent", &journal);
    DrawNode* seen = DrawNode::create("seen", &journal);
    parent->addChild(seen);
    seen->setCameraMask(2, false);

    Camera* camera = Camera::create();
    camera->setCameraFlag(2);
    {
        VisitingCameraScope scope(camera);
        parent->visit();
    }
    // The parent's mask does not match flag 2, so only its child, whose mask was set to 2, draws;
    // the parent's skipped draw does not stop the descent.
    EXPECT_EQ(journal, (Journal{"seen"}));

    // Without a visiting camera nothing is hidden.
    journal.clear();
    parent->visit();
    EXPECT_EQ(journal, (Journal{"parent", "seen"}));
}

// Checks that a normalized position is turned into points from the parent's current size on each
// visit.
TEST(Node, NormalizedPositionTakesTheParentsSizeAtTheVisit)
{
    DrainPoolAtExit drain;
    DrawNode* parent = DrawNode::create();
    DrawNode* child = DrawNode::create();
    parent->setContentSize(Size(200.0f, 100.0f));
    parent->addChild(child);
    child->setNormalizedPosition(Vec2(0.5f, 0.25f));
    parent->visit();
    // 0.5 x 200 = 100 and 0.25 x 100 = 25.
    EXPECT_EQ(child->getPosition(), Vec2(100.0f, 25.0f));

    parent->setContentSize(Size(400.0f, 100.0f));
    // The new width is picked up on the next visit: 0.5 x 400 = 200.
    parent->visit();
    EXPECT_EQ(child->getPosition(), Vec2(200.0f, 25.0f));

    // Without a parent there is nothing to take the fraction of.
    DrawNode* orphan = DrawNode::create();
    orphan->setNormalizedPosition(Vec2(0.5f, 0.5f));
    orphan->visit();
    // The orphan keeps its zero position, yet its draw still runs once.
    EXPECT_EQ(orphan->getPosition(), Vec2::ZERO);
    EXPECT_EQ(orphan->draws, 1);
}

// Checks that the factory camera and the bare one differ in depth and in render order.
TEST(Camera, DepthIsZeroFromTheFactoryAndMinusOneOtherwise)
{
    DrainPoolAtExit drain;
    EXPECT_EQ(Camera::create()->getDepth(), 0);
    BareCamera* bare = BareCamera::create();
    EXPECT_EQ(bare->getDepth(), -1);
    EXPECT_LT(bare->getRenderOrder(), Camera::create()->getRenderOrder());
    // Pins the factory camera's render order at 127 * 256; the bare camera's depth of -1 puts it
    // lower.
    EXPECT_EQ(Camera::create()->getRenderOrder(), 127 * 256);
}
