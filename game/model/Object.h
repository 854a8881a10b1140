#pragma once

#include "game/model/Entity.h"
#include "game/render3d/ModelInstance.h"

#include "engine/math/Vec3.h"

#include <memory>

class ObjectPrototype;

// A thing with a place in a world: a position, an orientation of three
// axes, a bounding box from its prototype's size, a place in the world's
// spatial index and a model instance for the frame. A move goes through the
// world's index before it is stored, so the index never disagrees with the
// objects.
class Object : public Entity {
public:
    static constexpr uint32_t kCode = Kind::kObject;
    // x and y beyond this are refused by every placement.
    static constexpr float kWorldLimit = 65136.0f;

    struct Axes {
        engine::Vec3 x{1.0f, 0.0f, 0.0f};
        engine::Vec3 y{0.0f, 1.0f, 0.0f};
        engine::Vec3 z{0.0f, 0.0f, 1.0f};
    };

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Object); }
    // Loads its resources, builds the model instance once, rebuilds its
    // matrix when forced or moved or turned, and hands it to the world's
    // batches or the draw queue.
    void PrepareRender(const float* context, bool force, bool batch) override;
    int HandleEvent(int type, intptr_t a, intptr_t b) override;
    // Computes the bounds; unless contained, enters the world (event 9).
    void RegisterInWorld() override;
    // The entity part, then position and the three axes.
    bool ReadFromFile(FileBuffer& file) override;
    // The entity part, then a bit announcing a position: three floats for a
    // freely positioned prototype, else a layer-grid cell whose centre it
    // takes, at half the prototype's height (negated below ground). A
    // position out of the world is refused (logged) and leaves the object
    // where it was.
    bool ReadFromStream(netkit::BitStream& stream) override;
    void CopyTo(Entity& other) const override;

    // Labels over the object; kinds with overhead labels fill them in.
    virtual void BuildOverlay() {}
    virtual void UpdateOverlay(intptr_t argument) {}
    // False, with nothing changed, for x or y outside the world limit.
    // Silent or contained: the position is stored only; otherwise the world's
    // index moves it first, and observers get event 3.
    virtual bool SetWorldPosition(const engine::Vec3& point, bool silent);
    // Stores the axes and recomputes the bounds; unless silent or contained,
    // event 3. Always true.
    virtual bool SetOrientation(const Axes& axes, bool silent);
    // Axes from a direction: x along it, y the up vector crossed with it, z
    // the direction crossed with y.
    virtual bool SetDirection(const engine::Vec3& direction, bool silent);
    // Position and axes in one step: one index move, one event 3.
    virtual bool SetPlacement(const engine::Vec3& point, const Axes& axes, bool silent);

    // Turns the x axis toward the direction by at most the angle (degrees);
    // true once it faces it. A nearly opposite direction first turns 10
    // degrees about the vertical, so that the turn has an axis.
    bool TurnToward(const engine::Vec3& direction, float maxDegrees);
    // The position with its bounds; no index work, no event.
    void StorePosition(const engine::Vec3& point);
    // The position with z over the terrain, unless the entity keeps an
    // absolute height or has no world.
    engine::Vec3 GetAbsolutePosition() const;
    // Distance from the camera and the level of detail it gives; only when
    // forced or after a move.
    void UpdateViewDistance(const engine::Vec3& camera, bool force);
    // The matrix is rebuilt at the next PrepareRender, as after a move (an
    // object the culling skipped while it was hidden).
    void RequestTransformRefresh() { _positionDirty = true; }
    // Asks the resource registry for the prototype's materials and model,
    // once, before the model instance exists.
    bool LoadResources();

    const engine::Vec3& GetPosition() const { return _position; }
    const Axes& GetAxes() const { return _axes; }
    const engine::Vec3& GetBoundsMin() const { return _boundsMin; }
    const engine::Vec3& GetBoundsMax() const { return _boundsMax; }
    bool AreBoundsValid() const { return _boundsValid; }
    // The bounds' x and y minimum and maximum, truncated.
    const int32_t* GetCellRect() const { return _cellRect; }
    bool IsRegistered() const { return _registered; }
    int32_t GetViewDistance() const { return _viewDistance; }
    uint8_t GetLevelOfDetail() const { return _levelOfDetail; }
    bool IsPositionDirty() const { return _positionDirty; }
    bool IsOrientationDirty() const { return _orientationDirty; }
    bool IsModelInstanceCreated() const { return _instanceCreated; }
    // Before the object is first drawn, an empty instance.
    const ModelInstance& GetModelInstance() const;

    // The prototype as an object prototype; null for any other.
    const ObjectPrototype* GetObjectPrototype() const;

protected:
    // Builds the instance when it does not exist yet (true then): model,
    // materials and scale of the prototype, one matrix.
    bool CreateModelInstance();
    // The instance's matrix: the context times the placement at the
    // absolute position; the first three columns scaled when asked.
    void BuildInstanceMatrix(const float* context, bool applyScale);
    // The same at another drawing position.
    void BuildInstanceMatrix(const float* context, bool applyScale, const engine::Vec3& position);
    // The same with other axes.
    void BuildInstanceMatrix(const float* context, bool applyScale, const engine::Vec3& position, const Axes& axes);
    // The instance is built again at the next frame.
    void ForgetModelInstance() { _instanceCreated = false; }
    // The level of detail, lowered to the model's last one.
    void ApplyLevelOfDetail() { ApplyLevelOfDetail(Instance()); }
    // Whether the object must rebuild its matrix: forced, or moved or turned
    // since the last build (both marks are cleared).
    bool TakeDirtyMarks(bool force);
    // Made on first use.
    ModelInstance& Instance();

    // Whether the object stands in the world's index when it is deleted; an
    // active only when it stands in no container.
    virtual bool StandsInWorld() const { return true; }

private:
    void ApplyLevelOfDetail(ModelInstance& instance);
    void ComputeBounds();
    bool IsWithinWorld(const engine::Vec3& point) const;

    // The flags together, ahead of the wider fields: no padding between.
    bool _positionDirty = true;
    bool _orientationDirty = true;
    bool _viewDistanceDirty = true;
    bool _instanceCreated = false;
    uint8_t _levelOfDetail = 0;
    bool _boundsValid = false;
    bool _registered = false;
    int32_t _viewDistance = 0;
    engine::Vec3 _position;
    Axes _axes;
    engine::Vec3 _boundsMin;
    engine::Vec3 _boundsMax;
    int32_t _cellRect[4] = {0, 0, 0, 0};
    // Made the first time the object is drawn: most of a world's scenery
    // never is, and a world's load touches every object of its file, so an
    // object is best small until then. The instances come from a pool of
    // their own, where those drawn together lie side by side.
    struct PooledInstanceDelete {
        void operator()(ModelInstance* instance) const noexcept;
    };
    std::unique_ptr<ModelInstance, PooledInstanceDelete> _instance;
};
