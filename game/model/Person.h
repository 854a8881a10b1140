#pragma once

#include "game/model/Active.h"
#include "game/model/Order.h"

#include <memory>
#include <optional>
#include <vector>

class ObserverEntity;

namespace engine {
class Texture2D;
}

// What a person is doing; copied as a whole. The meaning of the values
// depends on the kind.
struct PersonAction {
    enum Kind : int32_t {
        kStand = 1,
        kDynamicStand = 2,
        kMove = 3,
        kShoot = 5,
        kDie = 6,
        kKeepWalking = 7,
    };

    int32_t kind = kStand;
    // Move: target x, y, z (a, b, c), the acceleration (d), the current
    // speed (e). Shoot: the weapon's item prototype id (a), the target
    // point (b, c, d), the muzzle offset along the three axes (e, f, g).
    // Keep walking: the tick limit (a; 0 for none).
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    float e = 0.0f;
    float f = 0.0f;
    float g = 0.0f;
};

// The flight a rocket effect gets with event 33 (argument 5): mask bit 1
// the aim point, 2 the direction, 4 the impact prototype.
struct RocketOrderRecord {
    uint32_t mask = 0;
    engine::Vec3 aim;
    engine::Vec3 direction;
    uint32_t impact = 0;
};

// One picture of a robot's composed texture: a prototype's picture used as
// an alpha mask, tinted, turned and placed on the canvas.
struct ModelPart {
    uint32_t prototypeId = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint8_t quarterTurns = 0;
    uint8_t variant = 1;
};

// A unit that moves, turns, shoots and follows its order, with entities
// attached that follow it.
class Person : public Active {
public:
    static constexpr uint32_t kCode = Kind::kPerson;
    // Within this distance on every axis a move has arrived.
    static constexpr float kArrivalDistance = 20.0f;
    static constexpr float kTurnStep = 20.0f;
    // Group prototypes that name groups are followed this deep.
    static constexpr int kMaxAttachmentDepth = 4;

    Person();
    ~Person() override;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Person); }
    size_t ByteSize() const override;
    // Draws once the resources are loaded: the model record (rebuilt every
    // frame while invisible), the part texture over the prototype's, the
    // matrix at the render position, and the animation as one or two
    // blended layers. A person never goes to the world's batches.
    void PrepareRender(const float* context, bool force, bool batch) override;
    int HandleEvent(int type, intptr_t a, intptr_t b) override;
    double ApplyModifiers(int parameter, double value, int flag) const override;
    // The active body, then (not for a hero) the order's kind and body; the
    // previous order is deleted first.
    bool ReadFromFile(FileBuffer& file) override;
    // The active's stream body, then a robot's model parts.
    bool ReadFromStream(netkit::BitStream& stream) override;
    void CopyTo(Entity& other) const override;
    bool SetWorldPosition(const engine::Vec3& point, bool silent) override;
    bool SetOrientation(const Axes& axes, bool silent) override;
    bool SetDirection(const engine::Vec3& direction, bool silent) override;
    bool SetPlacement(const engine::Vec3& point, const Axes& axes, bool silent) override;

    Order& GetOrder() { return *_order; }
    const Order& GetOrder() const { return *_order; }
    // Replaces the order.
    void SetOrder(std::unique_ptr<Order> order);
    // A new order of the template's class copies it; the action becomes
    // dynamic stand for an order of kind 2, else stand.
    void SetOrderFrom(const Order& orderTemplate);

    const PersonAction& GetAction() const { return _action; }
    // Takes the record; stand, dynamic stand and keep walking start their
    // animations ("Stay", "Dyn.Stay", "Walk").
    void SetAction(const PersonAction& action);
    // The same with a bare record of the kind.
    void SetActionKind(int32_t kind);

    // Count, then per part the prototype id, colour, offsets, quarter turns
    // and variant. The list is replaced; false when the message ended.
    bool ReadModelParts(netkit::BitStream& stream);
    const std::vector<ModelPart>& GetModelParts() const { return _parts; }
    void SetModelParts(std::vector<ModelPart> parts) { _parts = std::move(parts); }

    // Composes the model parts into the person's texture, cached as
    // "person/<name>_<handle>" (the prototype's name when the person has
    // none). A forced call builds the model record first when the person
    // has none. The texture is dropped instead when the model record is not
    // built and the call is not forced, without parts, outside the game view,
    // or when "DisableColor" is on for anyone but the player's robot. When no
    // part's picture can be used, the texture stays as it was.
    void BuildModel(bool force);
    // The composed texture's handle (a material value); 0 for none.
    int32_t GetModelTexture() const { return _modelTextureHandle; }
    // The model record the person draws with; null until it is built.
    const ModelInstance* GetOwnModel() const;
    // The texture cache key of the composed texture.
    std::string GetModelTextureKey() const;

    // Attaches an entity: it follows the person and is deleted with it.
    void Attach(Entity* entity);
    // Removes the observer and the handle at its position.
    void RemoveAttachment(ObserverEntity* observer);
    const std::vector<uint32_t>& GetAttachments() const { return _attachments; }

    // The position, raised by the terrain (unless the height is absolute)
    // or replaced by the smoothed drawing height once it is set.
    engine::Vec3 GetRenderPosition() const;

protected:
    // One step of the action, first thing of every tick.
    void ExecuteAction();
    // Creates an entity of the prototype in the world, placed silently at
    // the point facing the direction, and sends it event 9.
    Entity* CreateEffect(EntityWorld& world, int64_t prototypeId, const engine::Vec3& point,
                         const engine::Vec3& direction);
    // Sends the event to every live attachment.
    void SendToAttachments(int type, intptr_t a, intptr_t b);
    // Deletes every attachment from its world and forgets them.
    void DeleteAttachments();

private:
    // "Stay" for a standing person, "Dyn.Stay" for a dynamic stand.
    void PlayStandAnimation();
    void ExecuteMove();
    void Arrive();
    void ExecuteShoot();
    void SmoothDrawHeight();
    void CreateAttachments(int64_t prototypeId, int depth);
    // Releases the composed texture from the texture cache and forgets it.
    void DropModelTexture();
    // The model record built ahead of the world's first draw of the person.
    void BuildOwnRecord();
    bool IsInvisible() const;

    std::unique_ptr<Order> _order;
    PersonAction _action;
    std::vector<ModelPart> _parts;
    std::vector<uint32_t> _attachments;
    std::vector<std::unique_ptr<ObserverEntity>> _attachmentObservers;
    std::optional<float> _drawHeight;
    float _drawHeightVelocity = 0.0f;
    // The composed texture: held by the texture cache and the handle table.
    engine::Texture2D* _modelTexture = nullptr;
    int32_t _modelTextureHandle = 0;
    // The material of the built record before the part texture covers it.
    int32_t _recordMaterial = 0;
    // The record was built outside a frame: its matrix is still to make.
    bool _recordUnplaced = false;
};
