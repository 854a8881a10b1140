#pragma once

#include "engine/math/Rect.h"
#include "engine/renderer/TrianglesCommand.h"

#include <string>

namespace engine {

// The triangles a sprite draws: normally borrowed (its own quad), or owned
// arrays copied in from another polygon.
struct PolygonInfo {
    PolygonInfo() = default;
    // Deep copies: the copy owns its arrays.
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // Frees the arrays when they are owned; borrowed ones stay as they are.
    void releaseVertsAndIndices();

    Rect rect;
    std::string filename;
    TrianglesCommand::Triangles triangles;
    bool isVertsOwner = true;
};

} // namespace engine
