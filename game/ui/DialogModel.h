#pragma once

#include "game/ui/DialogItem.h"

#include <cstdint>

class Entity;
class ResourceList;
struct ModelInstance;

// One 3D model in a dialog: a robot in its screen, in a shop, in the robot
// tooltip. It has no picture of its own: its show worker draws what the
// renderer has queued, then renders the model with the 3D toolkit centred
// in the item's rectangle and clipped to its viewport, over the dialog's
// earlier items.
class DialogModel : public DialogItem {
public:
    static constexpr float kBaseDistance = 100.0f;
    // The far distance of a model view's pass.
    static constexpr float kFarDistance = 1000000.0f;

    explicit DialogModel(DialogManager& manager);
    ~DialogModel() override;

    uint32_t GetType() const override;
    void Load(const tinyxml2::XMLElement* element) override;

    // The toolkit handles of the entries; 0 for entry 0 or one that does not
    // load (an entry past its list included).
    int32_t GetShaderHandle() const;
    int32_t GetSecondShaderHandle() const;
    int32_t GetModelHandle() const;
    // Fills a reset record for the pass: model, material, the own model's
    // textures and the transform that puts the model at the item's centre.
    // False, and nothing to draw, without a model and a shader or while the
    // model is not fully loaded.
    bool PrepareInstance(ModelInstance& record);
    // Shows the robot as it looks in the world: the world's lists, its
    // prototype's model, materials and size factors, and its own built
    // model (built first when it has none). Without a robot of a robot
    // prototype the view shows nothing.
    void ShowRobot(Entity* robot);
    // Turns the model about its up (third) axis by twice the half angle.
    void Turn(float halfAngle);

    // The interface's lists when none.
    ResourceList* modelList = nullptr;
    ResourceList* shaderList = nullptr;
    int32_t model = 0;
    int32_t shader = 0;
    // An object's own built model to draw with; not owned.
    const ModelInstance* ownModel = nullptr;
    float sizeFactors[3] = {1.0f, 1.0f, 1.0f};
    int32_t secondShader = 0;
    int32_t drawOption = 0;
    // The model stands at distance 100 / Scale.
    float scale = 1.0f;
    float axes[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

private:
    ResourceList& Models() const;
    ResourceList& Shaders() const;
};

// The model view's default show worker.
void DialogModelShow(DialogItem* item);
