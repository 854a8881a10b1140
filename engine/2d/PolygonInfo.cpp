/*
 * Gives a polygon's triangle arrays value semantics: the copy constructor runs the assignment,
 * which frees this object's owned arrays, copies the filename and rect, and allocates fresh vertex
 * and index arrays filled from the source. The copy always owns its arrays, so the destructor and
 * later assignments free them through releaseVertsAndIndices.
 */
#include "engine/2d/PolygonInfo.h"

#include <cstring>

namespace engine {

PolygonInfo::PolygonInfo(const PolygonInfo& other)
{
    *this = other;
}

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other)
{
    if (this == &other)
        return *this;
    releaseVertsAndIndices();
    filename = other.filename;
    // The copy owns its arrays even when the source only borrowed them.
    isVertsOwner = true;
    rect = other.rect;

    // A negative count or a null array gives zero, so a source with vertCount 4 but null verts
    // yields a copy with null verts and vertCount 0.
    const int32_t vertCount = other.triangles.vertCount > 0 && other.triangles.verts ? other.triangles.vertCount : 0;
    const int32_t indexCount =
        other.triangles.indexCount > 0 && other.triangles.indices ? other.triangles.indexCount : 0;
    triangles.verts = vertCount ? new V3F_C4B_T2F[static_cast<size_t>(vertCount)] : nullptr;
    triangles.indices = indexCount ? new unsigned short[static_cast<size_t>(indexCount)] : nullptr;
    if (vertCount)
        std::memcpy(static_cast<void*>(triangles.verts), other.triangles.verts,
                    sizeof(V3F_C4B_T2F) * static_cast<size_t>(vertCount));
    if (indexCount)
        std::memcpy(triangles.indices, other.triangles.indices, sizeof(unsigned short) * static_cast<size_t>(indexCount));
    triangles.vertCount = vertCount;
    triangles.indexCount = indexCount;
    return *this;
}

PolygonInfo::~PolygonInfo()
{
    releaseVertsAndIndices();
}

void PolygonInfo::releaseVertsAndIndices()
{
    // Borrowed arrays keep their pointers, which stay valid only as long as their owner keeps
    // them.
    if (!isVertsOwner)
        return;
    delete[] triangles.verts;
    delete[] triangles.indices;
    triangles.verts = nullptr;
    triangles.indices = nullptr;
}

} // namespace engine
