#include "game/world/QT.h"

#include "game/model/EntityPrototype.h"
#include "game/model/Object.h"
#include "game/model/ObjectPrototype.h"

#include "engine/base/StringUtils.h"

#include <algorithm>

#include <string>

QTRect ObjectBox(const Object* object)
{
    const int32_t* rect = object->GetCellRect();
    return {rect[0], rect[1], rect[2], rect[3]};
}

namespace {

int32_t PrototypeId(const Object* object)
{
    return object->GetPrototype() ? object->GetPrototype()->GetId() : 0;
}

QTError LocateError(const char* operation, int result, const QTRect& box, const Object* object)
{
    return QTError(engine::StringUtils::format("%s collideRes = %d, size %d %d %d %d, rObj.prot %d", operation, result, box.x1,
                                  box.y1, box.x2, box.y2, PrototypeId(object)));
}

} // namespace

QT::QT()
    : QT({-kExtent, -kExtent, kExtent, kExtent}, kLevels)
{
}

QT::QT(const QTRect& root, int levels)
    : _root(std::make_unique<QTNode>(root, levels))
{
}

QTNode& QT::LocateOrRaise(const char* operation, const QTRect& box, const Object* object) const
{
    QTNode* node = nullptr;
    const int result = _root->Locate(box, node);
    if (result != QTNode::kFound)
        throw LocateError(operation, result, box, object);
    return *node;
}

void QT::Add(Object* object)
{
    LocateOrRaise("QT::Add", ObjectBox(object), object).Insert(object);
}

void QT::Del(Object* object)
{
    if (!LocateOrRaise("QT::Del", ObjectBox(object), object).Erase(object))
        throw QTError(engine::StringUtils::format("\nQTNode::EraseOnDel()  %s", object->GetDisplayName().c_str()));
}

void QT::Move(Object* object, float x, float y)
{
    const QTRect from = ObjectBox(object);
    const ObjectPrototype* prototype = object->GetObjectPrototype();
    const engine::Vec3 half = prototype ? prototype->GetSize() * 0.5f : engine::Vec3();
    const QTRect to{Entity::ParamToInt(x - half.x), Entity::ParamToInt(y - half.y), Entity::ParamToInt(x + half.x),
                    Entity::ParamToInt(y + half.y)};
    QTNode& nodeA = LocateOrRaise("QT::Move1", from, object);
    QTNode& nodeB = LocateOrRaise("QT::Move2", to, object);
    if (&nodeA == &nodeB)
        return;
    if (!nodeA.Erase(object)) {
        const QTRect& a = nodeA.GetRect();
        const engine::Vec3& position = object->GetPosition();
        throw QTError(engine::StringUtils::format(
            "\nQTNode::EraseOnMove()  %s  pNode1 size %d %d %d %d rObj.prot %d  from %d %d   to %d %d",
            object->GetDisplayName().c_str(), a.x1, a.y1, a.x2, a.y2, PrototypeId(object),
            Entity::ParamToInt(position.x), Entity::ParamToInt(position.y), Entity::ParamToInt(x),
            Entity::ParamToInt(y)));
    }
    nodeB.Insert(object);
}

void QT::Query(const engine::Vec3& lower, const engine::Vec3& upper, std::vector<Object*>& out) const
{
    const int32_t ux = Entity::ParamToInt(upper.x);
    const int32_t uy = Entity::ParamToInt(upper.y);
    const QTRect rect{std::min(Entity::ParamToInt(lower.x), ux), std::min(Entity::ParamToInt(lower.y), uy), ux, uy};
    _root->Query(rect, out);
}

const QTNode* QT::FindHolder(Object* object) const
{
    QTNode* node = nullptr;
    if (_root->Locate(ObjectBox(object), node) != QTNode::kFound || !node->Holds(object))
        return nullptr;
    return node;
}
